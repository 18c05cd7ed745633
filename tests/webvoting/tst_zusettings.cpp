// The web-voting settings page and its dialogs on the real web source over
// the scripted protocol, registered with a real Controller: the form's
// checks, the institution lookup, the submit as the service sees it, the
// other courses, and the page's button while a class runs.
#include "accountform.h"
#include "cloudui/dialogscript.h"
#include "core/base64.h"
#include "shell/settings/settingswidget.h"
#include "support/markingtranslator.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"
#include "websourcerig.h"
#include "webvoting/allcoursesclickerzusettings.h"
#include "webvoting/ballotixzupage.h"
#include "webvoting/ballotixzusettings.h"
#include "webvoting/onlypollingwarning.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using Protocol = ScriptedProtocolWebClicker;
using namespace accountform;

namespace {

// The rig with the service reachable, the page over its manager, and the
// settings dialog made the way the page's button makes it.
struct ZuRig : WebSourceRig
{
    // The base rig and the page are already built when this body runs, so the ping script and the
    // institution reply are in place for dialogs made later, not for the page's own construction.
    ZuRig()
    {
        // True makes the service answer as reachable from the start; networkDown turns it to false
        // after its form is filled.
        protocol.scriptPings("", true);
        // This is the standing reply. A test that needs another one either replaces it with
        // setReply or queues one ahead of it with script.
        protocol.setReply("GetUnivZOR", Protocol::universitiesReply({"North College", "South U"}));
    }
    // The caller owns the dialog, which holds plain pointers into this rig. Declare the rig first,
    // as the tests do, so that the dialog is destroyed before what it points to.
    std::unique_ptr<BallotixZuSettings> makeDialog()
    {
        auto made = std::make_unique<BallotixZuSettings>(&manager, settings.get(), &controller, &page);
        // Shown at once because the tests read isVisible() after Submit to tell a form that stayed
        // open from one that closed.
        made->show();
        return made;
    }

    // The calls from here on are the ones the test looks at.
    void markCalls() { mark = protocol.calls().size(); }
    // Returns the calls logged since markCalls(), or the whole log if the mark was never set.
    std::vector<Protocol::Call> newCalls() const
    {
        // Both iterators below must come from the same container, so the log is taken once into a
        // local vector.
        const std::vector<Protocol::Call> all = protocol.calls();
        // The clamp keeps the start inside the vector: with a mark of 5 and 3 calls, begin + 3 is
        // the end and the result is empty.
        return std::vector<Protocol::Call>(all.begin() + std::min(mark, all.size()), all.end());
    }

