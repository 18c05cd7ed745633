/*
 * Fills a map from numeric keys to command objects and answers lookups with pointers into it. The
 * constructor does all the filling through addSpecification, which hands each command the HID
 * object and the report writer kept by the base class; after that, Command only reads.
 */
#include "engine/device/specificationcollectionballotix1479f03rev7.h"

#include "core/logs.h"

namespace {

constexpr int commandType = 1;

} // namespace

SpecificationCollectionBallotix1479F03Rev7::SpecificationCollectionBallotix1479F03Rev7(IHID *hid,
                                                                                       WriterBaseLoop *writer)
    : ISpecificationCollection(hid, writer)
{
    buildCommandTable();
}

void SpecificationCollectionBallotix1479F03Rev7::buildCommandTable()
{
    specDocNumber = 775;
    addSpecification(16, "Set frequencies for communication with remote units");
    addSpecification(17);
    addSpecification(18, "Stop vote");
    addSpecification(21);
    addSpecification(22);
    addSpecification(23);
    addSpecification(25);
    addSpecification(30);
    addSpecification(31);
    addSpecification(32);
    addSpecification(33);
    addSpecification(34);
    addSpecification(35);
    addSpecification(36);
    addSpecification(37);
    addSpecification(19);
    addSpecification(20);
    addSpecification(24);
    addSpecification(41);
    addSpecification(42);
    addSpecification(45);
    addSpecification(46);
    addSpecification(48);
    addSpecification(24); // listed twice; the entry is simply replaced
    addSpecification(50);
    // Key 1 x 255 + 255 = 510, which is also the key of type 2 with code 0, so a lookup for that
    // pair finds this entry.
    addSpecification(255);
}

void SpecificationCollectionBallotix1479F03Rev7::addSpecification(int commandValue, std::string description)
{
    IUSBSpecifications command(commandType, commandValue, hid, writer, std::move(description));
    const int key = keyOf(commandType, commandValue);
    auto it = commandTable.find(key);
    // A key already present gets the new command assigned; emplace alone would keep the old one.
    if (it != commandTable.end())
        it->second = command;
    else
        commandTable.emplace(key, command);
}

// An unknown command is logged and gives null, so test the result. The collection keeps ownership;
// the pointer stays valid as long as the collection lives, because map entries do not move.
IUSBSpecifications *SpecificationCollectionBallotix1479F03Rev7::Command(int type, int value)
{
    const int key = keyOf(type, value);
    auto it = commandTable.find(key);
    if (it == commandTable.end()) {
        BXDEBUG.nospace() << "Command not found: commandType = " << type << "  commandValue = " << value
                          << "  (key = " << key << ")";
        return nullptr;
    }
    return &it->second;
}
