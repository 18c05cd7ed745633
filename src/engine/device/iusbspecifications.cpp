/*
 * Builds the 64-byte output report of one station command and passes it to the writer's queue.
 * send refuses a payload over 60 bytes; sendBuffer then lays out the report, logs it and queues it
 * only while the direct HID device is open. A true answer therefore means queued, not carried out
 * by the station.
 */
#include "engine/device/iusbspecifications.h"

#include "core/logs.h"
#include "engine/device/ihid.h"
#include "engine/device/writerbaseloop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

IUSBSpecifications::IUSBSpecifications(int commandType, int commandValue, IHID *hid, WriterBaseLoop *writer,
                                       std::string description)
    : commandType(commandType), commandValue(commandValue), description(std::move(description)), hid(hid),
      writer(writer)
{
}

bool IUSBSpecifications::send(const unsigned char *payload, uint8_t length)
{
    return isValidLength(payload, length) && sendBuffer(payload, length);
}

bool IUSBSpecifications::sendWithoutPayload()
{
    // Gives the same report as an empty payload, because sendBuffer starts from a zeroed one.
    const unsigned char zeros[maxPayload] = {};
    return sendBuffer(zeros, maxPayload);
}

bool IUSBSpecifications::isValidLength(const unsigned char *, uint8_t length)
{
    return length <= maxPayload;
}

bool IUSBSpecifications::isAccepted()
{
    return true;
}

bool IUSBSpecifications::sendBuffer(const unsigned char *payload, uint8_t length)
{
    unsigned char report[reportLength] = {};
    report[1] = static_cast<unsigned char>(commandType & 0xFF);
    report[2] = static_cast<unsigned char>(commandValue & 0xFF);
    // Never into byte 63, whatever the caller passes.
    const size_t n = std::min<size_t>(length, maxPayload);
    // Type 1, code 23 and payload 01 03 07 give 00 01 17 01 03 07, then zeros; a full 60 bytes end
    // at byte 62.
    if (payload && n)
        memcpy(report + 3, payload, n);
    // Logged before the open test, so a report refused below shows up too.
    dumpBuffer(report, "The buffer to send:");
    if (!hid || !writer || !hid->isDeviceOpen())
        return false;
    return queueReport(report);
}

bool IUSBSpecifications::writeReport(const unsigned char *report)
{
    return hid && hid->writeReport(report);
}

bool IUSBSpecifications::queueReport(const unsigned char *report)
{
    return writer && writer->addCommand(report);
}

std::string dumpBuffer(const unsigned char *report, const std::string &title)
{
    std::string text;
    if (!report)
        return text;
    text.reserve(IUSBSpecifications::reportLength * 3);
    // Fits a blank, two digits and the terminator; there is no zero padding, so 5 prints as one
    // digit.
    char hex[4];
    for (int i = 0; i < IUSBSpecifications::reportLength; ++i) {
        std::snprintf(hex, sizeof hex, " %x", report[i]);
        text += hex;
    }
    if (bx7Category().isDebugEnabled())
        BXDEBUG.noquote() << QString::fromStdString(title) << QString::fromStdString(text);
    return text;
}
