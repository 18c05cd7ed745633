// A station library handle opened on an emulated 2.4 GHz station, over HID
// or over its serial interface, with the events it delivers collected.
#pragma once

#include "stationfixture.h"
#include "support/g24emulator.h"

Q_DECLARE_METATYPE(G24Link)
Q_DECLARE_METATYPE(Answer)

inline ballotix_open_desc serialDesc(const std::string &path)
{
    ballotix_open_desc d{};
    d.version = 1;
    d.type = BALLOTIX_DEVICE_24GHZ_SER;
    for (size_t i = 0; i < path.size() && i < 255; ++i)
        d.wpath[i] = static_cast<uint8_t>(path[i]);
    return d;
}

inline ballotix_open_desc g24Desc(G24Link link, const std::string &path)
{
    return link == G24Link::Serial ? serialDesc(path) : openDesc(path, BALLOTIX_DEVICE_24GHZ_HID);
}

// Both links, one row each, for tests that must hold on either.
inline void addLinkRows()
{
    QTest::addColumn<G24Link>("link");
    QTest::newRow("hid") << G24Link::Hid;
    QTest::newRow("serial") << G24Link::Serial;
}

class G24Fixture : public StationFixtureBase<EmulatedG24Station>
{
public:
    explicit G24Fixture(G24Link link, const ballotix_timing &timing = fastTiming())
        : StationFixtureBase(timing)
    {
        device = plugG24(emulator, link);
    }

protected:
    ballotix_open_desc describe() const override { return g24Desc(device->link(), device->path()); }
};

// The contents of the host's request frames, one hex text each.
inline QStringList requestsOf(const std::shared_ptr<EmulatedG24Station> &device)
{
    QStringList out;
    for (const Frame &f : device->requests())
        out << hex(f);
    return out;
}

// All the bytes an event 5 kept.
inline QString badBytes(const BallotixEventData &e)
{
    return hex(std::vector<uint8_t>(e.bad_input.data, e.bad_input.data + e.bad_input.length));
}

inline std::vector<uint8_t> fromHex(const QString &text)
{
    const QByteArray raw = QByteArray::fromHex(text.toLatin1());
    return std::vector<uint8_t>(raw.begin(), raw.end());
}
