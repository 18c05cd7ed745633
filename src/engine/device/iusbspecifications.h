#pragma once

#include <cstdint>
#include <string>

class IHID;
class WriterBaseLoop;

// One command of the first-generation station: turns the command and its
// payload into a 64-byte output report and queues it for the writer.
//
// Report: byte 0 the report ID 0x00, byte 1 the command type, byte 2 the
// command code, bytes 3 to 62 the payload, zeros after it; byte 63 is always
// 0x00.
class IUSBSpecifications
{
public:
    enum { reportLength = 64, maxPayload = 60 };

    IUSBSpecifications(int commandType, int commandValue, IHID *hid, WriterBaseLoop *writer,
                       std::string description = std::string());
    virtual ~IUSBSpecifications() = default;
    IUSBSpecifications(const IUSBSpecifications &) = default;
    IUSBSpecifications &operator=(const IUSBSpecifications &) = default;

    // True once the report is queued; says nothing of the station's answer.
    virtual bool send(const unsigned char *payload, uint8_t length);
    virtual bool sendWithoutPayload();
    virtual bool isValidLength(const unsigned char *payload, uint8_t length);
    virtual bool isAccepted();
    // The caller keeps length at most 60. False, nothing queued, while the
    // HID device is closed.
    virtual bool sendBuffer(const unsigned char *payload, uint8_t length);
    // Straight to the device, past the writer.
    virtual bool writeReport(const unsigned char *report);
    virtual bool queueReport(const unsigned char *report);

    int getCommandType() const { return commandType; }
    int getCommandValue() const { return commandValue; }
    const std::string &getDescription() const { return description; }

protected:
    int commandType;
    int commandValue;
    std::string description;
    IHID *hid;
    WriterBaseLoop *writer;
};

// The report as text: for each of the 64 bytes a blank and its value in
// lower-case hexadecimal. Logged after the title when the engine's debug
// output is on.
std::string dumpBuffer(const unsigned char *report, const std::string &title);
