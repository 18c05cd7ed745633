#pragma once

#include "engine/device/ispecificationcollection.h"
#include "engine/device/iusbspecifications.h"

#include <map>
#include <string>

// The first-generation station's commands, all of type 1. Built once in the
// constructor and never changed, so lookups from any thread need no lock.
class SpecificationCollectionBallotix1479F03Rev7 : public ISpecificationCollection
{
public:
    SpecificationCollectionBallotix1479F03Rev7(IHID *hid, WriterBaseLoop *writer);

    IUSBSpecifications *Command(int commandType, int commandValue) override;

    size_t size() const { return commandTable.size(); }

    // A command's key: type x 255 + code (keys of different types can meet).
    static int keyOf(int commandType, int commandValue) { return commandType * 255 + commandValue; }

private:
    void buildCommandTable();
    void addSpecification(int commandValue, std::string description = std::string());

    std::map<int, IUSBSpecifications> commandTable;
};
