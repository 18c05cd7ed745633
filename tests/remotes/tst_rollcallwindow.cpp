// The roll-call window and state with the built-in card board in a real
// QQuickWidget of the board module, the real session stack, Controller and
// toolbar; keys come in as the station's parser thread hands them to the
// roll-call session.

#include "core/lmsmanagement.h"
#include "core/windowplacement.h"
#include "engine/vote/voteelement.h"
#include "polling/controller/controller.h"
#include "polling/toolbarfixture.h"
#include "remotes/remoteidfilehandler.h"
#include "remotes/rollcall/rollcallgui.h"
#include "remotes/rollcall/rollcallmodel.h"
#include "remotes/rollcall/rollcallsession.h"
#include "remotes/rollcall/staterollcall.h"
#include "sessions/demographicsrun.h"
#include "sessions/votesessionstack.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"

#include <QAction>
#include <QFinalState>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QStateMachine>
#include <QtTest>

#include <cmath>

namespace {

// The field order matters, because tests build students by brace initialisation and the roster
// file is written in the same order of last name, first name, ID.
struct Student
{
    QString last, first, id;
};

// A course with a general roster, the polling core and the roll-call state
// in a machine of its own: idle, then roll call on a trigger, then done.
struct RollCallRig
{
    explicit RollCallRig(const QList<Student> &students, const QByteArray &remoteIds = QByteArray(),
                         unsigned cms = 1)
    {
        course = folder.folder.filePath(QStringLiteral("Classes/Math"));
        QDir().mkpath(course + QStringLiteral("/SessionData"));
        // The header row comes first and rows end in CRLF. classOf(1), for example, adds the row
        // "Student01, First, ID1".
        QByteArray roster = "! Lastname, Firstname, StudentID\r\n";
        for (const Student &s : students)
            roster += (s.last + ", " + s.first + ", " + s.id + "\r\n").toUtf8();
        writeFile(course + QStringLiteral("/roster.txt"), roster);
        // A null array, the default, means that no remote ID file exists. An empty but non-null
        // one would write an empty file, which is a different starting point for the model.
        if (!remoteIds.isNull())
            writeFile(RemoteIDFileHandler::filePath(course), remoteIds);
        BallotixSettings *settings = folder.settings.get();
        QVERIFY(settings->setCurrentCoursePath(course));
        settings->setCms(cms);
        // This is the time one page of the board stays up, and the reason the tests expect the
        // timer label to start at 30.
        settings->setClassRegistrationSeconds(30);
        settings->setClassRegistrationDetails(3);
        settings->setClassRegistrationStudents(false);
        timer.setSettings(settings);
        // LMSManagement is reached through one process-wide instance, so one left from before has
        // to go before the factory is called for this course. Deleting null does nothing, which
        // covers the first rig.
        delete LMSManagement::getInstance();
        LMSManagement::factory(cms, course);

        // The stack makes its roll-call session through this function, so key() can count on
        // finding a real RollCallSession as the current one.
        stack.setRollCallSessionMaker(
            [](RollCallModel *m, IVoteEvents *e) { return new RollCallSession(m, e); });
        toolbar = std::make_unique<BallotixLite>(qApp, &stack, parameters, settings, &demographics,
                                                 &demographicsRun, &actions, &timer, &baseEvents, &style);
        controller = std::make_unique<Controller>(settings, &stack, parameters, nullptr, nullptr, &actions);
        // The end of a roll call follows its stop without the production
        // wait; the machine still leaves the state by the finished session.
        controller->setRollCallFinishDelay(0);
        window = std::make_unique<RollCallGUI>(settings, controller.get(), &model, &voteEvents);
        // A fixed seed keeps the model's shuffling the same from run to run. The tests still ask
        // the model for each code instead of spelling codes out.
        model.setShuffleSeed(3);

        // The state keeps raw pointers to these objects. It belongs to the machine once addState()
        // has taken it, as do idle and done.
        rollCall = new StateRollCall(window.get(), controller.get(), &stack, toolbar.get());
        machine.addState(idle);
        machine.addState(rollCall);
        machine.addState(done);
        idle->addTransition(&start, &QAction::triggered, rollCall);
        // The machine leaves roll call only on the stop signal, so waitForEnd() depends on the
        // session having really been stopped and not merely on the window being closed.
        rollCall->addTransition(&voteEvents, &VoteEventsQt::voteStoppedSignal, done);
        machine.setInitialState(idle);
        // start() only schedules the entry into the first state. Without the wait below, a trigger
        // could fire before idle has its transition connected, and it would be lost.
        machine.start();
        QTRY_VERIFY(machine.configuration().contains(idle));
    }
    ~RollCallRig()
    {
        machine.stop();
        // The instance outlives the rig unless it is deleted here. A test may have deleted it
        // already, in which case this deletes null.
        delete LMSManagement::getInstance();
    }

