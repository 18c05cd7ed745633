#pragma once

#include <cstdint>

class IHID;
class IUSBSpecifications;
class WriterBaseLoop;

// The catalogue of the station protocol's commands.
class ISpecificationCollection
{
public:
    ISpecificationCollection(IHID *hid, WriterBaseLoop *writer) : hid(hid), writer(writer) {}
    virtual ~ISpecificationCollection() = default;
    ISpecificationCollection(const ISpecificationCollection &) = delete;
    ISpecificationCollection &operator=(const ISpecificationCollection &) = delete;

    // The command of that type and code, owned by the collection; null when
    // the table has none.
    virtual IUSBSpecifications *Command(int commandType, int commandValue) = 0;

    IHID *const hid;              // not owned
    WriterBaseLoop *const writer; // not owned
    int32_t specDocNumber = 0;    // the protocol document the table follows
};
