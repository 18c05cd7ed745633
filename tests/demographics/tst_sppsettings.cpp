// The self-paced settings dialog with its clock handed in, its minutes
// check, and the start window's self-paced start through the real dialog
// and Controller; screenshots of the dialog on an X server.

#include "answerkeyfile.h"
#include "demographics/spp/minutevalidator.h"
#include "demographics/spp/selfpaceddialogs.h"
#include "demographics/spp/sppsettings.h"
#include "shell/mainwindowfixture.h"
#include "support/messageboxanswerer.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QtTest>

namespace {

// Stops the whole test program when the name or type does not match, so callers can use the result
// without a null check.
template <typename T> T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Fills and answers the settings dialog once it runs modally.
class SettingsAnswerer : public QObject
{
public:
    // The modal dialog blocks the code that opens it, but its own event loop still serves timers.
    // So a 5 ms timer looks for the dialog from inside that loop. The object must exist before the
    // dialog is opened.
    explicit SettingsAnswerer(std::function<void(SppSettings &)> answer)
    {
        connect(&timer, &QTimer::timeout, this, [this, answer] {
            // The cast gives null both when nothing is modal and when another kind of dialog is,
            // so the timer simply tries again at its next tick.
            auto *dialog = qobject_cast<SppSettings *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || answered)
                return;
            // Set before the answer runs: if answering starts another event loop, further ticks
            // must not answer a second time.
            answered = true;
            answer(*dialog);
        });
        timer.start(5);
    }
    // Also read by the test afterwards, to prove that the dialog really came up.
    bool answered = false;

private:
    QTimer timer;
};

