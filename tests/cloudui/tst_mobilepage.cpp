// The Mobile settings page and the cloud course form against the real cloud
// vote source and the cloud peer (TLS, test CA, on a thread of its own), in
// a fixed time zone with summer time, over a course folder of a temporary
// working folder.
#include "../cloud/nimbbaserig.h"
#include "cloudui/cloudform.h"
#include "cloudui/coursedetails.h"
#include "cloudui/disablenimbpolling.h"
#include "cloudui/loginnimbpollingaccount.h"
#include "cloudui/nimbcourselist.h"
#include "cloudui/nimbcoursesettingdetails.h"
#include "cloudui/nimbpollingpage.h"
#include "cloudui/validatepassword.h"
#include "core/buildswitches.h"
#include "dialogscript.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTimeEdit>

#include <time.h>

using namespace nimbbase;

Q_DECLARE_METATYPE(WebServerCourse)

namespace {

// Paths the tests hand to the peer, paired with a method, to script a reply or count requests.
// Saving a course that already exists goes to createPath by PUT as well: the edit test expects
// that count to rise by one.
const QString createPath = QStringLiteral("/sarvon/v10/account/course/create");
const QString searchPath = QStringLiteral("/sarvon/v1/search");
const QString infoPath = QStringLiteral("/sarvon/v6/course/info");
const QString loginPath = QStringLiteral("/sarvon/v1/account/login");
const QString profilePath = QStringLiteral("/sarvon/v4/profile");
// Written without braces because the tests compare it as text with the institutionId in the sent
// JSON. picked() carries the same id, and the institution search for "Northfield College" is
// expected to yield it.
const QString northfield = QStringLiteral("6f1c2a9e-3b7d-4e5f-9a0b-1c2d3e4f5a6b");

// Milliseconds since the epoch for a time given in UTC, so the expected values don't depend on the
// local zone the form converts through. For example utc(2026, 1, 15, 7, 0) is 08:00 in Berlin,
// where winter time is one hour ahead.
qint64 utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

// A course as the cloud list gives one: everything the form needs to save.
WebServerCourse picked()
{
    WebServerCourse c;
    // The fixture course's own id, so saving this course updates the one the peer already knows.
    // archiveAndDelete relies on that to bring the deleted course back.
    c.m_id = QUuid(fixtureCourse);
    c.m_name = QStringLiteral("Physics 101");
    c.m_institutionName = QStringLiteral("Northfield College");
    c.m_institutionId = QUuid(northfield);
    c.m_discipline = QStringLiteral("Physics");
    c.m_courseId = QStringLiteral("PHY-101");
    c.m_term = QStringLiteral("Fall 2026");
    // Noon UTC is 14:00 in Berlin on the start date and 13:00 on the end date, so both fall on the
    // same calendar day in either zone.
    c.m_startDate = utc(2026, 9, 1, 12, 0);
    c.m_endDate = utc(2026, 12, 20, 12, 0);
    c.m_screenshotVisibility = QStringLiteral("SHOW_NEVER");
    return c;
}

// The CourseId line of the course's "config.csv" as the settings wrote it.
QString courseIdOnDisk()
{
    QFile file(QDir::currentPath() + QStringLiteral("/Classes/Course/SessionData/config.csv"));
    // The two marker strings keep a missing file and a missing line apart from an empty id. After
    // an archive the expected id is empty, and a plain empty result here would let a file that was
    // not written pass.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    const QString text = QString::fromUtf8(file.readAll());
    // Multiline mode lets the anchor match at the start of a line inside the text. The opening
    // quote of the value is optional and the capture stops at a quote or line end, so a quoted id
    // comes back bare and a line with nothing after the comma gives an empty string.
    QRegularExpression line(QStringLiteral("^\"CourseId\",\"?([^\"\r\n]*)"),
                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = line.match(text);
    return found.hasMatch() ? found.captured(1) : QStringLiteral("<no line>");
}

// Looks the button up by its standard role, since its text differs: "Save" for a picked or linked
// course, "Create" for a new one. The dialog must have a child named "buttonBox".
QPushButton *okOf(QDialog *dialog)
{
    return dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
}

} // namespace

// Each test builds its own rig and a page or form on it, drives the slots directly, and then
// checks three places: the widgets, the settings in memory and on disk, and what the peer
// received. Modal dialogs are answered by a DialogScript that has to exist before the slot that
// opens them is called. Working folder and peer are shared by the whole run, so a test must not
// leave the fixture course deleted.
class TestMobilePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    // One peer serves the whole run and has seen the requests of earlier tests. Checks on the
    // number of requests therefore take a count first and compare with it afterwards.
    NimbPeer cloud;

    int requestsTo(const char *method, const QString &path) const
    {
        return cloud.peer->countRequests(method, path);
    }
    // Sums the four listed methods over whatever path was asked for. noCloudSource compares two
    // such sums to show that nothing was sent.
    int allRequests() const
    {
        int n = 0;
        for (const char *method : {"GET", "PUT", "POST", "DELETE"})
            n += cloud.peer->countRequests(method);
        return n;
    }
    // The JSON body of the latest course save. With no save yet it gives an empty object, so the
    // field comparisons fail in the ordinary way instead of last() being called on an empty list.
    QJsonObject lastCreate() const
    {
        const QList<CloudPeerRequest> sent = cloud.peer->requestsTo("PUT", createPath);
        return sent.isEmpty() ? QJsonObject() : sent.last().json();
    }

