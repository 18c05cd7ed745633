/*
 * Opens a serial terminal for exclusive use and moves bytes through a non-blocking descriptor.
 * Settings are read as a termios, decoded into plain fields and kept whole beside them, so a later
 * write edits that saved termios rather than starting from nothing. Reads return what is waiting;
 * a caller that wants to wait polls first. Enumeration needs no open port: it searches sysfs for
 * terminals with matching USB ids and hands back a linked list that the caller frees.
 */
#include "platform/station_serial.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

struct bx_serial_port
{
    int fd;
};

namespace {

// A write that cannot go on for this long (flow stopped, device wedged) is a
// failed write rather than a hang of the requesting thread.
constexpr int kWriteStallMs = 2000;

struct BaudRate
{
    uint32_t baud;
    speed_t code;
};

const BaudRate kBaudRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool speedCode(uint32_t baud, speed_t *code)
{
    for (const BaudRate &b : kBaudRates) {
        if (b.baud == baud) {
            *code = b.code;
            return true;
        }
    }
    return false;
}

// Gives 0 for a speed outside the table. Settings read at such a speed can go back unchanged, but
// an edit to another field is refused while baud stays 0, since speedCode has no entry for it.
uint32_t baudOf(speed_t code)
{
    for (const BaudRate &b : kBaudRates) {
        if (b.code == code)
            return b.baud;
    }
    return 0;
}

bool isRaw(const termios &t)
{
    return !(t.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON)) &&
           !(t.c_oflag & OPOST) && !(t.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN));
}

void decode(const termios &t, bx_serial_settings *out)
{
    out->baud = baudOf(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5:
        out->data_bits = 5;
        break;
    case CS6:
        out->data_bits = 6;
        break;
    case CS7:
        out->data_bits = 7;
        break;
    default:
        out->data_bits = 8;
        break;
    }
    // PARODD counts only while PARENB is on, so an odd bit without parity still reads as 'n'.
    out->parity = !(t.c_cflag & PARENB) ? 'n' : (t.c_cflag & PARODD) ? 'o' : 'e';
    out->stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
    out->raw = isRaw(t);
    out->native = t;
}

bool sameFields(const bx_serial_settings &a, const bx_serial_settings &b)
{
    return a.baud == b.baud && a.data_bits == b.data_bits && a.parity == b.parity &&
           a.stop_bits == b.stop_bits && a.raw == b.raw;
}

bool modemLine(bx_serial_port *port, int line, bool on)
{
    if (!port)
        return false;
    int bits = line;
    if (ioctl(port->fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0)
        return true;
    // Only a device that is gone fails: a port without modem lines (a
    // pseudo-terminal answers ENOTTY) is used as it is.
    return !(errno == EIO || errno == ENXIO || errno == ENODEV || errno == EBADF);
}

bool readText(const std::string &file, std::string *out)
{
    FILE *f = fopen(file.c_str(), "re");
    if (!f)
        return false;
    char buffer[64] = {};
    const bool ok = fgets(buffer, sizeof buffer, f) != nullptr;
    fclose(f);
    if (!ok)
        return false;
    *out = buffer;
    // A trailing newline would make readHexId refuse the text: "12ab\n" has to become "12ab".
    while (!out->empty() && (out->back() == '\n' || out->back() == '\r' || out->back() == ' '))
        out->pop_back();
    return true;
}

bool readHexId(const std::string &file, uint16_t *id)
{
    std::string text;
    // Four characters at most, so the value fits 16 bits: "ffff" is 65535, and a fifth digit is
    // refused before the cast could cut it.
    if (!readText(file, &text) || text.empty() || text.size() > 4)
        return false;
    char *end = nullptr;
    const unsigned long value = strtoul(text.c_str(), &end, 16);
    if (*end != '\0')
        return false;
    *id = static_cast<uint16_t>(value);
    return true;
}

// The USB device a tty belongs to is the nearest folder above its device
// link that names a vendor and a product (the interface of a CDC-ACM tty, or
// the port of a USB serial converter, sits between).
bool usbIdsOf(const std::string &deviceLink, uint16_t *vendor, uint16_t *product)
{
    char resolved[PATH_MAX];
    if (!realpath(deviceLink.c_str(), resolved))
        return false;
    std::string folder = resolved;
    // When ".../1-2/1-2:1.0" holds no ids, cutting the last part gives ".../1-2", the next folder
    // to try. The climb ends after four folders, so a terminal without USB ids is given up early.
    for (int depth = 0; depth < 4 && folder.size() > 1; ++depth) {
        if (readHexId(folder + "/idVendor", vendor) && readHexId(folder + "/idProduct", product))
            return true;
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || slash == 0)
            break;
        folder.erase(slash);
    }
    return false;
}

} // namespace