// QVERIFY returns from this helper only. A failed save marks the test as failed, but the caller
// carries on.
void saveScreenshot(QWidget &widget, const QString &name)
{
    QVERIFY(widget.grab().save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Questions count from 1 and the letters run through A to E and start over: question 5 gets E,
// question 6 gets A again.
QList<KeyRow> answeredRows(int count)
{
    QList<KeyRow> rows;
    for (int q = 1; q <= count; ++q)
        rows.append({q, QString(QChar('A' + (q - 1) % 5)), 1});
    return rows;
}

} // namespace

// Each data row gets a fresh MainWindowRig from init(), so settings and key files do not carry
// over. The member now is the time that the dialogs see.
class TestSppSettings : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainWindowRig> rig;
    QString course;
    QTime now;

    // The lambda reads now at each call instead of copying it, so a test can move the time on
    // while a dialog is open. It holds this, so it must not outlive the test object.
    SppSettings::Clock clock()
    {
        return [this] { return now; };
    }

private slots:
    void init()
    {
        rig = std::make_unique<MainWindowRig>();
        rig->makeCourses({"Chem"});
        course = rig->folder.filePath(QStringLiteral("Classes/Chem"));
        // Makes the course current, so that key names without a folder can be resolved against it.
        QVERIFY(rig->settings->setCurrentCoursePath(course));
        // Expected times and durations below count from ten o'clock; changing it means
        // recalculating them.
        now = QTime(10, 0);
    }
    void cleanup() { rig.reset(); }

    void initialStateAndRadios()
    {
        SppSettings dialog(rig->settings.get(), nullptr, clock());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Self-Paced Polling Settings"));
        QCOMPARE(dialog.size(), QSize(554, 380));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->text(),
                 QStringLiteral("Start Polling"));
        // One minute after the clock's 10:00, the earliest stop time that can be picked.
        QCOMPARE(child<QTimeEdit>(dialog, "timeEdit")->minimumTime(), QTime(10, 1));
        QVERIFY(child<QRadioButton>(dialog, "noTimeLimitRadio")->isChecked());
        QVERIFY(child<QRadioButton>(dialog, "answerKeyRadio")->isChecked());
        // One digit per widget in the order listed: hours, minutes, stop time, number of
        // questions, key file name, Browse. "110011" means that a duration and a key can be
        // entered.
        auto enabled = [&] {
            QString states;
            for (const char *name : {"hoursLineEdit", "minutesLineEdit", "timeEdit", "qNumLineEdit",
                                     "answerKeyFilenameLineEdit", "browseButton"})
                states += child<QWidget>(dialog, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return states;
        };
        // No time limit turns the first three off; an answer key turns the question number off and
        // the file name and Browse on.
        QCOMPARE(enabled(), QStringLiteral("000011"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        saveScreenshot(dialog, QStringLiteral("sppsettings-initial"));

        child<QRadioButton>(dialog, "openPollingForRadio")->click();
        QCOMPARE(enabled(), QStringLiteral("110011"));
        child<QRadioButton>(dialog, "stopPollingAtRadio")->click();
        QCOMPARE(enabled(), QStringLiteral("001011"));
        // Only the last three digits change: the key choice must leave the time choice alone, and
        // the other way round.
        child<QRadioButton>(dialog, "noAnswerKeyRadio")->click();
        QCOMPARE(enabled(), QStringLiteral("001100"));
        child<QRadioButton>(dialog, "openPollingForRadio")->click();
        child<QLineEdit>(dialog, "hoursLineEdit")->setText(QStringLiteral("1"));
        child<QLineEdit>(dialog, "minutesLineEdit")->setText(QStringLiteral("30"));
        child<QLineEdit>(dialog, "qNumLineEdit")->setText(QStringLiteral("12"));
        saveScreenshot(dialog, QStringLiteral("sppsettings-open-for-no-key"));
        // The number typed before does not matter here; going back to no limit must disable both
        // duration fields and keep the question number open.
        child<QRadioButton>(dialog, "noTimeLimitRadio")->click();
        QCOMPARE(enabled(), QStringLiteral("000100"));
        child<QRadioButton>(dialog, "answerKeyRadio")->click();
        QCOMPARE(enabled(), QStringLiteral("000011"));
    }

    void checksAndResults_data()
    {
        QTest::addColumn<QString>("time"); // "for", "at" or "none"
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QTime>("stopAt");
        QTest::addColumn<QTime>("checkedAt");   // the clock when Start Polling is pressed
        QTest::addColumn<QString>("questions"); // null: "I have an answer key"
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<QString>("keyFile"); // written in the course folder unless empty
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("blank");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("questionCount");

        const QTime ten(10, 0);
        const QTime none;
        const QString key = QStringLiteral("quiz.sqlite");
        // clang-format off
        QTest::newRow("-1 hours and minutes empty")
            << "for" << "" << "" << none << ten << "5" << "" << "" << 0 << 0 << -1 << 0 << 0;
        // The null question column selects the key option with no name, which alone would give -5.
        // The time check comes first, so -1 is reported.
        QTest::newRow("-1 reported first of several")
            << "for" << "" << "" << none << ten << QString() << "" << "" << 0 << 0 << -1 << 0 << 0;
        QTest::newRow("-2 both zero")
            << "for" << "0" << "0" << none << ten << "5" << "" << "" << 0 << 0 << -2 << 0 << 0;
        // An empty field next to a filled one counts as zero, so this is -2; -1 is kept for both
        // being empty.
        QTest::newRow("-2 hours empty, minutes zero")
            << "for" << "" << "0" << none << ten << "5" << "" << "" << 0 << 0 << -2 << 0 << 0;
        // 10:01 can be picked while the clock says 10:00, but it has passed when the clock reads
        // 10:05 at the press of the button.
        QTest::newRow("-3 stop time passed meanwhile")
            << "at" << "" << "" << QTime(10, 1) << QTime(10, 5) << "5" << "" << "" << 0 << 0 << -3 << 0 << 0;
        QTest::newRow("-4 number empty")
            << "none" << "" << "" << none << ten << "" << "" << "" << 0 << 0 << -4 << 0 << 0;
        QTest::newRow("-4 number zero")
            << "none" << "" << "" << none << ten << "0" << "" << "" << 0 << 0 << -4 << 0 << 0;
        // Two spaces are trimmed to nothing, so this counts as no name at all rather than as a
        // missing file.
        QTest::newRow("-5 no key named")
            << "none" << "" << "" << none << ten << QString() << "  " << "" << 0 << 0 << -5 << 0 << 0;
        // The file is really written, with three answered rows, so only the capitals in its
        // extension can cause the refusal.
        QTest::newRow("-6 extension in capitals")
            << "none" << "" << "" << none << ten << QString() << "KEY.SQLITE" << "KEY.SQLITE" << 3 << 0 << -6
            << 0 << 0;
        // The file column is empty, so nothing is written and the name leads nowhere.
        QTest::newRow("-6 no such file")
            << "none" << "" << "" << none << ten << QString() << "gone.sqlite" << "" << 0 << 0 << -6 << 0 << 0;

        // An empty minutes field counts as zero: one hour is 3600 seconds.
        QTest::newRow("1 hour, minutes empty")
            << "for" << "1" << "" << none << ten << "5" << "" << "" << 0 << 0 << 0 << 3600 << 5;
        QTest::newRow("0 hours 45")
            << "for" << "0" << "45" << none << ten << "5" << "" << "" << 0 << 0 << 0 << 2700 << 5;
        // From 10:00 to 11:30 is 90 minutes, or 5400 seconds.
        QTest::newRow("stop later today")
            << "at" << "" << "" << QTime(11, 30) << ten << "5" << "" << "" << 0 << 0 << 0 << 5400 << 5;
        // No time limit is reported as a duration of 0.
        QTest::newRow("no key, 99 questions")
            << "none" << "" << "" << none << ten << "99" << "" << "" << 0 << 0 << 0 << 0 << 99;
        // The spaces around the name have to be trimmed before it is looked up in the course
        // folder. The question count of 3 comes from the key's rows.
        QTest::newRow("relative name in the course folder")
            << "none" << "" << "" << none << ten << QString() << " " + key + " " << key << 3 << 0 << 0 << 0 << 3;
        // Eight rows are written, seven with an answer, and the expected question count is 7.
        QTest::newRow("blank row dropped from the key")
            << "none" << "" << "" << none << ten << QString() << "@" << key << 7 << 1 << 0 << 0 << 7;
        // clang-format on
    }

    void checksAndResults()
    {
        QFETCH(QString, time);
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        QFETCH(QTime, stopAt);
        QFETCH(QTime, checkedAt);
        QFETCH(QString, questions);
        QFETCH(QString, keyName);
        QFETCH(QString, keyFile);
        QFETCH(int, answered);
        QFETCH(int, blank);
        QFETCH(int, code);
        QFETCH(int, duration);
        QFETCH(int, questionCount);

        const QString keyPath = course + QLatin1Char('/') + keyFile;
        if (!keyFile.isEmpty()) {
            // With 7 answered and 1 blank, the extra row goes in at index 2 and also carries
            // number 3. Dropping it must leave exactly answeredRows(7), which is compared at the
            // end.
            QList<KeyRow> rows = answeredRows(answered);
            // A row without an answer between the others.
            for (int i = 0; i < blank; ++i)
                rows.insert(2, {3, QStringLiteral("  "), 1});
            QVERIFY(writeKey(keyPath, rows));
        }
        // "@": the absolute path, as Browse gives it.
        if (keyName == QLatin1String("@"))
            keyName = keyPath;

        // Built while the clock still says 10:00, so its earliest stop time is 10:01.
        SppSettings dialog(rig->settings.get(), nullptr, clock());
        const char *radio = time == QLatin1String("for")  ? "openPollingForRadio"
                            : time == QLatin1String("at") ? "stopPollingAtRadio"
                                                          : "noTimeLimitRadio";
        child<QRadioButton>(dialog, radio)->click();
        child<QLineEdit>(dialog, "hoursLineEdit")->setText(hours);
        child<QLineEdit>(dialog, "minutesLineEdit")->setText(minutes);
        if (stopAt.isValid())
            child<QTimeEdit>(dialog, "timeEdit")->setTime(stopAt);
        // Null and empty differ here: null selects the key option, while "" selects the question
        // number and leaves it empty, as the first -4 row needs.
        if (questions.isNull()) {
            child<QRadioButton>(dialog, "answerKeyRadio")->click();
            child<QLineEdit>(dialog, "answerKeyFilenameLineEdit")->setText(keyName);
        } else {
            child<QRadioButton>(dialog, "noAnswerKeyRadio")->click();
            child<QLineEdit>(dialog, "qNumLineEdit")->setText(questions);
        }
        // Moved on only after the fields are filled. With 10:05 set before the dialog was built,
        // its minimum would lie later and the 10:01 stop time would not be accepted, so -3 could
        // not be reached.
        now = checkedAt;

        // Called before the message box answerer exists, so it has to give its verdict by return
        // value alone. The click below then goes through the same checks with the message shown.
        QCOMPARE(dialog.validateSettings(), code);
        MessageBoxAnswerer boxes;
        dialog.show();
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        if (code != 0) {
            // Only the first failed check is reported, and the dialog stays.
            QCOMPARE(boxes.seen, QStringList{QStringLiteral("Self-Paced Polling|") +
                                             SppSettings::errorMessage(code) + "|"});
            QVERIFY(dialog.isVisible());
            // A refused start must not leave the flag set, as it is what marks a confirmed start.
            QVERIFY(!dialog.startConfirmed);
            return;
        }
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.startConfirmed);
        QCOMPARE(dialog.durationSeconds, duration);
        QCOMPARE(dialog.numOfQuestions, questionCount);
        if (keyFile.isEmpty()) {
            QCOMPARE(dialog.answerKeyFile, QString());
        } else {
            // An absolute path is expected even when a bare name with spaces around it was typed.
            QCOMPARE(dialog.answerKeyFile, QFileInfo(keyPath).absoluteFilePath());
            // Counting the key dropped the row without an answer from the file.
            QCOMPARE(readKey(keyPath), answeredRows(answered));
        }
        // Reading and writing keys must leave no named database connection open. Rows with an
        // error code have returned before this point.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
    }

    void errorMessages()
    {
        QCOMPARE(SppSettings::errorMessage(-1),
                 QStringLiteral("Please enter a value in Hours and/or Minutes field(s)."));
        QCOMPARE(SppSettings::errorMessage(-2),
                 QStringLiteral(
                     "Please enter a numeric value greater than zero in Hours and/or Minutes field(s)."));
        QCOMPARE(SppSettings::errorMessage(-3),
                 QStringLiteral("You must choose a stop time that is later than the current time."));
        QCOMPARE(SppSettings::errorMessage(-4),
                 QStringLiteral(
                     "Please enter a numeric value greater than zero in the Number of Questions field."));
        // Codes -5 and -6 share one text, so the message alone cannot tell them apart;
        // checksAndResults compares the code as well.
        QCOMPARE(SppSettings::errorMessage(-5), QStringLiteral("Please choose an answer key."));
        QCOMPARE(SppSettings::errorMessage(-6), QStringLiteral("Please choose an answer key."));
    }

    void minuteValidator_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");
        // Intermediate rather than Invalid, since otherwise the field could not be emptied while
        // typing.
        QTest::newRow("empty") << "" << int(QValidator::Intermediate);
        QTest::newRow("5") << "5" << int(QValidator::Acceptable);
        QTest::newRow("59") << "59" << int(QValidator::Acceptable);
        // The first number past the range: an hour has minutes 0 to 59.
        QTest::newRow("60") << "60" << int(QValidator::Invalid);
        QTest::newRow("123") << "123" << int(QValidator::Invalid);
        QTest::newRow("5a") << "5a" << int(QValidator::Invalid);
    }
    void minuteValidator()
    {
        QFETCH(QString, input);
        QFETCH(int, state);
        MinuteValidator validator;
        // validate() takes the position by non-const reference, so it needs a variable and not a
        // literal.
        int pos = input.size();
        QCOMPARE(int(validator.validate(input, pos)), state);
    }

    // Typed into the dialog's field, the check refuses what it must.
    void minutesFieldRefusesTyping()
    {
        SppSettings dialog(rig->settings.get(), nullptr, clock());
        // The duration fields are disabled at first, and typed keys do not reach a disabled
        // widget.
        child<QRadioButton>(dialog, "openPollingForRadio")->click();
        QLineEdit *minutes = child<QLineEdit>(dialog, "minutesLineEdit");
        QLineEdit *hours = child<QLineEdit>(dialog, "hoursLineEdit");
        QTest::keyClicks(minutes, QStringLiteral("6"));
        // 65 is past 59, so the second key is refused and the 6 stays.
        QTest::keyClicks(minutes, QStringLiteral("5"));
        QCOMPARE(minutes->text(), QStringLiteral("6"));
        // The hours field keeps a single digit: of "12" the 2 is refused.
        QTest::keyClicks(hours, QStringLiteral("12"));
        QCOMPARE(hours->text(), QStringLiteral("1"));
    }

    // The start window's self-paced action through the real dialog.
    void startWindowStartsOrClears_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void startWindowStartsOrClears()
    {
        QFETCH(bool, confirm);
        MainWindow &window = rig->makeWindow();
        SelfPacedDialogs dialogs(rig->settings.get(), &window);
        window.setSelfPacedDialogs(&dialogs);
        // Left over from an earlier, cancelled start.
        rig->controller->setSppParameters(1, 0, QString(), 0);
        // Reads 255 after this leftover start, so the 0 expected at the end can only come from the
        // confirmed one.
        QCOMPARE(rig->controller->getSppQuizId(), 255);
        // Both spies are in place before the trigger, because the start happens while trigger() is
        // still running.
        QSignalSpy durations(rig->controller.get(), &Controller::sppDurationUpdatedSignal);
        QSignalSpy starts(rig->actions->actions.value(1), &QAction::triggered);

        // Cancel leaves the fields untouched. Otherwise only the minutes are filled and the hours
        // stay empty, which the dialog takes as zero.
        SettingsAnswerer answerer([confirm](SppSettings &dialog) {
            if (!confirm) {
                child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
                return;
            }
            child<QRadioButton>(dialog, "openPollingForRadio")->click();
            child<QLineEdit>(dialog, "minutesLineEdit")->setText(QStringLiteral("10"));
            child<QRadioButton>(dialog, "noAnswerKeyRadio")->click();
            child<QLineEdit>(dialog, "qNumLineEdit")->setText(QStringLiteral("12"));
            child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        // QAction::trigger() does nothing on a disabled action, so it is enabled by hand instead
        // of through the window's own state.
        window.startSelfPacedAction()->setEnabled(true);
        // Returns after the modal dialog has been answered, so the checks can follow without
        // waiting.
        window.startSelfPacedAction()->trigger();
        // Without this, the cancelled row could pass although no dialog had ever opened.
        QVERIFY(answerer.answered);
        // Cancelling has to clear the leftover start as well, not just refrain from making a new
        // one.
        QCOMPARE(rig->controller->isSppPending(), confirm);
        QCOMPARE(starts.count(), confirm ? 1 : 0);
        QCOMPARE(durations.count(), confirm ? 1 : 0);
        if (!confirm)
            return;
        // Ten minutes and no hours, in seconds.
        QCOMPARE(durations.first().first().toInt(), 600);
        QCOMPARE(rig->controller->getSppQuizId(), 0);
        QCOMPARE(rig->controller->getSppQuestionCount(), 12);
        // With the "no answer key" option the controller gets an empty path, together with the 12
        // questions typed in.
        QCOMPARE(rig->controller->getAnswerKeyPath(), QString());
    }
};

// Creates the QApplication that the dialogs need and runs the slots. The moc output must follow in
// this file, as the Q_OBJECT class is declared here and not in a header.
QTEST_MAIN(TestSppSettings)
#include "tst_sppsettings.moc"