    // Builds the step that fills in and submits the log-in dialog. The password is captured by
    // value because the step runs after this function has returned.
    static DialogScript::Step signIn(const QString &pw = password)
    {
        return [pw](QDialog *d) {
            auto *login = qobject_cast<LoginNimbPollingAccount *>(d);
            // Inside a step QVERIFY returns from the lambda and not from the test function. The
            // failure is recorded all the same, and a dialog of another class is not touched.
            QVERIFY(login);
            d->findChild<QLineEdit *>(QStringLiteral("txtEmail"))->setText(email);
            d->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(pw);
            login->loginClicked();
        };
    }
    // Step for the password question before an edit. An accepted password has closed the dialog by
    // the time the slot returns, so the visibility check below skips the reject; after a refusal
    // it is still open and has to be closed for the edit call to return.
    static DialogScript::Step confirmPassword(const QString &pw)
    {
        return [pw](QDialog *d) {
            auto *check = qobject_cast<ValidatePassword *>(d);
            QVERIFY(check);
            d->findChild<QLineEdit *>(QStringLiteral("passwordLineEdit"))->setText(pw);
            check->continueButtonClicked();
            // A refused password leaves the dialog open: the user gives up.
            if (check->isVisible())
                check->reject();
        };
    }

private slots:
    void initTestCase()
    {
        // The working folder is made before the peer is set up and the global configuration is
        // written, since the tests find their files through the current directory.
        folder = std::make_unique<WorkingFolder>();
        cloud.setUp();
        cloud.writeGlobalConfig();
    }

    // Qt Test runs this before each data row too, not just once per test function. A scripted
    // reply left over from one row could otherwise answer the next, and a config.csv left behind
    // could make courseIdOnDisk() report an id that the present row did not write.
    void init()
    {
        cloud.peer->clearScripts();
        QFile::remove(QDir::currentPath() + QStringLiteral("/Classes/Course/SessionData/config.csv"));
    }

