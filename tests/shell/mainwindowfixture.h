/*
 * Builds a real start window over real settings, actions, session stack and Controller, and
 * surrounds it with doubles that count or record what the window asks of them. A test creates a
 * MainWindowRig, adds course folders with makeCourses(), calls makeWindow() and then reads the
 * doubles or rows(). Message boxes block the test while they are open, so a BoxAnswerer has to be
 * created before the action that opens one. The free functions at the end save pictures of
 * windows.
 */
#pragma once

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/coursemodel.h"
#include "core/ipreviousregistrations.h"
#include "engine/qt/voteeventsqt.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/states/stateservices.h"
#include "polling/toolbar/stylewhite.h"
#include "sessions/resumesessionparser.h"
#include "sessions/votesessionstack.h"
#include "sessions/votesessionstackprocess.h"
#include "shell/startwindow/icourseservicemanager.h"
#include "shell/startwindow/mainwindow.h"
#include "support/workingfolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

// Stands for the web-voting and cloud managers: any call is a request to a
// service, which must not happen in this build.
class ServiceManagerDouble : public ICourseServiceManager
{
public:
    void loadData() override { ++calls; }
    void loadDataForOneCourse() override { ++calls; }
    bool isCourseEnabled() override
    {
        // The request is counted even though the answer is no, so a mere query also shows up in
        // calls.
        ++calls;
        return false;
    }
    bool isNimbCourseEnabled() override
    {
        ++calls;
        return false;
    }
    bool deleteWebCourse(const QString &) override
    {
        ++calls;
        return false;
    }
    // One counter serves every method, so a test can check for zero once and cover them all.
    int calls = 0;
};

class RegistrationsFlag : public IPreviousRegistrations
{
public:
    void clearPreviousRegistrationsFlag() override { ++clears; }
    int clears = 0;
};

// The loaned-remote dialog as the start window sees it: records the loans it
// is handed back on a resume.
class LoansRecorder : public ILoanedRemotes
{
public:
    void resetTemporaryRemoteIDs() override { ++resets; }
    void setSessionActive(bool) override {}
    // Only the arguments of the latest call are kept; restores tells whether there was more than
    // one.
    void restoreTemporaryRemoteIDs(bool keep, const QMap<QString, QString> &loans) override
    {
        ++restores;
        kept = keep;
        restored = loans;
    }
    int resets = 0;
    int restores = 0;
    bool kept = false;
    QMap<QString, QString> restored;
};

// The self-paced results window: only whether it is visible matters here.
class SppWindowDouble : public ISppProgressWindow
{
public:
    ISppProgress *progress() override { return nullptr; }
    void resetProgress() override {}
    bool isWindowVisible() override { return visible; }
    void hideWindow() override { visible = false; }
    void closeWarningBox() override {}
    bool isWarningEnabled() override { return false; }
    void displayProgressWindow() override { visible = true; }
    void setMessageBoxOpen(bool) override {}
    // Displaying and hiding only flip this flag, so a test can set it beforehand or read it
    // afterwards.
    bool visible = false;
};