bx_serial_port *bx_serial_open(const char *path)
{
    if (!path || !*path) {
        errno = EINVAL;
        return nullptr;
    }
    // Non-blocking: opening must not wait for a carrier, reading takes only
    // what is waiting and writing waits in bx_serial_write.
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Each step runs only when the one before it succeeded. The reason is kept here because close
    // may change errno, which is set again afterwards.
    int error = 0;
    if (!isatty(fd))
        error = ENOTTY;
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = EBUSY;
    else if (ioctl(fd, TIOCEXCL) != 0)
        error = errno;
    if (error) {
        ::close(fd);
        errno = error;
        return nullptr;
    }
    auto *port = new (std::nothrow) bx_serial_port{fd};
    if (!port) {
        ::close(fd);
        errno = ENOMEM;
    }
    return port;
}

void bx_serial_close(bx_serial_port *port)
{
    if (!port)
        return;
    // The exclusive mark belongs to the terminal rather than to this descriptor, so it is taken
    // off while the descriptor can still reach it.
    ioctl(port->fd, TIOCNXCL);
    ::close(port->fd);
    delete port;
}

bool bx_serial_get_settings(bx_serial_port *port, bx_serial_settings *out)
{
    if (!port || !out)
        return false;
    termios t{};
    if (tcgetattr(port->fd, &t) != 0)
        return false;
    decode(t, out);
    return true;
}

bool bx_serial_set_settings(bx_serial_port *port, const bx_serial_settings *in)
{
    if (!port || !in)
        return false;
    // Decoding native again shows what the fields said when it was read; a difference means that
    // one of them was edited.
    bx_serial_settings asRead{};
    decode(in->native, &asRead);
    termios t = in->native;
    // Settings as they were read go back exactly as they were.
    if (!sameFields(asRead, *in)) {
        speed_t speed;
        if (!speedCode(in->baud, &speed) || in->data_bits < 5 || in->data_bits > 8 ||
            (in->stop_bits != 1 && in->stop_bits != 2) ||
            (in->parity != 'n' && in->parity != 'e' && in->parity != 'o'))
            return false;
        if (in->raw) {
            // cfmakeraw also sets eight data bits and turns parity off, so size and parity have to
            // be written after it.
            cfmakeraw(&t);
            // No modem-line or software flow control: the station uses neither.
            t.c_cflag |= CLOCAL | CREAD;
            t.c_cflag &= ~CRTSCTS;
            t.c_iflag &= ~(IXOFF | IXANY);
            t.c_cc[VMIN] = 0;
            t.c_cc[VTIME] = 0;
        }
        static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        // The range check above keeps the index within 0 to 3: 7 data bits pick sizes[2], CS7. The
        // old size is cleared first because CSIZE covers several bits, which would otherwise mix
        // with the new ones.
        t.c_cflag = (t.c_cflag & ~CSIZE) | sizes[in->data_bits - 5];
        t.c_cflag &= ~(PARENB | PARODD);
        if (in->parity != 'n')
            t.c_cflag |= PARENB | (in->parity == 'o' ? PARODD : 0);
        if (in->stop_bits == 2)
            t.c_cflag |= CSTOPB;
        else
            t.c_cflag &= ~CSTOPB;
        if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0)
            return false;
    }
    return tcsetattr(port->fd, TCSANOW, &t) == 0;
}

bool bx_serial_set_dtr(bx_serial_port *port, bool on)
{
    return modemLine(port, TIOCM_DTR, on);
}

