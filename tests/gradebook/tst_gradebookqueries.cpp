// What the gradebook window answers about the course's students and
// remotes, its table clicks, and the student details dialog.

#include "gradebook/sessionview/sessionviewwindow.h"
#include "gradebook/studentdetails.h"
#include "gradebookfixture.h"
#include "polling/actionlist.h"
#include "remotes/dialogs/addclickerid.h"
#include "remotes/dialogs/unregisteredclicker.h"
#include "remotes/remoteidfilehandler.h"
#include "sessions/clslectures.h"
#include "support/messageboxanswerer.h"
#include "support/readonlyfolder.h"
#include "support/screenshots.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs handle once on each dialog of type T that shows while it lives,
// queued, so the dialog's own modal boxes do not run inside the timer.
template <typename T> class DialogDriver
{
public:
    // Has to exist before the call that opens the dialog: a modal dialog blocks that call, and the
    // timer then fires from the dialog's own event loop. It also has to outlive the handlers it
    // queues, since they use its members.
    explicit DialogDriver(std::function<void(T *)> handle) : handle(std::move(handle))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<T *>(widget);
                // Hidden dialogs are passed over and looked at again on the next tick, so one that
                // is built early is handled once it shows.
                if (!dialog || !dialog->isVisible() || handled.contains(dialog))
                    continue;
                // Noted before the handler is queued. The timer goes on firing every 10 ms while a
                // handler waits in a nested message box, and would otherwise queue the same dialog
                // again.
                handled << dialog;
                // With the dialog as context, the call is dropped if the dialog is destroyed
                // first. this->handle is the member; the plain name would be the constructor's
                // parameter, which has been moved from.
                QTimer::singleShot(0, dialog, [this, dialog] { this->handle(dialog); });
            }
        });
        timer.start(10);
    }
    // Counts the dialogs found, including one whose handler is queued but has not run yet.
    int count() const { return handled.size(); }

private:
    std::function<void(T *)> handle;
    QList<QObject *> handled;
    // Declared last and so destroyed first: no tick can come once the handler and the list are
    // gone.
    QTimer timer;
};

