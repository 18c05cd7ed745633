// The serial port's termios layer against a pseudo-terminal, the station
// played on its other side; and the lookup of a station's tty in sysfs.
#include "engine/station/ballotixstation.h"
#include "engine/station/serialbackend.h"
#include "g24fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

// Opens the engine's station on a kernel tty and runs its tty lookup over a throwaway directory
// tree. For the pty tests, init() makes the pair, the engine opens the slave end by name_, and a
// PtyStation thread on the master answers what it sends. The test keeps its own descriptor on the
// slave, so it can read the line settings before, during and after the engine's use. The sysfs
// tests need no pty: each data row describes some ttys, which sysfsLookup() lays out on disk
// before asking for matches.
class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aHungUpPortEndsTheLink();
    void stationOverAPseudoTerminal();

    void sysfsLookup_data();
    void sysfsLookup();

private:
    std::unique_ptr<LockFolder> locks_;
    // The value -1 means not open; cleanup() closes only descriptors that are 0 or above.
    int master_ = -1;
    int slave_ = -1; // held by the test to watch the line settings
    std::string name_;
};

namespace {

// The station's side on the pty's master: acknowledges every request frame
// and keeps their contents.
class PtyStation
{
public:
    explicit PtyStation(int master) : master_(master), thread_([this] { run(); }) {}
    ~PtyStation()
    {
        // The thread sees the flag within about 10 ms, the poll timeout in run(). Joining here
        // means nobody reads the master once the object is gone, so the caller may then close it.
        stop_ = true;
        thread_.join();
    }

    QStringList requests() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    // Collects bytes until a whole frame is there, since one read may bring part of a frame or
    // several. A frame is 02, command, length, data, 0A, so a length of 1 makes 5 bytes in all: 02
    // 10 01 00 0A is kept as "100100".
    void run()
    {
        std::vector<uint8_t> stream;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN))
                continue;
            uint8_t buffer[256];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            stream.insert(stream.end(), buffer, buffer + n);
            for (;;) {
                // Drops everything before the next start byte; with none in the buffer, this
                // empties it.
                stream.erase(stream.begin(), std::find(stream.begin(), stream.end(), 0x02));
                if (stream.size() < 3 || stream.size() < size_t(4 + stream[2]))
                    break;
                const size_t length = 2 + stream[2];
                const std::vector<uint8_t> content(stream.begin() + 1, stream.begin() + 1 + long(length));
                const bool ended = stream[1 + length] == 0x0A;
                // Without 0A at the expected place the 02 was not a real start. Only that byte is
                // dropped, so a frame beginning inside the supposed one is still found.
                stream.erase(stream.begin(), stream.begin() + long(ended ? length + 2 : 1));
                if (!ended)
                    continue;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_ << hex(content);
                }
                // Sent after the request is stored, so whoever has received the acknowledgement
                // also finds the request in requests(). It carries the command byte being
                // acknowledged.
                const uint8_t ack[] = {0x02, 0xAA, 0x01, content[0], 0x0A};
                if (write(master_, ack, sizeof ack) != ssize_t(sizeof ack))
                    return;
            }
        }
    }

    const int master_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QStringList requests_;
    // Declared last because members are initialised in this order: run() starts at once and uses
    // the flag, the mutex and the list above.
    std::thread thread_;
};

termios lineOf(int fd)
{
    termios t{};
    tcgetattr(fd, &t);
    return t;
}

speed_t speedOf(int fd)
{
    const termios t = lineOf(fd);
    return cfgetospeed(&t);
}

} // namespace

void TestSerialPort::initTestCase()
{
    locks_ = std::make_unique<LockFolder>();
}

