/*
 * Exercises the general page of the settings dialog: course name, remote ID, welcome text,
 * frequency scan status, preferences and language. Each test builds a fresh SettingsRig, opens the
 * dialog at page 0, finds widgets by object name, acts on them as a user would and compares the
 * widgets with the stored settings. Edits are stored by save(), but a course rename goes through
 * editCourseName() and a language choice takes effect as soon as it is made. The language is state
 * of the whole process, so the tests that change it switch back to English at the end.
 */
#include "settingsfixture.h"
#include "shell/settings/generalpage.h"
#include "shell/startwindow/selectlanguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class TestGeneralPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // Each row gives the typed name, the state of the folders beforehand and the expected outcome.
    // An empty message means the warning stays hidden, and an empty folderAfter means no folder is
    // looked for.
    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("prepare"); // "", "exists" or "missing"
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("fieldAfter");
        QTest::addColumn<QString>("folderAfter");
        // The folder name is trimmed to "Optics", but the field keeps the spaces as typed.
        QTest::newRow("renamed") << " Optics "
                                 << "" << true << "Course successfully renamed"
                                 << " Optics "
                                 << "Optics";
        // On a file system that ignores case, "physics" finds the course's own folder. That must
        // still count as a rename and not as a name already taken.
        QTest::newRow("case only") << "physics"
                                   << "" << true << "Course successfully renamed"
                                   << "physics"
                                   << "physics";
        // A name that is taken stays in the field so that it can be corrected, whereas the failed
        // and emptied rows put "Physics" back.
        QTest::newRow("exists (-2)") << "Chemistry"
                                     << "exists" << false << "The course already exists"
                                     << "Chemistry"
                                     << "Physics";
        QTest::newRow("failed (-1)") << "Optics"
                                     << "missing" << false << "Error renaming course"
                                     << "Physics"
                                     << "";
        QTest::newRow("emptied") << "   "
                                 << "" << false << "Course name cannot be empty"
                                 << "Physics"
                                 << "Physics";
        // Leaving the name as it was succeeds silently: no warning, no signal and no call to the
        // renamer.
        QTest::newRow("unchanged") << "Physics"
                                   << "" << true << ""
                                   << "Physics"
                                   << "Physics";
    }
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(QString, prepare);
        QFETCH(bool, result);
        QFETCH(QString, message);
        QFETCH(QString, fieldAfter);
        QFETCH(QString, folderAfter);
        SettingsRig rig;
        if (prepare == QLatin1String("exists"))
            QVERIFY(QDir().mkpath(QStringLiteral("Classes/Chemistry")));
        // With the course folder gone there is nothing to rename, which brings about the general
        // failure.
        if (prepare == QLatin1String("missing"))
            QVERIFY(QDir(rig.coursePath).removeRecursively());
        rig.dialog->displaySettingsWindow(true, 0);
        // The spy is attached before the edit so that it catches the signal sent from within
        // editCourseName().
        QSignalSpy edited(rig.settings, &BallotixSettings::onCourseNameEditedSignal);
        QLineEdit *field = rig.find<QLineEdit>(QStringLiteral("courseName"));
        QCOMPARE(field->text(), QStringLiteral("Physics"));
        field->setText(typed);
        QCOMPARE(rig.dialog->generalPage()->editCourseName(), result);

        QLabel *warning = rig.find<QLabel>(QStringLiteral("warningCourse"));
        // isVisibleTo() tells whether the label would show if the dialog did, so the result
        // doesn't depend on the dialog being on screen.
        QCOMPARE(warning->isVisibleTo(rig.dialog.get()), !message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(warning->text(), message);
            QCOMPARE(warning->styleSheet(),
                     result ? QStringLiteral("color: green") : QStringLiteral("color: red"));
        }
        QCOMPARE(field->text(), fieldAfter);
        QCOMPARE(field->styleSheet(), result ? QString() : GeneralPage::redBorder);
        // A refused name blocks saving: the button is disabled and the error flag set, and both
        // must follow the result of the edit.
        QCOMPARE(rig.dialog->saveButton()->isEnabled(), result);
        QCOMPARE(rig.dialog->courseNameError(), !result);
        // An empty name would only test the Classes folder itself, so the check is skipped for it.
        if (!folderAfter.isEmpty())
            QVERIFY(QDir(QStringLiteral("Classes/") + folderAfter).exists());
        // Success alone doesn't mean a rename took place. The unchanged row returns true with no
        // message, so renamed is false and both counts must be 0. For " Optics " it is true and
        // each count must be 1.
        const bool renamed = result && !message.isEmpty();
        QCOMPARE(edited.count(), renamed ? 1 : 0);
        QCOMPARE(rig.renamer.listRenames.size(), renamed ? 1 : 0);
        if (renamed) {
            // Listeners and the renamer get the trimmed name, for example "Physics -> Optics", not
            // the raw field text.
            QCOMPARE(edited.at(0).at(0).toString(), folderAfter);
            QCOMPARE(rig.renamer.listRenames.at(0), QStringLiteral("Physics -> ") + folderAfter);
        }
    }

    // In both accepted IDs the last byte is the XOR of the first three: 12 ^ 34 ^ 56 = 70 and AB ^
    // CD ^ EF = 89, all in hex. 12345678 fails because 78 is not 70.
    void remoteId_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("saved");
        // An incomplete ID isn't marked red while it is being typed, but saving it is still
        // refused.
        QTest::newRow("seven digits") << "1234567" << false << false;
        QTest::newRow("bad check byte") << "12345678" << true << false;
        QTest::newRow("good check byte") << "12345670" << false << true;
        QTest::newRow("lower case") << "abcdef89" << false << true;
        // Empty is a valid value: saving it clears the stored ID.
        QTest::newRow("empty") << "" << false << true;
    }
    void remoteId()
    {
        QFETCH(QString, typed);
        QFETCH(bool, red);
        QFETCH(bool, saved);
        SettingsRig rig("\"InstructorRemote\",\"ABCDEF89\"\n");
        rig.dialog->displaySettingsWindow(true, 0);
        QLineEdit *field = rig.find<QLineEdit>(QStringLiteral("InstructorRemoteIDInputText"));
        QCOMPARE(field->text(), QStringLiteral("ABCDEF89"));
        field->clear();
        // Key clicks go through the field's input checks as real typing does, while setText()
        // would bypass a validator. The field is cleared first so that the old ID doesn't mix with
        // the new one.
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), typed);
        QCOMPARE(field->styleSheet() == GeneralPage::redBorder, red);
        QLabel *warning = rig.find<QLabel>(QStringLiteral("warningLabel"));
        QCOMPARE(warning->isVisibleTo(rig.dialog.get()), red);
        if (red) {
            QCOMPARE(warning->text(), QStringLiteral("This is not a valid remote ID"));
            QCOMPARE(warning->styleSheet(), QStringLiteral("color: red"));
        }
        // Created before save() so that it is in place when a refused save opens its message box.
        // A successful save must open none.
        BoxAnswerer boxes;
        QCOMPARE(rig.dialog->generalPage()->save(), saved);
        QCOMPARE(boxes.seen.size(), saved ? 0 : 1);
        // The stored ID is upper case whatever was typed, and a refused save leaves the old one
        // untouched. Typing abcdef89 therefore stores the same ID again, and the changed flag
        // below stays false.
        QCOMPARE(rig.settings->getInstructorRemote(), saved ? typed.toUpper() : QStringLiteral("ABCDEF89"));
        // Only a different ID needs the registration updated.
        QCOMPARE(rig.settings->instructorRemoteChanged,
                 saved && typed.toUpper() != QLatin1String("ABCDEF89"));
    }

    // The field holds eight characters: of "hello=?abcd" only "hello=?a" gets in, and one more key
    // changes nothing. The text keeps its case in the field and turns to upper case only when
    // saved.
    void welcomeText()
    {
        SettingsRig rig;
        rig.dialog->displaySettingsWindow(true, 0);
        QLineEdit *welcome = rig.find<QLineEdit>(QStringLiteral("welcome"));
        welcome->clear();
        QTest::keyClicks(welcome, QStringLiteral("hello=?abcd"));
        QCOMPARE(welcome->text(), QStringLiteral("hello=?a"));
        QTest::keyClicks(welcome, QStringLiteral("!"));
        QCOMPARE(welcome->text(), QStringLiteral("hello=?a"));
        QVERIFY(rig.dialog->generalPage()->save());
        QCOMPARE(rig.settings->getWelcomeMessage(), QStringLiteral("HELLO=?A"));
    }

    // The course name also names a folder, so the characters / . # @ are dropped while typing, but
    // the space is kept. Typed keys are needed here because setText() doesn't consult a validator.
    void courseNameRefusesFolderCharacters()
    {
        SettingsRig rig;
        rig.dialog->displaySettingsWindow(true, 0);
        QLineEdit *field = rig.find<QLineEdit>(QStringLiteral("courseName"));
        field->clear();
        QTest::keyClicks(field, QStringLiteral("A/B.C#D@E F"));
        QCOMPARE(field->text(), QStringLiteral("ABCDE F"));
        QCOMPARE(field->maxLength(), 255);
    }

    // Statuses 1 and 5 hide the line. Status 2, the running check, is the only one that disables
    // the frequency group, so the sub-frequencies can't be changed until another status arrives.
    void scanStatusLine_data()
    {
        QTest::addColumn<unsigned>("status");
        QTest::addColumn<QString>("text"); // empty: hidden
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("groupEnabled");
        QTest::newRow("0") << 0u << "Plug the base in ..."
                           << "color: grey" << true;
        QTest::newRow("1") << 1u << ""
                           << "" << true;
        QTest::newRow("2") << 2u << "Checking for nearby bases ..."
                           << "color: black" << false;
        QTest::newRow("3") << 3u << "Selected frequency works properly"
                           << "color: green" << true;
        QTest::newRow("4")
            << 4u << "Warning: this frequency is used by another device.\n Please change sub-frequencies"
            << "color: red" << true;
        QTest::newRow("5") << 5u << ""
                           << "" << true;
    }
    void scanStatusLine()
    {
        QFETCH(unsigned, status);
        QFETCH(QString, text);
        QFETCH(QString, style);
        QFETCH(bool, groupEnabled);
        SettingsRig rig;
        rig.dialog->displaySettingsWindow(true, 0);
        QLabel *line = rig.find<QLabel>(QStringLiteral("scanFreq"));
        // Text the label holds before any status is set.
        QCOMPARE(line->text(), QStringLiteral("frequency related label"));
        rig.dialog->setScanStatus(status);
        QCOMPARE(line->isVisibleTo(rig.dialog.get()), !text.isEmpty());
        if (!text.isEmpty()) {
            QCOMPARE(line->text(), text);
            QCOMPARE(line->styleSheet(), style);
        }
        QCOMPARE(rig.find<QGroupBox>(QStringLiteral("freqGroupBox"))->isEnabled(), groupEnabled);
        // A status above 5 changes nothing.
        rig.dialog->setScanStatus(6);
        QCOMPARE(line->isVisibleTo(rig.dialog.get()), !text.isEmpty());
        QCOMPARE(rig.find<QGroupBox>(QStringLiteral("freqGroupBox"))->isEnabled(), groupEnabled);
    }

    void preferences()
    {
        // The rig takes the initial settings as lines of quoted name and value pairs.
        SettingsRig rig(
            "\"FrequencyAlert\",\"2\"\n\"ShowLanguageSelection\",\"true\"\n\"PreventAppNap\",\"true\"\n");
        rig.dialog->displaySettingsWindow(true, 0);
        auto *alert = rig.find<QComboBox>(QStringLiteral("freqAlert"));
        QCOMPARE(alert->count(), 5);
        QCOMPARE(alert->currentText(), QStringLiteral("for 15 seconds"));
        auto *idle = rig.find<QCheckBox>(QStringLiteral("preventAppNap"));
        QCOMPARE(idle->text(), QStringLiteral("Prevent idle throttling"));
        QVERIFY(idle->isChecked());
        QVERIFY(rig.find<QCheckBox>(QStringLiteral("showLanguageSelection"))->isChecked());
        // The stored number is the index in the list: index 4, the last of the five entries, is
        // read back as 4 after saving.
        alert->setCurrentIndex(4);
        idle->setChecked(false);
        QVERIFY(rig.dialog->generalPage()->save());
        QCOMPARE(rig.settings->getFreqAlert(), 4u);
        QVERIFY(!rig.settings->getPreventAppNap());
        // The settings text is checked as well as the getter, since the value is kept as the word
        // "false".
        QCOMPARE(rig.settings->getSettingText(BallotixSettings::PreventAppNap), QStringLiteral("false"));
    }

    void portugueseAppliesAtOnceAndSurvivesCancel()
    {
        SettingsRig rig;
        QTemporaryDir userDir;
        // An ini file in a temporary folder keeps the test away from the real user settings.
        QSettings user(userDir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
        SelectLanguage picker(qApp, &user, rig.settings, rig.toolbar.folder.variables.get(), nullptr);
        // This test builds its own dialog because it needs one connected to a language picker.
        // Both hold pointers to the rig's objects and are declared after them, so they are
        // destroyed first.
        SettingsWidget dialog(rig.settings, &rig.toolbar.demographics, rig.toolbar.folder.variables.get(),
                              &rig.renamer, nullptr, &picker, nullptr, nullptr);
        dialog.displaySettingsWindow(true, 0);
        auto *language = dialog.findChild<QComboBox *>(QStringLiteral("selectLanguage"));
        QCOMPARE(language->count(), 2);
        QCOMPARE(language->itemText(0), QStringLiteral("English"));
        language->setCurrentText(QStringLiteral("Portuguese"));
        // No save() has been called yet: choosing the entry alone changes the setting, the default
        // locale and Qt's own texts.
        QCOMPARE(rig.settings->getLanguage(), QStringLiteral("Portuguese"));
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
        QCOMPARE(QCoreApplication::translate("QProgressDialog", "Cancel"), QStringLiteral("Cancelar"));
        // The language change reloaded the page; it still shows the choice.
        QCOMPARE(language->currentText(), QStringLiteral("Portuguese"));
        // Cancel drops unsaved edits, but the language was already applied and must not be rolled
        // back.
        dialog.cancelClicked();
        QCOMPARE(rig.settings->getLanguage(), QStringLiteral("Portuguese"));
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
        // Back to English: Qt's texts follow.
        dialog.displaySettingsWindow(true, 0);
        // The default locale and the translations belong to the process, so later tests that
        // compare English texts depend on this switch back.
        language->setCurrentText(QStringLiteral("English"));
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        QCOMPARE(QCoreApplication::translate("QProgressDialog", "Cancel"), QStringLiteral("Cancel"));
    }

    // A language change reloads the page from the settings, which discards unsaved text. The tick
    // for showing the language picker has to outlive that reload although it hasn't been saved
    // either.
    void unsavedLanguagePickerBoxSurvivesLanguageChange()
    {
        SettingsRig rig;
        QTemporaryDir userDir;
        QSettings user(userDir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
        SelectLanguage picker(qApp, &user, rig.settings, rig.toolbar.folder.variables.get(), nullptr);
        SettingsWidget dialog(rig.settings, &rig.toolbar.demographics, rig.toolbar.folder.variables.get(),
                              &rig.renamer, nullptr, &picker, nullptr, nullptr);
        dialog.displaySettingsWindow(true, 0);
        auto *welcome = dialog.findChild<QLineEdit *>(QStringLiteral("welcome"));
        // Serves as a marker: this unsaved text disappears once the page has been reloaded.
        welcome->setText(QStringLiteral("UNSAVED"));
        auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("showLanguageSelection"));
        box->setChecked(true);
        dialog.findChild<QComboBox *>(QStringLiteral("selectLanguage"))
            ->setCurrentText(QStringLiteral("Portuguese"));
        // The language change arrives as a posted event.
        QTRY_COMPARE(welcome->text(), QString());
        // The emptied welcome field proves that the reload has happened. Checked any earlier, the
        // box would still be ticked and the test would show nothing.
        QVERIFY(box->isChecked());
        // Restores English for whatever runs next in this process.
        dialog.findChild<QComboBox *>(QStringLiteral("selectLanguage"))
            ->setCurrentText(QStringLiteral("English"));
    }
};

// Supplies main() with the application object; the .moc include below it is needed because the
// test class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestGeneralPage)
#include "tst_generalpage.moc"