void writeWizard(const QByteArray &cmsElements)
{
    // The CmsInfo element is written in each case, so an empty argument gives a readable wizard
    // file that has no set-up in it.
    writeFile(QStringLiteral("Resources/LMS_Wizard.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Wizard><CmsInfo AutoLogin=\"TRUE\"/>" +
                  cmsElements + "</Wizard>\n");
}

QString remoteIdFile(const GradebookFixture &course)
{
    return course.course + QStringLiteral("/SessionData/RemoteID.csv");
}

// The texts from top to bottom, so a position found in this list is also a row for setCurrentRow.
QStringList listed(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Bob's row record as the table load makes it.
StudentRowInfo bob()
{
    // The ID is in lower case, as the window's maps key it, although the roster spells it AB02.
    // The spaces round S-77 are there for the dialog to trim: detailsInitialState expects the bare
    // S-77.
    return StudentRowInfo{QStringLiteral("ab02"), QStringLiteral("bob"),   QStringLiteral("alpha"), QString(),
                          QStringLiteral("b@x"),  QStringLiteral(" S-77 ")};
}

} // namespace

// Each test builds its own GradebookFixture, writes the course files, makes a window over them and
// loads the table before it asks or clicks anything. Clicks go straight to itemClicked with a
// model index. That call returns after the dialog it opened has closed, so a DialogDriver has to
// be in place before it. Table rows 0 to 3 lie above the data, which starts at row 4; with the
// course of writeCourse there are four students and five unregistered rows.
class TestGradebookQueries : public QObject
{
    Q_OBJECT

    // A dialog over the fixture's registrations, as the window hands them.
    std::unique_ptr<StudentDetails> details(GradebookFixture &course, GradebookWindow &window,
                                            const StudentRowInfo &student)
    {
        // The dialog shares the window's registrations object, so what it saves is what the window
        // holds. The window is its parent while the unique_ptr owns it, so the dialog has to be
        // destroyed first; tests get this by declaring it after the window.
        return std::make_unique<StudentDetails>(course.settings.get(), window.loadedLectures(), student,
                                                window.registrations(), &window);
    }

private slots:
    void initTestCase()
    {
        // Fixes number and date formats, so that the results do not depend on the machine's own
        // locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A folder given from outside wins. The default is made absolute here, so it stays the
        // same place if the current directory changes later.
        if (!qEnvironmentVariableIsSet("BALLOTIX_SCREENSHOT_DIR"))
            qputenv("BALLOTIX_SCREENSHOT_DIR",
                    QDir::current().absoluteFilePath(QStringLiteral("screenshots")).toUtf8());
    }

    // ---- queries

    void unregisteredLists()
    {
        GradebookFixture course;
        // Jane has a remote and Ann has none, so at first only Ann can be among the students
        // without a registration.
        writeFile(course.course + QStringLiteral("/roster.txt"), "Doe, Jane, JD01\r\nRoe, Ann, AR02\r\n");
        writeFile(remoteIdFile(course), "\"#22222222\",\"JD01\"\n");
        // 1A2B3C4D votes in both weeks but may be listed only once. 22222222 is Jane's and has to
        // stay out of the list.
        writeSessionFile(course.course, QStringLiteral("L2401151000.xml"),
                         meetingXml(QStringLiteral("Week 1"),
                                    {{ids::appUnknown, "A"}, {"1A2B3C4D", "A"}, {"22222222", "B"}}));
        writeSessionFile(course.course, QStringLiteral("L2401221000.xml"),
                         meetingXml(QStringLiteral("Week 2"), {{"1A2B3C4D", "B"}}));
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        // The remote is expected before the app user, although the app user's vote comes first in
        // the file.
        const QStringList expected{QStringLiteral("1A2B3C4D"), ids::appUnknown};
        QCOMPARE(window->getUniqueUnRegisteredList(), expected);
        // Rebuilt, not appended to.
        QCOMPARE(window->getUniqueUnRegisteredList(), expected);
        // Compares addresses: both getters have to return the same list and not equal copies.
        QCOMPARE(&window->getUnregisteredList(), &window->getUniqueUnRegisteredList());
        // The key is the ID in lower case, though the roster has AR02.
        QCOMPARE(window->getUnregisteredStudentInfo().keys(), QStringList{QStringLiteral("ar02")});
        QCOMPARE(window->getUnregisteredStudentInfo().value(QStringLiteral("ar02")).getSurname(),
                 QStringLiteral("Roe"));

        // Jane's only registration goes: she is listed after the next load.
        QVERIFY(window->registrations()->deleteExistingRemoteID(course.course, QStringLiteral("22222222"),
                                                                QStringLiteral("jd01")));
        // After the deletion 22222222 belongs to nobody, but its vote in the first week remains,
        // so the reload has to move it to the unregistered list and Jane to the unregistered
        // students.
        QVERIFY(window->loadTableDataWork());
        QCOMPARE(window->getUnregisteredStudentInfo().keys(),
                 (QStringList{QStringLiteral("ar02"), QStringLiteral("jd01")}));
        QCOMPARE(window->getUniqueUnRegisteredList(),
                 (QStringList{QStringLiteral("1A2B3C4D"), QStringLiteral("22222222"), ids::appUnknown}));
    }

    void getters_data()
    {
        QTest::addColumn<bool>("flags");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("lastCourse");
        QTest::newRow("on") << true << QStringLiteral("p-17") << QStringLiteral("Chem 101");
        QTest::newRow("off") << false << QString() << QString();
    }
    void getters()
    {
        QFETCH(bool, flags);
        QFETCH(QString, progress);
        QFETCH(QString, lastCourse);
        GradebookFixture course;
        course.writeCourse();
        course.settings->setUploadAbsentAsZero(flags);
        // Set to the opposite of the other flag, so that two getters reading each other's setting
        // would fail in both rows.
        course.settings->setUploadZeroAsZero(!flags);
        course.settings->setClearPreviousRegistrationsOnSync(flags);
        course.settings->setLmsProgressIdentifier(progress);
        QSettings appSettings(QDir::current().absoluteFilePath(QStringLiteral("app.ini")),
                              QSettings::IniFormat);
        // In the "off" row the key is not written at all, so the getter is checked for an absent
        // value, which has to come back as an empty text.
        if (!lastCourse.isEmpty())
            appSettings.setValue(QStringLiteral("lastCourseUsed"), lastCourse);
        // Built by hand and not with makeWindow, because this test passes its own application
        // settings.
        GradebookWindow window(nullptr, nullptr, nullptr, course.settings.get(), nullptr, {}, &appSettings,
                               nullptr, nullptr, nullptr, &course.variables, nullptr);
        QCOMPARE(window.getUploadAbsentAsZero(), flags);
        QCOMPARE(window.getUploadZeroAsZero(), !flags);
        QCOMPARE(window.getClearPreviousRegistrationsOnSync(), flags);
        QCOMPARE(window.getLmsProgressIdentifier(), progress);
        QCOMPARE(window.getLastCourseUsed(), lastCourse);
        QCOMPARE(window.getCurrentCoursePath(), course.course);
        // Nothing has been loaded yet, so there are no session remotes; the same getter is asked
        // again after the load.
        QVERIFY(window.getAllSessionRemoteIDs().isEmpty());

        QVERIFY(window.loadTableDataWork());
        // The address comparisons here and below check that the getters hand out the maps of the
        // registrations and the lectures themselves, not copies that could fall behind.
        QCOMPARE(&window.getRemoteIDStudentMap(), &window.registrations()->getRegisteredStudents());
        QCOMPARE(window.getRemoteIDStudentMap().value(QStringLiteral("22222222")), QStringLiteral("mc03"));
        QCOMPARE(&window.getRegisteredStudents(), &window.registrations()->getRosterCards());
        QCOMPARE(window.getRegisteredStudents().keys(),
                 (QStringList{QStringLiteral("ab02"), QStringLiteral("bd04"), QStringLiteral("mc03"),
                              QStringLiteral("za01")}));
        QCOMPARE(&window.getAllSessionRemoteIDs(), &window.loadedLectures()->sessionClickerIds);
        // The session data keeps the leading # of an ID, while the registration maps drop it.
        QVERIFY(window.getAllSessionRemoteIDs().contains(QStringLiteral("#33333333")));
        // The order is not the sorted one, in which 11111115 would come first.
        QCOMPARE(window.getStudentRemoteIDs().value(QStringLiteral("ab02")),
                 (QStringList{QStringLiteral("1A2B3C4D"), QStringLiteral("11111115")}));
        // A student without a remote has no entry at all, rather than an empty list.
        QVERIFY(!window.getStudentRemoteIDs().contains(QStringLiteral("za01")));
        // One entry for each student on the roster; the unregistered rows are not in this map. The
        // first is Bob, as alpha sorts before beta, Mid and Zeta when case is ignored.
        QCOMPARE(window.getRowStudentMap().size(), 4);
        QCOMPARE(window.getRowStudentMap().first().studentId, QStringLiteral("ab02"));
        // The remote each session's cell counted, once each: Bob's second one
        // in the second week, the one he borrowed in the first.
        QCOMPARE(window.getUsedRemoteIDs().value(QStringLiteral("ab02")),
                 (QStringList{QStringLiteral("1A2B3C4D"), QStringLiteral("11111115"),
                              QStringLiteral("77777777")}));
        QVERIFY(!window.getUsedRemoteIDs().contains(QStringLiteral("za01")));
    }

    void appendNewRegistrations_data()
    {
        QTest::addColumn<QStringList>("pairs"); // remote, student, remote, student, ...
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("appended");
        // 1A2B3C4D is already Bob's, so it is skipped even though the download gives it to another
        // student. The two others are written sorted by remote, with a # before the remote, the
        // student in lower case and a CRLF after each line.
        QTest::newRow("registered skipped, new ones in ID order")
            << QStringList{"BBBB0000", "New01", "1A2B3C4D", "ZA01", "AAAA0000", "NEW02"} << true
            << QByteArray("\"#AAAA0000\",\"new02\"\r\n\"#BBBB0000\",\"new01\"\r\n");
        QTest::newRow("nothing new") << QStringList{"1A2B3C4D", "za01", "22222222", "mc03"} << true
                                     << QByteArray();
        // One bad ID rejects the whole batch: AAAA0000 is valid and comes first in the order, yet
        // it must not reach the file.
        QTest::newRow("an ID with a quote")
            << QStringList{"AAAA0000", "za01", "BB\"B0000", "za01"} << false << QByteArray();
    }
    void appendNewRegistrations()
    {
        QFETCH(QStringList, pairs);
        QFETCH(bool, result);
        QFETCH(QByteArray, appended);
        GradebookFixture course;
        course.writeCourse();
        auto window = course.makeWindow();
        // The known registrations have to be loaded before the append, since they decide which
        // pairs are skipped.
        QVERIFY(window->loadRosterAndRegistration());
        const QByteArray before = readFile(remoteIdFile(course));
        // Taken before the call, to show that a call with nothing to add does not even rewrite the
        // file with equal bytes.
        const QDateTime modified = QFileInfo(remoteIdFile(course)).lastModified();
        QMap<QString, QString> downloaded;
        // Takes the list two by two. The QMap sorts by remote, so the order of the pairs in the
        // data row has no effect on the file.
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            downloaded.insert(pairs.at(i), pairs.at(i + 1));
        QCOMPARE(window->appendNewRegistrations(downloaded), result);
        // The old content has to survive byte for byte, with the new lines after it.
        QCOMPARE(readFile(remoteIdFile(course)), before + appended);
        if (appended.isEmpty())
            QCOMPARE(QFileInfo(remoteIdFile(course)).lastModified(), modified);
    }

    void appendToReadOnlyFile()
    {
        GradebookFixture course;
        course.writeCourse();
        auto window = course.makeWindow();
        QVERIFY(window->loadRosterAndRegistration());
        const QByteArray before = readFile(remoteIdFile(course));
        {
            // Lives only in this block, so the folder is writable again before the file is
            // compared and the fixture cleans up.
            ReadOnlyFolder readOnly(course.course + QStringLiteral("/SessionData"), {});
            QVERIFY(!window->appendNewRegistrations({{QStringLiteral("AAAA0000"), QStringLiteral("za01")}}));
        }
        QCOMPARE(readFile(remoteIdFile(course)), before);
    }

    void currentAdminWizardConfig_data()
    {
        QTest::addColumn<QByteArray>("setups");
        QTest::addColumn<unsigned>("setting");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("type");
        // Two set-ups have the indexes 0 and 1. A setting of 2 is therefore the first value past
        // the end and falls back to 0, while an empty wizard gives -1 and a set-up with an empty
        // Type.
        const QByteArray two("<CMS Type=\"BB\"/><CMS Type=\"MOODLE\"/>");
        QTest::newRow("in range") << two << 1u << 1 << QStringLiteral("MOODLE");
        QTest::newRow("past the end: set-up 0") << two << 2u << 0 << QStringLiteral("BB");
        QTest::newRow("no set-up") << QByteArray() << 0u << -1 << QString();
    }
    void currentAdminWizardConfig()
    {
        QFETCH(QByteArray, setups);
        QFETCH(unsigned, setting);
        QFETCH(int, index);
        QFETCH(QString, type);
        GradebookFixture course;
        writeWizard(setups);
        course.settings->setLmsAdminWizardIndex(setting);
        auto window = course.makeWindow();
        // A value that no row expects, so the test fails if the call leaves the index unset.
        int got = 99;
        QCOMPARE(window->getCurrentAdminWizardConfig(got).Type, type);
        QCOMPARE(got, index);
    }

    // ---- table clicks

    // Column 7 is the oldest session, "Week 1".
    void viewCell()
    {
        GradebookFixture course;
        course.writeCourse();
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Row 0 is above the students: a click there in a session's column opens the session
        // itself, and the viewer takes the gradebook's place on the screen.
        window->itemClicked(window->tableModel()->index(0, 7));
        QVERIFY(window->sessionView()->isVisible());
        QVERIFY(!window->isVisible());
        QVERIFY(window->sessionView()->windowTitle().startsWith(QStringLiteral("Week 1 - ")));
        // Created after the viewer has opened, so it counts only the load that closing the viewer
        // causes.
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        // Hiding the viewer is what brings the gradebook back and reloads its table, as the
        // session may have been changed there.
        window->sessionView()->hide();
        QCOMPARE(loads.size(), 1);
        QVERIFY(window->isVisible());
        window->hide();
    }

    void studentRow_data()
    {
        QTest::addColumn<bool>("unregisteredFirst");
        QTest::addColumn<QString>("added"); // empty: nothing pending
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("reloaded");
        // A reload needs both Save and a pending change. The other two rows leave out one of them
        // each.
        QTest::newRow("unregistered on top, saved") << true << QStringLiteral("ABCDEF89") << true << true;
        QTest::newRow("at the bottom, cancelled") << false << QStringLiteral("ABCDEF89") << false << false;
        QTest::newRow("saved with nothing pending") << false << QString() << true << false;
    }
    void studentRow()
    {
        QFETCH(bool, unregisteredFirst);
        QFETCH(QString, added);
        QFETCH(bool, save);
        QFETCH(bool, reloaded);
        GradebookFixture course;
        course.writeCourse();
        course.settings->setUnregisteredShow(unregisteredFirst);
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        // The block of unregistered rows holds remotes and app users together, so both lists count
        // towards its height.
        const int unregistered =
            window->getUnregisteredRemoteIDs().size() + window->getUnregisteredAppIDs().size();
        QCOMPARE(unregistered, 5);
        // Bob is the first student. With five unregistered rows on top he is at 4 + 5 = 9,
        // otherwise at 4. The check of the cell text below makes sure that the click really meets
        // his row.
        const int first = 4 + (unregisteredFirst ? unregistered : 0);
        QCOMPARE(GradebookFixture::cell(*window, first, 0), QStringLiteral("alpha, Bob"));
        QString shownId;
        QStringList shownName;
        DialogDriver<StudentDetails> driver([&](StudentDetails *dialog) {
            // Read while the dialog is open, because it belongs to itemClicked and cannot be
            // relied on after that returns.
            shownId = dialog->findChild<QLabel *>(QStringLiteral("studentID"))->text();
            for (const char *name : {"firstName", "lastName"})
                shownName << dialog->findChild<QLabel *>(QLatin1String(name))->text();
            if (!added.isEmpty())
                dialog->addRemoteIDToList(added);
            // Presses the real button instead of calling accept, so the dialog's own save runs.
            dialog->buttons()->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Cancel)->click();
        });
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        window->itemClicked(window->tableModel()->index(first, 0));
        QCOMPARE(driver.count(), 1);
        // Matched in lower case, shown as the roster spells it.
        QCOMPARE(shownId, QStringLiteral("AB02"));
        QCOMPARE(shownName, (QStringList{"Bob", "alpha"}));
        QCOMPARE(loads.size(), reloaded ? 1 : 0);
        // The window's map has the new remote exactly in the case that reloaded: a cancelled
        // addition must leave no trace in it.
        QCOMPARE(
            window->getStudentRemoteIDs().value(QStringLiteral("ab02")).contains(QStringLiteral("ABCDEF89")),
            reloaded);
    }

    void unregisteredRow_data()
    {
        QTest::addColumn<bool>("unregisteredFirst");
        QTest::addColumn<bool>("save");
        QTest::newRow("on top, saved") << true << true;
        QTest::newRow("at the bottom, saved") << false << true;
        QTest::newRow("on top, cancelled") << true << false;
    }
    void unregisteredRow()
    {
        QFETCH(bool, unregisteredFirst);
        QFETCH(bool, save);
        GradebookFixture course;
        course.writeCourse();
        course.settings->setUnregisteredShow(unregisteredFirst);
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        const int row = GradebookFixture::rowOf(*window, QStringLiteral("33333333"));
        // On top, the unregistered rows are 4 to 8, so the row is below 9. At the bottom the four
        // students take 4 to 7, so it is 8 or more.
        QVERIFY(unregisteredFirst ? row < 4 + 5 : row >= 4 + 4);
        QString shownId;
        DialogDriver<UnregisteredClicker> driver([&](UnregisteredClicker *dialog) {
            shownId = dialog->clickerIdLabel()->text();
            // The position in the window's list of student IDs is used as the combo box index, so
            // the two have to be in the same order.
            dialog->studentList()->setCurrentIndex(window->getStudentIDs().indexOf(QStringLiteral("za01")));
            save ? dialog->accept() : dialog->reject();
        });
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        window->itemClicked(window->tableModel()->index(row, 0));
        QCOMPARE(driver.count(), 1);
        QCOMPARE(shownId, QStringLiteral("33333333"));
        QCOMPARE(loads.size(), save ? 1 : 0);
        // Once the remote is registered its row has to be gone after the reload; after a cancel it
        // has to be still there.
        QCOMPARE(GradebookFixture::rowOf(*window, QStringLiteral("33333333")) == -1, save);
    }

    // Cells that open nothing: no dialog, no reload.
    void inertCells()
    {
        GradebookFixture course;
        course.writeCourse();
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        // Rows are looked up by their text, so the test does not depend on where the unregistered
        // block is shown.
        const int bobRow = GradebookFixture::rowOf(*window, QStringLiteral("alpha, Bob"));
        const int appRow = GradebookFixture::rowOf(*window, QStringLiteral("Unknown Ballotix user"));
        QVERIFY(appRow >= 4);
        // Takes any kind of dialog and closes it at once. If a click did open one, the test would
        // fail on the count and not hang in a modal loop.
        DialogDriver<QDialog> driver([](QDialog *dialog) { dialog->reject(); });
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        for (const QModelIndex &index :
             {window->tableModel()->index(appRow, 0), window->tableModel()->index(1, 0),
              window->tableModel()->index(3, 0), window->tableModel()->index(bobRow, 2),
              window->tableModel()->index(bobRow, 6), window->tableModel()->index(2, 6)})
            window->itemClicked(index);
        QCOMPARE(driver.count(), 0);
        QCOMPARE(loads.size(), 0);
        QVERIFY(!window->sessionView()->isVisible());
    }

    void emptyRoster()
    {
        GradebookFixture course;
        // One session and no roster, so the remote that voted takes row 4, where the first student
        // would be.
        writeSessionFile(course.course, QStringLiteral("L2401151000.xml"),
                         meetingXml(QStringLiteral("Week 1"), {{"1A2B3C4D", "A"}}));
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        QCOMPARE(GradebookFixture::cell(*window, 4, 0), QStringLiteral("1A2B3C4D"));
        DialogDriver<QDialog> driver([](QDialog *dialog) { dialog->reject(); });
        window->itemClicked(window->tableModel()->index(4, 0));
        // With no student to choose from, the click gives a status bar message instead of the
        // dialog that unregisteredRow drives.
        QCOMPARE(driver.count(), 0);
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Empty roster file."));
    }

    void rosterImportAction_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void rosterImportAction()
    {
        QFETCH(bool, accepted);
        GradebookFixture course;
        course.writeCourse();
        // Declared before the window because the chooser keeps a reference to it.
        const QString exported = QDir::current().absoluteFilePath(QStringLiteral("import.txt"));
        writeFile(exported, "Doe, Jane, JD01\r\n");
        ActionList actions(&course.variables);
        auto window = course.makeWindow(&actions);
        // Replaces the file dialog behind the Browse button, which a test could not operate.
        window->setRosterImportChooser(
            [&exported](QWidget *, const QString &, const QString &) { return exported; });
        DialogDriver<RosterImport> driver([accepted](RosterImport *dialog) {
            // Browse comes first, so the file is already chosen in the cancelled case too and only
            // the last button makes the difference.
            dialog->findChild<QPushButton *>(QStringLiteral("cmdBrowse"))->click();
            dialog->findChild<QDialogButtonBox *>()
                ->button(accepted ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
        MessageBoxAnswerer boxes;
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        // The state machine connects the action in the program.
        connect(actions.actions.value(27), &QAction::triggered, window.get(),
                &GradebookWindow::handleRosterImport_Action);
        // Returns after the import dialog has closed, so the counts below are final.
        actions.actions.value(27)->trigger();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(loads.size(), accepted ? 1 : 0);
        QVERIFY(boxes.seen.isEmpty());
        if (accepted) {
            // An import replaces the roster and does not merge into it: Jane is the only student
            // in the new file, so Bob's row has to disappear.
            QVERIFY(GradebookFixture::rowOf(*window, QStringLiteral("Doe, Jane")) >= 4);
            QCOMPARE(GradebookFixture::rowOf(*window, QStringLiteral("alpha, Bob")), -1);
        }
    }

    // ---- the student details dialog

    void detailsInitialState_data()
    {
        QTest::addColumn<QString>("studentId");
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<bool>("fillSis");
        QTest::addColumn<QStringList>("remotes");
        QTest::addColumn<bool>("removeEnabled");
        QTest::addColumn<bool>("deleteEnabled");
        // In these rows Remove depends on whether the student has a remote, and Delete on the cms
        // value: it is enabled with 1 and disabled with 4 and 5.
        QTest::newRow("two remotes, General, SIS shown")
            << QStringLiteral("ab02") << 1u << true << QStringList{"1A2B3C4D", "11111115"} << true << true;
        QTest::newRow("no remotes") << QStringLiteral("za01") << 1u << true << QStringList() << false << true;
        QTest::newRow("Canvas, SIS hidden")
            << QStringLiteral("ab02") << 4u << false << QStringList{"1A2B3C4D", "11111115"} << true << false;
        QTest::newRow("Moodle") << QStringLiteral("za01") << 5u << false << QStringList() << false << false;
    }
    void detailsInitialState()
    {
        QFETCH(QString, studentId);
        QFETCH(unsigned, cms);
        QFETCH(bool, fillSis);
        QFETCH(QStringList, remotes);
        QFETCH(bool, removeEnabled);
        QFETCH(bool, deleteEnabled);
        GradebookFixture course;
        course.writeCourse();
        WorkingFolder::writeGlobalConfig(fillSis ? "<CanvasID>\n<fillSISID>true</fillSISID>\n</CanvasID>\n"
                                                 : "<CanvasID>\n<fillSISID>false</fillSISID>\n</CanvasID>\n");
        // The global settings are read once and kept, so without this reset a row could still see
        // the fillSISID value of an earlier one.
        clsGlobalSettingsXml::resetFirstRead();
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        course.settings->setCms(cms);
        // Only the ID changes between rows. The remotes are looked up by it, while name, email and
        // SIS ID come from the record, so they stay Bob's even for za01.
        StudentRowInfo student = bob();
        student.studentId = studentId;
        auto dialog = details(course, *window, student);
        dialog->show();
        // isVisible is true only for a child of a shown window, so the checks of the SIS fields
        // need the dialog on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(listed(dialog->remoteList()), remotes);
        QCOMPARE(dialog->removeRemoteButton()->isEnabled(), removeEnabled);
        QCOMPARE(dialog->deleteButton()->isEnabled(), deleteEnabled);
        QCOMPARE(dialog->sisLabel()->isVisible(), fillSis);
        QCOMPARE(dialog->sisValue()->isVisible(), fillSis);
        // Holds in the hidden case as well: the text is set whether or not the field is shown.
        QCOMPARE(dialog->sisValue()->text(), QStringLiteral("S-77"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lastName"))->text(), QStringLiteral("alpha"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("email"))->text(), QStringLiteral("b@x"));
        // Equal to both its minimum and its maximum, the size is fixed and the user cannot drag
        // it.
        QCOMPARE(dialog->size(), dialog->minimumSize());
        QCOMPARE(dialog->size(), dialog->maximumSize());
        if (QTest::currentDataTag() == QLatin1String("two remotes, General, SIS shown"))
            saveScreenshot(*dialog, QStringLiteral("student-details"));
        if (QTest::currentDataTag() == QLatin1String("no remotes"))
            saveScreenshot(*dialog, QStringLiteral("student-details-no-remotes"));
    }

    void addRemote_data()
    {
        QTest::addColumn<QString>("removeFirst");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error"); // empty: accepted
        const QString invalid = QStringLiteral("Invalid entry. Please try again.");
        const QString duplicate = QStringLiteral("Duplicate entry. Please try again.");
        // In abcdef89 the last byte is the exclusive or of the first three: AB and CD give 66, and
        // 66 with EF gives 89. The next row ends in 88 and differs from it by a single bit.
        QTest::newRow("lower case, right check digit")
            << QString() << QStringLiteral("abcdef89") << QString();
        QTest::newRow("wrong check digit") << QString() << QStringLiteral("abcdef88") << invalid;
        QTest::newRow("too short") << QString() << QStringLiteral("abcdef8") << invalid;
        QTest::newRow("listed") << QString() << QStringLiteral("11111111") << duplicate;
        QTest::newRow("another student's") << QString() << QStringLiteral("22222222") << duplicate;
        // A remote whose removal is only pending is still registered, so it cannot be added again
        // before Save.
        QTest::newRow("removed, not saved")
            << QStringLiteral("11111111") << QStringLiteral("11111111") << duplicate;
    }
    void addRemote()
    {
        QFETCH(QString, removeFirst);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        GradebookFixture course;
        course.writeCourse();
        // One of Bob's with a right check digit.
        writeFile(remoteIdFile(course), readFile(remoteIdFile(course)) + "\"#11111111\",\"ab02\"\n");
        // The window is made after the extra line is in the file, so 11111111 loads as Bob's third
        // remote beside 1A2B3C4D and 11111115.
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        auto dialog = details(course, *window, bob());
        if (!removeFirst.isEmpty()) {
            // Two boxes are expected: the question, answered with Remove, and the notice that it
            // is done. The answerer ends with this block, before the add dialog is opened.
            MessageBoxAnswerer boxes({QStringLiteral("Remove")});
            dialog->remoteList()->setCurrentRow(listed(dialog->remoteList()).indexOf(removeFirst));
            dialog->removeRegisteredBallotixID();
            QCOMPARE(dialog->pendingRemovals(), QStringList{removeFirst});
            QCOMPARE(boxes.seen.size(), 2);
        }
        // Taken after the optional removal, so it is the list the add dialog starts from.
        const QStringList before = listed(dialog->remoteList());
        QString shown;
        bool accepted = false;
        DialogDriver<AddClickerID> driver([&](AddClickerID *add) {
            add->clickerIdField()->setText(typed);
            add->buttons()->button(QDialogButtonBox::Ok)->click();
            // An accepted ID closes the dialog, a refused one leaves it open with the error, so
            // visibility right after the click tells which it was.
            accepted = !add->isVisible();
            shown = add->errorLabel()->isVisible() ? add->errorLabel()->text() : QString();
            if (!error.isEmpty() && QTest::currentDataTag() == QLatin1String("wrong check digit"))
                saveScreenshot(*add, QStringLiteral("add-remote-invalid"));
            // Needed for a refused ID: the dialog stays open and addBallotixID would not return.
            add->reject();
        });
        dialog->addBallotixID();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(shown, error);
        QCOMPARE(accepted, error.isEmpty());
        if (error.isEmpty()) {
            // The new ID goes to the end in upper case and becomes the current row. Rows count
            // from 0, so that is the old length: with three remotes before, row 3.
            QCOMPARE(listed(dialog->remoteList()), before + QStringList{typed.toUpper()});
            QCOMPARE(dialog->remoteList()->currentRow(), before.size());
            QCOMPARE(dialog->pendingAdditions(), QStringList{typed.toUpper()});
        } else {
            QCOMPARE(listed(dialog->remoteList()), before);
            QVERIFY(dialog->pendingAdditions().isEmpty());
        }
    }

    // Added, added then removed, and a registered one removed: on Save the
    // file keeps only the new one, Bob's loan marks go.
    void saveWritesEverything()
    {
        GradebookFixture course;
        course.writeCourse();
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        const QString week1 = course.course + QStringLiteral("/SessionData/L2401151000.xml");
        QVERIFY(readFile(week1).contains("lto=\"Ab02\""));
        auto dialog = details(course, *window, bob());
        // Both IDs go in without the add dialog. The first is taken out again below, the second
        // stays to be saved.
        dialog->addRemoteIDToList(QStringLiteral("ABCDEF89"));
        dialog->addRemoteIDToList(QStringLiteral("12345670"));
        // The answers are used in order: the first question, the notice after it, which needs no
        // choice, and the second question.
        MessageBoxAnswerer boxes({QStringLiteral("Remove"), QString(), QStringLiteral("Remove")});
        for (const QString &id : {QStringLiteral("11111115"), QStringLiteral("ABCDEF89")}) {
            // Looked up again on each pass, because a removal shifts the rows below it.
            dialog->remoteList()->setCurrentRow(listed(dialog->remoteList()).indexOf(id));
            dialog->removeRegisteredBallotixID();
        }
        QCOMPARE(boxes.seen.value(0),
                 QStringLiteral("Remove Ballotix ID|Are you sure you want to remove this "
                                "Ballotix remote ID from your existing session data?|"));
        QCOMPARE(boxes.seen.value(1),
                 QStringLiteral("Remove Ballotix ID|The clicker ID has been successfully "
                                "removed from your roster.|"));
        QCOMPARE(listed(dialog->remoteList()), (QStringList{"1A2B3C4D", "12345670"}));
        // Nothing is written before Save.
        QVERIFY(readFile(remoteIdFile(course)).contains("11111115"));
        QVERIFY(readFile(week1).contains("lto=\"Ab02\""));

        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        dialog->buttons()->button(QDialogButtonBox::Save)->click();
        QCOMPARE(accepted.size(), 1);
        QVERIFY(dialog->registrationChanged);
        QVERIFY(dialog->pendingAdditions().isEmpty());
        QVERIFY(dialog->pendingRemovals().isEmpty());
        // New lines have the student in lower case, while lines that were there keep their
        // spelling, AB02 and MC03. ABCDEF89 was added and removed before Save, so it must not
        // appear at all.
        const QByteArray file = readFile(remoteIdFile(course));
        QVERIFY(file.contains("\"#12345670\",\"ab02\""));
        QVERIFY(!file.contains("ABCDEF89"));
        QVERIFY(!file.contains("11111115"));
        QVERIFY(file.contains("\"#1A2B3C4D\",\"AB02\""));
        QVERIFY(file.contains("\"#22222222\",\"MC03\""));
        // The mark is spelled Ab02 and the dialog's record ab02, so the match has to ignore case.
        // The mark of MC03 in the second week belongs to another student and has to stay.
        QVERIFY(!readFile(week1).contains("lto=\"Ab02\""));
        QVERIFY(readFile(course.course + QStringLiteral("/SessionData/L2401221000.xml"))
                    .contains("lto=\"MC03\""));
    }

    void cancelWritesNothing()
    {
        GradebookFixture course;
        course.writeCourse();
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        // Both files are compared as whole contents, since Save can write to the registrations as
        // well as to the sessions.
        const QByteArray registrations = readFile(remoteIdFile(course));
        const QByteArray week1 = readFile(course.course + QStringLiteral("/SessionData/L2401151000.xml"));
        auto dialog = details(course, *window, bob());
        dialog->addRemoteIDToList(QStringLiteral("ABCDEF89"));
        {
            MessageBoxAnswerer boxes({QStringLiteral("Remove")});
            // Row 0 is a registered remote, so one addition and one removal are pending when
            // Cancel is pressed.
            dialog->remoteList()->setCurrentRow(0);
            dialog->removeRegisteredBallotixID();
        }
        dialog->buttons()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->registrationChanged);
        QCOMPARE(readFile(remoteIdFile(course)), registrations);
        QCOMPARE(readFile(course.course + QStringLiteral("/SessionData/L2401151000.xml")), week1);
    }

    // The write fails: the box, the dialog stays with what is pending; once
    // the folder is writable again the same Save goes through.
    void saveToReadOnlyFile()
    {
        GradebookFixture course;
        course.writeCourse();
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        const QByteArray before = readFile(remoteIdFile(course));
        auto dialog = details(course, *window, bob());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->addRemoteIDToList(QStringLiteral("ABCDEF89"));
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        {
            // The read-only state covers just the first Save; the second, after the block, meets a
            // writable folder.
            ReadOnlyFolder readOnly(course.course + QStringLiteral("/SessionData"), {});
            MessageBoxAnswerer boxes;
            dialog->buttons()->button(QDialogButtonBox::Save)->click();
            QCOMPARE(boxes.seen.size(), 1);
            // A recorded box starts with its title and a bar, so this checks the title and leaves
            // the rest of the text open.
            QVERIFY(boxes.seen.first().startsWith(QStringLiteral("Error writing to disk|")));
        }
        QCOMPARE(accepted.size(), 0);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->registrationChanged);
        // The addition has to stay pending, because the second Save has nothing else to write
        // from.
        QCOMPARE(dialog->pendingAdditions(), QStringList{QStringLiteral("ABCDEF89")});
        QCOMPARE(readFile(remoteIdFile(course)), before);

        dialog->buttons()->button(QDialogButtonBox::Save)->click();
        QCOMPARE(accepted.size(), 1);
        QVERIFY(dialog->registrationChanged);
        // Exactly one line more than at the start: the failed attempt left nothing behind, and the
        // retry did not add the ID twice.
        QCOMPARE(readFile(remoteIdFile(course)), before + "\"#ABCDEF89\",\"ab02\"\r\n");
    }

    void deleteStudent_data()
    {
        QTest::addColumn<bool>("onRoster");
        QTest::newRow("on the roster") << true;
        QTest::newRow("gone from the file") << false;
    }
    void deleteStudent()
    {
        QFETCH(bool, onRoster);
        GradebookFixture course;
        course.writeCourse();
        const QString roster = course.course + QStringLiteral("/roster.txt");
        // Ann's namesake, another ID, stays.
        writeFile(roster, readFile(roster) + "Zeta, Ann, ZZ99\r\n");
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        int row = -1;
        // Searches by ID, because two rows now read "Zeta, Ann" and a search by name could meet
        // the wrong one.
        for (auto it = window->getRowStudentMap().cbegin(); it != window->getRowStudentMap().cend(); ++it)
            if (it.value().studentId == QLatin1String("za01"))
                row = it.key();
        QVERIFY(row >= 4);
        // Rewritten after the load: the window still shows ZA01 while the file no longer has it,
        // so the deletion finds no line to remove.
        if (!onRoster)
            writeFile(roster, "Zeta, Ann, ZZ99\r\nalpha, Bob, AB02\r\n");
        // Read after the rewrite, so in the failing case it is the content that must not change.
        const QByteArray before = readFile(roster);
        // Starts as true, so the row that expects false passes only if the handler has really read
        // the flag.
        bool deleted = true;
        DialogDriver<StudentDetails> driver([&deleted](StudentDetails *dialog) {
            dialog->deleteButton()->click();
            deleted = dialog->studentDeleted;
            // A failed deletion can leave the dialog open, and itemClicked would then wait for
            // ever.
            if (dialog->isVisible())
                dialog->reject();
        });
        MessageBoxAnswerer boxes({QStringLiteral("Yes")});
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        window->itemClicked(window->tableModel()->index(row, 0));
        QCOMPARE(driver.count(), 1);
        QCOMPARE(boxes.seen.value(0),
                 QStringLiteral("Delete Student|Are you sure you want to delete this student "
                                "from your roster? This action cannot be undone.|"));
        QCOMPARE(deleted, onRoster);
        QCOMPARE(loads.size(), onRoster ? 1 : 0);
        if (onRoster) {
            QCOMPARE(boxes.seen.value(1),
                     QStringLiteral("Delete Student|The student has been deleted from your roster.|"));
            // The whole file is compared: only the line of ZA01 is gone, while the heading, the
            // order, the line ends and the namesake ZZ99 stay.
            QCOMPARE(readFile(roster), QByteArray("! Lastname, Firstname, StudentID\r\nalpha, Bob, AB02\r\n"
                                                  "Mid, Cy, MC03\r\nbeta, Di, BD04\r\nZeta, Ann, ZZ99\r\n"));
            QVERIFY(!window->getStudentIDs().contains(QStringLiteral("za01")));
            QVERIFY(window->getStudentIDs().contains(QStringLiteral("zz99")));
        } else {
            QCOMPARE(
                boxes.seen.value(1),
                QStringLiteral("Delete Student|The student could not be deleted from the roster file.|"));
            QCOMPARE(readFile(roster), before);
        }
    }
};

// Makes a QApplication, which the widgets need, and runs the private slots. The .moc file has to
// be included after the class because Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(TestGradebookQueries)
#include "tst_gradebookqueries.moc"
