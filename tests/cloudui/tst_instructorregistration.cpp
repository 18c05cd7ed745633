// The registration dialog at the cloud peer: the form's checks, its
// institution searches and its two roads, through the real record, state
// file and cloud client.
#include "cloudui/instructorregistration.h"
#include "cloudui/instructorregistrationconfirm.h"
#include "registrationrig.h"
#include "shell/startwindow/mainwindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// The search goes through the whole widget tree and matches the object name and the type together,
// so the names passed here have to equal those set in the dialog. The callers use the result
// unchecked.
QLineEdit *field(QWidget &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}
QPushButton *button(QWidget &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}
QLabel *label(QWidget &dialog, const char *name)
{
    return dialog.findChild<QLabel *>(QLatin1String(name));
}
// A refused field is known by the word "red" in its own style sheet. A mark made through the
// palette or a numeric colour would not be seen here.
bool marked(QLineEdit *edit)
{
    return edit->styleSheet().contains(QLatin1String("red"));
}
void closePopups()
{
    // Popups can be stacked, so the loop closes the active one until none is left.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}
// Types text into the field as the user does, one key at a time; a search
// opens its popup of names, closed again before the next key.
void type(QLineEdit *edit, const QString &text)
{
    // An empty text sends no key, so the field keeps the state it had when the dialog opened.
    for (const QChar c : text) {
        // The key goes in at the cursor, or replaces the selection if there is one. Each one is a
        // real edit, so the dialog's checks run on every partial text and not just on the final
        // one.
        QTest::keyClicks(edit, QString(c));
        closePopups();
    }
}

// Picks the first name the field's completer offers, as the user does.
void pickFirst(QLineEdit *edit)
{
    // type() has closed the popup, so it is opened again here for the text now in the field.
    edit->completer()->complete();
    QAbstractItemView *popup = edit->completer()->popup();
    // The popup may take a moment to show, so this retries. A failure leaves only this helper: the
    // caller carries on, though the test is marked as failed.
    QTRY_VERIFY(popup->isVisible());
    // The popup opens with no row chosen. Down moves to the first and Return accepts it, which
    // puts the full name into the field.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
}

// Runs step on the thank-you dialog once it runs modally, whatever other
// dialog is modal meanwhile (the registration's own, while it sends).
void answerThanks(QObject *context, std::function<void(QDialog *)> step)
{
    // The thanks run in an event loop inside the click on Register, so this has to be armed before
    // that click. It looks again every 10 ms until the thanks are up, runs step once and then
    // stops. The timer is tied to context and ends with it; step is copied, but what it captures
    // by reference must still be alive when it runs.
    QTimer::singleShot(10, context, [=] {
        // The cast gives null for no modal dialog or for one of another class, and both cases lead
        // to another round.
        auto *thanks = qobject_cast<InstructorRegistrationConfirm *>(QApplication::activeModalWidget());
        if (thanks && thanks->isVisible())
            step(thanks);
        else
            answerThanks(context, step);
    });
}

// Callers here leave times at its default, and refusals() clears the scripts itself before its
// second try.
CloudPeer::Script answer(int status, const QByteArray &body, int times = -1)
{
    CloudPeer::Script script;
    script.status = status;
    script.body = body;
    script.times = times;
    return script;
}

// Beside the test, in "screenshots" (the start window's rig names the folder).
void saveScreenshot(QWidget &widget, const QString &name)
{
    // The save fails if the folder cannot be written to, and that marks the running test as
    // failed.
    QVERIFY(widget.grab().save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace

// Each test builds its own rig on the one shared peer, gets the dialog through showDialog(), works
// it by keys and clicks, and then compares what the peer received, the record and the state file.
// The _data() slots supply the rows for the test of the same name.
class TestInstructorRegistration : public QObject
{
    Q_OBJECT

    // How the dialog ended, and the update checks it started.
    struct Closes
    {
        // showDialog() turns the updates switch off, and its result is an argument here, so it has
        // run before this body sets the value the row asks for. The spies start after the dialog
        // is on show and count only what the test itself sets off.
        Closes(RegistrationRig &rig, InstructorRegistration &dialog, bool updatesSwitch)
            : dialog(dialog), closed(&dialog, &InstructorRegistration::uiClosed),
              finished(&dialog, &QDialog::finished),
              checks(rig.window.window->findChild<QAction *>(QStringLiteral("actionCheck_for_Updates")),
                     &QAction::triggered)
        {
            rig.window.window->setUpdatesSwitch(updatesSwitch);
        }
        // Held by reference: the dialog comes from the rig, so the rig has to be declared before
        // this object and outlive it.
        InstructorRegistration &dialog;
        QSignalSpy closed;
        QSignalSpy finished;
        QSignalSpy checks;
    };

    // Shared by all rows, and started once in initTestCase().
    RegistrationPeer peer;

    // A first start: no state file, the dialog on show.
    InstructorRegistration &showDialog(RegistrationRig &rig)
    {
        // Shown through its property and not by exec(), the dialog is modal, yet the call returns
        // and the test keeps control.
        rig.signIn();
        InstructorRegistration &dialog = rig.make(true, true);
        rig.window.window->setUpdatesSwitch(false);
        dialog.setProperty("visible", true);
        return dialog;
    }
    // The institution is typed last, so its searches run with the other fields already filled. Its
    // default is a name the peer's search offers.
    static void fill(InstructorRegistration &dialog, const QString &email,
                     const QString &institution = QStringLiteral("Lakeside University"))
    {
        type(field(dialog, "firstNameLineEdit"), QStringLiteral("Ada"));
        type(field(dialog, "lastNameLineEdit"), QStringLiteral("Byron"));
        type(field(dialog, "emailLineEdit"), email);
        type(field(dialog, "institutionLineEdit"), institution);
    }

private slots:
    void initTestCase() { peer.setUp(); }

    void texts()
    {
        RegistrationRig rig(peer);
        InstructorRegistration &dialog = showDialog(rig);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ballotix Vintaro"));
        // Without a close button in the title bar, the ways out that these tests take are
        // Register, "Remind me later" and Escape.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(dialog.isModal());
        QCOMPARE(button(dialog, "registerButton")->text(), QStringLiteral("Register"));
        QCOMPARE(button(dialog, "remindButton")->text(), QStringLiteral("Remind me later"));
        QVERIFY(label(dialog, "hyperlinkLabel")->text().contains(QLatin1String(">Learn more</a>")));
        // Only the end of the link's address is compared, so the host in front of it may differ.
        QVERIFY(label(dialog, "institutionHyperlinkLabel")
                    ->text()
                    .contains(QLatin1String("/institution-request\">Can't find your institution?</a>")));
        QVERIFY(!label(dialog, "warningLabel")->isVisible());
        // These are lower bounds, so a layout stretched by larger fonts still passes.
        QVERIFY(dialog.width() >= 612 && dialog.height() >= 370);
        saveScreenshot(dialog, QStringLiteral("registration-dialog"));
    }

    // Register needs the e-mail and the trimmed institution; the names play
    // no part.
    void registerNeedsEmailAndInstitution_data()
    {
        // The one value goes into both the first and the last name field.
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("institution");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << ""
                               << ""
                               << "" << false;
        QTest::newRow("names only") << "Ada"
                                    << ""
                                    << "" << false;
        QTest::newRow("e-mail only") << ""
                                     << "a@b.c"
                                     << "" << false;
        QTest::newRow("institution only") << ""
                                          << ""
                                          << "Lak" << false;
        // Three spaces trim to nothing, so the button stays off although the field is not empty.
        QTest::newRow("institution of spaces") << "Ada"
                                               << "a@b.c"
                                               << "   " << false;
        QTest::newRow("both") << ""
                              << "a@b.c"
                              << "Lak" << true;
        // " L " trims to one character, which is enough for the button. The minimum length for a
        // search is checked only on the click, as the row "institution too short" in
        // refusals_data() shows.
        QTest::newRow("both, spaced institution") << "Ada"
                                                  << "a@b.c"
                                                  << " L " << true;
    }
    void registerNeedsEmailAndInstitution()
    {
        QFETCH(QString, names);
        QFETCH(QString, email);
        QFETCH(QString, institution);
        QFETCH(bool, enabled);
        RegistrationRig rig(peer);
        InstructorRegistration &dialog = showDialog(rig);
        // Checked before any typing, so the rows that expect true prove that typing switched the
        // button on.
        QVERIFY(!button(dialog, "registerButton")->isEnabled());
        type(field(dialog, "firstNameLineEdit"), names);
        type(field(dialog, "lastNameLineEdit"), names);
        type(field(dialog, "emailLineEdit"), email);
        type(field(dialog, "institutionLineEdit"), institution);
        QCOMPARE(button(dialog, "registerButton")->isEnabled(), enabled);
    }

    // The institution field searches from its third character on, and not
    // again for a change of letter case alone.
    void searchesFollowTheText_data()
    {
        // The edits are typed one after another into the same field; searched lists the terms the
        // peer should have received, in order.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("searched");
        QTest::newRow("two characters") << QStringList{"ab"} << QStringList{};
        QTest::newRow("a third") << QStringList{"ab", "c"} << QStringList{"abc"};
        // Typed key by key, the trimmed text runs "", "a", "a", "a b", "a b". The fourth key
        // reaches three characters and searches; the last adds only a space, so the term is
        // unchanged and no second search follows.
        QTest::newRow("spaces do not count") << QStringList{" a b "} << QStringList{"a b"};
        // Typing over the selection takes the text through "L" and "LA" to "LAK". The first two
        // are too short, and the third equals "Lak" but for case, so the last term searched must
        // be remembered even while the text is too short.
        QTest::newRow("letter case only") << QStringList{"Lak", "=LAK"} << QStringList{"Lak"};
        QTest::newRow("a further letter") << QStringList{"Lak", "e"} << QStringList{"Lak", "Lake"};
    }
    void searchesFollowTheText()
    {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, searched);
        RegistrationRig rig(peer);
        InstructorRegistration &dialog = showDialog(rig);
        QLineEdit *institution = field(dialog, "institutionLineEdit");
        for (const QString &edit : edits) {
            // "=": the whole text typed anew over a selection.
            if (edit.startsWith(QLatin1Char('='))) {
                // The first key typed replaces the selection, so the field falls back to one
                // character and grows again from there.
                institution->selectAll();
                type(institution, edit.mid(1));
            } else {
                type(institution, edit);
            }
        }
        QCOMPARE(rig.searches(), searched);
        // Searches are kept apart from requests(), which must stay empty because nothing was sent.
        QVERIFY(rig.requests().isEmpty());
    }

    // Each refusal marks its field, shows its message, keeps the dialog
    // open and leaves the record and the state file as they were.
    void refusals_data()
    {
        // An empty scriptPath means the peer answers in its usual way, and status and body are
        // then unused. The sends column counts the requests expected from the first click, without
        // searches.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("institution");
        QTest::addColumn<QString>("scriptPath");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("emailMarked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("sends");
        const QString search = QStringLiteral("/sarvon/v1/search");
        const QString insert = registrationPath + QStringLiteral("application/insert");
        const QString connection = QStringLiteral("Could not connect to Ballotix. Please try again.");
        const QString invalid = QStringLiteral("Please enter a valid institution.");
        // The institution is a good one, so the address alone can cause this refusal.
        QTest::newRow("no dot after the at sign")
            << "ada@example"
            << "Lakeside University"
            << "" << 0 << QByteArray() << true << "Please enter a valid e-mail address." << 0;
        // " La " trims to two characters, one short of a search.
        QTest::newRow("institution too short") << "ada@example.edu"
                                               << " La "
                                               << "" << 0 << QByteArray() << false << invalid << 0;
        // A search answered with 400 is blamed on the institution's name; the 503 in the next row
        // is shown as a connection problem.
        QTest::newRow("search answered 400")
            << "ada@example.edu"
            << "Lakeside University" << search << 400 << QByteArray(R"({"error":{"code":400,"desc":"bad"}})")
            << false << invalid << 0;
        QTest::newRow("search refused")
            << "ada@example.edu"
            << "Lakeside University" << search << 503 << QByteArray() << false << connection << 0;
        // Long enough to search and answered normally, but the typed name is not among the
        // results.
        QTest::newRow("name not offered") << "ada@example.edu"
                                          << "Lakeview Academy"
                                          << "" << 0 << QByteArray() << false << invalid << 0;
        // The send reaches the peer, hence the count of 1. The tags in the text are there to prove
        // that they are escaped.
        QTest::newRow("send refused with a text")
            << "ada@example.edu"
            << "Lakeside University" << insert << 422 << QByteArray(R"({"error":"Record <b>refused</b>"})")
            << false << "Record <b>refused</b>" << 1;
        QTest::newRow("send refused without a text")
            << "ada@example.edu"
            << "Lakeside University" << insert << 500 << QByteArray() << false << connection << 1;
    }
    void refusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, institution);
        QFETCH(QString, scriptPath);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, emailMarked);
        QFETCH(QString, message);
        QFETCH(int, sends);
        RegistrationRig rig(peer);
        InstructorRegistration &dialog = showDialog(rig);
        // The script has to be in place before fill(), because typing the institution starts
        // searches from the third character on. Searches are POST requests and the insert is a
        // PUT.
        if (!scriptPath.isEmpty())
            rig.peer.script(scriptPath == QLatin1String("/sarvon/v1/search") ? "POST" : "PUT", scriptPath,
                            answer(status, body));
        QSignalSpy closed(&dialog, &InstructorRegistration::uiClosed);
        const QString applicationId = dialog.getApplicationId();
        fill(dialog, email, institution);
        // The checks below do not wait, so the click must return only once the search and any send
        // are over.
        button(dialog, "registerButton")->click();

        QLabel *warning = label(dialog, "warningLabel");
        QVERIFY(warning->isVisible());
        // The service's text shows as text, never as markup.
        QVERIFY2(warning->text().endsWith(message.toHtmlEscaped()), qPrintable(warning->text()));
        // The icon in front is real markup, while the message after it is escaped: "Record
        // <b>refused</b>" is expected as "Record &lt;b&gt;refused&lt;/b&gt;".
        QVERIFY(
            warning->text().startsWith(QLatin1String("<img src=\":/resources/images/nimb_warning.png\">")));
        // Exactly one of the two fields is marked. Any refusal not caused by the address marks the
        // institution, a failed send included.
        QCOMPARE(marked(field(dialog, "emailLineEdit")), emailMarked);
        QCOMPARE(marked(field(dialog, "institutionLineEdit")), !emailMarked);
        QCOMPARE(rig.requests().size(), sends);
        QVERIFY(dialog.isVisible());
        QCOMPARE(closed.count(), 0);
        // These getters read the record, not the fields, so they stay empty although the form is
        // filled in.
        QVERIFY(dialog.getEmail().isEmpty());
        QVERIFY(dialog.getFirstName().isEmpty());
        QVERIFY(dialog.getInstitutionName().isEmpty());
        QVERIFY(dialog.getInstitutionId().isEmpty());
        QCOMPARE(dialog.getApplicationId(), applicationId);
        QVERIFY(!QFile::exists(InstructorRegistration::stateFilePath));
        if (QTest::currentDataTag() == QLatin1String("send refused with a text"))
            saveScreenshot(dialog, QStringLiteral("registration-dialog-refused"));

        // The marks and the message go with the next try; a send that failed
        // is sent again, not taken for a failed search.
        if (sends == 1) {
            // With the scripts gone the peer accepts the same form. The thanks then run modally
            // inside the click, so their answer is armed first.
            rig.peer.clearScripts();
            answerThanks(&dialog, [](QDialog *d) { d->accept(); });
            button(dialog, "registerButton")->click();
            QTRY_COMPARE(closed.count(), 1);
            // The list still holds the refused send, so the repeated one makes two.
            QCOMPARE(rig.requests().size(), 2);
            QCOMPARE(dialog.getEmail(), email);
        }
    }

    // Register: the record sent and saved, the thanks, one uiClosed(), the
    // greeting; the update check only under its switch.
    // The institution's name is stored as typed, or as the search result
    // the user picked from the completer.
    void registerSendsThanksAndCloses_data()
    {
        QTest::addColumn<bool>("updates");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("stored");
        // The typed name matches the offered one regardless of letter case, and is stored in the
        // user's own spelling.
        QTest::newRow("updates switch on") << true << "lakeside university" << false << "lakeside university";
        // "lakes" is only a beginning; picking the offer replaces it with the full name, and that
        // is what gets stored.
        QTest::newRow("updates switch off, picked") << false << "lakes" << true << "Lakeside University";
    }
    void registerSendsThanksAndCloses()
    {
        QFETCH(bool, updates);
        QFETCH(QString, typed);
        QFETCH(bool, picked);
        RegistrationRig rig(peer);
        Closes ends(rig, showDialog(rig), updates);
        InstructorRegistration &dialog = ends.dialog;
        // If the action were not found, its spy would count 0, and the row with the switch off
        // would pass without testing anything.
        QVERIFY(ends.checks.isValid());
        fill(dialog, QStringLiteral("ada@example.edu"), typed);
        if (picked)
            pickFirst(field(dialog, "institutionLineEdit"));
        QString headRatio;
        QStringList opened;
        // The step captures locals by reference, which holds because it runs inside the click
        // below, before this function can return.
        answerThanks(&dialog, [&](QDialog *d) {
            opened << QString::fromLatin1(d->metaObject()->className());
            const QFont head = d->findChild<QLabel *>(QStringLiteral("headLabel"))->font();
            const QFont desc = d->findChild<QLabel *>(QStringLiteral("descLabel"))->font();
            // Formatted to six significant digits, the ratio loses any tiny rounding error and can
            // be compared as the text "2".
            headRatio = QString::number(head.pointSizeF() / desc.pointSizeF());
            saveScreenshot(*d, QStringLiteral("registration-thanks"));
            d->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        });
        // This returns only after the thanks have been closed, so everything below is checked
        // without waiting.
        button(dialog, "registerButton")->click();

        QCOMPARE(opened, QStringList{QStringLiteral("InstructorRegistrationConfirm")});
        QCOMPARE(headRatio, QStringLiteral("2"));
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(ends.finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(ends.closed.count(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ends.checks.count(), updates ? 1 : 0);

        const QList<CloudPeerRequest> sent = rig.requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, registrationPath + QStringLiteral("application/insert"));
        const QJsonObject body = sent.first().json();
        QCOMPARE(body.value("email").toString(), QStringLiteral("ada@example.edu"));
        QCOMPARE(body.value("firstName").toString(), QStringLiteral("Ada"));
        // The identifier comes from the search result, so a name typed by hand must be matched to
        // its result just as a picked one is.
        QCOMPARE(body.value("institutionId").toString(),
                 QStringLiteral("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"));
        // The name is kept in the state file but not sent; the identifier stands for it.
        QVERIFY(!body.contains("institutionName"));
        const QJsonObject state = RegistrationRig::readState();
        QCOMPARE(state.value("api").toObject().value("email").toString(), QStringLiteral("ada@example.edu"));
        // QTEST compares with the row's "stored" column directly, which is why that column is not
        // fetched above.
        QTEST(state.value("api").toObject().value("institutionName").toString(), "stored");
        QVERIFY(!state.value("api").toObject().value("id").toString().isEmpty());
        QCOMPARE(state.value("local").toObject().value("sendSuccess").toBool(), true);
        QVERIFY(rig.window.window->findChild<QLabel *>(QStringLiteral("nameLabel"))
                    ->text()
                    .contains(QLatin1String("Ada")));
        // Once registered, the dialog must no longer ask to be shown.
        QVERIFY(!dialog.isShowInstructorRegistration());
    }

    // "Remind me later" and Escape take the same road: a background send
    // that asks for the service's time, one uiClosed().
    void remindAndEscape_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("updates");
        QTest::newRow("Remind me later") << false << true;
        QTest::newRow("Escape") << true << true;
        QTest::newRow("Escape, updates switch off") << true << false;
    }
    void remindAndEscape()
    {
        QFETCH(bool, escape);
        QFETCH(bool, updates);
        RegistrationRig rig(peer);
        Closes ends(rig, showDialog(rig), updates);
        InstructorRegistration &dialog = ends.dialog;
        // Typed only to prove below that leaving this way discards it.
        type(field(dialog, "emailLineEdit"), QStringLiteral("typed@example.edu"));
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            button(dialog, "remindButton")->click();
        // The dialog closes at once, before the background send is waited for. The count is taken
        // again after the wait, so that a finished send cannot announce a second close.
        QCOMPARE(ends.closed.count(), 1);
        QCOMPARE(ends.finished.first().first().toInt(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ends.checks.count(), updates ? 1 : 0);
        WAIT_FOR_SENDS(dialog);
        QCOMPARE(ends.closed.count(), 1);

        QStringList paths;
        for (const CloudPeerRequest &r : rig.requests())
            paths << r.path.mid(registrationPath.size());
        // The order matters: the record goes first, then the question for the time. The common
        // prefix is cut off to keep the comparison short.
        QCOMPARE(paths, (QStringList{"application/insert", "server/time"}));
        // What was typed stays out of the record.
        QVERIFY(rig.requests().first().json().value("email").toString().isEmpty());
        const QJsonObject local = RegistrationRig::readState().value("local").toObject();
        // Only its presence is checked, since the value comes from the service; localTime below is
        // today's date without a time of day.
        QVERIFY(!local.value("serverTime").toString().isEmpty());
        QCOMPARE(local.value("localTime").toString(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(local.value("sendSuccess").toBool(), true);
        QVERIFY(dialog.getEmail().isEmpty());
    }
};

// This main function creates the QApplication that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestInstructorRegistration)
#include "tst_instructorregistration.moc"
