/*
 * Compares icons from deferredIcon() with plain QIcon objects made from the same file, which serve
 * as the reference for sizes, pixmaps and painting. A second test makes the icon before its file
 * exists, to show that reading waits for the first use. The program has its own main() so that the
 * pixmap attribute is set before the application object exists.
 */
#include "polling/deferrediconengine.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Paints the icon into a rectangle of an otherwise empty image, so that two icons can be compared
// pixel by pixel, position included.
QImage painted(const QIcon &icon, const QRect &rect, QIcon::Mode mode)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without the fill, two equal icons could differ in
    // the pixels around them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, rect, Qt::AlignCenter, mode);
    return image;
}

} // namespace

class TestDeferredIcon : public QObject
{
    Q_OBJECT
private slots:
    void drawsAsTheIconReadAtOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("mode");
        QTest::newRow("sync, 16, normal") << ":/Styles/gradebookScreen/sync.svg" << QSize(16, 16)
                                          << int(QIcon::Normal);
        QTest::newRow("reports, 32, disabled") << ":/Styles/gradebookScreen/reports.svg" << QSize(32, 32)
                                               << int(QIcon::Disabled);
        // A box that is not square shows whether both icons fit the picture into it alike.
        QTest::newRow("settings, wide, selected") << ":/Styles/gradebookScreen/settings.svg" << QSize(40, 20)
                                                  << int(QIcon::Selected);
        QTest::newRow("summary, tall, active") << ":/Styles/gradebookScreen/summary.svg" << QSize(12, 30)
                                               << int(QIcon::Active);
    }

    // Pixmaps, sizes and painting match the icon read at once, also when the
    // screen's pixel ratio is not 1 (the suite runs this test at 2 as well).
    void drawsAsTheIconReadAtOnce()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(int, mode);
        const auto iconMode = QIcon::Mode(mode);
        const QIcon direct(file);
        const QIcon deferred = deferredIcon(file);
        QVERIFY(!direct.isNull());
        QVERIFY(!deferred.isNull());
        QCOMPARE(deferred.actualSize(size, iconMode), direct.actualSize(size, iconMode));
        const QPixmap got = deferred.pixmap(size, iconMode);
        const QPixmap expected = direct.pixmap(size, iconMode);
        // Compared apart from the pixels, so that a wrong ratio fails under its own name.
        QCOMPARE(got.devicePixelRatio(), expected.devicePixelRatio());
        QCOMPARE(got.toImage(), expected.toImage());
        // The offset shows that the rectangle's origin is respected. The largest extents, 5 + 40
        // and 7 + 30, still lie within the 64 by 64 image.
        const QRect rect(QPoint(5, 7), size);
        QCOMPARE(painted(deferred, rect, iconMode), painted(direct, rect, iconMode));
    }

    // The file is read at the first use, not when the icon is made.
    void readOnFirstUse()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString late = dir.filePath(QStringLiteral("late.svg"));
        // No file exists at this path yet, so an icon that read it here would have nothing to draw
        // later.
        const QIcon icon = deferredIcon(late);
        QFile source(QStringLiteral(":/Styles/gradebookScreen/export.svg"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QFile target(late);
        QVERIFY(target.open(QIODevice::WriteOnly));
        QVERIFY(target.write(source.readAll()) > 0);
        // Closing flushes the buffered bytes; the icon must find the whole file when it reads it
        // below.
        target.close();

        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(24).toImage(), QIcon(late).pixmap(24).toImage());

        const QString missing = dir.filePath(QStringLiteral("missing.svg"));
        // For a missing file the deferred icon has to agree with QIcon on isNull(), whichever
        // answer that is, and its pixmap is null.
        QCOMPARE(deferredIcon(missing).isNull(), QIcon(missing).isNull());
        QVERIFY(deferredIcon(missing).pixmap(24).isNull());
    }
};

int main(int argc, char **argv)
{
    // Icons give pixmaps in device pixels only with high-DPI pixmaps on.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    TestDeferredIcon test;
    // qExec returns the number of failed tests, so the exit code is zero only when all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deferredicon.moc"