    // As a member of the derived rig the page is built after the base's manager and destroyed
    // before it, so its pointer to the manager holds for its whole life.
    BallotixZuPage page{&manager};
    size_t mark = 0;
};

// Keeps the order and the repeats of the wanted operations and leaves out the rest. Comparing with
// a list therefore checks order and count together, and comparing with an empty list shows that
// none of the wanted ones was sent.
QStringList operations(const ZuRig &rig, const QStringList &wanted)
{
    QStringList seen;
    for (const Protocol::Call &call : rig.newCalls()) {
        const QString name = QString::fromStdString(call.operation);
        if (wanted.contains(name))
            seen << name;
    }
    return seen;
}

// Later matches overwrite earlier ones. With no match a default Call comes back, so a test that
// compares its arguments fails there instead of reading an older call from before the mark.
Protocol::Call lastCall(const ZuRig &rig, const std::string &operation)
{
    Protocol::Call found;
    for (const Protocol::Call &call : rig.newCalls())
        if (call.operation == operation)
            found = call;
    return found;
}

QString labelText(QWidget *page, const char *name)
{
    return child<QLabel>(page, name)->text();
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and "_data". The tests that
// talk to the service build their own rig, so no call log, reply or account carries over from one
// row to the next.
class TestZuSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test, so it takes effect ahead of the
    // saveScreenshot calls below.
    void initTestCase() { keepScreenshotsHere(); }

    // The first failing check is the one reported, and nothing is sent.
    void validation_data() { validationRows(); }
    // The row's validFields goes to fillRow, which prepares the form, and Submit must then answer
    // with just the row's message.
    void validation()
    {
        QFETCH(int, validFields);
        QFETCH(QString, message);
        ZuRig rig;
        // No institution for any code: the list stays empty.
        rig.protocol.setReply("GetUnivZOR", "<Univs/>");
        // The reply has to be replaced before this line, since making the dialog can already look
        // up institutions.
        auto dialog = rig.makeDialog();
        fillRow(dialog.get(), validFields);
        // A combo box that gets its first entry selects it by itself, so -1 confirms that no
        // institution slipped in and that the institution check can fail.
        QCOMPARE(child<QComboBox>(dialog.get(), "univList")->currentIndex(), -1);
        // Marked after the form is filled, so that calls made while preparing it don't count as
        // sent by Submit.
        rig.markCalls();

        // Has to exist before the click: a message box runs its own event loop, and click() would
        // not return until something closes it.
        MessageBoxAnswerer answerer;
        button(dialog.get(), "Submit")->click();
        QCOMPARE(answerer.seen, QStringList{message});
        QVERIFY(dialog->isVisible());
        // Rejected is also the result of a dialog that was never closed, so the visibility check
        // above is what proves that the form is still open.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // The ping is in the filter too: a form that fails its checks must not even test the
        // connection.
        QCOMPARE(operations(rig, {"pingWS", "registerInstructorZOR"}), QStringList());
    }

    // What the e-mail fields let through as it is typed: inside the first
    // set ".-_" is a range (so "<" and "@" pass and "-" does not), and the
    // last part takes word characters only.
    void emailAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("an address") << "ada@example.edu"
                                    << "ada@example.edu";
        QTest::newRow("dots and underscores") << "a.b_c@x_y.de"
                                              << "a.b_c@x_y.de";
        // A refused key is dropped and typing goes on, so "a-b" becomes "ab" and the remaining
        // characters still arrive.
        QTest::newRow("a hyphen before the @") << "a-b@x.de"
                                               << "ab@x.de";
        QTest::newRow("a hyphen in the domain") << "ada@x-y.de"
                                                << "ada@x-y.de";
        QTest::newRow("a hyphen after the dot") << "ada@x.d-e"
                                                << "ada@x.de";
        // The range runs from "." (0x2E) to "_" (0x5F). It takes in "<" (0x3C) and "@" (0x40),
        // while "-" (0x2D) lies just below its start.
        QTest::newRow("in the range: < and a second @") << "a<b@c@x.de"
                                                        << "a<b@c@x.de";
        // "+" (0x2B), "#" (0x23) and the blank (0x20) all lie below 0x2E, so the three keys are
        // dropped and the letters around them close up.
        QTest::newRow("outside the range: + # and a blank") << "a+b#c d@x.de"
                                                            << "abcd@x.de";
    }
    void emailAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        ZuRig rig;
        auto dialog = rig.makeDialog();
        // Both fields must filter alike; otherwise an address accepted in one could not be typed
        // again in the other.
        for (const char *name : {"email", "confirmEmail"}) {
            QLineEdit *edit = field(dialog.get(), name);
            // Keys are added to what the field already holds, so a prefilled address would spoil
            // the comparison.
            edit->clear();
            // Key events pass through the field's validator one character at a time. setText would
            // put the string in without that filter.
            QTest::keyClicks(edit, typed);
            QCOMPARE(edit->text(), kept);
        }
    }

    void middleInitialAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("one letter") << "B"
                                    << "B";
        QTest::newRow("two word characters") << "B2"
                                             << "B2";
        QTest::newRow("a third is refused") << "BCD"
                                            << "BC";
        // The dot and the blank are refused without using up a place, so "C" still fits as the
        // second character.
        QTest::newRow("no dot or blank") << "B. C"
                                         << "BC";
    }
    void middleInitialAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        ZuRig rig;
        auto dialog = rig.makeDialog();
        QLineEdit *edit = field(dialog.get(), "middleName");
        // The field is not cleared first, so the expected text also shows that it starts empty
        // without an enabled course; loadedForm finds "M" in it after enableCourse().
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
    }

    // The account and the course as the manager keeps them fill the form;
    // the kept institution selects its entry whatever its letter case.
    void loadedForm_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("current");
        // The kept name stands second on purpose: index 1 cannot come from the combo box selecting
        // its first entry by default.
        QTest::newRow("same case") << "North College" << QStringList{"South U", "North College"} << 1;
        QTest::newRow("other case") << "North College" << QStringList{"South U", "NORTH college"} << 1;
        // "North Colleges" begins with the kept name, so this row shows that the whole name has to
        // match. Without a match nothing is selected, not even the first entry.
        QTest::newRow("not offered") << "North College" << QStringList{"South U", "North Colleges"} << -1;
    }
    void loadedForm()
    {
        QFETCH(QString, kept);
        QFETCH(QStringList, offered);
        QFETCH(int, current);
        ZuRig rig;
        rig.enableCourse();
        rig.protocol.setReply("GetUnivZOR", Protocol::universitiesReply(offered));
        // Marked before the dialog is made, because the lookup checked below happens while the
        // form loads.
        rig.markCalls();
        auto dialog = rig.makeDialog();

        QComboBox *list = child<QComboBox>(dialog.get(), "univList");
        QCOMPARE(items(list), offered);
        QCOMPARE(list->currentIndex(), current);
        QCOMPARE(lastCall(rig, "GetUnivZOR").arguments, std::vector<std::string>{"12345"});
        QCOMPARE(field(dialog.get(), "email")->text(), QStringLiteral("ada@example.edu"));
        QCOMPARE(field(dialog.get(), "confirmEmail")->text(), QStringLiteral("ada@example.edu"));
        QCOMPARE(field(dialog.get(), "psw")->text(), QStringLiteral("pw-Ada-1"));
        QCOMPARE(field(dialog.get(), "psw")->echoMode(), QLineEdit::Password);
        QCOMPARE(field(dialog.get(), "confirmPsw")->echoMode(), QLineEdit::Password);
        QCOMPARE(field(dialog.get(), "middleName")->text(), QStringLiteral("M"));
        QCOMPARE(field(dialog.get(), "zipCode")->text(), QStringLiteral("12345"));
        QCOMPARE(dialog->lastLookedUpCode(), QStringLiteral("12345"));
        QVERIFY(child<QRadioButton>(dialog.get(), "allowed")->isChecked());
        QCOMPARE(dialog->focusWidget(), field(dialog.get(), "email"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Ballotix Zu Settings"));
        // True for the "same case" row alone: "other case" fails the exact comparison and "not
        // offered" has -1, so the picture is written once.
        if (current == 1 && kept == offered.at(1))
            saveScreenshot(*dialog, QStringLiteral("zusettings-registered"));
    }

    // The lookup's "U" names replace the list, the first current; an unknown
    // code is told over the dialog.
    void lookup()
    {
        ZuRig rig;
        auto dialog = rig.makeDialog();
        QComboBox *list = child<QComboBox>(dialog.get(), "univList");
        // Changing the text does not look the code up; the list and lastLookedUpCode() follow
        // after the click.
        field(dialog.get(), "zipCode")->setText(QStringLiteral("54321"));
        rig.markCalls();
        // Queued for one lookup, ahead of the rig's standing reply with its two names.
        rig.protocol.script("GetUnivZOR", {Protocol::universitiesReply({"East U", "West U", "Mid U"})});
        child<QToolButton>(dialog.get(), "lookUp")->click();
        QCOMPARE(items(list), (QStringList{"East U", "West U", "Mid U"}));
        QCOMPARE(list->currentIndex(), 0);
        // The connection is tested once before the lookup, and the lookup is sent once.
        QCOMPARE(operations(rig, {"pingWS", "GetUnivZOR"}), (QStringList{"pingWS", "GetUnivZOR"}));
        QCOMPARE(lastCall(rig, "GetUnivZOR").arguments, std::vector<std::string>{"54321"});
        QCOMPARE(dialog->lastLookedUpCode(), QStringLiteral("54321"));
        saveScreenshot(*dialog, QStringLiteral("zusettings-lookup"));

        QStringList parents;
        // The handler runs inside the second click(), while the box is open. It notes parent and
        // text there and then rejects the box, which lets click() return.
        DialogScript script({[&](QDialog *box) {
            parents << (box->parentWidget() == dialog.get() ? "the dialog" : "another")
                    << qobject_cast<QMessageBox *>(box)->text();
            box->reject();
        }});
        rig.protocol.script("GetUnivZOR", {""});
        child<QToolButton>(dialog.get(), "lookUp")->click();
        QCOMPARE(parents, (QStringList{"the dialog", "Invalid Institution Zip/Postal Code"}));
        QVERIFY(script.unexpected.isEmpty());
        // A failed lookup empties the list, so the three names of the previous code cannot be
        // submitted with the new one.
        QCOMPARE(list->count(), 0);
    }

    // A code changed after the lookup is looked up again on submit; the
    // form then passes only when the new lookup offers an institution.
    void changedCodeOnSubmit_data()
    {
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("offered") << QStringList{"East U"};
        QTest::newRow("none offered") << QStringList{};
    }
    void changedCodeOnSubmit()
    {
        QFETCH(QStringList, offered);
        ZuRig rig;
        auto dialog = rig.makeDialog();
        fillForm(dialog.get());
        // fillForm leaves a complete form, so the changed code is the one thing that makes Submit
        // look up again.
        field(dialog.get(), "zipCode")->setText(QStringLiteral("54321"));
        rig.markCalls();
        rig.protocol.script("GetUnivZOR", {Protocol::universitiesReply(offered)});
        rig.protocol.script("registerInstructorZOR", {Protocol::successReply()});

        MessageBoxAnswerer answerer;
        button(dialog.get(), "Submit")->click();
        // Holds for both rows: when the new lookup offers nothing, the form stays open without a
        // message box.
        QVERIFY(answerer.seen.isEmpty());
        QCOMPARE(lastCall(rig, "GetUnivZOR").arguments, std::vector<std::string>{"54321"});
        QCOMPARE(items(child<QComboBox>(dialog.get(), "univList")), offered);
        if (offered.isEmpty()) {
            QCOMPARE(operations(rig, {"registerInstructorZOR"}), QStringList());
            QVERIFY(dialog->isVisible());
            return;
        }
        const Protocol::Call registration = lastCall(rig, "registerInstructorZOR");
        // The registration carries the institution at index 6 and the code at index 7, both from
        // the new lookup and not from the one before it.
        QCOMPARE(registration.arguments.at(6), std::string("East U"));
        QCOMPARE(registration.arguments.at(7), std::string("54321"));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // With the service out of reach the box shows for the lookup and again
    // for the submit, and nothing is kept or sent.
    void networkDown()
    {
        ZuRig rig;
        auto dialog = rig.makeDialog();
        fillForm(dialog.get());
        field(dialog.get(), "zipCode")->setText(QStringLiteral("54321"));
        rig.markCalls();
        // The connection drops after the form is filled, so the list still holds the names of an
        // earlier lookup.
        rig.protocol.scriptPings("", false);

        MessageBoxAnswerer answerer;
        button(dialog.get(), "Submit")->click();
        const QString box =
            QStringLiteral("|Ballotix Zu Network Connection Error|There was an error connecting "
                           "to the network. Check your connection and try again.");
        // The changed code makes Submit try the lookup first, which brings the first box; the
        // submit then goes on to its own check and brings the second.
        QCOMPARE(answerer.seen, (QStringList{box, box}));
        QCOMPARE(operations(rig, {"GetUnivZOR", "registerInstructorZOR", "deleteCourse"}), QStringList());
        // The list of the last lookup is kept, and so are the old credentials.
        QCOMPARE(items(child<QComboBox>(dialog.get(), "univList")),
                 (QStringList{"North College", "South U"}));
        std::string email, password;
        rig.manager.getCredentials(email, password);
        // The manager hands out credentials in base64. Finding Ada's address while the form holds
        // Grace's shows that the entered account was not stored.
        QCOMPARE(email, base64Encode("ada@example.edu"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(field(dialog.get(), "firstName")->text(), QStringLiteral("Grace"));
    }

    // The submit as the service sees it: the form's credentials are kept
    // before the registration carries them, and "Not Allowed" then removes
    // the current course. The page shows the outcome.
    void submit_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("shown");
        // Shared by two rows: a refused registration and a removed course leave the page with the
        // same four texts.
        const QStringList notYet{"Not Allowed", "[Not Yet Registered]", "[Not Yet Registered]",
                                 "[Not Yet Registered]"};
        QTest::newRow("allowed") << true << true << QStringList{"registerInstructorZOR"}
                                 << QStringList{"Allowed", "Grace B Hopper", "12345", "South U"};
        QTest::newRow("allowed, refused") << true << false << QStringList{"registerInstructorZOR"} << notYet;
        // The order matters: the registration is sent first, then the removal, and operations()
        // keeps that order for the comparison.
        QTest::newRow("not allowed") << false << true << QStringList{"registerInstructorZOR", "deleteCourse"}
                                     << notYet;
    }
    void submit()
    {
        QFETCH(bool, allow);
        QFETCH(bool, registered);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, shown);
        ZuRig rig;
        auto dialog = rig.makeDialog();
        fillForm(dialog.get());
        // Index 1 is "South U", which differs from the first entry, so the registration must carry
        // the user's choice.
        child<QComboBox>(dialog.get(), "univList")->setCurrentIndex(1);
        child<QRadioButton>(dialog.get(), allow ? "allowed" : "notAllowed")->setChecked(true);
        rig.markCalls();
        rig.protocol.script("registerInstructorZOR", {registered ? Protocol::successReply() : "<Failed/>"});
        rig.protocol.setDeleteDone(true);

        MessageBoxAnswerer answerer;
        button(dialog.get(), "Submit")->click();
        QVERIFY(answerer.seen.isEmpty());
        // The dialog closes as accepted even when the service refuses the registration; that
        // outcome appears on the page alone.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(operations(rig, {"registerInstructorZOR", "deleteCourse"}), sent);
        for (const Protocol::Call &call : rig.newCalls()) {
            if (call.operation != "registerInstructorZOR" && call.operation != "deleteCourse")
                continue;
            // Both calls must carry the new credentials in base64. Had they been stored after
            // sending, the old account would show up here.
            QCOMPARE(call.email, base64Encode("grace@example.edu"));
            QCOMPARE(call.password, base64Encode("pw-Grace-2"));
        }
        const std::vector<std::string> registration = lastCall(rig, "registerInstructorZOR").arguments;
        // The first four arguments are first name, middle initial, last name and course.
        QCOMPARE(std::vector<std::string>(registration.begin(), registration.begin() + 4),
                 (std::vector<std::string>{"Grace", "B", "Hopper", "Course"}));
        QCOMPARE(registration.at(6), std::string("South U"));
        if (!allow)
            QCOMPARE(lastCall(rig, "deleteCourse").arguments, std::vector<std::string>{"Course"});
        QCOMPARE(
            (QStringList{labelText(&rig.page, "statusLabel"), labelText(&rig.page, "nameLabel"),
                         labelText(&rig.page, "postalCodeLabel"), labelText(&rig.page, "institutionLabel")}),
            shown);
        // The tag is compared whole, so "allowed, refused" does not match and the picture comes
        // from the registered row.
        if (QTest::currentDataTag() == QLatin1String("allowed")) {
            rig.page.resize(rig.page.sizeHint().expandedTo(QSize(420, 200)));
            saveScreenshot(rig.page, QStringLiteral("zupage-allowed"));
        }
    }

    // The other web courses in the service's order, the current one (by its
    // exact name) left out; only the checked ones are removed.
    void otherCourses_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("two checked") << QStringList{"course", "Zoo"};
        QTest::newRow("none checked") << QStringList{};
    }
    void otherCourses()
    {
        QFETCH(QStringList, checked);
        ZuRig rig;
        // "Course" and "course" differ only in case. Leaving out the current course without regard
        // to case would lose the second one as well.
        rig.protocol.setReply("fetchCourseList",
                              Protocol::courseListReply({{"Art", "1", "", "", ""},
                                                         {"Course", "12345", "North College", "", ""},
                                                         {"course", "2", "", "", ""},
                                                         {"Zoo", "3", "", "", ""}}));
        rig.protocol.setDeleteDone(true);
        QWidget parent;
        // Declared after its parent so that it is destroyed first and leaves the parent's child
        // list; a parent destroyed earlier would try to delete this stack object.
        AllCoursesClickerZuSettings dialog(rig.settings.get(), &rig.manager, &parent);
        dialog.show();
        QCOMPARE(offerCourses(&dialog, checked), (QStringList{"Art", "course", "Zoo"}));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Manage Ballotix Courses"));
        if (!checked.isEmpty())
            saveScreenshot(dialog, QStringLiteral("zumanage"));

        rig.markCalls();
        button(&dialog, "Disable Course(s)")->click();
        // Accepted also with nothing checked, in which case no deleteCourse is sent.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QStringList removed;
        for (const Protocol::Call &call : rig.newCalls())
            if (call.operation == "deleteCourse")
                removed << QString::fromStdString(call.arguments.at(0));
        // Removal follows the order of the list, so "course" comes before "Zoo" as in the
        // service's reply.
        QCOMPARE(removed, checked);
    }

    // Accepting the managed courses reloads the account and fills the form
    // again: each institution once, and the page refreshed.
    void manageAccepted()
    {
        ZuRig rig;
        rig.listCourse(QStringLiteral("S1"));
        rig.enableCourse();
        auto dialog = rig.makeDialog();
        QComboBox *list = child<QComboBox>(dialog.get(), "univList");
        QCOMPARE(items(list), (QStringList{"North College", "South U"}));
        rig.markCalls();
        rig.protocol.setDeleteDone(true);

        // Runs while the click on "manage" below is still waiting for the opened dialog; pressing
        // its button closes it and lets that click return.
        DialogScript script({[](QDialog *manage) {
            QListWidget *courses = child<QListWidget>(manage, "listCourses");
            // The service lists two courses, and the current one is left out, which leaves
            // "Other".
            QCOMPARE(courses->count(), 1);
            courses->item(0)->setCheckState(Qt::Checked);
            button(manage, "Disable Course(s)")->click();
        }});
        child<QToolButton>(dialog.get(), "manage")->click();
        QCOMPARE(script.opened, QStringList{"AllCoursesClickerZuSettings"});
        QVERIFY(script.unexpected.isEmpty());
        QCOMPARE(lastCall(rig, "deleteCourse").arguments, std::vector<std::string>{"Other"});
        // Filling the form again has to replace the entries; appending would give four.
        QCOMPARE(items(list), (QStringList{"North College", "South U"}));
        QCOMPARE(list->currentText(), QStringLiteral("North College"));
        // The page follows the reload without a Submit, while the settings dialog is still open.
        QCOMPARE(labelText(&rig.page, "institutionLabel"), QStringLiteral("North College"));
        QVERIFY(dialog->isVisible());
    }

    // The settings dialog passes the polling status on only to a page it was
    // given: status 1 makes the button open the notice alone, 0 the
    // settings again.
    void pageWhilePolling()
    {
        ZuRig rig;
        SettingsWidget settingsDialog(rig.settings.get(), nullptr, rig.variables.get(), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
        QPushButton *settingsButton = child<QPushButton>(&rig.page, "settingsButton");
        rig.page.show();
        // Clicks the page's button, rejects the dialog that opens and returns the names. The
        // unexpected ones are appended, so a second dialog makes the comparison with a single name
        // fail.
        const auto opened = [&] {
            DialogScript script({[](QDialog *d) { d->reject(); }});
            settingsButton->click();
            return script.opened + script.unexpected;
        };

        // Without the reference the status reaches no page.
        settingsDialog.setMode(1);
        QCOMPARE(opened(), QStringList{"BallotixZuSettings"});

        settingsDialog.setWebVotingPage(&rig.page);
        // Sent again now that a page is set, so the check does not depend on the earlier status
        // being remembered.
        settingsDialog.setMode(1);
        QCOMPARE(opened(), QStringList{"OnlyPollingWarning"});
        // Asked twice because the status must last until the next setMode, not be used up by one
        // click.
        QCOMPARE(opened(), QStringList{"OnlyPollingWarning"});
        settingsDialog.setMode(0);
        QCOMPARE(opened(), QStringList{"BallotixZuSettings"});
    }

    void pollingWarning()
    {
        QWidget parent;
        OnlyPollingWarning warning(&parent);
        warning.show();
        QCOMPARE(warning.windowTitle(), QStringLiteral("Close Polling"));
        QLabel *text = child<QLabel>(&warning, "text");
        QCOMPARE(
            text->text(),
            QStringLiteral("Please, first close session (toolbar) before editing Ballotix Zu settings."));
        QVERIFY(warning.isModal());
        QVERIFY(!(warning.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(warning.width() >= 300 && warning.height() >= 117);
        saveScreenshot(warning, QStringLiteral("onlypollingwarning"));

        MarkingTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // Qt posts the language change to the windows, so the new title arrives through the event
        // loop and has to be waited for. The label can then be compared directly.
        QTRY_COMPARE(warning.windowTitle(), QStringLiteral("T:Close Polling"));
        QCOMPARE(
            text->text(),
            QStringLiteral("T:Please, first close session (toolbar) before editing Ballotix Zu settings."));
        // Taken out while the window is still open, to show that it returns to the source texts as
        // well.
        QCoreApplication::removeTranslator(&translator);
        QTRY_COMPARE(warning.windowTitle(), QStringLiteral("Close Polling"));

        child<QDialogButtonBox>(&warning, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(warning.result(), int(QDialog::Accepted));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestZuSettings)
#include "tst_zusettings.moc"