bool bx_serial_set_rts(bx_serial_port *port, bool on)
{
    return modemLine(port, TIOCM_RTS, on);
}

bool bx_serial_set_buffers(bx_serial_port *port, size_t, size_t)
{
    return port != nullptr;
}

int bx_serial_wait_input(bx_serial_port *port, uint32_t timeout_ms)
{
    if (!port)
        return -1;
    pollfd p{port->fd, POLLIN, 0};
    // poll takes an int, and a negative one waits without end, so 4294967295 is capped at INT_MAX
    // instead of turning into -1.
    const int timeout = timeout_ms > INT_MAX ? INT_MAX : static_cast<int>(timeout_ms);
    const int rc = poll(&p, 1, timeout);
    if (rc < 0)
        return errno == EINTR ? 0 : -1;
    if (p.revents & (POLLERR | POLLNVAL))
        return -1;
    int waiting = 0;
    if (ioctl(port->fd, FIONREAD, &waiting) != 0)
        return -1;
    return waiting;
}

int bx_serial_read(bx_serial_port *port, uint8_t *data, size_t length)
{
    if (!port || !data)
        return -1;
    for (;;) {
        const ssize_t n = ::read(port->fd, data, length);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        // An empty queue gives 0, whether read reports it as 0 bytes or as EAGAIN; -1 is left for
        // real errors.
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

int bx_serial_write(bx_serial_port *port, const uint8_t *data, size_t length)
{
    if (!port || !data)
        return -1;
    for (;;) {
        // The device may take only part of the data: a return of 100 for 300 bytes leaves 200 for
        // the caller to send.
        const ssize_t n = ::write(port->fd, data, length);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        // Reached only when the device took nothing. Room in the queue or a signal leads back to
        // write; revents starts at 0, so an interrupted poll does not look like an error.
        pollfd p{port->fd, POLLOUT, 0};
        const int rc = poll(&p, 1, kWriteStallMs);
        if (rc == 0 || (rc < 0 && errno != EINTR) || (p.revents & (POLLERR | POLLNVAL | POLLHUP)))
            return -1;
    }
}

bool bx_serial_purge(bx_serial_port *port)
{
    return port && tcflush(port->fd, TCIOFLUSH) == 0;
}

bool bx_serial_clear_error(bx_serial_port *port)
{
    return port != nullptr;
}

bx_serial_device *bx_serial_enumerate(uint16_t vendor, uint16_t product)
{
    return bx_serial_enumerate_in("/sys/class/tty", "/dev", vendor, product);
}

bx_serial_device *bx_serial_enumerate_in(const char *sysfs_root, const char *dev_root, uint16_t vendor,
                                         uint16_t product)
{
    if (!sysfs_root || !dev_root)
        return nullptr;
    DIR *dir = opendir(sysfs_root);
    if (!dir)
        return nullptr;
    std::vector<std::string> names;
    while (dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // A name with a path separator or a dot start cannot name a node in /dev.
        if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos)
            continue;
        // The ids count only when usbIdsOf succeeds, since it may fill in the vendor and still
        // fail on the product.
        uint16_t v = 0, p = 0;
        if (usbIdsOf(std::string(sysfs_root) + "/" + name + "/device", &v, &p) && v == vendor && p == product)
            names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order. The sort goes by characters, so ttyUSB10 comes before ttyUSB2.
    std::sort(names.begin(), names.end());

    bx_serial_device *head = nullptr;
    // tail points at the link to fill next, first head and then the last node's next, so the nodes
    // keep the sorted order.
    bx_serial_device **tail = &head;
    for (const std::string &name : names) {
        const std::string path = std::string(dev_root) + "/" + name;
        auto *node = new (std::nothrow) bx_serial_device{nullptr, strdup(path.c_str())};
        if (!node)
            continue;
        if (!node->path) {
            delete node;
            continue;
        }
        *tail = node;
        tail = &node->next;
    }
    return head;
}

void bx_serial_free_enumeration(bx_serial_device *list)
{
    while (list) {
        // next is read before its node is gone. The path came from strdup, so free takes it, while
        // the node came from new.
        bx_serial_device *next = list->next;
        free(list->path);
        delete list;
        list = next;
    }
}
