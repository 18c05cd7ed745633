#include "settingsfixture.h"
#include "shell/startwindow/selectlanguage.h"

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

    void save(QWidget *widget, const QString &name)
    {
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        const QPixmap shot = widget->grab();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.width() > 200 && shot.height() > 100);
        QVERIFY(shot.save(outDir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        WorkingFolder::quietDebugLog();
        outDir = qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR");
        if (outDir.isEmpty())
            outDir = QDir::current().absoluteFilePath(QStringLiteral("settings-screenshots"));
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
            if (mobile && i != 1)
                continue;
            rig.dialog->displaySettingsWindow(true, i);
            QCOMPARE(tabs->currentIndex(), i);
            // The dialog takes the height of the page on show.
            QTRY_VERIFY(rig.dialog->height() >= tabs->currentWidget()->minimumSizeHint().height());
            save(rig.dialog.get(), QStringLiteral("%1-%2").arg(i).arg(
                                       tabs->tabText(i).toLower().replace(QLatin1Char(' '), '-')));
        }
        if (!mobile) {
            rig.dialog->displaySettingsWindow(true, 0);
            rig.dialog->setScanStatus(4);
            save(rig.dialog.get(), QStringLiteral("0-general-frequency-occupied"));
            rig.dialog->setScanStatus(2);
            save(rig.dialog.get(), QStringLiteral("0-general-listening"));
            rig.dialog->setScanStatus(1);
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
        SelectLanguage picker(qApp, &user, &settings, &variables, nullptr);
        picker.setProperty("visible", true);
        QVERIFY(picker.isVisible());
        save(&picker, QStringLiteral("language-picker"));
        picker.close();
    }
};

QTEST_MAIN(TestSettingsScreens)
#include "tst_settingsscreens.moc"
