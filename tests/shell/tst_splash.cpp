/*
 * Tests the splash widget: its bundled picture, the texts in its label slots, the grid cell the
 * layout letter gives the last label, and the passing on of link clicks. Each splash gets a
 * pointer to a variables object declared before it, which therefore outlives it. Several tests
 * reach the labels through findChildren(), so they depend on the order of the child labels.
 */
#include "core/ballotixvariables.h"
#include "shell/startwindow/splash.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

class TestSplash : public QObject
{
    Q_OBJECT
private slots:
    void picture()
    {
        // A pixmap is null when the resource is not built in or its format cannot be decoded.
        const QPixmap picture(QStringLiteral(":/resources/Icons/splash_screen.png"));
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() >= 400);
    }

    void displaySplash()
    {
        BallotixVariables variables;
        Splash splash(&variables, QPixmap(QStringLiteral(":/resources/Icons/splash_screen.png")), 'T');
        splash.displaySplash();
        QVERIFY(splash.isVisible());
        QVERIFY(splash.labelText(1).contains(QStringLiteral("Version 7.28.0")));
        QVERIFY(splash.labelText(3).contains(QStringLiteral("-2023 Orvelle")));
        // With "T" the copyright line sits centred at the bottom.
        auto *grid = qobject_cast<QGridLayout *>(splash.layout());
        QVERIFY(grid);
        int row, column, rowSpan, columnSpan;
        const QList<QLabel *> labels = splash.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 4);
        grid->getItemPosition(grid->indexOf(labels.at(3)), &row, &column, &rowSpan, &columnSpan);
        // Row 2, column 0, one row high and three columns wide: the line spans the full grid.
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({2, 0, 1, 3}));
        QCOMPARE(grid->itemAt(grid->indexOf(labels.at(3)))->alignment(), Qt::AlignBottom | Qt::AlignHCenter);
    }

    void showMessageRange()
    {
        BallotixVariables variables;
        Splash splash(&variables, QPixmap(10, 10), 'T');
        splash.showMessage(2, QStringLiteral("two"), Qt::AlignLeft, Qt::black);
        splash.showMessage(4, QStringLiteral("four"), Qt::AlignLeft, Qt::black);
        splash.showMessage(-1, QStringLiteral("minus"), Qt::AlignLeft, Qt::black);
        QCOMPARE(splash.labelText(2), QStringLiteral("two"));
        // Slots run from 0 to 3. Index 4 must not end up in slot 3, nor -1 in slot 0.
        for (int slot : {0, 1, 3})
            QVERIFY(splash.labelText(slot).isEmpty());
    }

    void unknownLayoutBecomesX()
    {
        BallotixVariables variables;
        Splash splash(&variables, QPixmap(10, 10), 'Q');
        QCOMPARE(splash.layoutLetter(), 'X');
        auto *grid = qobject_cast<QGridLayout *>(splash.layout());
        const QList<QLabel *> labels = splash.findChildren<QLabel *>();
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(labels.at(3)), &row, &column, &rowSpan, &columnSpan);
        // Under X the label starts in column 2, where T puts it in column 0.
        QCOMPARE(QList<int>({row, column}), QList<int>({2, 2}));
    }

    void linksAndFinish()
    {
        BallotixVariables variables;
        Splash splash(&variables, QPixmap(10, 10), 'L');
        QSignalSpy links(&splash, &Splash::on_lableLinkActivated);
        // Emitting the label's signal by hand stands for a click; the spy must already be
        // connected.
        emit splash.findChildren<QLabel *>().first()->linkActivated(QStringLiteral("https://example.org"));
        QCOMPARE(links.count(), 1);
        QCOMPARE(links.first().first().toString(), QStringLiteral("https://example.org"));

        // Shown first, since otherwise the last check would hold even if finish() did nothing.
        splash.show();
        QWidget window;
        window.show();
        splash.finish(&window);
        QVERIFY(!splash.isVisible());
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