// Answers the message boxes the window runs modally, one answer (a button
// text) per box, and keeps each box's text and text format.
class BoxAnswerer : public QObject
{
public:
    // The parameter hides the member of the same name and has been moved from, so code in this
    // body must not read answers. The timer keeps firing inside the box's own event loop, which is
    // how a box gets answered while the test is blocked.
    explicit BoxAnswerer(QStringList answers) : answers(std::move(answers))
    {
        connect(&timer, &QTimer::timeout, this, &BoxAnswerer::answer);
        timer.start(5);
    }
    QStringList texts;
    QList<Qt::TextFormat> formats;
    QStringList answers;
    // Answers by key instead of a button when set (e.g. Qt::Key_Escape).
    int key = 0;

private:
    void answer()
    {
        // With no active modal widget, or one that is not a message box, this tick does nothing
        // and the next one, 5 ms later, looks again.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        formats << box->textFormat();
        // With a key set, every box gets that key and the answers list is not used up.
        if (key) {
            QTest::keyClick(box, static_cast<Qt::Key>(key));
            return;
        }
        // Answers are used in the order in which the boxes appear; once the list is empty, each
        // further box gets "OK".
        const QString wanted = answers.isEmpty() ? QStringLiteral("OK") : answers.takeFirst();
        for (QAbstractButton *button : box->buttons()) {
            // The ampersand that marks a shortcut is removed from a copy of the text, so "&Yes"
            // matches the answer "Yes".
            if (button->text().remove(QLatin1Char('&')) == wanted) {
                button->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button ") + wanted + QStringLiteral(" on: ") + box->text()));
    }
    QTimer timer;
};

// One application folder with its settings, actions and Controller, and a
// start window built on them.
class MainWindowRig
{
public:
    MainWindowRig()
    {
        // The path applies only to QSettings objects created later, so this must come before
        // appSettings is made. Otherwise the test would read and write the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettingsHome.path());
        appSettings = std::make_unique<QSettings>(QStringLiteral("orvelle"), QStringLiteral("ballotix"));
        QDir().mkpath(QStringLiteral("Resources"));
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        actions = std::make_unique<ActionList>(variables.get());
        stack = std::make_unique<VoteSessionStack>(&voteEvents, settings.get());
        process = std::make_unique<VoteSessionStackProcess>(stack.get());
        resumeParser = std::make_unique<ResumeSessionParser>(settings.get(), process.get(), stack.get());
        controller = std::make_unique<Controller>(settings.get(), stack.get(), new SessionsParameters,
                                                  nullptr, nullptr, actions.get());
    }
    ~MainWindowRig()
    {
        // Objects go before the ones they were given pointers to: the window before the
        // controller, the parser before process and stack, and the stack before settings.
        // variables is left to member destruction, after actions and settings, which both received
        // its address.
        window.reset();
        controller.reset();
        resumeParser.reset();
        process.reset();
        stack.reset();
        actions.reset();
        settings.reset();
    }

    void makeCourses(const QStringList &names)
    {
        // A failed QVERIFY returns from this function, so the remaining courses are not created.
        for (const QString &name : names)
            QVERIFY(QDir().mkpath(QStringLiteral("Classes/") + name + QStringLiteral("/SessionData")));
    }
    QString sessionData(const QString &course) const
    {
        // Goes through folder, while makeCourses() uses relative paths. Both name the same place
        // only while the current directory is the working folder.
        return folder.filePath(QStringLiteral("Classes/") + course + QStringLiteral("/SessionData/"));
    }

    // Replaces any earlier window, so a reference from a previous call is no longer valid. The
    // doubles and pauses are not cleared and keep counting across windows.
    MainWindow &makeWindow(bool webAndCloudSwitch = false)
    {
        // The old window holds a pointer to the course model that the next line replaces, so it
        // has to go first.
        window.reset();
        courseModel = std::make_unique<CourseModel>(qApp);
        window = std::make_unique<MainWindow>(courseModel.get(), controller.get(), &zu, &nimb, settings.get(),
                                              &loans, appSettings.get(), resumeParser.get(), actions.get(),
                                              &style, variables.get(), nullptr, &spp, webAndCloudSwitch);
        // Pauses are recorded instead of waited for, which keeps tests fast and lets them check
        // the lengths. The callback captures the rig, so the rig must outlive the window.
        window->setPause([this](int ms) { pauses << ms; });
        window->setPreviousRegistrations(&registrations);
        return *window;
    }

    // Needs a window from makeWindow(); before that the pointer is null.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < window->courseList()->count(); ++row)
            texts << window->courseList()->item(row)->text();
        return texts;
    }

    // Declared first, so it is created before the constructor body uses relative paths and
    // destroyed after all other members.
    WorkingFolder folder;
    // Must stay declared before appSettings: QSettings may still write its file when destroyed,
    // and the directory has to exist then.
    QTemporaryDir userSettingsHome;
    std::unique_ptr<QSettings> appSettings;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<ActionList> actions;
    VoteEventsQt voteEvents;
    std::unique_ptr<VoteSessionStack> stack;
    std::unique_ptr<VoteSessionStackProcess> process;
    std::unique_ptr<ResumeSessionParser> resumeParser;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<CourseModel> courseModel;
    ServiceManagerDouble zu;
    ServiceManagerDouble nimb;
    RegistrationsFlag registrations;
    LoansRecorder loans;
    SppWindowDouble spp;
    StyleWhite style;
    QList<int> pauses;
    std::unique_ptr<MainWindow> window;
};

inline QString screenshotFolder()
{
    // The default is used only when the variable is unset, but it is worked out either way, so an
    // application object must already exist.
    const QString folder = qEnvironmentVariable(
        "BALLOTIX_SCREENSHOT_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    return folder;
}

inline bool shoot(QWidget &window, const QString &name)
{
    // The window must be exposed before it is grabbed. It stays shown afterwards, and false means
    // that it never appeared or that the picture could not be saved.
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    return window.grab().save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}