    // Starts roll call; a shown window is then given the size at which its
    // board view is viewSize (none: the window keeps its own size).
    void startRollCall(const QSize &viewSize = QSize(1870, 880))
    {
        // The spy has to exist before the trigger, or a fast entry into the state would go
        // uncounted.
        QSignalSpy entered(rollCall, &QState::entered);
        start.trigger();
        QTRY_COMPARE(entered.count(), 1);
        // The test turns the pages itself, tick by tick.
        QCOMPARE(window->getPageTimer()->isActive(), window->isVisible() && LMSManagement::getInstance());
        // From here on only tick() moves the countdown, so a slow machine can't turn a page in the
        // middle of a test. Stopping a timer that never ran, as after a failed roster load, has no
        // effect.
        window->getPageTimer()->stop();
        // A default QSize() is -1 by -1 and therefore invalid, which is how a test asks for the
        // window's own size. A window that stayed hidden or has no board isn't resized either.
        if (viewSize.isValid() && window->isVisible() && window->sceneView())
            resizeView(viewSize);
    }
    void resizeView(const QSize &viewSize)
    {
        QWidget *view = window->sceneView()->widget();
        // The difference between window and view is the room taken by everything around the board.
        // Adding it to the wanted view size gives the window size, provided that surrounding room
        // stays the same.
        window->resize(viewSize + (window->size() - view->size()));
        QTRY_COMPARE(view->size(), viewSize);
    }
    // A key press on a remote, as the engine's parser thread passes it on.
    void key(const QString &remote, const QString &letters)
    {
        IVoteSession *session = stack.currentSession;
        // dynamic_cast turns a null pointer into null, so this fails both when there is no session
        // and when the current one is of another kind.
        QVERIFY(dynamic_cast<RollCallSession *>(session));
        // Each letter travels as a vote of its own with its own time, so a three-letter code takes
        // three addVote() calls in order, as three presses on a remote would.
        for (QChar c : letters)
            session->addVote(new VoteElement(boost::posix_time::microsec_clock::local_time(),
                                             remote.toStdString(), QString(c).toStdString(),
                                             IVoteConstants::MC, 0, true, false, -1, 0));
    }
    void keyCodeOf(const QString &remote, const QString &student)
    {
        // The code is looked up at the moment of the call, so the roll call must have filled the
        // model already.
        key(remote, model.getCodeOfStudent(student));
    }
    // Roll call ends after the stop, by the Controller's timer.
    void waitForEnd() { QTRY_VERIFY_WITH_TIMEOUT(machine.configuration().contains(done), 15000); }

