/*
 * Renders the settings pages and the language picker to PNG files and checks that the dialog opens
 * within the screen. everyPage() and languagePicker() pass their windows to save(), which grabs
 * the widget into outDir. dialogWholeOnItsScreen() takes a picture of the whole screen and
 * compares the window frame with the available area. initTestCase() must have set outDir before
 * any picture is written.
 */
#include "settingsfixture.h"
#include "shell/startwindow/selectlanguage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QtTest>

// Screenshots of every settings page and of the language picker on a real X
// server, for review: settings-screenshots/ in the test's build folder, or
// $BALLOTIX_SCREENSHOT_DIR.
class TestSettingsScreens : public QObject
{
    Q_OBJECT

    QString outDir;

    // Waits until the window is exposed, then renders it and writes the file. A failed check marks
    // the case as failed but returns from this helper only, so the calling case runs on.
    void save(QWidget *widget, const QString &name)
    {
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        const QPixmap shot = widget->grab();
        QVERIFY(!shot.isNull());
        // A lower limit that catches a window grabbed before it was laid out.
        QVERIFY(shot.width() > 200 && shot.height() > 100);
        QVERIFY(shot.save(outDir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        WorkingFolder::quietDebugLog();
        outDir = qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR");
        // Made absolute at once, because the rigs of the later cases work in folders of their own.
        if (outDir.isEmpty())
            outDir = QDir::current().absoluteFilePath(QStringLiteral("settings-screenshots"));
        // mkpath() also succeeds when the folder is already there, so repeated runs can share it.
        QVERIFY(QDir().mkpath(outDir));
    }

    void everyPage_data()
    {
        QTest::addColumn<bool>("mobile");
        QTest::newRow("without Mobile") << false;
        QTest::newRow("with Mobile") << true;
    }
    void everyPage()
    {
        QFETCH(bool, mobile);
        SettingsRig rig("\"basemc\",\"numandperc\"\n\"TimerMode\",\"Down\"\n\"Timer\",\"01:30\"\n", mobile);
        QTabWidget *tabs = rig.dialog->tabWidget();
        for (int i = 0; i < tabs->count(); ++i) {
            // The row with Mobile adds just the Mobile page at index 1; the others were pictured
            // in the row without it.
            if (mobile && i != 1)
                continue;
            // Called again while the dialog is open: each call reloads the pages and brings tab i
            // forward.
            rig.dialog->displaySettingsWindow(true, i);
            QCOMPARE(tabs->currentIndex(), i);
            // The dialog takes the height of the page on show.
            QTRY_VERIFY(rig.dialog->height() >= tabs->currentWidget()->minimumSizeHint().height());
            // The name joins index and title, with spaces turned into hyphens: tab 6, Base
            // Display, becomes 6-base-display.png.
            save(rig.dialog.get(), QStringLiteral("%1-%2").arg(i).arg(
                                       tabs->tabText(i).toLower().replace(QLatin1Char(' '), '-')));
        }
        if (!mobile) {
            rig.dialog->displaySettingsWindow(true, 0);
            rig.dialog->setScanStatus(4);
            save(rig.dialog.get(), QStringLiteral("0-general-frequency-occupied"));
            rig.dialog->setScanStatus(2);
            save(rig.dialog.get(), QStringLiteral("0-general-listening"));
            // Leaves status 2, under which the dialog refuses to close, before cancelClicked() is
            // called.
            rig.dialog->setScanStatus(1);
        }
        rig.dialog->cancelClicked();
    }

    // The dialog opens at its place below the toolbar where the screen has
    // room for it, and is moved onto the screen where not, at the scale the
    // suite runs it with (once at 1, once at 2).
    void dialogWholeOnItsScreen_data()
    {
        QTest::addColumn<bool>("pastTheCorner");
        QTest::newRow("its own place") << false;
        QTest::newRow("past the screen's corner") << true;
    }
    void dialogWholeOnItsScreen()
    {
        QFETCH(bool, pastTheCorner);
        SettingsRig rig;
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Puts the top left corner 100 pixels before the far corner. On an area of 1920 by 1080
        // that is 1819,979, where the dialog cannot fit and has to be moved.
        if (pastTheCorner)
            rig.dialog->move(available.bottomRight() - QPoint(100, 100));
        // Read before opening, since opening may move the dialog.
        const QPoint own = rig.dialog->pos();
        rig.dialog->displaySettingsWindow(true, 0);
        QVERIFY(QTest::qWaitForWindowExposed(rig.dialog.get()));
        const QRect frame = rig.dialog->frameGeometry();
        const QString where = QStringLiteral("dialog %1,%2 %3x%4 on %5x%6")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height())
                                  .arg(available.width())
                                  .arg(available.height());
        // Part of the file name, so that the runs at scale 1 and 2 do not overwrite each other's
        // picture.
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
            outDir +
            QStringLiteral("/settings-on-screen-%1-x%2.png").arg(pastTheCorner ? "corner" : "own", scale)));
        // Sizes are in scaled units: a screen of 1920 by 1080 offers 960 by 540 at scale 2, so the
        // dialog may be larger than the area.
        if (frame.width() > available.width() || frame.height() > available.height()) {
            // Its pages keep their size: the title bar at least stays in reach.
            QVERIFY2(available.contains(frame.topLeft()), qPrintable(where));
            // Either the dialog is too wide and starts at the left edge, or its full width fits.
            QVERIFY2(frame.left() == available.left() || frame.right() <= available.right(),
                     qPrintable(where));
        } else {
            QVERIFY2(available.contains(frame), qPrintable(where));
            if (pastTheCorner) {
                // Moved no further than the screen needs (and a frame the
                // window system may add).
                QVERIFY2(available.right() - frame.right() <= 8, qPrintable(where));
                QVERIFY2(available.bottom() - frame.bottom() <= 32, qPrintable(where));
            } else if (available.contains(QRect(own, frame.size()).adjusted(-4, -32, 4, 4))) {
                // Reached only if the place had room for the frame with 4 pixels to spare at the
                // sides and below and 32 above. Nearer to an edge, a small shift by the window
                // system would be no error.
                QCOMPARE(rig.dialog->pos(), own);
            }
        }
        rig.dialog->cancelClicked();
    }

    void languagePicker()
    {
        WorkingFolder folder;
        QTemporaryDir userDir;
        QSettings user(userDir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
        BallotixVariables variables;
        BallotixSettings settings(&variables);
        // Declared last, so it is destroyed before the settings and variables it points to.
        SelectLanguage picker(qApp, &user, &settings, &variables, nullptr);
        picker.setProperty("visible", true);
        QVERIFY(picker.isVisible());
        save(&picker, QStringLiteral("language-picker"));
        picker.close();
    }
};

QTEST_MAIN(TestSettingsScreens)
#include "tst_settingsscreens.moc"