    // Enable, sign in, pick the fixture course, save the form: the course is
    // sent with the form's values and the fixed ones, linked on disk, shown.
    void wholeRoadLinksAPickedCourse()
    {
        NimbRig rig;
        // Two letters chosen to be found again in the sent settings as baseFrequencyCode1 and
        // baseFrequencyCode2, which shows that the save takes them from these settings.
        rig.settings.setFrequencies('C', 'D');
        NimbPollingPage page(&rig.settings, &rig.manager, true);
        // A fixed size, because the end of this test checks that the detail labels fit into the
        // visible part of the panel. That result depends on the page's width and height.
        page.resize(504, 616);
        page.show();
        page.retrieveSettings();
        // isVisible() works here because the page is shown. Tests that don't show the page ask
        // isVisibleTo(&page) instead, which tells whether the widget would appear if the page did.
        QVERIFY(page.form()->nimbGroupBox->isVisible());
        QVERIFY(!page.form()->nimbCourseDetailsGroupBox->isVisible());
        saveScreenshot(page, QStringLiteral("mobilepage-notlinked"));

        // Set up after retrieveSettings(), so the count further down covers just the linking
        // itself.
        QSignalSpy updated(&rig.settings, &BallotixSettings::settingsUpdatedSignal);
        QString okText;
        // The steps answer the dialogs in the order they open: log-in, course list, form. What the
        // test needs from the form is copied into okText inside the step, as the form is closed
        // once the step has clicked OK.
        DialogScript script({signIn(),
                             [](QDialog *d) {
                                 auto *list = qobject_cast<NimbCourseList *>(d);
                                 QVERIFY(list);
                                 auto *box = d->findChild<QComboBox *>(QStringLiteral("courseList"));
                                 // findText() gives -1 when the course is not in the list, which
                                 // would clear the selection, so a missing course shows up as a
                                 // failed road and not as some other course being linked.
                                 box->setCurrentIndex(box->findText(QStringLiteral("Physics 101")));
                                 list->continueClicked();
                             },
                             [&](QDialog *d) {
                                 QVERIFY(qobject_cast<NimbCourseSettingDetails *>(d));
                                 okText = okOf(d)->text();
                                 saveScreenshot(*d, QStringLiteral("courseform-select"));
                                 okOf(d)->click();
                             }});
        // Runs the whole chain of dialogs and returns when the last one has closed, so the results
        // can be checked straight away.
        page.enableNimbPollingClicked();
        QCOMPARE(script.unexpected, QStringList());
        // Compares class names in opening order, so a dialog that was skipped, repeated or opened
        // too early fails here before the contents are looked at.
        QCOMPARE(script.opened,
                 (QStringList{"LoginNimbPollingAccount", "NimbCourseList", "NimbCourseSettingDetails"}));
        QCOMPARE(okText, QStringLiteral("Save"));

        const QJsonObject sent = lastCreate();
        QCOMPARE(sent.value("id").toString(), fixtureCourse);
        QCOMPARE(sent.value("name").toString(), QStringLiteral("Physics 101"));
        QCOMPARE(sent.value("institutionId").toString(), northfield);
        QCOMPARE(sent.value("institutionName").toString(), QStringLiteral("Northfield College"));
        QCOMPARE(sent.value("discipline").toString(), QStringLiteral("Physics"));
        QCOMPARE(sent.value("courseId").toString(), QStringLiteral("PHY-101"));
        QCOMPARE(sent.value("term").toString(), QStringLiteral("Fall 2026"));
        QCOMPARE(sent.value("courseModules").toArray(), QJsonArray{"POLLING"});
        const QJsonObject settings = sent.value("settings").toObject();
        QCOMPARE(settings.value("baseDisplayMode").toInt(), 1);
        QCOMPARE(settings.value("resultsViewable").toString(), QStringLiteral("SHOW_NEVER"));
        QCOMPARE(settings.value("pollingTimerType").toString(), QStringLiteral("UP"));
        // The default of -1 tells a missing key from a real 0; plain toInt() would return 0 for
        // both.
        QCOMPARE(settings.value("pollingTimerSecs").toInt(-1), 0);
        QCOMPARE(settings.value("baseFrequencyCode1").toString(), QStringLiteral("C"));
        QCOMPARE(settings.value("baseFrequencyCode2").toString(), QStringLiteral("D"));

        // The link has to be in both places: the settings object that is in use and the course's
        // config.csv, from which init() had removed any earlier copy.
        QCOMPARE(rig.settings.getCourseId(), fixtureCourse);
        QCOMPARE(courseIdOnDisk(), fixtureCourse);
        // Linking must announce itself once. A second signal would fail here even if its arguments
        // were the same.
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.first(), (QVariantList{true, false}));
        QVERIFY(page.form()->nimbCourseDetailsGroupBox->isVisible());
        QVERIFY(!page.form()->nimbGroupBox->isVisible());
        QVERIFY(page.form()->profileHyperlink->text().startsWith(QStringLiteral("Ada Byron | ")));
        QVERIFY(page.form()->profileHyperlink->text().contains(QStringLiteral("Edit Account")));
        auto *panel = page.findChild<CourseDetails *>();
        QCOMPARE(panel->course().m_name, QStringLiteral("Physics 101"));
        QVERIFY(page.form()->editPushButton->isVisible());
        QVERIFY(page.form()->archivePushButton->isVisible());
        QVERIFY(page.form()->deletePushButton->isVisible());
        // Every detail lies inside the panel's visible part.
        const QRect visible = page.form()->scrollAreaCourseDetails->viewport()->rect();
        // Hidden and empty labels are passed over, since they show nothing that could be cut off.
        for (QLabel *label : panel->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            // The label's corner is mapped into viewport coordinates, where the visible rectangle
            // begins at 0, 0. Both rectangles then share one origin and contains() can compare
            // them.
            const QRect shown(label->mapTo(page.form()->scrollAreaCourseDetails->viewport(), QPoint(0, 0)),
                              label->size());
            QVERIFY2(visible.contains(shown), qPrintable(label->objectName()));
            // Lying inside the panel is not enough: a label squeezed below its minimum hint would
            // cut its own text.
            QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->objectName()));
        }
        saveScreenshot(page, QStringLiteral("mobilepage-linked"));
    }

    // A log-in answered without an account signs nobody in: the page shows
    // no linked course and asks for none.
    void loginWithoutAccountShowsNoCourse()
    {
        NimbRig rig;
        // Links the course with the peer's ordinary replies. The reply without an account is
        // scripted afterwards, so it meets the page's log-in and not this preparation.
        QVERIFY(rig.enableCourse());
        cloud.peer->script("PUT", loginPath,
                           {200, R"({"userid":12345,"seckey":["x"]})", 0, false, false, -1});
        const int reads = requestsTo("GET", infoPath);
        const int logins = requestsTo("PUT", loginPath);
        NimbPollingPage page(&rig.settings, &rig.manager, true);
        page.retrieveSettings();
        QVERIFY(page.form()->nimbGroupBox->isVisibleTo(&page));
        QVERIFY(!page.form()->nimbCourseDetailsGroupBox->isVisibleTo(&page));
        // At least one log-in must have been tried, or the unchanged number of course reads below
        // would prove nothing. The exact number of tries is left open.
        QVERIFY(requestsTo("PUT", loginPath) > logins);
        QCOMPARE(requestsTo("GET", infoPath), reads);
    }

    // Edit opens the form only after the password held; a failed read of
    // the linked course leaves only Cancel.
    void editNeedsThePassword_data()
    {
        // The list of opened dialogs also steers the test: a single entry means that the password
        // was refused and the form must not appear.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("wrong password") << "not-it" << false << QStringList{"ValidatePassword"};
        QTest::newRow("password held")
            << password << false << QStringList{"ValidatePassword", "NimbCourseSettingDetails"};
        QTest::newRow("read fails") << password << true
                                    << QStringList{"ValidatePassword", "NimbCourseSettingDetails"};
    }
    void editNeedsThePassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, readFails);
        QFETCH(QStringList, opened);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        NimbPollingPage page(&rig.settings, &rig.manager, true);
        page.retrieveSettings();
        QVERIFY(!page.form()->nimbGroupBox->isVisibleTo(&page));
        // Scripted after the page has read the linked course, so the page shows it as linked and
        // just the read made for the edit fails.
        if (readFails)
            cloud.peer->script("GET", infoPath, {500, "{}", 0, false, false, -1});
        const int creates = requestsTo("PUT", createPath);
        QString okText, message;
        // Starts as true so that the failed-read row can't pass by accident: if the form's step
        // did not run, the check for a disabled button would fail.
        bool okEnabled = true;
        DialogScript script(
            {confirmPassword(typed), [&](QDialog *d) {
                 okText = okOf(d)->text();
                 okEnabled = okOf(d)->isEnabled();
                 auto *line = d->findChild<QLabel *>(QStringLiteral("warningMessage"));
                 // A hidden warning line counts as no message, whatever text it still holds.
                 message = line->isVisibleTo(d) ? line->text() : QString();
                 if (readFails) {
                     saveScreenshot(*d, QStringLiteral("courseform-readfailed"));
                     // Clicking a disabled button does nothing in Qt. The unchanged save count
                     // afterwards confirms it, and Cancel is then what closes the form.
                     okOf(d)->click();
                     d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
                 } else {
                     okOf(d)->click();
                 }
             }});
        page.editButtonClicked();
        QCOMPARE(script.unexpected, QStringList());
        QCOMPARE(script.opened, opened);
        // The refused password ends here. The captured values were not filled in, because the
        // form's step did not run.
        if (opened.size() == 1) {
            QCOMPARE(requestsTo("PUT", createPath), creates);
            return;
        }
        QCOMPARE(okText, QStringLiteral("Save"));
        if (readFails) {
            QVERIFY(!okEnabled);
            QVERIFY(message.contains(CloudForm::connectionMessage()));
            QCOMPARE(requestsTo("PUT", createPath), creates);
        } else {
            QVERIFY(okEnabled);
            // Exactly one save more than before, and it carries the id of the linked course, so an
            // edit changes that course and does not create another.
            QCOMPARE(requestsTo("PUT", createPath), creates + 1);
            QCOMPARE(lastCreate().value("id").toString(), fixtureCourse);
            QCOMPARE(courseIdOnDisk(), fixtureCourse);
        }
    }

    // A confirmed archive or delete unlinks the course in memory and on
    // disk; a cancelled one changes nothing.
    void archiveAndDelete_data()
    {
        QTest::addColumn<bool>("deleteMode");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("archive confirmed") << false << true;
        QTest::newRow("archive cancelled") << false << false;
        QTest::newRow("delete confirmed") << true << true;
        QTest::newRow("delete cancelled") << true << false;
    }
    void archiveAndDelete()
    {
        QFETCH(bool, deleteMode);
        QFETCH(bool, confirm);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        // init() removed config.csv, so the linked id is written first. The cancelled rows need it
        // there to show that it stays, and the confirmed rows to show that it goes.
        QVERIFY(rig.settings.saveToDisk());
        QCOMPARE(courseIdOnDisk(), fixtureCourse);
        NimbPollingPage page(&rig.settings, &rig.manager, true);
        page.retrieveSettings();
        // Placed after the preparation, so the signals counted are those of the archive or delete.
        QSignalSpy updated(&rig.settings, &BallotixSettings::settingsUpdatedSignal);
        DialogScript script({[confirm](QDialog *d) {
            auto *confirmDialog = qobject_cast<DisableNimbPolling *>(d);
            QVERIFY(confirmDialog);
            if (confirm)
                confirmDialog->okButtonClicked();
            else
                d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        }});
        if (deleteMode)
            page.deletePushButtonClicked();
        else
            page.archivePushButtonClicked();
        QCOMPARE(script.unexpected, QStringList());
        // The same expectation holds for memory and disk. In the confirmed rows config.csv must
        // still exist with an empty CourseId, since courseIdOnDisk() returns a marker text when
        // the file or the line is missing.
        const QString expected = confirm ? QString() : fixtureCourse;
        QCOMPARE(rig.settings.getCourseId(), expected);
        QCOMPARE(courseIdOnDisk(), expected);
        QCOMPARE(updated.count(), confirm ? 1 : 0);
        // The not-linked face appears exactly when the course was unlinked.
        QCOMPARE(page.form()->nimbGroupBox->isVisibleTo(&page), confirm);
        // The deleted course back for the next row, through the service.
        if (confirm && deleteMode) {
            // The peer outlives this row, and later rows and tests link the same fixture course.
            // picked() has its id, so this call puts it back under that id.
            ErrResp err;
            WebServerCourse again = picked();
            rig.manager.createWebCourse(again, err);
            QVERIFY(!err.bErr);
        }
    }

    // Screenshot visibility both ways, and the send flag.
    void visibility_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("send");
        QTest::newRow("start") << "SHOW_ON_QUESTION_START"
                               << "showScreenPollingStartRadioButton"
                               << "SHOW_ON_QUESTION_START" << true;
        // The one row in which the send flag ends up false; the other rows expect true, also those
        // saved as SHOW_NEVER.
        QTest::newRow("end") << "SHOW_ON_QUESTION_END"
                             << "showScreenPollingEndRadioButton"
                             << "SHOW_ON_QUESTION_END" << false;
        QTest::newRow("never") << "SHOW_NEVER"
                               << "showScreenNotAllowRadioButton"
                               << "SHOW_NEVER" << true;
        // A stored value for which the form has no radio button. None is checked then, and the
        // save replaces the value with SHOW_NEVER.
        QTest::newRow("session end") << "SHOW_ON_SESSION_END"
                                     << ""
                                     << "SHOW_NEVER" << true;
    }
    void visibility()
    {
        QFETCH(QString, stored);
        QFETCH(QString, checked);
        QFETCH(QString, saved);
        QFETCH(bool, send);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        WebServerCourse course = picked();
        course.m_screenshotVisibility = stored;
        NimbCourseSettingDetails form(&rig.settings, &rig.manager, NimbCourseSettingDetails::eSelect, course);
        QStringList on;
        // Collects the names of all checked buttons and not just the first, so two checked at once
        // would fail the comparison as well.
        for (QRadioButton *radio : form.findChildren<QRadioButton *>())
            if (radio->isChecked())
                on << radio->objectName();
        QCOMPARE(on, checked.isEmpty() ? QStringList() : QStringList{checked});
        // Called without opening the dialog. m_saved tells whether the save went through.
        form.saveClicked();
        QVERIFY(form.m_saved);
        QCOMPARE(lastCreate().value("settings").toObject().value("screenshotVisibility").toString(), saved);
        QCOMPARE(form.course().m_sendScreenCapture, send);
    }

    // A meeting time's weekday decides its day box, wherever it stands;
    // unchecked days save 0.
    void meetingTimes_data()
    {
        // Both dates, 7 January 2009 and 1 July 2026, are Wednesdays. The index says where in the
        // array the value is put, and none of the rows uses Wednesday's own place, 2, so a form
        // that went by position would check the wrong box.
        QTest::addColumn<int>("index");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("shown");
        // Winter: 09:30 UTC is 10:30 in Berlin; summer: 08:15 UTC is 10:15.
        QTest::newRow("winter, first") << 0 << utc(2009, 1, 7, 9, 30) << "10:30";
        QTest::newRow("winter, fifth") << 4 << utc(2009, 1, 7, 9, 30) << "10:30";
        QTest::newRow("summer, last") << 6 << utc(2026, 7, 1, 8, 15) << "10:15";
    }
    void meetingTimes()
    {
        QFETCH(int, index);
        QFETCH(qint64, value);
        QFETCH(QString, shown);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        WebServerCourse course = picked();
        course.m_meetingTimes[index] = value;
        NimbCourseSettingDetails form(&rig.settings, &rig.manager, NimbCourseSettingDetails::eSelect, course);
        QStringList days;
        for (int day = 0; day < 7; ++day)
            if (form.form()->dayBox[day]->isChecked())
                days << form.form()->dayBox[day]->text();
        QCOMPARE(days, QStringList{"Wednesday"});
        // The time field goes with its day box: shown for the checked Wednesday, hidden for the
        // unchecked day before it.
        QVERIFY(form.form()->dayTime[2]->isVisibleTo(&form));
        QVERIFY(!form.form()->dayTime[1]->isVisibleTo(&form));
        QCOMPARE(form.form()->dayTime[2]->time().toString("HH:mm"), shown);
        form.saveClicked();
        QVERIFY(form.m_saved);
        // The value moves to Wednesday's place and keeps its exact milliseconds. In the summer row
        // 08:15 UTC stands at index 6, is shown as 10:15, and is saved at index 2 as the same
        // number, with index 6 back to 0.
        QCOMPARE(form.course().m_meetingTimes[2], value);
        for (int day : {0, 1, 3, 4, 5, 6})
            QCOMPARE(form.course().m_meetingTimes[day], qint64(0));
    }

    // Dates are saved at 08:00 local time; a start after the end moves the
    // end to the start.
    void dates_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<qint64>("savedStart");
        QTest::addColumn<qint64>("savedEnd");
        // 08:00 in Berlin is 07:00 UTC in January and 06:00 UTC in July. One course spanning both
        // shows that the offset is worked out for each date separately.
        QTest::newRow("winter to summer")
            << QDate(2026, 1, 15) << QDate(2026, 7, 1) << utc(2026, 1, 15, 7, 0) << utc(2026, 7, 1, 6, 0);
        // The end of 15 January lies before the start of 1 July, so both are saved as 1 July,
        // 06:00 UTC.
        QTest::newRow("start after end")
            << QDate(2026, 7, 1) << QDate(2026, 1, 15) << utc(2026, 7, 1, 6, 0) << utc(2026, 7, 1, 6, 0);
    }
    void dates()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(qint64, savedStart);
        QFETCH(qint64, savedEnd);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        NimbCourseSettingDetails form(&rig.settings, &rig.manager, NimbCourseSettingDetails::eSelect,
                                      picked());
        form.form()->startDateEdit->setDate(start);
        form.form()->endDateEdit->setDate(end);
        // A script without steps answers nothing and lists whatever dialog opens. Its empty list
        // shows that the end date is moved without asking the user.
        DialogScript script;
        form.saveClicked();
        QCOMPARE(script.unexpected, QStringList());
        QVERIFY(form.m_saved);
        // JSON numbers are doubles, and milliseconds of this size, about 1.8e12, fit into one
        // exactly. QCOMPARE allows doubles a relative difference of about 1e-12, under 2 ms here,
        // so an offset wrong by an hour still fails.
        QCOMPARE(lastCreate().value("startDate").toDouble(), double(savedStart));
        QCOMPARE(lastCreate().value("endDate").toDouble(), double(savedEnd));
    }

    // OK needs an institution, a name of more than spaces and a discipline.
    void okButton_data()
    {
        QTest::addColumn<QString>("institution");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("discipline");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all set") << "Northfield College"
                                 << "Optics"
                                 << "Physics" << true;
        QTest::newRow("name of spaces") << "Northfield College"
                                        << "   "
                                        << "Physics" << false;
        // The empty text stands for the placeholder, which is the first entry of the box.
        QTest::newRow("placeholder discipline") << "Northfield College"
                                                << "Optics"
                                                << "" << false;
        QTest::newRow("no institution") << "  "
                                        << "Optics"
                                        << "Physics" << false;
    }
    void okButton()
    {
        QFETCH(QString, institution);
        QFETCH(QString, name);
        QFETCH(QString, discipline);
        QFETCH(bool, enabled);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        NimbCourseSettingDetails form(&rig.settings, &rig.manager, NimbCourseSettingDetails::eSelect,
                                      picked());
        // The picked course is complete, so the button starts enabled. A disabled button at the
        // end is then the result of the values entered below.
        QVERIFY(okOf(&form)->isEnabled());
        QTest::keyClick(form.form()->courseLineEdit, Qt::Key_A, Qt::ControlModifier);
        form.form()->courseLineEdit->setText(name);
        auto *box = form.form()->disciplineComboBox;
        box->setCurrentIndex(discipline.isEmpty() ? 0 : box->findText(discipline));
        // Selecting the old text first makes the typed keys replace it. Real key presses raise
        // textEdited as a user's typing does, which setText() would not.
        form.form()->InstitutionLineEdit->selectAll();
        QTest::keyClicks(form.form()->InstitutionLineEdit, institution);
        QCOMPARE(okOf(&form)->isEnabled(), enabled);
    }

    // Searches run on the third character, never twice for one text in
    // another case; the saved institution is the result's.
    void institutionSearches()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        WebServerCourse course = picked();
        // Starts the form with an empty field, so that the characters counted below are just the
        // typed ones.
        course.m_institutionName.clear();
        NimbCourseSettingDetails form(&rig.settings, &rig.manager, NimbCourseSettingDetails::eSelect, course);
        QLineEdit *field = form.form()->InstitutionLineEdit;
        // Counted after the form is built, so requests made while it was being set up don't
        // matter.
        const int before = requestsTo("POST", searchPath);
        QTest::keyClicks(field, "no");
        QCOMPARE(requestsTo("POST", searchPath), before);
        QTest::keyClicks(field, "r");
        QCOMPARE(requestsTo("POST", searchPath), before + 1);
        field->selectAll();
        // Typing over the selection passes through "N" and "NO" to "NOR". That has three
        // characters again, but differs from the "nor" already searched for only in case, so no
        // request follows.
        QTest::keyClicks(field, "NOR");
        QCOMPARE(requestsTo("POST", searchPath), before + 1);
        QTest::keyClicks(field, "thfield college");
        // How many searches the rest of the typing causes is left open. What counts is that the
        // latest one holds the full text in the case it was typed, and that saving adds none to
        // this number.
        const int after = requestsTo("POST", searchPath);
        QCOMPARE(cloud.peer->requestsTo("POST", searchPath).last().json().value("value").toString(),
                 QStringLiteral("NORthfield college"));
        auto *names = qobject_cast<QStringListModel *>(field->completer()->model());
        QVERIFY(names);
        QCOMPARE(names->stringList(), (QStringList{"Northfield College"}));
        form.saveClicked();
        QVERIFY(form.m_saved);
        QCOMPARE(requestsTo("POST", searchPath), after);
        // The field holds "NORthfield college", yet the sent id and spelling are those of the
        // search result, matched without regard to case.
        QCOMPARE(lastCreate().value("institutionId").toString(), northfield);
        QCOMPARE(lastCreate().value("institutionName").toString(), QStringLiteral("Northfield College"));
    }

    // The map keeps the later id of a name given twice; a name outside the
    // result is refused with a box and nothing is sent.
    void institutionResults()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        const QString first = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString later = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Scripted before the form exists, so the form's search for "Twin College" gets both
        // entries whenever it is made. The ids are freshly created, so neither can be mistaken for
        // one known from elsewhere.
        cloud.peer->script("POST", searchPath,
                           {200,
                            QStringLiteral(R"({"institutions":[{"id":"%1","name":"Twin College"},)"
                                           R"({"id":"%2","name":"Twin College"}]})")
                                .arg(first, later)
                                .toUtf8(),
                            0, false, false, -1});
        WebServerCourse course = picked();
        course.m_institutionName = QStringLiteral("Twin College");
        NimbCourseSettingDetails form(&rig.settings, &rig.manager, NimbCourseSettingDetails::eSelect, course);
        form.saveClicked();
        QVERIFY(form.m_saved);
        QCOMPARE(lastCreate().value("institutionId").toString(), later);

        // Taken after the successful save, so the refused one below must leave it unchanged.
        const int creates = requestsTo("PUT", createPath);
        // The scripted result still names just "Twin College", so this name can't be matched to an
        // id.
        form.form()->InstitutionLineEdit->setText(QStringLiteral("Nowhere Academy"));
        DialogScript script;
        form.saveClicked();
        // The script has no step for the message box and lists it as class name and text, which
        // lets the test pin the exact wording.
        QCOMPARE(
            script.unexpected,
            QStringList{"QMessageBox|New institutions are not supported at this time. Please use an existing "
                        "institution provided in the \"Institution\" field."});
        // The first save on this form had set the flag, so a further attempt must reset it before
        // it can fail.
        QVERIFY(!form.m_saved);
        QCOMPARE(requestsTo("PUT", createPath), creates);
    }

    // A refused save shows the service's description, or the connection
    // message without one; the dialog stays open.
    void serviceErrors_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        // The angle brackets of the service's description come back escaped. The user sees them as
        // characters, and the reply can't bring formatting of its own into the label.
        QTest::newRow("described") << QByteArray(R"({"error":{"code":2001,"desc":"Course <b>closed</b>"}})")
                                   << "Course &lt;b&gt;closed&lt;/b&gt;";
        QTest::newRow("empty desc") << QByteArray(R"({"error":{"code":2001,"desc":""}})")
                                    << CloudForm::connectionMessage();
    }
    void serviceErrors()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        cloud.peer->script("PUT", createPath, {422, reply, 0, false, false, 1});
        // enableCourse() had linked the course. Clearing the id makes the later check meaningful:
        // a refused save that still stored the id would show up there.
        rig.settings.setCourseId(QString());
        NimbCourseSettingDetails form(&rig.settings, &rig.manager, NimbCourseSettingDetails::eSelect,
                                      picked());
        // The warning line is checked with isVisible(), which is true only when the dialog itself
        // is on screen.
        form.show();
        form.saveClicked();
        QVERIFY(!form.m_saved);
        auto *line = form.findChild<QLabel *>(QStringLiteral("warningMessage"));
        QVERIFY(line->isVisible());
        QVERIFY2(line->text().contains(shown), qPrintable(line->text()));
        // The button has to be usable again after the refusal, so that the user can correct the
        // form or try once more.
        QVERIFY(okOf(&form)->isEnabled());
        QCOMPARE(rig.settings.getCourseId(), QString());
        saveScreenshot(form, QStringLiteral("courseform-error"));
    }

    // A new course: the profile fills institution and discipline, the id
    // is left to the service and stored without braces.
    void createNewCourse_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("institution");
        QTest::addColumn<QString>("discipline");
        QTest::newRow("profile") << QByteArray(
                                        QStringLiteral(R"({"institutionId":"%1","institutionName":)"
                                                       R"("Northfield College","discipline":"Physics"})")
                                            .arg(northfield)
                                            .toUtf8())
                                 << 200 << "Northfield College"
                                 << "Physics";
        // Without a profile the institution stays empty and the discipline stays at the
        // placeholder, so the button is disabled and the row ends before the save.
        QTest::newRow("profile fails")
            << QByteArray("{}") << 500 << "" << NimbCourseSettingDetails::placeholderDiscipline();
    }
    void createNewCourse()
    {
        QFETCH(QByteArray, profile);
        QFETCH(int, status);
        QFETCH(QString, institution);
        QFETCH(QString, discipline);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        // Drops the id that enableCourse() set, so the id read after the save must come from the
        // new course.
        rig.settings.setCourseId(QString());
        // Must be in place before the form is constructed: the fields filled from the profile are
        // checked directly after the constructor.
        cloud.peer->script("GET", profilePath, {status, profile, 0, false, false, 1});
        NimbCourseSettingDetails form(&rig.settings, &rig.manager, NimbCourseSettingDetails::eCreate,
                                      picked());
        QCOMPARE(okOf(&form)->text(), QStringLiteral("Create"));
        QCOMPARE(form.form()->InstitutionLineEdit->text(), institution);
        QCOMPARE(form.form()->disciplineComboBox->currentText(), discipline);
        // The form is handed picked(), but in create mode its name is not taken over, and the
        // dates below start from today instead of the picked course's term.
        QCOMPARE(form.form()->courseLineEdit->text(), QString());
        QCOMPARE(form.form()->startDateEdit->date(), QDate::currentDate());
        QCOMPARE(form.form()->endDateEdit->date(), QDate::currentDate().addDays(180));
        QVERIFY(form.form()->showScreenNotAllowRadioButton->isChecked());
        if (status != 200) {
            QVERIFY(!okOf(&form)->isEnabled());
            return;
        }
        form.show();
        saveScreenshot(form, QStringLiteral("courseform-create"));
        QTest::keyClicks(form.form()->courseLineEdit, "Optics 200");
        QVERIFY(okOf(&form)->isEnabled());
        form.saveClicked();
        QVERIFY(form.m_saved);
        // The key must be missing altogether, although picked() carries an id. Sending that id
        // would name the existing course instead of a new one.
        QVERIFY(!lastCreate().contains("id"));
        const QString assigned = rig.settings.getCourseId();
        // One comparison covers two rules. Text with braces would lose them on the way through
        // QUuid, and malformed or empty text would become the null id; in either case the result
        // differs from the stored string.
        QCOMPARE(QUuid(assigned).toString(QUuid::WithoutBraces), assigned);
        QVERIFY(assigned != fixtureCourse);
        QCOMPARE(courseIdOnDisk(), assigned);
    }

    // Without disciplines nothing can be saved.
    void disciplinesFail()
    {
        cloud.peer->script("GET", QStringLiteral("/sarvon/v1/course/disciplines"),
                           {500, "{}", 0, false, false, -1});
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        NimbCourseSettingDetails form(&rig.settings, &rig.manager, NimbCourseSettingDetails::eSelect,
                                      picked());
        // The one entry left is the placeholder. The picked course names "Physics", but there is
        // no such entry to select, so the button stays disabled despite the complete course.
        QCOMPARE(form.form()->disciplineComboBox->count(), 1);
        QVERIFY(!okOf(&form)->isEnabled());
    }

    // "Learn more" gets a Tab press and release when the focus reaches it; a
    // language change keeps the logos and works the face out again.
    void focusAndLanguage()
    {
        NimbRig rig;
        NimbPollingPage page(&rig.settings, &rig.manager, true);
        page.show();
        page.retrieveSettings();
        page.activateWindow();
        // Qt gives keyboard focus to widgets of the active window, so without this wait the focus
        // change below might not reach the link.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QLabel *link = page.form()->learnNimbHyperlink;
        QVERIFY(link->text().contains(QStringLiteral("/vintaro-to-cloud")));
        QVERIFY(link->text().contains(QStringLiteral("Learn more")));
        // Records type and key of each key event sent to the link. Returning false passes the
        // event on, so the label still handles it as usual.
        struct KeyLog : QObject
        {
            QList<QPair<int, int>> keys;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
                    keys << qMakePair(int(e->type()), static_cast<QKeyEvent *>(e)->key());
                return false;
            }
        } log;
        link->installEventFilter(&log);
        // Focus is first put on another widget, so that moving it to the link is a real change,
        // with the reason a Tab press would give.
        page.form()->enableNimbPolling->setFocus();
        link->setFocus(Qt::TabFocusReason);
        // Waits for the two events while the event loop runs, as they need not have arrived when
        // setFocus() returns.
        QTRY_COMPARE(log.keys.size(), 2);
        QCOMPARE(log.keys.at(0), qMakePair(int(QEvent::KeyPress), int(Qt::Key_Tab)));
        QCOMPARE(log.keys.at(1), qMakePair(int(QEvent::KeyRelease), int(Qt::Key_Tab)));
        link->removeEventFilter(&log);

        // A text the page would not set itself. If it is gone after the event, the language change
        // has rebuilt the link.
        page.form()->learnNimbHyperlink->setText(QStringLiteral("stale"));
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once, so an event on the stack is fine and the results can be
        // checked on the next line.
        QCoreApplication::sendEvent(&page, &change);
        // Setting a text on a QLabel drops its pixmap. A language change that sets the labels'
        // texts again must therefore leave both logos in place or put them back.
        QVERIFY(page.form()->nimbLogoLabel->pixmap() && !page.form()->nimbLogoLabel->pixmap()->isNull());
        QVERIFY(page.form()->nimbLogoLabel2->pixmap() && !page.form()->nimbLogoLabel2->pixmap()->isNull());
        QVERIFY(link->text().contains(QStringLiteral("Learn more")));
    }

    // No cloud source: the not-linked face without Enable at the switch's
    // production value, even with a course id and an account file, and
    // nothing reaches the service.
    void noCloudSource()
    {
        // An account file and, below, a course id: what a linked course needs apart from the
        // source. The not-linked face then results from the missing source alone.
        NimbPeer::storeAccount();
        // Taken before the rig is built, so the final comparison covers the rig, the page and the
        // form together.
        const int before = allRequests();
        NimbRig rig(nullptr, nullptr, false);
        rig.settings.setCourseId(fixtureCourse);
        NimbPollingPage page(&rig.settings, &rig.manager, BuildSwitches::webAndCloudSources);
        page.show();
        page.retrieveSettings();
        QVERIFY(page.form()->nimbGroupBox->isVisible());
        QVERIFY(page.form()->nimbLogoLabel->isVisible());
        QVERIFY(page.form()->nimbPollingInfoLabel->isVisible());
        QVERIFY(page.form()->learnNimbHyperlink->isVisible());
        QVERIFY(!page.form()->enableNimbPolling->isVisible());
        QVERIFY(!page.form()->nimbCourseDetailsGroupBox->isVisible());
        saveScreenshot(page, QStringLiteral("mobilepage-nosource"));
        // The form: no disciplines, no save; the edit read fails.
        NimbCourseSettingDetails form(&rig.settings, &rig.manager, NimbCourseSettingDetails::eUpdate,
                                      WebServerCourse());
        QVERIFY(!okOf(&form)->isEnabled());
        QCOMPARE(allRequests(), before);
    }

    // A course id without an account file is not linked.
    void courseIdWithoutAccount()
    {
        // Earlier tests sign in within the same working folder and can leave an account file
        // there, so it is removed before the rig is built.
        QFile::remove(NimbConfigManager::filePath());
        NimbRig rig;
        rig.settings.setCourseId(fixtureCourse);
        NimbPollingPage page(&rig.settings, &rig.manager, true);
        page.retrieveSettings();
        QVERIFY(page.form()->nimbGroupBox->isVisibleTo(&page));
        QVERIFY(!page.form()->nimbCourseDetailsGroupBox->isVisibleTo(&page));
    }
};

int main(int argc, char **argv)
{
    // A zone with summer time, whatever the machine's.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read TZ again. It has to happen before the first conversion to local
    // time, since the expected hours in the meeting-time and date tests are worked out for Berlin.
    tzset();
    QApplication app(argc, argv);
    // Set before any widget is built, so that texts and formats taken from the default locale are
    // the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestMobilePage test;
    // The result is the number of failed tests, so the process ends with 0 when they have all
    // passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mobilepage.moc"
