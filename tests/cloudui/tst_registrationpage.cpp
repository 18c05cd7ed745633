// The settings dialog's Registration page at the cloud peer, inside the real
// settings dialog: what it shows of the record, what Save sends, and how the
// dialog follows its answer.
#include "cloudui/instructorregistration.h"
#include "cloudui/instructorregistrationpage.h"
#include "registrationrig.h"
#include "shell/settings/lmsregistrationpagebase.h"
#include "shell/settings/settingswidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Name and id go into the saved state as a pair by make(). save() later expects the name in the
// institution search and the id in the request.
const QString lakeside = QStringLiteral("Lakeside University");
const QString lakesideId = QStringLiteral("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");

// The Gradebook page as far as the Registration page concerns it: the flag
// it is handed on Save.
class FlagGradebookPage : public LMSRegistrationPageBase
{
public:
    // The base page is given only the settings and null for everything else, which is enough for
    // the one call the tests look at.
    explicit FlagGradebookPage(BallotixSettings *settings)
        : LMSRegistrationPageBase(nullptr, nullptr, settings, nullptr, nullptr, nullptr)
    {
    }
    bool saveSettings(bool flag) override
    {
        // Noted before the base class runs, so the call is recorded whatever the base returns.
        flags << flag;
        return LMSRegistrationPageBase::saveSettings(flag);
    }
    // Stays empty when Save stops before reaching this page. That differs from a recorded false,
    // which means the page was reached but no registration was sent.
    QList<bool> flags;
};

QLineEdit *field(QWidget *page, const char *name)
{
    return page->findChild<QLineEdit *>(QLatin1String(name));
}
QRadioButton *radio(QWidget *page, const char *name)
{
    return page->findChild<QRadioButton *>(QLatin1String(name));
}

