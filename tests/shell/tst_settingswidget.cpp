/*
 * Checks the settings dialog as a whole: the order of its tabs, loading and saving across pages,
 * the keys it handles and its lock during a scan. Each case opens a SettingsRig with
 * displaySettingsWindow(), changes fields found by object name and ends with Save, Cancel or a
 * close. Save applies the pages in tab order and stops at the first that refuses; then the course
 * is written, settingsUpdatedSignal is emitted and the dialog closes. The cases check these
 * effects separately, because a refusal can leave some of them done and others not.
 * RecordingGradebookPage is put in for the Gradebook page to observe and to interrupt that
 * sequence.
 */
#include "settingsfixture.h"
#include "shell/settings/demographicspagebase.h"
#include "shell/settings/generalpage.h"
#include "shell/settings/instructorregistrationpagebase.h"
#include "shell/settings/lmsregistrationpagebase.h"
#include "shell/settings/rollcallregistrationpage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

namespace {
// A Gradebook page that records what the others showed when it was
// refreshed, and refuses its values on demand.
class RecordingGradebookPage : public LMSRegistrationPageBase
{
public:
    // Passes null for the base class collaborators that these cases do not need. Only the settings
    // are real.
    RecordingGradebookPage(BallotixSettings *settings, SettingsWidget *dialog)
        : LMSRegistrationPageBase(nullptr, nullptr, settings, nullptr, nullptr, nullptr), dialog(dialog)
    {
    }
    // Copies the fields of two other pages before it loads itself. The copies show which pages had
    // been refreshed by the time it was this page's turn.
    void loadSettings() override
    {
        generalShown = dialog->findChild<QLineEdit *>(QStringLiteral("welcome"))->text();
        rollCallShown = dialog->findChild<QLineEdit *>(QStringLiteral("seconds"))->text();
        LMSRegistrationPageBase::loadSettings();
    }
    // Counts the call before deciding, so a refused attempt is seen as well. Returning false is
    // how a page stops the dialog's Save.
    bool saveSettings(bool flag) override
    {
        ++saves;
        return refuse ? false : LMSRegistrationPageBase::saveSettings(flag);
    }

    // Not owned. It points to the dialog that the page is put into, so it must be set before the
    // first loadSettings().
    SettingsWidget *dialog;
    QString generalShown;
    QString rollCallShown;
    bool refuse = false;
    int saves = 0;
};
// A Registration page for the tab layout alone: it has nothing to apply.
class BlankRegistrationPage : public InstructorRegistrationPageBase
{
public:
    void retrieveSettings() override {}
    // Returns true, so this page does not hold up a Save. The bool pointer is left untouched.
    bool save(bool *) override { return true; }
};
} // namespace

class TestSettingsWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    void tabPositions_data()
    {
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QStringList>("titles");
        // The expected index of the Gradebook tab, which moves from 1 to 3 as the optional tabs
        // before it are added.
        QTest::addColumn<int>("gradebook");
        QTest::newRow("without Mobile")
            << false << false << QStringList{"General", "Gradebook", "Roll Call",    "Toolbar",
                                             "Scoring", "Results",   "Base Display", "Demographics"}
            << 1;
        QTest::newRow("with Mobile") << true << false
                                     << QStringList{"General",   "Mobile",       "Gradebook",
                                                    "Roll Call", "Toolbar",      "Scoring",
                                                    "Results",   "Base Display", "Demographics"}
                                     << 2;
        QTest::newRow("with Registration")
            << false << true
            << QStringList{"General", "Registration", "Gradebook",    "Roll Call",   "Toolbar",
                           "Scoring", "Results",      "Base Display", "Demographics"}
            << 2;
        QTest::newRow("with both") << true << true
                                   << QStringList{"General",      "Registration", "Mobile",  "Gradebook",
                                                  "Roll Call",    "Toolbar",      "Scoring", "Results",
                                                  "Base Display", "Demographics"}
                                   << 3;
    }
    void tabPositions()
    {
        QFETCH(bool, mobile);
        QFETCH(bool, registration);
        QFETCH(QStringList, titles);
        QFETCH(int, gradebook);
        // Mobile is fixed when the rig is built, whereas Registration is added afterwards through
        // its setter. The order of tabs must come out the same as if both had been known from the
        // start.
        SettingsRig rig(QByteArray(), mobile);
        if (registration)
            rig.dialog->setRegistrationPage(new BlankRegistrationPage);
        QTabWidget *tabs = rig.dialog->tabWidget();
        QStringList shown;
        for (int i = 0; i < tabs->count(); ++i)
            shown << tabs->tabText(i);
        QCOMPARE(shown, titles);
        // The static function works out the index from the two flags alone, while position()
        // answers for an existing dialog. Both must agree, as callers may use either.
        QCOMPARE(SettingsWidget::tabPosition(SettingsWidget::GradebookTab, mobile, registration), gradebook);
        QCOMPARE(rig.dialog->position(SettingsWidget::GradebookTab), gradebook);
        // The bool counts as 0 or 1: Registration stands before Mobile and pushes it from 1 to 2.
        // A tab that is not present has position -1.
        QCOMPARE(rig.dialog->position(SettingsWidget::MobileTab), mobile ? 1 + registration : -1);
        QCOMPARE(rig.dialog->position(SettingsWidget::RegistrationTab), registration ? 1 : -1);
        // Every present tab's position is where the dialog put it.
        for (int tab = SettingsWidget::GeneralTab; tab <= SettingsWidget::DemographicsTab; ++tab) {
            const int at = rig.dialog->position(static_cast<SettingsWidget::Tab>(tab));
            if (at >= 0)
                QVERIFY(at < tabs->count());
        }
        QCOMPARE(tabs->tabText(rig.dialog->position(SettingsWidget::DemographicsTab)),
                 QStringLiteral("Demographics"));
        // Compares the page widget itself, so a correct title over the wrong page would still
        // fail.
        QCOMPARE(tabs->indexOf(rig.dialog->gradebookPage()), gradebook);
        QCOMPARE(rig.dialog->windowTitle(), QStringLiteral("Course Settings"));
        QCOMPARE(rig.dialog->saveButton()->text(), QStringLiteral("Save"));
        QCOMPARE(rig.dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    }

    // Every page shows what is stored and writes back exactly that.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::newRow("defaults") << QByteArray();
        QTest::newRow("general") << QByteArray(
            "\"InstructorRemote\",\"12345670\"\n"
            "\"Frequency1\",\"C\"\n\"Frequency2\",\"B\"\n"
            "\"FrequencyAlert\",\"3\"\n\"WelcomeMessage\",\"HI +=?\"\n"
            "\"Language\",\"English\"\n\"ShowLanguageSelection\",\"true\"\n"
            "\"PreventAppNap\",\"true\"\n");
        QTest::newRow("toolbar") << QByteArray("\"TimerMode\",\"Down\"\n\"Timer\",\"01:30\"\n"
                                               "\"CommandBarSize\",\"small\"\n");
        QTest::newRow("toolbar count up")
            << QByteArray("\"TimerMode\",\"Up\"\n\"CommandBarSize\",\"normal\"\n");
        // Amounts are spelled with two decimals because the rows are compared with the written
        // file as text. A row with 2.5 would not be found where 2.50 is written.
        QTest::newRow("scoring") << QByteArray(
            "\"ParticipationPoints\",\"2.50\"\n"
            "\"ParticipationRequirement\",\"1\"\n"
            "\"PerformanceAnyChoice\",\"1.25\"\n"
            "\"PerformanceCorrectChoice\",\"1000.00\"\n"
            "\"SessionPoints\",\"Max\"\n\"PerformanceMaxPoints\",\"12.50\"\n");
        QTest::newRow("roll call") << QByteArray("\"CLASSREGISTRATIONDetails\",\"NameAndID\"\n"
                                                 "\"CLASSREGISTRATIONSeconds\",\"999\"\n"
                                                 "\"CLASSREGISTRATIONStudents\",\"Drop\"\n");
        // As in the other rows, the order of lines does not matter here: each one is looked up on
        // its own in the written file.
        QTest::newRow("results") << QByteArray(
            "\"ResultsMC\",\"MonoChrome\"\n\"ResultsNum\",\"distributed\"\n"
            "\"ResultsNumSort\",\"SortInNumeric\"\n\"NumSig\",\"2\"\n"
            "\"NumBins\",\"7\"\n\"ShowStandardDeviation\",\"true\"\n"
            "\"AlphaSig\",\"6\"\n\"ShowRegisteredRemoteOnly\",\"true\"\n");
        QTest::newRow("base display") << QByteArray("\"basemc\",\"numandperc\"\n\"BaseMultiple\",\"2\"\n"
                                                    "\"basenum\",\"perc\"\n\"BaseNum1\",\"4\"\n"
                                                    "\"BaseNum2\",\"2\"\n\"basealpha\",\"perc\"\n"
                                                    "\"BaseAlpha1\",\"0\"\n\"BaseAlpha2\",\"1\"\n");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, lines);
        // The rig starts from just the lines of the row; everything else has its default.
        SettingsRig rig(lines);
        // Two values Save writes by rule: the language the General page shows
        // (English while none was chosen) and, when the base display does not
        // alternate, the 5 s period.
        if (rig.settings->getLanguage().isEmpty())
            rig.settings->setLanguage(QStringLiteral("English"));
        if (rig.settings->getBaseMcMode() != 2)
            rig.settings->setBaseMultiplePeriod(5);
        // Writes the full configuration straight from the settings object, without the dialog.
        // This is the reference that a Save with no edits must reproduce byte for byte.
        QVERIFY(rig.settings->writeCourseConfig(rig.coursePath));
        const QByteArray stored = rig.config();
        QVERIFY(!stored.isEmpty());
        // The course really holds the row's values, not the defaults.
        for (const QByteArray &line : lines.split('\n')) {
            // Splitting leaves an empty piece after the last newline, and the defaults row gives
            // nothing else. The written file ends its lines with CR LF although the rows use LF.
            if (!line.isEmpty())
                QVERIFY2(stored.contains(line + "\r\n"), line.constData());
        }
        // Attached after the preparation above, so only what the dialog causes is counted.
        QSignalSpy updated(rig.settings, &BallotixSettings::settingsUpdatedSignal);
        rig.dialog->displaySettingsWindow();
        QVERIFY(rig.dialog->isVisible());
        rig.dialog->saveClicked();
        QCOMPARE(updated.count(), 1);
        // Both arguments are true for a Save that was also written to the course.
        QCOMPARE(updated.at(0), (QList<QVariant>{true, true}));
        QVERIFY(!rig.dialog->isVisible());
        // The helper is there for the failure message: it points to the first place where the two
        // files differ.
        QVERIFY2(rig.config() == stored, firstDifference(rig.config(), stored).constData());
    }

    void openingRefreshesInOrderAndKeepsTheTab()
    {
        SettingsRig rig;
        // Takes the dialog as well, since it looks up the other pages' fields in it.
        auto *page = new RecordingGradebookPage(rig.settings, rig.dialog.get());
        rig.dialog->setGradebookPage(page);
        // The new page must take the place of the old one at index 1, not be appended after the
        // last tab.
        QCOMPARE(rig.dialog->tabWidget()->widget(1), page);
        // Changed in the settings object only. The fields keep their old contents until the dialog
        // is opened, which makes the order of refreshing visible.
        rig.settings->setWelcomeMessage(QStringLiteral("HELLO"));
        rig.settings->setClassRegistrationSeconds(45);
        rig.dialog->displaySettingsWindow();
        // General comes before the Gradebook page, Roll Call after it.
        QCOMPARE(page->generalShown, QStringLiteral("HELLO"));
        // 30 is the value from before the change: Roll Call had not been refreshed when the
        // Gradebook page loaded. The next line shows that it was by the end, with 45.
        QCOMPARE(page->rollCallShown, QStringLiteral("30"));
        QCOMPARE(rig.find<QLineEdit>(QStringLiteral("seconds"))->text(), QStringLiteral("45"));

        rig.dialog->tabWidget()->setCurrentIndex(5);
        rig.dialog->cancelClicked();
        // Opened without arguments, the dialog returns to the tab it was left on, even after
        // Cancel. With true and an index, as below, it goes to that tab.
        rig.dialog->displaySettingsWindow();
        QCOMPARE(rig.dialog->tabWidget()->currentIndex(), 5);
        rig.dialog->cancelClicked();
        rig.dialog->displaySettingsWindow(true, 2);
        QCOMPARE(rig.dialog->tabWidget()->currentIndex(), 2);
    }

    void invalidRemoteIdStopsSaveOnGeneral()
    {
        SettingsRig rig;
        QVERIFY(rig.settings->writeCourseConfig(rig.coursePath));
        const QByteArray stored = rig.config();
        // Opened on tab 4, so that a current index of 0 after Save can come only from the refusal.
        rig.dialog->displaySettingsWindow(true, 4);
        // Seven digits, one fewer than the ID 12345670 that other cases save with success.
        QTest::keyClicks(rig.find<QLineEdit>(QStringLiteral("InstructorRemoteIDInputText")),
                         QStringLiteral("1234567"));
        // A valid edit on a later page. It must stay unapplied, which the check for 30 below
        // confirms.
        rig.find<QLineEdit>(QStringLiteral("seconds"))->setText(QStringLiteral("12"));
        QSignalSpy updated(rig.settings, &BallotixSettings::settingsUpdatedSignal);
        // Has to exist before saveClicked(), because the message box is opened and answered within
        // that call.
        BoxAnswerer boxes;
        rig.dialog->saveClicked();
        QCOMPARE(boxes.seen.size(), 1);
        // An entry in seen joins the parts of a box with a bar. Comparing the end alone leaves the
        // title open.
        QVERIFY(boxes.seen.at(0).endsWith(QStringLiteral(
            "|This is an invalid Remote ID.\nPlease enter a valid Remote ID or leave this field blank.")));
        QCOMPARE(rig.dialog->tabWidget()->currentIndex(), 0);
        QVERIFY(rig.dialog->isVisible());
        QCOMPARE(updated.count(), 0);
        QCOMPARE(rig.settings->getClassRegistrationSeconds(), 30);
        QVERIFY2(rig.config() == stored, firstDifference(rig.config(), stored).constData());
    }

    void refusingGradebookPageComesForward_data()
    {
        QTest::addColumn<bool>("mobile");
        QTest::newRow("without Mobile") << false;
        QTest::newRow("with Mobile") << true;
    }
    void refusingGradebookPageComesForward()
    {
        QFETCH(bool, mobile);
        SettingsRig rig(QByteArray(), mobile);
        QVERIFY(rig.settings->writeCourseConfig(rig.coursePath));
        const QByteArray stored = rig.config();
        auto *page = new RecordingGradebookPage(rig.settings, rig.dialog.get());
        // Set before Save is clicked; loading the page is not affected.
        page->refuse = true;
        rig.dialog->setGradebookPage(page);
        // Starts on General, so the Gradebook tab can be in front afterwards only because its page
        // refused.
        rig.dialog->displaySettingsWindow(true, 0);
        rig.find<QLineEdit>(QStringLiteral("welcome"))->setText(QStringLiteral("NEW"));
        rig.find<QLineEdit>(QStringLiteral("seconds"))->setText(QStringLiteral("12"));
        QSignalSpy updated(rig.settings, &BallotixSettings::settingsUpdatedSignal);
        rig.dialog->saveClicked();
        // Asked once: the dialog neither retries nor skips the page.
        QCOMPARE(page->saves, 1);
        // Mobile at index 1 moves the Gradebook page to 2. A fixed index would bring the wrong
        // page forward.
        QCOMPARE(rig.dialog->tabWidget()->currentIndex(), mobile ? 2 : 1);
        QCOMPARE(rig.dialog->tabWidget()->currentWidget(), page);
        QVERIFY(rig.dialog->isVisible());
        QCOMPARE(updated.count(), 0);
        // General was applied before the refusal, Roll Call was not.
        QCOMPARE(rig.settings->getWelcomeMessage(), QStringLiteral("NEW"));
        // Save works through the pages in tab order and does not undo the earlier ones. The new
        // welcome text is therefore already in the settings, while the 12 seconds exist only in
        // the field.
        QCOMPARE(rig.settings->getClassRegistrationSeconds(), 30);
        QCOMPARE(rig.find<QLineEdit>(QStringLiteral("seconds"))->text(), QStringLiteral("12"));
        // The file is written after the pages have all agreed, so it stays unchanged even though
        // the settings object in memory does not.
        QVERIFY2(rig.config() == stored, firstDifference(rig.config(), stored).constData());
    }

    void pageKeysWrapAround()
    {
        SettingsRig rig;
        rig.dialog->displaySettingsWindow(true, 0);
        QTabWidget *tabs = rig.dialog->tabWidget();
        // Sent to the dialog and not to the tab bar. Going up from index 0 wraps to the last tab,
        // and the next key goes down from there to the first.
        QTest::keyClick(rig.dialog.get(), Qt::Key_PageUp);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Demographics"));
        QTest::keyClick(rig.dialog.get(), Qt::Key_PageDown);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("General"));
        QTest::keyClick(rig.dialog.get(), Qt::Key_PageDown);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Gradebook"));
        // A disabled tab is stepped over.
        tabs->setTabEnabled(2, false);
        // Starting from 1 with tab 2 disabled, Page Down lands on 3. Page Up then has to skip it
        // the other way and return to 1.
        QTest::keyClick(rig.dialog.get(), Qt::Key_PageDown);
        QCOMPARE(tabs->currentIndex(), 3);
        QTest::keyClick(rig.dialog.get(), Qt::Key_PageUp);
        QCOMPARE(tabs->currentIndex(), 1);
    }

    void listeningForBasesLocksTheDialog()
    {
        SettingsRig rig;
        rig.dialog->displaySettingsWindow();
        // Set as a property here and through the setter further down; both must have the same
        // effect. The value is unsigned, like the result of getScanStatus().
        rig.dialog->setProperty("scanStatus", 2u);
        QCOMPARE(rig.dialog->getScanStatus(), 2u);
        // Disabling the box disables the buttons in it, which is why Save is checked as well.
        QVERIFY(!rig.dialog->buttonBox()->isEnabled());
        QVERIFY(!rig.dialog->saveButton()->isEnabled());
        // close() returns false when the close event is refused. This covers the title bar, which
        // disabling the buttons alone would leave open.
        QVERIFY(!rig.dialog->close());
        QVERIFY(rig.dialog->isVisible());
        // The lock must outlast this status too; of the values tried here, 3 is the one that lifts
        // it.
        rig.dialog->setScanStatus(9);
        QVERIFY(!rig.dialog->buttonBox()->isEnabled());
        rig.dialog->setScanStatus(3);
        QVERIFY(rig.dialog->buttonBox()->isEnabled());
        QVERIFY(rig.dialog->close());
        QVERIFY(!rig.dialog->isVisible());
    }

    void frequencyClickAsksForAScan_data()
    {
        // An unsigned column, so the rows write 0u and 1u to match the type exactly.
        QTest::addColumn<unsigned>("mode");
        QTest::addColumn<int>("scans");
        QTest::newRow("start window") << 0u << 0;
        QTest::newRow("toolbar shown") << 1u << 1;
    }
    void frequencyClickAsksForAScan()
    {
        QFETCH(unsigned, mode);
        QFETCH(int, scans);
        SettingsRig rig("\"Frequency1\",\"A\"\n\"Frequency2\",\"D\"\n");
        // Set before opening. It decides whether a click asks for a scan: none in mode 0, one per
        // click in mode 1.
        rig.dialog->setProperty("mode", mode);
        rig.dialog->displaySettingsWindow(true, 0);
        QCOMPARE(rig.dialog->getSelectedFrequency(1), QLatin1Char('A'));
        QCOMPARE(rig.dialog->getSelectedFrequency(2), QLatin1Char('D'));
        // There are two frequency characters. Asking for a third gives a null QChar, not a default
        // letter.
        QCOMPARE(rig.dialog->getSelectedFrequency(3), QChar());
        QSignalSpy scan(rig.dialog.get(), &SettingsWidget::scanNeededSignal);
        // The button names consist of f, the position and the letter, so f1C sets the first
        // character to C.
        rig.find<QAbstractButton>(QStringLiteral("f1C"))->click();
        QCOMPARE(scan.count(), scans);
        QCOMPARE(rig.dialog->getSelectedFrequency(1), QLatin1Char('C'));
        // The two positions are independent: changing the first from A to C leaves the D of the
        // second in place.
        QCOMPARE(rig.dialog->getSelectedFrequency(2), QLatin1Char('D'));
        QVERIFY(rig.find<QAbstractButton>(QStringLiteral("f1C"))->isChecked());
        QVERIFY(rig.find<QAbstractButton>(QStringLiteral("f2D"))->isChecked());
        rig.find<QAbstractButton>(QStringLiteral("f2B"))->click();
        // One more request for the second click, making two in all when the toolbar is shown and
        // still none in the start window.
        QCOMPARE(scan.count(), 2 * scans);
        // The pair is stored only by Save.
        QCOMPARE(rig.settings->getFrequency(1), QLatin1Char('A'));
        rig.dialog->saveClicked();
        QCOMPARE(rig.settings->getFrequency(1), QLatin1Char('C'));
        QCOMPARE(rig.settings->getFrequency(2), QLatin1Char('B'));
    }

    void withoutCourseWarnsAndStillAnnounces()
    {
        // The last argument builds the rig without a course, so Save has no file to write to.
        SettingsRig rig(QByteArray(), false, false);
        rig.dialog->displaySettingsWindow();
        rig.find<QLineEdit>(QStringLiteral("seconds"))->setText(QStringLiteral("12"));
        QSignalSpy updated(rig.settings, &BallotixSettings::settingsUpdatedSignal);
        BoxAnswerer boxes;
        rig.dialog->saveClicked();
        QCOMPARE(boxes.seen.size(), 1);
        // The bars on both sides make sure that the sentence is the whole text of the box and not
        // part of a longer one.
        QVERIFY(boxes.seen.at(0).contains(QStringLiteral(
            "|Warning: the course is not set yet. These settings will be stored only for this session.|")));
        // A missing course is a warning and no failure: the pages are applied, the signal goes out
        // and the dialog closes. Only the write to disk is left out.
        QCOMPARE(updated.count(), 1);
        QCOMPARE(rig.settings->getClassRegistrationSeconds(), 12);
        QVERIFY(!rig.dialog->isVisible());
    }

    void unwritableCourseReportsAndStaysOpen()
    {
        SettingsRig rig;
        // A file where the folder must be fails the write even for root.
        QVERIFY(QDir(rig.coursePath + QStringLiteral("/SessionData")).removeRecursively());
        // The folder must be gone first, as a file cannot be created under a name that a folder
        // still holds.
        writeFile(rig.coursePath + QStringLiteral("/SessionData"), "not a folder");
        rig.dialog->displaySettingsWindow();
        QSignalSpy updated(rig.settings, &BallotixSettings::settingsUpdatedSignal);
        BoxAnswerer boxes;
        rig.dialog->saveClicked();
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen.at(0).startsWith(QStringLiteral("Error writing to disk|")));
        // The message names the file that could not be written, so the user can find the cause.
        QVERIFY(boxes.seen.at(0).contains(rig.configPath()));
        QVERIFY(rig.dialog->isVisible());
        // Unlike a missing course, a failed write keeps the dialog open and is not announced, so
        // Save can be tried again.
        QCOMPARE(updated.count(), 0);
    }

    void returnSavesEvenWhileSaveIsDisabled()
    {
        SettingsRig rig;
        rig.dialog->displaySettingsWindow();
        // setText() does not emit editingFinished, so the name check is called directly on the
        // next line.
        rig.find<QLineEdit>(QStringLiteral("courseName"))->setText(QString());
        // Returns false for the empty name and, as a side effect, disables Save and colours it
        // red.
        QVERIFY(!rig.dialog->generalPage()->editCourseName());
        QVERIFY(!rig.dialog->saveButton()->isEnabled());
        QCOMPARE(rig.dialog->saveButton()->styleSheet(), QStringLiteral("color:red"));
        QSignalSpy updated(rig.settings, &BallotixSettings::settingsUpdatedSignal);
        // The key goes to the dialog and not to the button, so the button's disabled state does
        // not stop it. One signal shows that the save went through.
        QTest::keyClick(rig.dialog.get(), Qt::Key_Return);
        QCOMPARE(updated.count(), 1);
        // Cancel gives Save back.
        rig.dialog->displaySettingsWindow();
        rig.find<QLineEdit>(QStringLiteral("courseName"))->setText(QString());
        rig.dialog->generalPage()->editCourseName();
        // Escape acts as Cancel here. It must also clear the state left by the name check, or the
        // next opening would start with a disabled red button.
        QTest::keyClick(rig.dialog.get(), Qt::Key_Escape);
        QVERIFY(!rig.dialog->isVisible());
        QVERIFY(rig.dialog->saveButton()->isEnabled());
        QVERIFY(rig.dialog->saveButton()->styleSheet().isEmpty());
    }

    void registrationFlagsFollowTheSave()
    {
        SettingsRig rig;
        rig.dialog->displaySettingsWindow();
        QLineEdit *remote = rig.find<QLineEdit>(QStringLiteral("InstructorRemoteIDInputText"));
        QTest::keyClicks(remote, QStringLiteral("12345670"));
        rig.dialog->saveClicked();
        // The first Save turns an empty ID into 12345670, so the flag is set.
        QVERIFY(rig.settings->instructorRemoteChanged);
        QCOMPARE(rig.settings->getInstructorRemote(), QStringLiteral("12345670"));
        rig.dialog->displaySettingsWindow();
        rig.dialog->saveClicked();
        // The second Save stores the same ID again. The flag tells about the latest Save only, so
        // it must be cleared and not carried over.
        QVERIFY(!rig.settings->instructorRemoteChanged);
        QVERIFY(!rig.settings->cmsChanged);
    }

    void demographicsButtonsWidenOnFirstShowOnly()
    {
        SettingsRig rig;
        rig.dialog->displaySettingsWindow();
        // With neither optional tab this is index 7, the last of eight, matching the rig's default
        // layout.
        const int demographics = SettingsWidget::tabPosition(SettingsWidget::DemographicsTab, false, false);
        // Opening the dialog loads the page but does not show it, so no adjustment has been made
        // yet.
        QCOMPARE(rig.dialog->demographicsPage()->adjustCount(), 0);
        rig.dialog->tabWidget()->setCurrentIndex(demographics);
        rig.dialog->tabWidget()->setCurrentIndex(0);
        // The page is left and shown a second time. The count must stay at 1, since repeating the
        // adjustment would widen the buttons again on each visit.
        rig.dialog->tabWidget()->setCurrentIndex(demographics);
        QCOMPARE(rig.dialog->demographicsPage()->adjustCount(), 1);
    }
};

QTEST_MAIN(TestSettingsWidget)
#include "tst_settingswidget.moc"