    QString label(const char *name) const
    {
        // A missing label yields a text such as "<no timer>", so a failed comparison names the
        // label instead of crashing on a null pointer.
        auto *l = window->findChild<QLabel *>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    QStringList board()
    {
        // Functions written in QML take and return QVariant, so the result type given to
        // invokeMethod must be QVariant too. With no scene loaded the list is empty.
        QVariant result;
        QObject *root = window->sceneView() ? window->sceneView()->rootObject() : nullptr;
        if (root)
            QMetaObject::invokeMethod(root, "boardCodes", Q_RETURN_ARG(QVariant, result));
        return result.toStringList();
    }
    // Every card has sprung into its row (rows of the board, card height).
    bool settled(int rows, int cardHeight)
    {
        QObject *root = window->sceneView() ? window->sceneView()->rootObject() : nullptr;
        const int cells = board().size();
        // Cells run down the columns, so the row is the remainder by the number of rows. With 7
        // rows and a card height of 120, cell 9 is in row 2 and must rest at y 240, give or take
        // half a pixel.
        for (int cell = 0; root && cell < cells; ++cell) {
            auto *item = qobject_cast<QQuickItem *>(card(cell));
            if (item && std::abs(item->y() - (cell % rows) * cardHeight) > 0.5)
                return false;
        }
        // Without a scene the loop checks nothing, so that case has to answer false or a wait
        // would end before the board exists.
        return root != nullptr;
    }
    QObject *card(int cell)
    {
        QVariant card;
        QObject *root = window->sceneView() ? window->sceneView()->rootObject() : nullptr;
        // Stays null when there is no scene or cardAt gives no object for the cell, so callers
        // check the result before using it.
        if (root)
            QMetaObject::invokeMethod(root, "cardAt", Q_RETURN_ARG(QVariant, card), Q_ARG(QVariant, cell));
        return card.value<QObject *>();
    }
    void tick(int times)
    {
        // Each call stands for one second of the page timer, which startRollCall() has stopped.
        for (int i = 0; i < times; ++i)
            window->timetick();
    }

    // Members are built in the order written here: the folder supplies the settings and variables
    // used by actions and stack, and voteEvents comes before the model and stack that point to it.
    // Moving a member can hand out a pointer to something not yet built.
    PollingTestFolder folder;
    QString course;
    ActionList actions{folder.variables.get()};
    StyleWhite style;
    SessionsParameters *parameters = new SessionsParameters; // owned by the Controller
    VoteTimer timer{60, 20};
    BaseManagementEventsQt baseEvents;
    VoteEventsQt voteEvents;
    StoredDemographics demographics;
    RollCallModel model{&voteEvents};
    VoteSessionStack stack{&voteEvents, folder.settings.get(), &model};
    DemographicsRun demographicsRun;
    // These three are made in the constructor's body, because the settings and the LMSManagement
    // instance have to be set up first.
    std::unique_ptr<BallotixLite> toolbar;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<RollCallGUI> window;
    // Declared after the window, controller, toolbar and stack, so it is destroyed before them.
    // The states it owns point to those objects and must not outlive them.
    QStateMachine machine;
    QState *idle = new QState;
    StateRollCall *rollCall = nullptr;
    QFinalState *done = new QFinalState;
    QAction start;
};

QList<Student> classOf(int count)
{
    QList<Student> list;
    // The number in the last name is padded to two digits so that sorting by name keeps the
    // numeric order up to 99: Student02 comes before Student10. The ID is not padded. A count of 0
    // gives an empty list.
    for (int i = 1; i <= count; ++i)
        list << Student{QStringLiteral("Student%1").arg(i, 2, 10, QChar('0')), QStringLiteral("First"),
                        QStringLiteral("ID%1").arg(i)};
    return list;
}

QQuickItem *textItem(QObject *card, const char *name)
{
    // The search goes through the card's whole object tree by object name. A null card gives null,
    // so callers can pass on the result of card() unchecked.
    return card ? card->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}
QString textOf(QObject *card, const char *name)
{
    QQuickItem *item = textItem(card, name);
    // A missing item and an item without text both read as an empty string.
    return item ? item->property("text").toString() : QString();
}
// Where a text's lines begin and end, in the card's coordinates (the texts
// are as high as their lines).
qreal topOf(QObject *card, const char *name)
{
    QQuickItem *item = textItem(card, name);
    auto *cardItem = qobject_cast<QQuickItem *>(card);
    // The -1 for a missing item lies above any bottom edge the tests compare with, so "starts
    // below" checks fail instead of passing by accident.
    return item && cardItem ? item->mapToItem(cardItem, QPointF(0, 0)).y() : -1;
}
qreal bottomOf(QObject *card, const char *name)
{
    QQuickItem *item = textItem(card, name);
    auto *cardItem = qobject_cast<QQuickItem *>(card);
    // The huge value does the same for the lower edge: a missing item can't pass as ending above
    // something else.
    return item && cardItem ? item->mapToItem(cardItem, QPointF(0, item->height())).y() : 1e9;
}

QString idOf(int i)
{
    // The roster says "ID1" while the model is asked for "id1" and writes new registrations in
    // that lower-case form, so lookups in the tests go through this helper.
    return QStringLiteral("id%1").arg(i);
}

} // namespace

// Every test builds its own RollCallRig, with its own folder, session stack and state machine, so
// tests don't depend on the order they run in. Most end by closing the window and waiting for the
// machine to reach done, so the remote ID file is written before it is compared.
class TestRollCallWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // Shown for a roll call; a remote's registration arriving first is
    // counted once shown.
    void formAsDesigned()
    {
        RollCallRig rig(classOf(2));
        QCOMPARE(rig.window->windowTitle(), QStringLiteral("Roll Call Registration"));
        // The model holds no students at this point, so the signal must leave the count at 0/0.
        emit rig.voteEvents.unregisterRemoteSignal(QStringLiteral("00000001"));
        QCOMPARE(rig.label("registered"), QStringLiteral("0/0"));
        QCOMPARE(rig.label("timer"), QStringLiteral("30"));
        rig.startRollCall();
        QVERIFY(rig.window->isVisible());
        QCOMPARE(rig.label("registered"), QStringLiteral("0/2"));
        QCOMPARE(rig.label("groupLabel"), QStringLiteral("Group:"));
        QCOMPARE(rig.label("rollcallTimerLabel"), QStringLiteral("Time remaining:"));
        auto *close = rig.window->findChild<QPushButton *>(QStringLiteral("close"));
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QVERIFY(close->isEnabled());
        rig.keyCodeOf(QStringLiteral("00000001"), idOf(1));
        // The count is polled with the event loop running, since the label need not have changed
        // by the time key() returns.
        QTRY_COMPARE(rig.label("registered"), QStringLiteral("1/2"));
    }

    // Whole on its screen and centred there, at the scale the suite runs it
    // with (once at 1, once at 2): shrunk where the screen is smaller.
    void opensWholeOnItsScreen()
    {
        RollCallRig rig(classOf(4));
        rig.startRollCall(QSize());
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        const QRect frame = rig.window->frameGeometry();
        const QRect available = rig.window->screen()->availableGeometry();
        // Put together beforehand so that a failure reports both rectangles, which depend on the
        // screen the test runs on.
        const QString where = QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height())
                                  .arg(available.width())
                                  .arg(available.height());
        QVERIFY2(available.contains(frame), qPrintable(where));
        const QPoint off = frame.center() - available.center();
        // The window system may add a title bar the placement allowed for.
        QVERIFY2(qAbs(off.x()) <= 32 && qAbs(off.y()) <= 32, qPrintable(where));
        // Its buttons within reach.
        auto *close = rig.window->findChild<QPushButton *>(QStringLiteral("close"));
        QVERIFY(close && close->isVisible());
        QVERIFY(available.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
        // The scale factor is part of the file name, so the runs at different scales don't
        // overwrite each other's picture.
        QVERIFY(rig.window->grab().save(screenshotFolder() + QStringLiteral("/rollcall_on_screen_x") +
                                        qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")) +
                                        QStringLiteral(".png")));
        rig.window->closeClicked();
        rig.waitForEnd();
    }