// Beside the test, in "screenshots" (the start window's rig names the folder).
void saveScreenshot(QWidget &widget, const QString &name)
{
    // A failed check here marks the test as failed but returns only from this helper; the calling
    // test carries on.
    QVERIFY(widget.grab().save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace

// Each test builds its own rig on the one shared peer, calls make() to write the saved state and
// let the registration start, and then creates a Dialog around the page. That order matters: the
// page is given rig.registration, which make() creates. From there on a test opens the dialog,
// edits the fields, calls saveClicked() and compares four things: the peer's requests, the state
// file, the registration object and the dialog itself.
class TestRegistrationPage : public QObject
{
    Q_OBJECT

    RegistrationPeer peer;

    // The program's settings dialog over the rig's course "Physics", with
    // the page handed over as the assembly does.
    struct Dialog
    {
        // The course is created and made current before the dialog is built, and both pages are
        // handed over before any test opens it.
        explicit Dialog(RegistrationRig &rig)
        {
            rig.makeCourse(QStringLiteral("Physics"));
            // Built from the current directory, so the rig has to have made its own folder current
            // by now.
            course = QDir::current().absoluteFilePath(QStringLiteral("Classes/Physics"));
            rig.window.settings->setCurrentCoursePath(course);
            dialog = std::make_unique<SettingsWidget>(
                rig.window.settings.get(), nullptr, rig.window.variables.get(), rig.window.window.get(),
                rig.manager.get(), nullptr, rig.registration.get(), nullptr);
            page = new InstructorRegistrationPage(rig.manager.get(), nullptr, rig.window.settings.get(),
                                                  rig.window.variables.get(), rig.registration.get(),
                                                  rig.window.window.get(), dialog.get());
            dialog->setRegistrationPage(page);
            gradebook = new FlagGradebookPage(rig.window.settings.get());
            dialog->setGradebookPage(gradebook);
            // Removed last, so that if the file exists later it was written by Save and not by the
            // preparation.
            QFile::remove(config());
        }
        QString config() const { return course + QStringLiteral("/SessionData/config.csv"); }
        // The label may hold more than the message, so the tests compare only how this text ends.
        QString warning() const { return page->findChild<QLabel *>(QStringLiteral("warningLabel"))->text(); }

        QString course;
        std::unique_ptr<SettingsWidget> dialog;
        InstructorRegistrationPage *page = nullptr;
        FlagGradebookPage *gradebook = nullptr;
    };

    // A registered installation (or one without its e-mail), the start-up
    // send ended.
    static void make(RegistrationRig &rig, bool registered, bool signIn = true)
    {
        QJsonObject state = RegistrationRig::completeState({}, {}, {});
        // toObject() returns a copy. The changed object has to be put back into the state further
        // down, or the written file would keep the original values.
        QJsonObject api = state.value("api").toObject();
        api.insert("institutionName", lakeside);
        api.insert("institutionId", lakesideId);
        // Only the e-mail is blanked; the names and the institution stay in the record. An empty
        // address alone is what makes the page show the anonymous choice.
        if (!registered)
            api.insert("email", "");
        state.insert("api", api);
        RegistrationRig::writeState(state);
        // The sign-in precedes the registration, whose start-up send follows at once.
        if (signIn)
            rig.signIn();
        InstructorRegistration &registration = rig.make(true, true);
        // The start-up send has to end before the list is cleared. If it were still under way, its
        // request could land among those a test counts.
        WAIT_FOR_SENDS(registration);
        rig.peer.requests.clear();
    }

private slots:
    void initTestCase() { peer.setUp(); }

    // Every opening shows the record: the registration with its four
    // fields, or the anonymous choice with none.
    void openingShowsTheRecord_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("registered") << true;
        QTest::newRow("without an e-mail") << false;
    }
    void openingShowsTheRecord()
    {
        QFETCH(bool, registered);
        RegistrationRig rig(peer);
        make(rig, registered);
        // A check that fails inside make() returns only from make(), so the test has to stop
        // itself here instead of going on with a half-prepared rig.
        QVERIFY(!QTest::currentTestFailed());
        Dialog d(rig);
        QCOMPARE(d.dialog->tabWidget()->tabText(1), QStringLiteral("Registration"));
        // Index 1 is the page's fixed place; the tests open the dialog at that index and expect a
        // refusal to switch to it.
        QCOMPARE(d.dialog->tabWidget()->widget(1), d.page);
        // Neither choice is set before the first opening: the page is filled when the dialog
        // opens, not when it is built.
        QVERIFY(!radio(d.page, "anonymousRadioButton")->isChecked());
        QVERIFY(!radio(d.page, "registrationRadioButton")->isChecked());
        // What the user left on the page goes with the next opening.
        field(d.page, "firstNameLineEdit")->setText(QStringLiteral("left over"));
        // Opening has to overwrite the text left above: the first name becomes "Ada" for the
        // registered case and empty for the anonymous one.
        d.dialog->displaySettingsWindow(true, 1);
        QCOMPARE(radio(d.page, "registrationRadioButton")->isChecked(), registered);
        QCOMPARE(radio(d.page, "anonymousRadioButton")->isChecked(), !registered);
        // The anonymous case expects four empty fields although the record still holds the names
        // and the institution.
        const QStringList expected = registered ? QStringList{"Ada", "Byron", "ada@example.edu", lakeside}
                                                : QStringList{"", "", "", ""};
        QStringList shown;
        for (const char *name :
             {"firstNameLineEdit", "lastNameLineEdit", "emailLineEdit", "institutionLineEdit"}) {
            shown << field(d.page, name)->text();
            QCOMPARE(field(d.page, name)->isEnabled(), registered);
        }
        QCOMPARE(shown, expected);
        // Filling in the institution's name from the record must not look like typing and start a
        // search.
        QVERIFY(rig.searches().isEmpty());
        saveScreenshot(*d.dialog, registered ? QStringLiteral("registration-page")
                                             : QStringLiteral("registration-page-anonymous"));
    }

    // Save: what the page sends, what the dialog saves, and the flag the
    // Gradebook page gets.
    void save_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("cloudSource");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("searched");
        // An empty string and "-" mean different things. Empty expects a request whose e-mail is
        // blank, which is how the anonymous choice reaches the peer; "-" expects no request at
        // all.
        QTest::addColumn<QString>("sentEmail"); // "-": nothing sent
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Please enter a valid institution.");
        QTest::newRow("anonymous, registered") << true << true << "anonymous" << QStringList{} << ""
                                               << "";
        // The record already has no e-mail, so choosing anonymous changes nothing and nothing is
        // sent.
        QTest::newRow("anonymous, not registered") << false << true << "anonymous" << QStringList{} << "-"
                                                   << "";
        QTest::newRow("nothing changed") << true << true << "" << QStringList{} << "-"
                                         << "";
        // Changing only the e-mail still sends the institution's name through the search again
        // before the update goes out.
        QTest::newRow("e-mail changed, institution untouched")
            << true << true << "email" << QStringList{lakeside} << "grace@example.edu"
            << "";
        // Without a cloud source the name cannot be looked up, so Save is refused over the
        // institution although the user never touched it.
        QTest::newRow("e-mail changed, no cloud source")
            << true << false << "email" << QStringList{} << "-" << invalid;
        // The institution is searched even though the e-mail is then refused: "grace@example" has
        // no dot in its domain.
        QTest::newRow("e-mail refused") << true << true << "bad email" << QStringList{lakeside} << "-"
                                        << "Please enter a valid e-mail address.";
    }
    void save()
    {
        QFETCH(bool, registered);
        QFETCH(bool, cloudSource);
        QFETCH(QString, change);
        QFETCH(QStringList, searched);
        QFETCH(QString, sentEmail);
        QFETCH(QString, message);
        RegistrationRig rig(peer, cloudSource);
        // Without a cloud source the sign-in is left out as well.
        make(rig, registered, cloudSource);
        QVERIFY(!QTest::currentTestFailed());
        InstructorRegistration &registration = *rig.registration;
        Dialog d(rig);
        // Opened on the first tab, so a refusal has to bring the Registration tab forward by
        // itself.
        d.dialog->displaySettingsWindow(true, 0);
        if (change == QLatin1String("anonymous"))
            QTest::mouseClick(radio(d.page, "anonymousRadioButton"), Qt::LeftButton);
        else if (change == QLatin1String("email"))
            field(d.page, "emailLineEdit")->setText(QStringLiteral("grace@example.edu"));
        else if (change == QLatin1String("bad email"))
            field(d.page, "emailLineEdit")->setText(QStringLiteral("grace@example"));
        // No waiting follows, so the search, the update and the saving all have to be finished
        // when this returns.
        d.dialog->saveClicked();

        QCOMPARE(rig.searches(), searched);
        const QList<CloudPeerRequest> sent = rig.requests();
        const bool refused = !message.isEmpty();
        // The flag tells the Gradebook page whether a registration was sent. For "nothing changed"
        // the list is one false, for a changed e-mail one true, and after a refusal it is empty
        // because Save never got that far.
        QCOMPARE(d.gradebook->flags, refused ? QList<bool>{} : QList<bool>{sentEmail != QLatin1String("-")});
        QCOMPARE(QFile::exists(d.config()), !refused);
        // The dialog stays open exactly when Save was refused.
        QCOMPARE(d.dialog->isVisible(), refused);
        if (sentEmail == QLatin1String("-")) {
            QVERIFY(sent.isEmpty());
        } else {
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().path, registrationPath + QStringLiteral("application/update"));
            const QJsonObject body = sent.first().json();
            QCOMPARE(body.value("email").toString(), sentEmail);
            // The anonymous choice keeps the names and the institution.
            QCOMPARE(body.value("firstName").toString(), QStringLiteral("Ada"));
            QCOMPARE(body.value("institutionId").toString(), lakesideId);
            // The state file and the object in memory are checked separately, since either could
            // be updated without the other.
            QCOMPARE(RegistrationRig::readState().value("api").toObject().value("email").toString(),
                     sentEmail);
            QCOMPARE(registration.getEmail(), sentEmail);
        }
        if (refused) {
            QCOMPARE(d.dialog->tabWidget()->currentIndex(), 1);
            QVERIFY2(d.warning().endsWith(message), qPrintable(d.warning()));
            // A refused address must not reach the record.
            QCOMPARE(registration.getEmail(), QStringLiteral("ada@example.edu"));
        }
        // The next opening shows what the record now holds.
        d.dialog->displaySettingsWindow();
        // After the anonymous choice was saved the e-mail is empty and the page opens as
        // anonymous; after a refusal the old address is still there, so the registration choice
        // returns.
        QCOMPARE(radio(d.page, "anonymousRadioButton")->isChecked(), registration.getEmail().isEmpty());
    }

    // The institution's name is stored as typed, or as the search result
    // the user picked from the completer; the id is the result's either way.
    void institutionSpelling_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("stored");
        // The case differs from the institution's own spelling, so the match has to ignore case
        // while the stored name keeps what was typed.
        QTest::newRow("typed") << "northfield COLLEGE" << false << "northfield COLLEGE";
        QTest::newRow("picked") << "northf" << true << "Northfield College";
    }
    void institutionSpelling()
    {
        QFETCH(QString, typed);
        QFETCH(bool, picked);
        RegistrationRig rig(peer);
        make(rig, true);
        QVERIFY(!QTest::currentTestFailed());
        InstructorRegistration &registration = *rig.registration;
        Dialog d(rig);
        d.dialog->displaySettingsWindow(true, 1);
        QLineEdit *institution = field(d.page, "institutionLineEdit");
        institution->setFocus();
        // The first key then replaces the name from the record instead of adding to it.
        institution->selectAll();
        // The completer can open its list after any key. Closing it each time keeps the next key
        // going to the field, and the picked case then starts with no list open.
        for (const QChar c : typed) {
            QTest::keyClicks(institution, QString(c));
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }
        if (picked) {
            // Opens the list for the typed "northf". It may appear with a delay, hence the polling
            // check before the keys are sent; Down marks the first entry and Return takes it.
            institution->completer()->complete();
            QAbstractItemView *popup = institution->completer()->popup();
            QTRY_VERIFY(popup->isVisible());
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        }
        d.dialog->saveClicked();
        QVERIFY(!d.dialog->isVisible());
        QFETCH(QString, stored);
        QCOMPARE(registration.getInstitutionName(), stored);
        const QJsonObject api = RegistrationRig::readState().value("api").toObject();
        QCOMPARE(api.value("institutionName").toString(), stored);
        // Both rows expect the same id, so it has to come from the search result and not from the
        // way the name was written.
        QCOMPARE(api.value("institutionId").toString(),
                 QStringLiteral("6f1c2a9e-3b7d-4e5f-9a0b-1c2d3e4f5a6b"));
    }

    // A send that fails keeps the dialog open on the Registration tab and
    // saves nothing.
    void failedSendKeepsTheDialogOpen()
    {
        RegistrationRig rig(peer);
        make(rig, true);
        QVERIFY(!QTest::currentTestFailed());
        InstructorRegistration &registration = *rig.registration;
        Dialog d(rig);
        d.dialog->displaySettingsWindow(true, 0);
        CloudPeer::Script refusal;
        // An answer with an error status, not a broken connection; the page shows its connection
        // message for this too.
        refusal.status = 500;
        rig.peer.script("POST", registrationPath + "application/update", refusal);
        field(d.page, "emailLineEdit")->setText(QStringLiteral("grace@example.edu"));
        d.dialog->saveClicked();
        // The input passed the page's checks and the request did go out, so what follows tests the
        // reaction to the peer's answer and not a refusal beforehand.
        QCOMPARE(rig.requests().size(), 1);
        QVERIFY(d.dialog->isVisible());
        QCOMPARE(d.dialog->tabWidget()->currentIndex(), 1);
        QVERIFY(d.warning().endsWith(QStringLiteral("Could not connect to Ballotix. Please try again.")));
        // The failed send stops Save before the Gradebook page is called and before the course's
        // configuration is written.
        QVERIFY(d.gradebook->flags.isEmpty());
        QVERIFY(!QFile::exists(d.config()));
        // The new address may enter the record only after the peer has accepted it, so both the
        // object and the file still hold the old one.
        QCOMPARE(registration.getEmail(), QStringLiteral("ada@example.edu"));
        QCOMPARE(RegistrationRig::readState().value("api").toObject().value("email").toString(),
                 QStringLiteral("ada@example.edu"));
        saveScreenshot(*d.dialog, QStringLiteral("registration-page-refused"));
    }
};

// Provides main() with an application object; the moc output follows because the test class is
// defined in this source file.
QTEST_MAIN(TestRegistrationPage)
#include "tst_registrationpage.moc"
