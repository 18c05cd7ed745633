// Build tool: decodes a picture once, when the program is built, into the
// pixels a pixmap made from it holds (32-bit, premultiplied ARGB, or RGB
// when the picture is opaque, in this machine's byte order), after a small
// header. Usage: rawpicture IN.png OUT.px

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QImage decoded(QString::fromLocal8Bit(argv[1]));
    // What a window's pixmap of it holds, so that the program draws it as
    // it is, without a conversion.
    QImage image = QPixmap::fromImage(decoded).toImage();
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (decoded.isNull() || image.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const std::uint32_t header[4] = {0x58504231u /* "1BPX" */, std::uint32_t(image.width()),
                                     std::uint32_t(image.height()), std::uint32_t(image.format())};
    QFile out(QString::fromLocal8Bit(argv[2]));
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              out.write(reinterpret_cast<const char *>(header), sizeof header) == qint64(sizeof header);
    const qint64 row = qint64(image.width()) * 4;
    for (int y = 0; ok && y < image.height(); ++y)
        ok = out.write(reinterpret_cast<const char *>(image.constScanLine(y)), row) == row;
    if (!ok || !out.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        out.remove();
        return 1;
    }
    return 0;
}
