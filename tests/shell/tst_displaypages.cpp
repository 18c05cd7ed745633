/*
 * Checks three tabs of the settings dialog by a round trip: values are put into the settings,
 * displaySettingsWindow loads them into the controls, a test changes some of them, and saveClicked
 * writes them back. The outcome is read from the settings getters or from the bytes of the course
 * file. Controls are looked up by object name, so renaming one in a page breaks these tests. A
 * control changed before displaySettingsWindow would be tested without its loaded value, so that
 * call comes first.
 */
#include "settingsfixture.h"
#include "shell/settings/basedisplaypage.h"
#include "shell/settings/resultspage.h"
#include "shell/settings/rollcallregistrationpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

// The Roll Call, Results and Base Display tabs: pages that only read and
// write settings, checked through the dialog and the course file.
class TestDisplayPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    void newCourseDefaults()
    {
        // No lines are passed to the rig, so the controls show the defaults of the settings model
        // and not values from a prepared course file.
        SettingsRig rig;
        rig.dialog->displaySettingsWindow();
        // Roll Call: the settings model's default is both name and ID; the
        // form's own choice before any loading is the name.
        QVERIFY(rig.find<QRadioButton>(QStringLiteral("nameAndID"))->isChecked());
        // This page is built on its own and never loaded, which exposes the form's own initial
        // choice. The temporary lives until the end of the statement.
        QVERIFY(
            RollCallRegistrationPage(nullptr).findChild<QRadioButton *>(QStringLiteral("name"))->isChecked());
        QCOMPARE(rig.find<QRadioButton>(QStringLiteral("name"))->text(),
                 QStringLiteral("Name (Last name, First name)"));
        QCOMPARE(rig.find<QLineEdit>(QStringLiteral("seconds"))->text(), QStringLiteral("30"));
        QVERIFY(rig.find<QRadioButton>(QStringLiteral("holdStudent"))->isChecked());
        QCOMPARE(rig.find<QRadioButton>(QStringLiteral("holdStudent"))->text(),
                 QStringLiteral("Student continues to be displayed"));
        // Results
        QVERIFY(rig.find<QRadioButton>(QStringLiteral("color"))->isChecked());
        QVERIFY(rig.find<QRadioButton>(QStringLiteral("barChart"))->isChecked());
        QVERIFY(rig.find<QRadioButton>(QStringLiteral("numSortByPopular"))->isChecked());
        QCOMPARE(rig.find<QComboBox>(QStringLiteral("barDetail"))->currentText(), QStringLiteral("8"));
        QCOMPARE(rig.find<QComboBox>(QStringLiteral("histoDetail"))->currentText(), QStringLiteral("5"));
        // The histogram controls are disabled because the bar chart is the default;
        // histogramModeGreysBarControls() switches them over.
        QVERIFY(!rig.find<QComboBox>(QStringLiteral("histoDetail"))->isEnabled());
        QVERIFY(!rig.find<QCheckBox>(QStringLiteral("meanStd"))->isEnabled());
        QVERIFY(!rig.find<QCheckBox>(QStringLiteral("meanStd"))->isChecked());
        QCOMPARE(rig.find<QComboBox>(QStringLiteral("alphaPrecision"))->currentText(), QStringLiteral("16"));
        QVERIFY(!rig.find<QCheckBox>(QStringLiteral("showRegisteredRemoteOnlyCheckBox"))->isChecked());
        // Base Display
        QVERIFY(rig.find<QRadioButton>(QStringLiteral("mc_num"))->isChecked());
        QVERIFY(!rig.find<QComboBox>(QStringLiteral("mc_detail"))->isEnabled());
        QCOMPARE(rig.find<QComboBox>(QStringLiteral("mc_detail"))->styleSheet(),
                 QStringLiteral("color: grey"));
        // The two groups use the same object names apart from the prefix, so num_top and alpha_top
        // go through the same checks.
        for (const QString &prefix : {QStringLiteral("num"), QStringLiteral("alpha")}) {
            QVERIFY(rig.find<QRadioButton>(prefix + QStringLiteral("_num"))->isChecked());
            QCOMPARE(rig.find<QComboBox>(prefix + QStringLiteral("_top"))->currentText(),
                     QStringLiteral("2"));
            QCOMPARE(rig.find<QComboBox>(prefix + QStringLiteral("_sec"))->currentText(),
                     QStringLiteral("2"));
        }
    }

    // The written column is the exact text expected in the course file. It differs from the
    // button's object name: studentID is stored as ID.
    void rollCall_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("both") << "nameAndID"
                              << "45" << false << QByteArray("\"CLASSREGISTRATIONDetails\",\"NameAndID\"");
        QTest::newRow("student id, dropped")
            << "studentID"
            << "5" << true << QByteArray("\"CLASSREGISTRATIONDetails\",\"ID\"");
        // An emptied field is saved as 0, and toInt() on the empty string gives the same 0 for the
        // check on the getter.
        QTest::newRow("emptied seconds") << "name"
                                         << "" << false << QByteArray("\"CLASSREGISTRATIONSeconds\",\"0\"");
    }
    void rollCall()
    {
        QFETCH(QString, choice);
        QFETCH(QString, seconds);
        QFETCH(bool, drop);
        QFETCH(QByteArray, written);
        SettingsRig rig;
        rig.dialog->displaySettingsWindow();
        rig.find<QRadioButton>(choice)->click();
        rig.find<QLineEdit>(QStringLiteral("seconds"))->setText(seconds);
        rig.find<QRadioButton>(drop ? QStringLiteral("dropStudent") : QStringLiteral("holdStudent"))->click();
        rig.dialog->saveClicked();
        QVERIFY2(rig.config().contains(written), rig.config().constData());
        QCOMPARE(rig.settings->getClassRegistrationSeconds(), seconds.toInt());
        // The getter returns true for dropping the student, which the course file spells as Drop;
        // false is Hold.
        QCOMPARE(rig.settings->getClassRegistrationStudents(), drop);
        QVERIFY(rig.config().contains(drop ? QByteArray("\"CLASSREGISTRATIONStudents\",\"Drop\"")
                                           : QByteArray("\"CLASSREGISTRATIONStudents\",\"Hold\"")));
    }

    void rollCallSecondsTakeThreeDigits()
    {
        SettingsRig rig;
        rig.dialog->displaySettingsWindow();
        auto *seconds = rig.find<QLineEdit>(QStringLiteral("seconds"));
        // Loading has put 30 into the field. Without clearing it, only one more digit would fit
        // under the limit of three.
        seconds->clear();
        QTest::keyClicks(seconds, QStringLiteral("1234"));
        QCOMPARE(seconds->text(), QStringLiteral("123"));
        QTest::keyClicks(seconds, QStringLiteral("x"));
        QCOMPARE(seconds->text(), QStringLiteral("123"));
    }

    // Two radio buttons can show only two states, so a stored 2 appears as popular and comes back
    // as 0 after Save, while 0 and 1 survive unchanged.
    void resultsSortOrder_data()
    {
        QTest::addColumn<unsigned>("stored");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<unsigned>("saved");
        QTest::newRow("0") << 0u << false << 0u;
        QTest::newRow("1") << 1u << true << 1u;
        QTest::newRow("2 shows popular, saved 0") << 2u << false << 0u;
    }
    void resultsSortOrder()
    {
        QFETCH(unsigned, stored);
        QFETCH(bool, numeric);
        QFETCH(unsigned, saved);
        SettingsRig rig;
        rig.settings->setResultsNumSort(stored);
        // The model itself keeps the 2; it turns into 0 only on its way through the dialog.
        QCOMPARE(rig.settings->getResultsNumSort(), stored);
        rig.dialog->displaySettingsWindow();
        QCOMPARE(rig.find<QRadioButton>(QStringLiteral("numSortInNumeric"))->isChecked(), numeric);
        QCOMPARE(rig.find<QRadioButton>(QStringLiteral("numSortByPopular"))->isChecked(), !numeric);
        rig.dialog->saveClicked();
        QCOMPARE(rig.settings->getResultsNumSort(), saved);
    }

    void histogramModeGreysBarControls()
    {
        SettingsRig rig;
        rig.dialog->displaySettingsWindow();
        auto *barDetail = rig.find<QComboBox>(QStringLiteral("barDetail"));
        auto *histoDetail = rig.find<QComboBox>(QStringLiteral("histoDetail"));
        auto *meanStd = rig.find<QCheckBox>(QStringLiteral("meanStd"));
        // Index 2 stands for 3 significant figures. It is chosen before the switch to the
        // histogram, so the check after Save shows that a greyed list still delivers its value.
        barDetail->setCurrentIndex(2);
        rig.find<QRadioButton>(QStringLiteral("histo"))->click();
        QVERIFY(!barDetail->isEnabled());
        QVERIFY(!rig.find<QLabel>(QStringLiteral("nSignificantFigLabel"))->isEnabled());
        QVERIFY(histoDetail->isEnabled());
        QVERIFY(rig.find<QLabel>(QStringLiteral("nBinsLabel"))->isEnabled());
        QVERIFY(meanStd->isEnabled());
        // Index 7 stands for 10 bins. Going to the bar chart and back must lose neither this
        // choice nor the tick for the standard deviation.
        histoDetail->setCurrentIndex(7);
        meanStd->setChecked(true);
        rig.find<QRadioButton>(QStringLiteral("barChart"))->click();
        QVERIFY(barDetail->isEnabled());
        QVERIFY(!histoDetail->isEnabled());
        QVERIFY(!meanStd->isEnabled());
        rig.find<QRadioButton>(QStringLiteral("histo"))->click();
        // Greyed controls keep their values, and they are saved.
        rig.dialog->saveClicked();
        // False means histogram; the bar chart is the true state.
        QVERIFY(!rig.settings->getResultsNum());
        QCOMPARE(rig.settings->getNumSig(), 3u);
        QCOMPARE(rig.settings->getNumBins(), 10u);
        QVERIFY(rig.settings->getShowStandardDeviation());
        // A stored histogram opens with the bar controls greyed.
        rig.dialog->displaySettingsWindow();
        QVERIFY(rig.find<QRadioButton>(QStringLiteral("histo"))->isChecked());
        QVERIFY(!barDetail->isEnabled());
        QVERIFY(histoDetail->isEnabled());
    }

    // An empty shownPeriod marks a row that does not start in alternating mode. The saved mode is
    // 0 for number, 1 for percentage and 2 for both in turn.
    void baseDisplayPeriod_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("listIndex"); // -1: leave the list
        QTest::addColumn<QString>("shownPeriod");
        QTest::addColumn<unsigned>("savedMode");
        QTest::addColumn<unsigned>("savedPeriod");
        // The list has no entry for 7 and falls back to 2. As Save takes what the list shows, the
        // stored 7 becomes 2 even though the user changed nothing.
        QTest::newRow("stored 7 shows 2")
            << QByteArray("\"basemc\",\"numandperc\"\n") << "mc_both" << -1 << "2" << 2u << 2u;
        // Index 2 is the entry for 10 seconds.
        QTest::newRow("alternating every 10")
            << QByteArray("\"basemc\",\"numandperc\"\n") << "mc_both" << 2 << "2" << 2u << 10u;
        // The list is set to 10 seconds, but number mode does not alternate, so Save ignores the
        // list and stores 5.
        QTest::newRow("number saves 5 s")
            << QByteArray("\"basemc\",\"numandperc\"\n") << "mc_num" << 2 << "2" << 0u << 5u;
        QTest::newRow("percentage saves 5 s") << QByteArray() << "mc_perc" << 0 << "" << 1u << 5u;
    }
    void baseDisplayPeriod()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, button);
        QFETCH(int, listIndex);
        QFETCH(QString, shownPeriod);
        QFETCH(unsigned, savedMode);
        QFETCH(unsigned, savedPeriod);
        SettingsRig rig(lines);
        // A period the list does not offer.
        if (lines.contains("numandperc"))
            rig.settings->setBaseMultiplePeriod(7);
        rig.dialog->displaySettingsWindow();
        auto *detail = rig.find<QComboBox>(QStringLiteral("mc_detail"));
        // Checks the state as loaded, before the test touches the list or the buttons.
        if (!shownPeriod.isEmpty()) {
            QVERIFY(rig.find<QRadioButton>(QStringLiteral("mc_both"))->isChecked());
            QVERIFY(detail->isEnabled());
            QCOMPARE(detail->styleSheet(), QStringLiteral("color: black"));
            QCOMPARE(detail->currentText(), shownPeriod);
        }
        // The period is chosen before the button is clicked, since leaving the alternating mode
        // disables the list.
        if (listIndex >= 0)
            detail->setCurrentIndex(listIndex);
        rig.find<QRadioButton>(button)->click();
        QCOMPARE(detail->isEnabled(), button == QLatin1String("mc_both"));
        rig.dialog->saveClicked();
        QCOMPARE(rig.settings->getBaseMcMode(), savedMode);
        QCOMPARE(rig.settings->getBaseMultiple(), savedPeriod);
    }

    void mcOnlyHidesTheOtherGroups()
    {
        // The prepared values differ from the defaults, so a Save that reset the hidden groups
        // would be noticed.
        SettingsRig rig(
            "\"basenum\",\"perc\"\n\"BaseNum1\",\"3\"\n\"basealpha\",\"perc\"\n\"BaseAlpha2\",\"2\"\n");
        rig.settings->setMcOnly(true);
        // Not alternating: Save stores the 5 s period.
        rig.settings->setBaseMultiplePeriod(5);
        rig.settings->setLanguage(QStringLiteral("English"));
        // Writes the file once from the model before the dialog opens. The comparison at the end
        // then sees only what the dialog's Save changes, not differences in how the prepared lines
        // were laid out.
        QVERIFY(rig.settings->writeCourseConfig(rig.coursePath));
        const QByteArray stored = rig.config();
        rig.dialog->displaySettingsWindow(
            true, SettingsWidget::tabPosition(SettingsWidget::BaseDisplayTab, false, false));
        // isVisibleTo asks whether the control would show if the dialog did, so the answer does
        // not depend on the dialog being on screen.
        QVERIFY(!rig.find<QComboBox>(QStringLiteral("num_top"))->isVisibleTo(rig.dialog.get()));
        QVERIFY(!rig.find<QComboBox>(QStringLiteral("alpha_sec"))->isVisibleTo(rig.dialog.get()));
        QVERIFY(rig.find<QRadioButton>(QStringLiteral("mc_num"))->isVisibleTo(rig.dialog.get()));
        rig.dialog->saveClicked();
        // Hidden groups must pass through Save untouched: perc reads back as true, BaseNum1 as 3
        // and BaseAlpha2 as 2.
        QVERIFY(rig.settings->getBaseNumMode());
        QCOMPARE(rig.settings->getBaseNum1Index(), 3u);
        QVERIFY(rig.settings->getBaseAlphaMode());
        QCOMPARE(rig.settings->getBaseAlpha2Index(), 2u);
        QVERIFY2(rig.config() == stored, firstDifference(rig.config(), stored).constData());
        // The same dialog is loaded again with the flag off, which shows that the groups are
        // hidden on loading and not removed for good.
        rig.settings->setMcOnly(false);
        rig.dialog->displaySettingsWindow();
        QVERIFY(rig.find<QComboBox>(QStringLiteral("num_top"))->isVisibleTo(rig.dialog.get()));
    }
};

QTEST_MAIN(TestDisplayPages)
#include "tst_displaypages.moc"