    // The toolbar stays on top during roll call in the roll-call layout: the
    // window opens with its title bar free of it, wherever the instructor
    // left the toolbar over the spot where the window's title bar would be.
    void titleBarClearOfTheToolbar_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("over the title's middle") << QStringLiteral("middle");
        QTest::newRow("over the title's left end") << QStringLiteral("left");
        QTest::newRow("at the screen's top") << QStringLiteral("top");
    }
    void titleBarClearOfTheToolbar()
    {
        QFETCH(QString, where);
        RollCallRig rig(classOf(4));
        BallotixLite &toolbar = *rig.toolbar;
        toolbar.setWidgetLayout(0);
        toolbar.setProperty("displayWin", true);
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
        // Where the window's title bar opens when nothing is in the way.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // This widget is never shown. It only lends its size, so the title bar's height can be
        // worked out before the real window opens.
        QWidget probe;
        probe.resize(rig.window->size());
        const QRect titleBar = WindowPlacement::titleBarOf(&probe);
        const QRect frame = WindowPlacement::fitted(
            QSize(titleBar.width(), rig.window->height() + titleBar.height() + 2), available, available);
        // Centres the toolbar on the expected frame, 2 pixels below its top edge. With a frame
        // 1000 wide and a toolbar 300 wide, it starts 500 - 150 = 350 pixels from the frame's
        // left.
        QPoint at = frame.topLeft() + QPoint(frame.width() / 2 - toolbar.width() / 2, 2);
        // Each of the other cases changes one coordinate only: "left" keeps the height over the
        // title bar, and "top" keeps the toolbar horizontally centred.
        if (where == QLatin1String("left"))
            at.setX(frame.left() + 4);
        else if (where == QLatin1String("top"))
            at.setY(available.top());
        toolbar.move(at);
        // The window system may carry out the move later, and starting roll call before that would
        // test a different toolbar position.
        QTRY_COMPARE(toolbar.frameGeometry().topLeft(), at);

        rig.startRollCall(QSize());
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        // Roll call has switched the toolbar away from layout 0 set above, so its frame must be
        // read after this point and not reused from before.
        QCOMPARE(toolbar.layoutMode(), 6);
        const QRect title = WindowPlacement::titleBarOf(rig.window.get());
        const QString place = QStringLiteral("title bar %1,%2 %3x%4, toolbar %5,%6 %7x%8")
                                  .arg(title.x())
                                  .arg(title.y())
                                  .arg(title.width())
                                  .arg(title.height())
                                  .arg(toolbar.frameGeometry().x())
                                  .arg(toolbar.frameGeometry().y())
                                  .arg(toolbar.frameGeometry().width())
                                  .arg(toolbar.frameGeometry().height());
        // An empty title bar rectangle would overlap nothing, and the check after this one would
        // then prove nothing.
        QVERIFY2(title.height() > 0, qPrintable(place));
        QVERIFY2(!title.intersects(toolbar.frameGeometry()), qPrintable(place));
        // Nor does the toolbar cover a card.
        QVERIFY2(!rig.window->frameGeometry().intersects(toolbar.frameGeometry()), qPrintable(place));
        QVERIFY2(available.contains(title), qPrintable(place));
        // Uniting the frame with the inner geometry covers the window both with and without the
        // decoration around it.
        QVERIFY2(available.contains(rig.window->frameGeometry().united(rig.window->geometry())),
                 qPrintable(place));
        auto *close = rig.window->findChild<QPushButton *>(QStringLiteral("close"));
        QVERIFY(close && close->isVisible());
        QVERIFY(available.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
        // The whole screen is grabbed here, not just the window, so the toolbar is raised to make
        // sure the picture shows both.
        toolbar.raise();
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
            screenshotFolder() + QStringLiteral("/rollcall_toolbar_") + where + QStringLiteral("_x") +
            qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")) + QStringLiteral(".png")));
        rig.window->closeClicked();
        rig.waitForEnd();
    }

    // The board is laid out for the window as it is shown, and again when
    // it is resized: whole cards at their own size inside the view, as many
    // as fit. The roll-call session runs meanwhile and is finished at the end.
    void boardFitsTheWindow()
    {
        RollCallRig rig(classOf(12));
        QList<int> statusAtStop;
        // The status is read while the signal is being emitted, because the stack no longer has a
        // current session once the roll call is over. A -1 would mean it was already gone at the
        // stop.
        QObject::connect(&rig.voteEvents, &VoteEventsQt::voteStoppedSignal, [&] {
            statusAtStop << (rig.stack.currentSession ? int(rig.stack.currentSession->getVoteStatus()) : -1);
        });
        rig.startRollCall(QSize());
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QCOMPARE(rig.window->size(), QSize(RollCallGUI::defaultWidth, RollCallGUI::defaultHeight));
        QCOMPARE(rig.stack.currentSession->getVoteStatus(), IVoteSessionMutators::Running);
        // Registered before the layout checks so that the card in cell 0 is a registered one in
        // both passes.
        rig.keyCodeOf(QStringLiteral("1A2B3C4D"), idOf(1));
        QTRY_COMPARE(rig.label("registered"), QStringLiteral("1/12"));
        for (const char *name : {"rollcallAddTime", "rollcallSubtractTime"}) {
            auto *button = rig.window->findChild<QPushButton *>(QLatin1String(name));
            QVERIFY(button);
            QVERIFY(button->width() >= 24 && button->height() >= 24);
        }

        // The first pass has an invalid size and checks the window as it opened. The second
        // resizes it and expects the same board to be laid out afresh.
        for (const QSize &windowSize : {QSize(), QSize(1240, 900)}) {
            if (windowSize.isValid())
                rig.window->resize(windowSize);
            QWidget *view = rig.window->sceneView()->widget();
            // The scene's root follows the view with a delay, and the number of cells depends on
            // its size, so both dimensions must have arrived before cells are counted.
            QTRY_COMPARE(rig.window->sceneView()->rootObject()->property("width").toInt(), view->width());
            QTRY_COMPARE(rig.window->sceneView()->rootObject()->property("height").toInt(), view->height());
            // Cards are 210 by 120 pixels, and integer division drops any that would be cut off. A
            // view of 1000 by 700 holds 4 columns and 5 rows, which makes 20 cells.
            const int columns = view->width() / 210;
            const int rows = view->height() / 120;
            QTRY_COMPARE(rig.board().size(), columns * rows);
            // With fewer than 12 cells the class would spill onto a second page, and the expected
            // list and the 1/1 below would no longer apply.
            QVERIFY(columns * rows >= 12);
            QStringList expected;
            for (int i = 1; i <= 12; ++i)
                expected << rig.model.getCodeOfStudent(idOf(i));
            QCOMPARE(rig.board().mid(0, 12), expected);
            QCOMPARE(rig.label("group"), QStringLiteral("1/1"));
            // Cards move to their places in an animation, so positions are only measured once they
            // have come to rest.
            QTRY_VERIFY_WITH_TIMEOUT(rig.settled(rows, 120), 20000);
            const QRect shown(view->mapTo(rig.window.get(), QPoint()), view->size());
            for (int cell = 0; cell < 12; ++cell) {
                auto *card = qobject_cast<QQuickItem *>(rig.card(cell));
                QVERIFY(card);
                // One scene pixel to a window pixel: the card is its own size.
                const QRectF inScene = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
                QCOMPARE(inScene.size(), QSizeF(210, 120));
                // Scene coordinates start at the view's corner, so they are shifted by the view's
                // position to compare them with a rectangle in window coordinates.
                QVERIFY(shown.contains(inScene.translated(shown.topLeft()).toRect()));
            }
            // A registered card's remote ID sits below the student-ID line.
            QObject *registered = rig.card(0);
            QTRY_COMPARE(textOf(registered, "codeText"), QStringLiteral("ID:1A2B3C4D"));
            QVERIFY(bottomOf(registered, "idText") <= topOf(registered, "codeText"));
            saveScreenshot(
                *rig.window,
                QStringLiteral("rollcall_window_%1x%2").arg(rig.window->width()).arg(rig.window->height()));
        }
        rig.window->closeClicked();
        rig.waitForEnd();
        // A list rather than a single value also proves that the stop was signalled exactly once.
        QCOMPARE(statusAtStop, QList<int>{IVoteSessionMutators::Finished});
    }

    // Long names and IDs stay one line each on their card, elided, and the
    // code below them shrinks to the room left: no line runs under another,
    // whichever fonts are installed.
    void longNamesStayOnTheirCard()
    {
        QList<Student> students = classOf(3);
        students[0].last = QStringLiteral("Vanderbergh-Montgomery-Featherstonehaugh");
        students[0].first = QStringLiteral("Maximiliana Alexandrina Josephine");
        students[1].last = QStringLiteral("Wu");
        RollCallRig rig(students);
        rig.startRollCall(QSize());
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        // The window keeps its own size here, so the number of rows is worked out from the view's
        // height.
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(rig.window->sceneView()->widget()->height() / 120, 120), 20000);
        for (int cell = 0; cell < 3; ++cell) {
            QObject *card = rig.card(cell);
            QVERIFY(card);
            QQuickItem *geometry = textItem(card, "cardGeometry");
            QVERIFY(geometry);
            // Carries the lower edge of the line before, so each text must start where the
            // previous one ended or further down.
            qreal previousBottom = 0;
            for (const char *name : {"surnameText", "nameText", "idText"}) {
                QQuickItem *text = textItem(card, name);
                QVERIFY(text);
                QCOMPARE(text->property("lineCount").toInt(), 1);
                QVERIFY2(topOf(card, name) >= previousBottom, name);
                previousBottom = bottomOf(card, name);
                // Inside the card's frame, long ones elided at its edge.
                const QRectF inCard =
                    text->mapRectToItem(geometry, QRectF(0, 0, text->width(), text->height()));
                QVERIFY(inCard.right() <= geometry->width());
                // The content width is that of the text after eliding. Half a pixel is allowed for
                // rounding in font metrics.
                QVERIFY(text->property("contentWidth").toReal() <= text->width() + 0.5);
            }
            // The code's glyphs below the ID line and inside the card.
            QQuickItem *code = textItem(card, "codeText");
            QVERIFY(code);
            const qreal painted = code->property("paintedHeight").toReal();
            // The code's font has to shrink until its painted height fits the item, so the failure
            // message gives both heights.
            QVERIFY2(painted <= code->height() + 0.5,
                     qPrintable(QStringLiteral("%1 of %2").arg(painted).arg(code->height())));
            // Works out where the glyphs start when they sit at the bottom of their item. With a
            // top at 70, a height of 40 and a painted height of 30, they start at 80.
            QVERIFY(topOf(card, "codeText") + code->height() - painted >= previousBottom - 0.5);
            QVERIFY(code->property("contentWidth").toReal() <= code->width() + 0.5);
            QVERIFY(
                bottomOf(card, "codeText") <=
                geometry->mapToItem(qobject_cast<QQuickItem *>(card), QPointF(0, geometry->height())).y());
        }
        QObject *longest = nullptr;
        // Looked up by name because the board is sorted: Student03 comes before the long name, so
        // student 0 of the list is not in cell 0.
        for (int cell = 0; cell < 3; ++cell)
            if (textOf(rig.card(cell), "surnameText") == students.at(0).last)
                longest = rig.card(cell);
        QVERIFY(longest);
        QVERIFY(textItem(longest, "surnameText")->property("truncated").toBool());
        QVERIFY(!textOf(longest, "codeText").isEmpty());
        saveScreenshot(*rig.window, QStringLiteral("rollcall_long_names"));
        rig.window->closeClicked();
        rig.waitForEnd();
    }

    void pagesFollowTheBoard()
    {
        // Student 3's registration is in the file already.
        RollCallRig rig(classOf(60), "\"#0A0B0C03\",\"ID3\"\r\n");
        rig.startRollCall();
        QVERIFY(rig.window->isVisible());
        QCOMPARE(rig.window->sceneView()->status(), IRollCallBoard::Ready);
        // One student counts from the start because the remote ID file given to the rig already
        // holds his registration.
        QCOMPARE(rig.label("registered"), QStringLiteral("1/60"));
        QCOMPARE(rig.label("group"), QStringLiteral("1/2"));
        QCOMPARE(rig.label("timer"), QStringLiteral("30"));
        QVERIFY(rig.label("info").contains("3-letter code"));
        QStringList board = rig.board();
        // The default view of 1870 by 880 holds 1870 / 210 = 8 columns and 880 / 120 = 7 rows,
        // which is 56 cells. Sixty students therefore need two pages.
        QCOMPARE(board.size(), 56);
        // Sorted by last name, down the first column first.
        QCOMPARE(board.at(0), rig.model.getCodeOfStudent(idOf(1)));
        // With 7 rows, index 7 is the top of the second column and shows the eighth student.
        QCOMPARE(board.at(7), rig.model.getCodeOfStudent(idOf(8)));
        QCOMPARE(board.at(55), rig.model.getCodeOfStudent(idOf(56)));
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(7, 120), 20000);
        saveScreenshot(*rig.window, "rollcall_first_page");

        // 30 seconds count down to 0; the next tick turns the page.
        rig.tick(30);
        QCOMPARE(rig.label("timer"), QStringLiteral("00"));
        QCOMPARE(rig.label("group"), QStringLiteral("1/2"));
        rig.tick(1);
        QCOMPARE(rig.label("timer"), QStringLiteral("30"));
        QCOMPARE(rig.label("group"), QStringLiteral("2/2"));
        board = rig.board();
        // The second page takes up at student 57, right after the 56 of the first, and has four
        // students in cells 0 to 3.
        QCOMPARE(board.at(0), rig.model.getCodeOfStudent(idOf(57)));
        QCOMPARE(board.at(3), rig.model.getCodeOfStudent(idOf(60)));
        // Cells beyond the last student stay on the board with an empty code.
        QCOMPARE(board.at(4), QString());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(7, 120), 20000);
        saveScreenshot(*rig.window, "rollcall_second_page");
        // Thirty ticks bring the countdown to 0 and the thirty-first turns the page. After the
        // last group the board returns to the first.
        rig.tick(31);
        QCOMPARE(rig.label("group"), QStringLiteral("1/2"));
        QCOMPARE(rig.board().at(0), rig.model.getCodeOfStudent(idOf(1)));

        rig.keyCodeOf("1A2B3C4D", idOf(5));
        QTRY_COMPARE(rig.label("registered"), QStringLiteral("2/60"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(7, 120), 20000);
        saveScreenshot(*rig.window, "rollcall_registered");
        rig.window->closeClicked();
        rig.waitForEnd();
        QVERIFY(!rig.window->isVisible());
        // The line that was in the file keeps its spelling "ID3", while the new registration is
        // added after it with the lower-case ID.
        QCOMPARE(readFile(RemoteIDFileHandler::filePath(rig.course)),
                 QByteArray("\"#0A0B0C03\",\"ID3\"\r\n\"#1A2B3C4D\",\"id5\"\r\n"));
    }

    void timeButtons_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("group");
        // The expected times fit a step of 20 seconds with one more second taken off: 5 + 20 - 1 =
        // 24.
        QTest::newRow("add at 5") << 5 << "rollcallAddTime"
                                  << "24"
                                  << "1/2";
        // Likewise 25 - 20 - 1 = 4, shown with a leading zero.
        QTest::newRow("subtract at 25") << 25 << "rollcallSubtractTime"
                                        << "04"
                                        << "1/2";
        // Here 15 - 20 falls below zero, so the next group comes up with its full 30 seconds
        // instead of a negative time.
        QTest::newRow("subtract at 15 turns the page") << 15 << "rollcallSubtractTime"
                                                       << "30"
                                                       << "2/2";
    }
    void timeButtons()
    {
        QFETCH(int, at);
        QFETCH(QString, button);
        QFETCH(QString, shown);
        QFETCH(QString, group);
        RollCallRig rig(classOf(60));
        rig.startRollCall();
        // Counts down from 30 to the wanted time: 25 ticks for the row that clicks at 5.
        rig.tick(30 - at);
        QCOMPARE(rig.label("timer"), QString::number(at).rightJustified(2, '0'));
        auto *b = rig.window->findChild<QPushButton *>(button);
        QVERIFY(b);
        b->click();
        QCOMPARE(rig.label("timer"), shown);
        QCOMPARE(rig.label("group"), group);
        // Running out of time through the button turns the page and must not end the roll call
        // while students are still unregistered.
        QVERIFY(!rig.window->isClosing());
    }

    // Escape ends the roll call wherever the focus is, the board's view
    // (where a click on a card leaves it) too.
    void escapeFromTheBoardCloses()
    {
        RollCallRig rig(classOf(2));
        rig.startRollCall(QSize());
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        // QApplication reports a focus widget only for the active window, so without this the wait
        // for the focus could fail.
        QApplication::setActiveWindow(rig.window.get());
        QVERIFY(rig.window->sceneView());
        QWidget *view = rig.window->sceneView()->widget();
        view->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), view);
        // The key goes to the board's view and not to the window, so the test fails if the view
        // swallows Escape.
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(rig.window->isClosing());
        rig.waitForEnd();
    }

    // A roster without students: no group to show.
    void emptyRosterShowsNoGroup()
    {
        RollCallRig rig(classOf(0));
        rig.startRollCall(QSize());
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        // The board is loaded even with nobody to show, so the 0/0 below comes from a working
        // window and not from a failed one.
        QTRY_VERIFY(rig.window->sceneView() && rig.window->sceneView()->rootObject());
        QCOMPARE(rig.label("registered"), QStringLiteral("0/0"));
        QCOMPARE(rig.label("group"), QStringLiteral("0/0"));
        saveScreenshot(*rig.window, QStringLiteral("rollcall-empty-roster"));
        rig.window->closeClicked();
        rig.waitForEnd();
    }

    void closesOnceEverybodyIsRegistered_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Each entry is a remote and a student number joined by a colon, so "00000002:2" means
        // that remote 00000002 keys the code of id2.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("written");
        // These belong to nobody on the roster and differ in letter case, length and form. They
        // must come back in the written file byte for byte.
        const QByteArray others = "\"#1a2b3c4d\",\"lower\"\r\n"
                                  "\"#1A2B3C4D5E6F\",\"twelve\"\r\n"
                                  "\"#6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab\",\"cloud\"\r\n";
        // The student "gone" is in the file but not on the roster, so he counts neither as
        // registered nor as missing, and the two keyed students are enough to close.
        QTest::newRow("both keyed; others kept, a file-only student no hindrance")
            << QByteArray(others + "\"#0000000A\",\"gone\"\r\n") << QStringList{"00000001:1", "00000002:2"}
            << true
            << QByteArray(others +
                          "\"#0000000A\",\"gone\"\r\n\"#00000001\",\"id1\"\r\n\"#00000002\",\"id2\"\r\n");
        // Both lines name the same student, as case in IDs makes no difference. He counts once,
        // the total stays at 1/2 and the window must stay open. Both lines keep their spelling in
        // the file.
        QTest::newRow("one student with two remotes in the file")
            << QByteArray("\"#00000011\",\"ID1\"\r\n\"#00000012\",\"id1\"\r\n") << QStringList{} << false
            << QByteArray("\"#00000011\",\"ID1\"\r\n\"#00000012\",\"id1\"\r\n");
    }
    void closesOnceEverybodyIsRegistered()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, keys);
        QFETCH(bool, closes);
        QFETCH(QByteArray, written);
        RollCallRig rig(classOf(2), file);
        rig.startRollCall();
        for (const QString &k : keys)
            rig.keyCodeOf(k.section(':', 0, 0), idOf(k.section(':', 1).toInt()));
        const QString expected = closes ? QStringLiteral("2/2") : QStringLiteral("1/2");
        QTRY_COMPARE(rig.label("registered"), expected);
        // The page time still runs out first.
        rig.tick(30);
        QVERIFY(!rig.window->isClosing());
        // A complete class is acted on only when the page would turn, so the closing comes with
        // the thirty-first tick and not with the last registration.
        rig.tick(1);
        QCOMPARE(rig.window->isClosing(), closes);
        if (!closes) {
            // With somebody still missing a new page time begins, and the test has to end the roll
            // call itself with Escape.
            QCOMPARE(rig.label("timer"), QStringLiteral("30"));
            QTest::keyClick(rig.window.get(), Qt::Key_Escape);
            QVERIFY(rig.window->isClosing());
        }
        auto *close = rig.window->findChild<QPushButton *>("close");
        QCOMPARE(close->text(), QStringLiteral("Closing..."));
        QVERIFY(!close->isEnabled());
        // A second Escape while closing changes nothing.
        QTest::keyClick(rig.window.get(), Qt::Key_Escape);
        rig.waitForEnd();
        QCOMPARE(readFile(RemoteIDFileHandler::filePath(rig.course)), written);
        // The window is reused for later roll calls, so the button has to be back in its first
        // state after the end.
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QVERIFY(close->isEnabled());
        // The end also empties the model and drops the session, so nothing of this class is
        // carried into the next roll call.
        QCOMPARE(rig.model.getStudentCount(), 0);
        QCOMPARE(rig.stack.currentSession, nullptr);
    }

    void failedRosterLoadLeavesTheFile_data()
    {
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<bool>("noRoster");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("shown");
        // The rig only writes roster.txt, so with this cms value the roster file looked for
        // doesn't exist. The window then stays hidden.
        QTest::newRow("roster file missing") << 2u << false << "|File gb_export.csv not found|" << false;
        // Here the window does open, but with an empty count and a page timer that isn't running.
        QTest::newRow("no roster at all") << 1u << true << "|Pointer to LMS is NULL|" << true;
    }
    void failedRosterLoadLeavesTheFile()
    {
        QFETCH(unsigned, cms);
        QFETCH(bool, noRoster);
        QFETCH(QString, box);
        QFETCH(bool, shown);
        const QByteArray file = "\"#1A2B3C4D\",\"id1\"\r\n";
        RollCallRig rig(classOf(3), file, cms);
        // Undoes the factory call of the rig's constructor, so that roll call starts without an
        // instance.
        if (noRoster)
            delete LMSManagement::getInstance();
        // Has to exist before the start, because the message box it records comes up while the
        // roll-call state is being entered.
        MessageBoxAnswerer answerer;
        QSignalSpy timerOverride(rig.controller.get(), &Controller::rollCallTimerOverrideSignal);
        rig.startRollCall();
        QCOMPARE(answerer.seen, QStringList{box});
        QCOMPARE(rig.window->isVisible(), shown);
        if (shown) {
            QCOMPARE(rig.label("registered"), QStringLiteral("0/0"));
            rig.window->closeClicked();
            QVERIFY(rig.window->isClosing());
        }
        // Roll call is stopped either way (the stop gives the timer back).
        QTRY_COMPARE(timerOverride.count(), 2);
        QCOMPARE(timerOverride.last().at(0).toBool(), false);
        rig.waitForEnd();
        // A failed load leaves the model without students, and saving that over the file would
        // lose the registrations of the whole class.
        QCOMPARE(readFile(RemoteIDFileHandler::filePath(rig.course)), file);
    }

    void markupIsShownAsText()
    {
        RollCallRig rig({{"<img src=x>", "<b>Bold</b>", "ID1"}, {"Plain", "Ann", "ID2"}});
        rig.startRollCall();
        QObject *root = rig.window->sceneView()->rootObject();
        QVERIFY(root);
        int found = 0;
        // The cards on the board (those of a board laid out before the
        // window's size was set are still being destroyed).
        for (int cell = 0; cell < rig.board().size(); ++cell) {
            QObject *card = rig.card(cell);
            // A cell without a card contributes an empty list. Both branches need the same type,
            // which is why the empty list is spelled out.
            for (QObject *o : card ? card->findChildren<QObject *>() : QList<QObject *>()) {
                // Objects without a text property give an invalid QVariant, which reads as an
                // empty string and matches neither pattern.
                const QString text = o->property("text").toString();
                if (text.contains("<img") || text.contains("<b>")) {
                    ++found;
                    QCOMPARE(o->property("textFormat").toInt(), 0); // Text.PlainText
                }
            }
        }
        // The surname and the first name are separate items, so one student accounts for both. The
        // count also makes sure the loop didn't pass by finding nothing.
        QCOMPARE(found, 2);
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(7, 120), 20000);
        saveScreenshot(*rig.window, "rollcall_markup_as_text");
        rig.window->closeClicked();
        rig.waitForEnd();
    }

    void takeoversAreShownAtTheEnd()
    {
        RollCallRig rig(classOf(3));
        rig.startRollCall();
        rig.keyCodeOf("0000000A", idOf(2));
        // The same student's code from a second remote moves his registration to it, so the count
        // stays at 1 instead of rising to 2.
        rig.keyCodeOf("0000000B", idOf(2));
        QTRY_COMPARE(rig.label("registered"), QStringLiteral("1/3"));
        rig.window->closeClicked();
        rig.waitForEnd();
        // The notice appears after the roll call has ended and doesn't block, so the test can read
        // it and close it itself.
        QMessageBox *notice = rig.window->lastNotice();
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(
                     "Student02, First (id2): remote 0000000A was replaced by remote 0000000B"),
                 qPrintable(notice->text()));
        saveScreenshot(*notice, "rollcall_takeover_notice");
        notice->close();
        // Only the remote that keyed last is written, and the replaced one leaves no line behind.
        QCOMPARE(readFile(RemoteIDFileHandler::filePath(rig.course)),
                 QByteArray("\"#0000000B\",\"id2\"\r\n"));
    }
};

// Widgets need a full QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestRollCallWindow)
#include "tst_rollcallwindow.moc"