void TestSerialPort::init()
{
    master_ = slave_ = -1;
    // The lookup tests work on plain files, so they also run where no pseudo-terminal can be had.
    if (QByteArray(QTest::currentTestFunction()).startsWith("sysfs"))
        return;
    char name[128] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        QSKIP(qPrintable(QString("no pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)))));
    name_ = name;
    // A line set up as a terminal is: 9600 baud, line editing and echo.
    termios t = lineOf(slave_);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    // These are the opposite of the raw mode the port needs, so the test can tell both that
    // opening changed them and that closing put them back.
    t.c_lflag |= ICANON | ECHO;
    t.c_oflag |= OPOST;
    QVERIFY(tcsetattr(slave_, TCSANOW, &t) == 0);
}

// Runs after the test function's locals are destroyed, so a PtyStation there has already joined
// its thread when the master is closed.
void TestSerialPort::cleanup()
{
    ballotix_serial_backend_set(nullptr);
    ballotix_timing_set(nullptr);
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

// The device side of the pty goes away: the port hangs up, and only that
// ends the link (the pty's missing modem lines do not).
void TestSerialPort::aHungUpPortEndsTheLink()
{
    ballotix_timing t = fastTiming();
    ballotix_timing_set(&t);
    EventRecorder events;
    const ballotix_open_desc d = serialDesc(name_);
    ballotix_station *s = nullptr;
    {
        // Lives only in this block: its thread must have ended before the master is closed below,
        // or it would go on polling a closed descriptor.
        PtyStation station(master_);
        QCOMPARE(errName(ballotix_station_open(&d, EventRecorder::callback, &events, &s).err),
                 QString("BALLOTIX_ERR_NONE"));
    }
    QVERIFY(s);
    QVERIFY(ballotix_station_is_connected(s));
    ::close(master_);
    // Keeps cleanup() from closing the same number again, which might by then belong to another
    // file.
    master_ = -1;
    QVERIFY(events.waitForCount(1));
    QCOMPARE(describe(events.events().front()), QString("gone"));
    QVERIFY(!ballotix_station_is_connected(s));
    ballotix_station_close(s);
}

void TestSerialPort::stationOverAPseudoTerminal()
{
    // The real termios table, DTR and RTS included: a pty has no modem lines
    // and answers ENOTTY, and the port is used as it is.
    ballotix_timing t = fastTiming();
    ballotix_timing_set(&t);

    // Must be running before the open call, which gets its acknowledgements from this thread.
    PtyStation station(master_);
    EventRecorder events;
    const ballotix_open_desc d = serialDesc(name_);
    ballotix_station *s = nullptr;
    QCOMPARE(errName(ballotix_station_open(&d, EventRecorder::callback, &events, &s).err),
             QString("BALLOTIX_ERR_NONE"));
    QVERIFY(s);
    // Each entry is command, length and data in hex: 1403FFFFFF is command 14 with three data
    // bytes FF.
    QCOMPARE(station.requests(), (QStringList{"100100", "530100", "1403FFFFFF"}));

    // 115200 baud, 8 data bits, no parity, 1 stop bit, raw.
    const termios line = lineOf(slave_);
    // Both descriptors refer to the same tty, so settings made through the engine's own descriptor
    // show up on slave_.
    QCOMPARE(cfgetospeed(&line), speed_t(B115200));
    QCOMPARE(cfgetispeed(&line), speed_t(B115200));
    QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
    QVERIFY(!(line.c_cflag & (PARENB | CSTOPB | CRTSCTS)));
    QVERIFY(line.c_cflag & CLOCAL);
    QVERIFY(!(line.c_lflag & (ICANON | ECHO | ISIG)));
    QVERIFY(!(line.c_oflag & OPOST));
    QVERIFY(!(line.c_iflag & (ICRNL | IXON)));
    // Not shared while the station holds it.
    QVERIFY(!bx_serial_open(name_.c_str()));

    // A vote written in two pieces, with line noise before it.
    const uint8_t first[] = {0x55, 0x02, 0x20, 0x05};
    // The split falls right after the length byte: 05 announces 41 12 34 56 01, and 0A closes the
    // frame. The 55 in the first piece is the noise.
    const uint8_t second[] = {0x41, 0x12, 0x34, 0x56, 0x01, 0x0A};
    QCOMPARE(write(master_, first, sizeof first), ssize_t(sizeof first));
    QCOMPARE(write(master_, second, sizeof second), ssize_t(sizeof second));
    QVERIFY(events.waitForCount(1));
    QCOMPARE(describe(events.events().front()), QString("choice 123456/70 1"));
    // The quiet line passes the presence test at every poll: a request
    // after several polls still finds the station there.
    const ballotix_timing now = t;
    // Each round waits two poll periods for a second event that must not come, six periods in all.
    for (int polls = 0; polls < 3; ++polls)
        QVERIFY(!events.waitForCount(2, int(now.read_poll_ms) * 2));
    QVERIFY(ballotix_station_is_connected(s));

    const auto items = configItems({"welcome=PTY"});
    QCOMPARE(errName(ballotix_config_set(s, items.data(), 1).err), QString("BALLOTIX_ERR_NONE"));

    QCOMPARE(ballotix_station_close(s).code, 1u);
    // The welcome text went out as 50 54 59, "PTY", filled up with spaces (20) to 8 bytes. The
    // exact list also shows that the idle polls sent no frames.
    QCOMPARE(station.requests(),
             (QStringList{"100100", "530100", "1403FFFFFF", "30085054592020202020", "100100"}));
    // The terminal's settings are back and the port is free again.
    QCOMPARE(speedOf(slave_), speed_t(B9600));
    QVERIFY(lineOf(slave_).c_lflag & ICANON);
    QVERIFY(lineOf(slave_).c_lflag & ECHO);
    bx_serial_port *port = bx_serial_open(name_.c_str());
    QVERIFY(port);
    bx_serial_close(port);
    // Still only the vote: neither the configuration nor closing the station reported an event.
    QCOMPARE(events.events().size(), size_t(1));
}

// One tty to lay out in the tree. The kind decides where its device link points; the IDs are
// written only for the two USB kinds.
struct Tty
{
    enum Kind { Acm, UsbSerial, Platform, Virtual } kind;
    QString name;
    QString vendor;
    QString product;
};
Q_DECLARE_METATYPE(QList<Tty>)

void TestSerialPort::sysfsLookup_data()
{
    QTest::addColumn<QList<Tty>>("ttys");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("the station's CDC-ACM tty")
        << QList<Tty>{{Tty::Acm, "ttyACM0", "1881", "0800"}} << QStringList{"/dev/ttyACM0"};
    QTest::newRow("behind a USB serial port")
        << QList<Tty>{{Tty::UsbSerial, "ttyUSB3", "1881", "0800"}} << QStringList{"/dev/ttyUSB3"};
    QTest::newRow("IDs with a line end")
        << QList<Tty>{{Tty::Acm, "ttyACM2", "1881\n", "0800\n"}} << QStringList{"/dev/ttyACM2"};
    // Listed, and so created, in reverse, so that the expected order must come from sorting.
    QTest::newRow("ordered by name") << QList<Tty>{{Tty::Acm, "ttyACM1", "1881", "0800"},
                                                   {Tty::Acm, "ttyACM0", "1881", "0800"}}
                                     << QStringList{"/dev/ttyACM0", "/dev/ttyACM1"};
    // Only the last tty matches. The others have a wrong product, a wrong vendor, an ID with a
    // digit too many, no ID files, or no device link at all.
    QTest::newRow("other USB devices and other ttys")
        << QList<Tty>{{Tty::Acm, "ttyACM0", "1881", "0805"},  {Tty::Acm, "ttyACM1", "1882", "0800"},
                      {Tty::Acm, "ttyACM2", "1881", "08000"}, {Tty::Platform, "ttyS0", "", ""},
                      {Tty::Virtual, "tty1", "", ""},         {Tty::UsbSerial, "ttyUSB0", "1881", "0800"}}
        << QStringList{"/dev/ttyUSB0"};
}

void TestSerialPort::sysfsLookup()
{
    QFETCH(QList<Tty>, ttys);
    QFETCH(QStringList, found);

    QTemporaryDir root;
    QDir dir(root.path());
    QVERIFY(dir.mkpath("class/tty"));
    // Latin-1 gives one byte per character, so the bytes written can be compared with the text's
    // length.
    auto writeFile = [](const QString &path, const QString &text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text.toLatin1()) == text.size();
    };
    int bus = 1;
    for (const Tty &t : ttys) {
        // Each tty gets a USB device directory of its own, and so its own ID files: the first is
        // devices/pci0000:00/usb1/1-1.
        const QString usb = QString("devices/pci0000:00/usb%1/%1-1").arg(bus++);
        QString device; // where the tty's device link points
        switch (t.kind) {
        case Tty::Acm:
            // The link leads to the interface, usb1/1-1/1-1:1.0, one level below the ID files.
            device = usb + "/" + usb.section('/', -1) + ":1.0";
            break;
        case Tty::UsbSerial:
            // One level deeper than for CDC-ACM, so the lookup has to climb two directories from
            // the link's target to reach the IDs.
            device = usb + "/" + usb.section('/', -1) + ":1.0/" + t.name;
            break;
        case Tty::Platform:
            device = "devices/platform/serial8250";
            break;
        case Tty::Virtual:
            break;
        }
        const QString ttyDir = "class/tty/" + t.name;
        QVERIFY(dir.mkpath(ttyDir));
        // A virtual tty keeps its class directory but gets no device link.
        if (device.isEmpty())
            continue;
        QVERIFY(dir.mkpath(device));
        if (t.kind != Tty::Platform) {
            QVERIFY(writeFile(dir.filePath(usb + "/idVendor"), t.vendor));
            QVERIFY(writeFile(dir.filePath(usb + "/idProduct"), t.product));
        }
        QVERIFY(QFile::link(dir.filePath(device), dir.filePath(ttyDir + "/device")));
    }

    bx_serial_device *list =
        bx_serial_enumerate_in(dir.filePath("class/tty").toLocal8Bit().constData(), "/dev", 0x1881, 0x0800);
    QStringList paths;
    for (bx_serial_device *d = list; d; d = d->next)
        paths << QString::fromLocal8Bit(d->path);
    // Freed before the comparison, because a failing QCOMPARE returns at once; the paths are
    // already copied.
    bx_serial_free_enumeration(list);
    QCOMPARE(paths, found);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
