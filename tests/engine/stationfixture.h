// A station library handle opened on an emulated station, with the events it
// delivers collected for the test.
#pragma once

#include "engine/station/ballotixstation.h"
#include "support/stationemulator.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

class EventRecorder
{
public:
    static void callback(void *user, ballotix_station *, const BallotixEventData *event)
    {
        auto *self = static_cast<EventRecorder *>(user);
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->events_.push_back(*event);
        self->arrived_.notify_all();
    }

    bool waitForCount(size_t count, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::milliseconds(ms),
                                 [&] { return events_.size() >= count; });
    }

    // Until `done` holds for the events so far.
    template <typename Pred> bool waitUntil(Pred done, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done(events_); });
    }

    std::vector<BallotixEventData> events() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<BallotixEventData> events_;
};

// Short durations keep the suite fast; tests of the real timing set their own.
inline ballotix_timing fastTiming()
{
    ballotix_timing t{};
    t.reply_timeout_ms = 3000;
    t.request_pause_ms = 2;
    t.lcd_pause_ms = 3;
    t.open_settle_ms = 2;
    t.read_poll_ms = 10;
    return t;
}

// Sets the reply time-out of the requests that follow. A test shortens it
// for the one step meant to go unanswered and no other: on a loaded machine
// the reader thread may wait for a core, and an opening or a follow-up
// check bounded as tightly would time out now and then.
inline void setReplyTimeout(uint32_t ms)
{
    ballotix_timing t{};
    ballotix_timing_get(&t);
    t.reply_timeout_ms = ms;
    ballotix_timing_set(&t);
}

inline void setOrdinaryReplyTimeout()
{
    setReplyTimeout(fastTiming().reply_timeout_ms);
}

inline ballotix_open_desc openDesc(const std::string &path, uint32_t type = BALLOTIX_DEVICE_FIRSTGEN_HID)
{
    ballotix_open_desc d{};
    d.version = 1;
    d.type = type;
    strncpy(d.path, path.c_str(), sizeof d.path - 1);
    return d;
}

// "name=value" gives a set item; a leading '!' an item whose state is 0.
// Values are copied without their terminator when they fill all 32 bytes.
inline ballotix_config_item configItem(const QString &text)
{
    ballotix_config_item it{};
    QString s = text;
    it.state = BALLOTIX_ITEM_SET;
    if (s.startsWith(QLatin1Char('!'))) {
        it.state = 0;
        s.remove(0, 1);
    }
    const int eq = s.indexOf(QLatin1Char('='));
    const QByteArray name = s.left(eq).toLatin1();
    const QByteArray value = eq >= 0 ? s.mid(eq + 1).toLatin1() : QByteArray();
    memcpy(it.name, name.constData(), std::min<size_t>(name.size(), sizeof it.name));
    memcpy(it.value, value.constData(), std::min<size_t>(value.size(), sizeof it.value));
    return it;
}

inline std::vector<ballotix_config_item> configItems(const QStringList &texts)
{
    std::vector<ballotix_config_item> items;
    for (const QString &s : texts)
        items.push_back(configItem(s));
    return items;
}

// Remote IDs as the station library carries them: three bytes and their XOR.
inline std::array<uint8_t, 4> withCheck(const RemoteId &id)
{
    return {id[0], id[1], id[2], static_cast<uint8_t>(id[0] ^ id[1] ^ id[2])};
}

// Lock files go to a folder of the test's own.
class LockFolder
{
public:
    LockFolder() { qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit()); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// A station library handle opened on one emulated station, with the events it
// delivers collected. Device is the emulated station's type; the derived
// fixture plugs it and says how to describe it to the library.
template <class Device> class StationFixtureBase
{
public:
    explicit StationFixtureBase(const ballotix_timing &timing) { ballotix_timing_set(&timing); }
    virtual ~StationFixtureBase()
    {
        close();
        ballotix_timing_set(nullptr);
    }

    ballotix_status open()
    {
        const ballotix_open_desc d = describe();
        return ballotix_station_open(&d, EventRecorder::callback, &events, &station);
    }

    // Opens and forgets the opening's requests.
    bool openClean()
    {
        const ballotix_status st = open();
        device->clearWireLog();
        return st.code == 1 && station;
    }

    void close()
    {
        if (station)
            ballotix_station_close(station);
        station = nullptr;
    }

    StationEmulator emulator;
    std::shared_ptr<Device> device;
    EventRecorder events;
    ballotix_station *station = nullptr;

protected:
    virtual ballotix_open_desc describe() const = 0;
};

class StationFixture : public StationFixtureBase<EmulatedStation>
{
public:
    explicit StationFixture(const ballotix_timing &timing = fastTiming()) : StationFixtureBase(timing)
    {
        device = emulator.plug();
    }

protected:
    ballotix_open_desc describe() const override { return openDesc(device->path()); }
};

inline QString errName(uint32_t err)
{
    return QString::fromLatin1(ballotix_err_name(err));
}

inline QString hex(const std::vector<uint8_t> &bytes)
{
    QString s;
    for (uint8_t b : bytes)
        s += QString::asprintf("%02X", b);
    return s;
}

inline QString commandsOf(const std::shared_ptr<EmulatedStation> &device)
{
    QStringList out;
    for (uint8_t c : device->commandLog())
        out << QString::asprintf("%02X", c);
    return out.join(QLatin1Char(' '));
}

inline QString remoteOf(const uint8_t r[4])
{
    return QString::asprintf("%02X%02X%02X/%02X", r[0], r[1], r[2], r[3]);
}

// One line per event, for comparing event lists in tests.
inline QString describe(const BallotixEventData &e)
{
    switch (e.type) {
    case BALLOTIX_EVENT_DISCONNECTED:
        return "gone";
    case BALLOTIX_EVENT_PACKET_LOSS:
        return QString("report loss %1<-%2").arg(e.packet_loss.seq).arg(e.packet_loss.prev);
    case BALLOTIX_EVENT_VOTE_LOSS:
        return QString("vote loss %1<-%2").arg(e.vote_loss.seq).arg(e.vote_loss.prev);
    case BALLOTIX_EVENT_FREQ_CHECK:
        return e.freq_check.free ? "check free" : "check occupied";
    case BALLOTIX_EVENT_BAD_INPUT:
        return QString("bad %1 %2 len=%3")
            .arg(e.bad_input.reason)
            .arg(hex({e.bad_input.data[0], e.bad_input.data[1], e.bad_input.data[2], e.bad_input.data[3]}))
            .arg(e.bad_input.length);
    case BALLOTIX_EVENT_INSTRUCTOR_KEY:
        return QString("key %1 %2").arg(remoteOf(e.instructor_key.remote)).arg(e.instructor_key.key);
    case BALLOTIX_EVENT_TEXT_ANSWER:
        return QString("text %1 '%2'")
            .arg(remoteOf(e.text_answer.remote), QString::fromLatin1(e.text_answer.text));
    case BALLOTIX_EVENT_CHOICE_ANSWER:
        return QString("choice %1 %2").arg(remoteOf(e.choice_answer.remote)).arg(e.choice_answer.answer);
    case BALLOTIX_EVENT_QUIZ_ANSWER:
        return QString("quiz %1 q%2 z%3 '%4'")
            .arg(remoteOf(e.quiz_answer.remote))
            .arg(e.quiz_answer.question)
            .arg(e.quiz_answer.quiz)
            .arg(QString::fromLatin1(e.quiz_answer.text));
    default:
        return QString("type %1").arg(e.type);
    }
}
