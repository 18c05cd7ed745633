/*
 * Drives the two Qt event bridges from a worker thread and checks that each call comes out as the
 * matching signal on the test's own thread. Most tests connect a Recorder by signal name, make one
 * call through runOnWorker, check that nothing has arrived yet, and then spin the event loop until
 * the delivery lands. The data rows carry a number that callVoteEvent or callBaseEvent turns into
 * the call, so rows and switch cases must stay in step. The last two tests put a real VoteSession
 * in front of the bridge, once from a worker and once from the test thread.
 */
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/votesession.h"
#include "votetestsupport.h"

#include <QMetaMethod>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <functional>
#include <thread>

namespace {

// Guards the list while the handler is installed, since Qt calls the handler on whichever thread
// logs, here the worker. The test body clears and compares the list without the lock, before the
// worker starts and after it has been joined.
QMutex messagesMutex;
QStringList messages;

// Stands in for Qt's message handler during one bridge call. The message type is ignored, so a
// line is kept whatever its severity, and lines of other categories are dropped rather than
// printed while it is installed.
void captureMessages(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    // qstrcmp accepts a null category, which a message logged without a context may carry, and
    // treats it as different.
    if (qstrcmp(context.category, "bx7Category") != 0)
        return;
    QMutexLocker lock(&messagesMutex);
    messages << text;
}

// Runs the call on a thread of its own and joins it. A plain thread: waiting
// on a QThread that has already finished orders the two threads only
// through Qt's own futex, which ThreadSanitizer cannot see, so what the
// worker wrote would be reported as racing with what the test reads next.
void runOnWorker(const std::function<void()> &call)
{
    // The lambdas passed in capture locals of the test by reference, so the join must come before
    // this function returns. After it, direct effects of the call are complete, while queued
    // deliveries still wait for the event loop of the test thread.
    std::thread worker(call);
    worker.join();
}

} // namespace

// Receives every relayed signal on the GUI thread.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // One entry per delivery, so the size counts deliveries and each entry tells where the slot
    // ran. It has no lock, because an automatic connection runs the slot on the thread the
    // recorder lives on.
    QList<QThread *> threads;

public slots:
    // Takes no arguments, and Qt lets a slot have fewer parameters than the signal, so this one
    // slot fits signals of any signature.
    void record() { threads << QThread::currentThread(); }
};

class TestBridges : public QObject
{
    Q_OBJECT
private:
    // Connects the named signal of the bridge to the recorder, queued or
    // direct as Qt decides from the threads.
    static bool connectToRecorder(QObject *bridge, const char *signature, Recorder *recorder)
    {
        // The signal is looked up by its text because the data rows name it as a string. A name
        // the bridge doesn't declare gives index -1 and false, which fails the caller's QVERIFY
        // instead of leaving it waiting for a delivery.
        const QMetaObject *meta = bridge->metaObject();
        const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
        if (index < 0)
            return false;
        const QMetaMethod slot =
            recorder->metaObject()->method(recorder->metaObject()->indexOfSlot("record()"));
        // The connection type is left at its automatic default. Qt then decides at each emission,
        // comparing the emitting thread with the receiver's, so the same connection queues for a
        // worker and calls directly on the test thread.
        return bool(QObject::connect(bridge, meta->method(index), recorder, slot));
    }

    // Makes the call that belongs to a row of voteEventsReachTheGuiThreadQueued_data. The literals
    // here must equal the row's expected arguments, and an op without a case calls nothing, so the
    // test would run into its wait timeout.
    static void callVoteEvent(IVoteEvents *events, int op)
    {
        switch (op) {
        case 0:
            events->voteAnswerReceived(QStringLiteral("12345670"), true, 3, 5);
            break;
        case 1:
            events->voteAnswerReceived(QStringLiteral("ABCDEF89"), false, 0, 12);
            break;
        case 2:
            events->voteStarted();
            break;
        case 3:
            events->voteStopping();
            break;
        case 4:
            events->voteStopped();
            break;
        case 5:
            events->registerRemote(QStringLiteral("KQ"), QStringLiteral("12345670"));
            break;
        case 6:
            events->unregisterRemote(QStringLiteral("12345670"));
            break;
        case 7:
            events->captureRemoteID(QStringLiteral("C"), QStringLiteral("ABCDEF89"));
            break;
        }
    }

    // Here op is the position of the signal in the rows list of
    // baseEventsReachTheGuiThreadQueued_data. Inserting a case or a row in the middle shifts every
    // later pair, so both lists must change together.
    static void callBaseEvent(IBaseManagementEvents *events, int op)
    {
        switch (op) {
        case 0:
            events->baseOpening();
            break;
        case 1:
            events->baseIsOpen();
            break;
        case 2:
            events->baseDisconnected();
            break;
        case 3:
            events->basePingFailed();
            break;
        case 4:
            events->frequenciesAreFree();
            break;
        case 5:
            events->frequenciesAreOccupied();
            break;
        case 6:
            // The call carries two strings, but the signal expected for it has no parameters; the
            // test checks that the spy recorded an empty argument list.
            events->instructorRemoteCommandReceived("12345670", "A");
            break;
        case 7:
            events->instructorRemoteCommandStartStopSelect();
            break;
        case 8:
            events->instructorRemoteCommandShowResults();
            break;
        case 9:
            events->instructorRemoteCommandNext();
            break;
        case 10:
            events->instructorRemoteCommandPrev();
            break;
        case 11:
            events->instructorRemoteCommandSelectAnswer();
            break;
        case 12:
            events->instructorRemoteCommandLeft();
            break;
        case 13:
            events->instructorRemoteCommandRight();
            break;
        case 14:
            events->instructorRemoteCommandUp();
            break;
        case 15:
            events->instructorRemoteCommandDown();
            break;
        case 16:
            events->instructorRemoteCommandPrevBis();
            break;
        case 17:
            events->instructorRemoteCommandNextBis();
            break;
        case 18:
            events->instructorRemoteCommandUnrecognized();
            break;
        case 19:
            events->instructorRemoteCommandPressedTwice();
            break;
        }
    }

private slots:
    void voteEventsReachTheGuiThreadQueued_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QVariantList>("arguments");
        // Row 0 makes callVoteEvent pass "12345670", true, 3 and 5, and the spy must record these
        // four values in this order. Row 1 uses the same signal with the flag false and index 0,
        // so a bridge that fixed either value would fail one of the two.
        QTest::newRow("self-paced vote") << 0 << QByteArray("voteAnswerReceivedSignal(QString,bool,int,int)")
                                         << QVariantList{QStringLiteral("12345670"), true, 3, 5};
        QTest::newRow("plain vote") << 1 << QByteArray("voteAnswerReceivedSignal(QString,bool,int,int)")
                                    << QVariantList{QStringLiteral("ABCDEF89"), false, 0, 12};
        QTest::newRow("started") << 2 << QByteArray("voteStartedSignal()") << QVariantList();
        QTest::newRow("stopping") << 3 << QByteArray("voteStoppingSignal()") << QVariantList();
        QTest::newRow("stopped") << 4 << QByteArray("voteStoppedSignal()") << QVariantList();
        QTest::newRow("register") << 5 << QByteArray("registerRemoteSignal(QString,QString)")
                                  << QVariantList{QStringLiteral("KQ"), QStringLiteral("12345670")};
        QTest::newRow("unregister") << 6 << QByteArray("unregisterRemoteSignal(QString)")
                                    << QVariantList{QStringLiteral("12345670")};
        QTest::newRow("capture") << 7 << QByteArray("captureRemoteIDSignal(QString,QString)")
                                 << QVariantList{QStringLiteral("C"), QStringLiteral("ABCDEF89")};
    }

    void voteEventsReachTheGuiThreadQueued()
    {
        QFETCH(int, op);
        QFETCH(QByteArray, signal);
        QFETCH(QVariantList, arguments);
        VoteEventsQt bridge;
        QVERIFY(bridge.parent() == nullptr);
        Recorder recorder;
        QVERIFY(connectToRecorder(&bridge, signal.constData(), &recorder));
        const QByteArray spySignal = "2" + signal; // SIGNAL() form
        // A spy records through a direct connection, in the emitting thread, so it already holds
        // the call when the worker is joined. The recorder is what shows the queued path.
        QSignalSpy spy(&bridge, spySignal.constData());
        QVERIFY(spy.isValid());

        runOnWorker([&] { callVoteEvent(&bridge, op); });
        // Emitted on the worker, not yet delivered: the call was queued.
        QCOMPARE(recorder.threads.size(), 0);
        // Runs the event loop until the queued slot call is delivered, or fails after Qt's default
        // timeout. A plain compare would still see 0 here.
        QTRY_COMPARE(recorder.threads.size(), 1);
        QCOMPARE(recorder.threads.first(), QThread::currentThread());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first(), arguments);
    }

    void baseEventsReachTheGuiThreadQueued_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QString>("debugLine");
        // The index in this list is the op, for example basePingFailedSignal() at index 3 and case
        // 3 in callBaseEvent. The second text is compared letter for letter with what the bridge
        // logs, and it doesn't follow one pattern in all rows, so it can't be derived from the
        // signal name.
        const QList<QPair<const char *, const char *>> rows{
            {"baseOpeningSignal()", "BaseManagementEventsQt::baseOpening()"},
            {"baseIsOpenSignal()", "BaseManagementEventsQt::baseIsOpen()"},
            {"baseDisconnectedSignal()", "BaseManagementEventsQt::baseDisconnected()"},
            {"basePingFailedSignal()", "BaseManagementEventsQt::basePingFailed()"},
            {"frequenciesAreFreeSignal()", "BaseManagementEventQt::frequenciesAreFree()"},
            {"frequenciesAreOccupiedSignal()", "BaseManagementEventsQt::frequenciesAreOccupied()"},
            {"instructorRemoteCommandReceivedSignal()",
             "BaseManagementEventsQt::instructorRemoteCommandReceived()"},
            {"instructorRemoteCommandStartStopSelectSignal()",
             "BaseManagementEventsQt::instructorRemoteCommandStartStopSelect()"},
            {"instructorRemoteCommandShowResultsSignal()",
             "BaseManagementEventsQt::instructorRemoteCommandShowResults()"},
            {"instructorRemoteCommandNextSignal()", "BaseManagementEventsQt::instructorRemoteCommandNext()"},
            {"instructorRemoteCommandPrevSignal()", "BaseManagementEventsQt::instructorRemoteCommandPrev()"},
            {"instructorRemoteCommandSelectAnswerSignal()",
             "BaseManagementEventsQt::instructorRemoteCommandSelectAnswer()"},
            {"instructorRemoteCommandLeftSignal()", "BaseManagementEventsQt::instructorRemoteCommandLeft()"},
            {"instructorRemoteCommandRightSignal()",
             "BaseManagementEventsQt::instructorRemoteCommandRight()"},
            {"instructorRemoteCommandUpSignal()", "BaseManagementEventsQt::instructorRemoteCommandUp()"},
            {"instructorRemoteCommandDownSignal()", "BaseManagementEventsQt::instructorRemoteCommandDown()"},
            {"instructorRemoteCommandPrevBisSignal()",
             "BaseManagementEventsQt::instructorRemoteCommandPrevBis()"},
            {"instructorRemoteCommandNextBisSignal()",
             "BaseManagementEventsQt::instructorRemoteCommandNextBis()"},
            {"instructorRemoteCommandUnrecognizedSignal()",
             "BaseManagementEventsQt::instructorRemoteCommandUnrecognized()"},
            {"instructorRemoteCommandPressedTwiceSignal()",
             "BaseManagementEventsQt::instructorRemoteCommand()"},
        };
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows.at(i).first)
                << i << QByteArray(rows.at(i).first) << QString::fromLatin1(rows.at(i).second);
    }

    void baseEventsReachTheGuiThreadQueued()
    {
        QFETCH(int, op);
        QFETCH(QByteArray, signal);
        QFETCH(QString, debugLine);
        BaseManagementEventsQt bridge;
        Recorder recorder;
        QVERIFY(connectToRecorder(&bridge, signal.constData(), &recorder));
        // Only this signal is raised.
        QSignalSpy spy(&bridge, QByteArray("2" + signal).constData());
        // Listens to every signal of the bridge except the expected one, so a call wired to an
        // extra signal is noticed.
        Recorder others;
        const QMetaObject *meta = bridge.metaObject();
        // Starting at QObject's own method count skips destroyed and objectNameChanged, which are
        // not relayed events, but keeps anything declared between QObject and the bridge.
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (m.methodType() == QMetaMethod::Signal && m.methodSignature() != signal)
                QVERIFY(connectToRecorder(&bridge, m.methodSignature().constData(), &others));
        }

        // Filter rules apply to the whole process, so the debug lines of the category are switched
        // on just for the call and off again after it.
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=true"));
        // The list is global and still holds the line of the previous row.
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        runOnWorker([&] { callBaseEvent(&bridge, op); });
        // Put back before the first check, because a failing QCOMPARE returns from the function at
        // once and would leave the capturing handler installed for later rows. The worker is
        // already joined, so its lines are in the list.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));

        QCOMPARE(recorder.threads.size(), 0);
        QTRY_COMPARE(recorder.threads.size(), 1);
        QCOMPARE(recorder.threads.first(), QThread::currentThread());
        QCOMPARE(spy.count(), 1);
        QVERIFY(spy.first().isEmpty());
        // Delivers whatever is still queued, so that a stray signal would reach the second
        // recorder before its count is compared with 0.
        QCoreApplication::processEvents();
        QCOMPARE(others.threads.size(), 0);
        // Compares the whole list, so a missing line, a second line or a different text all fail.
        QCOMPARE(messages, QStringList{debugLine});
    }

    // Ties the signal count to the 20 rows and cases 0 to 19 above. A signal added to the bridge
    // fails here until the number is raised, which is the reminder to add its row and case.
    void everyBaseSignalIsDeclared()
    {
        BaseManagementEventsQt bridge;
        const QMetaObject *meta = bridge.metaObject();
        int signalCount = 0;
        // The comparison yields a bool, which adds 1 for a signal and 0 for a slot or other
        // method.
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i)
            signalCount += meta->method(i).methodType() == QMetaMethod::Signal;
        QCOMPARE(signalCount, 20);
    }

    // The road of a vote: added on a source's thread, announced on the GUI
    // thread with the remote ID, the self-paced flag and the question number.
    void voteAddedOnWorkerArrivesQueued_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("question");
        QTest::addColumn<bool>("isSpp");
        QTest::addColumn<int>("qIndex");
        // For mode 102 the vote must be announced with the flag false and index 0; for mode 106
        // the vote's question 2 must come back as index 2 with the flag true.
        QTest::newRow("multiple choice") << 102 << 0 << false << 0;
        QTest::newRow("self-paced") << 106 << 2 << true << 2;
    }

    void voteAddedOnWorkerArrivesQueued()
    {
        QFETCH(int, mode);
        QFETCH(int, question);
        QFETCH(bool, isSpp);
        QFETCH(int, qIndex);
        EngineTestFolder folder;
        TestVoteSessionStack stack;
        VoteEventsQt bridge;
        // The last two session arguments depend on the row: 3 and 7 for mode 106, otherwise 0 and
        // 0. The vote made below carries the same 7 for mode 106 and -1 otherwise, so a change to
        // one must be made to the other.
        VoteSession session(1, IVoteConstants::VoteMode(mode), false, false, 1, &bridge,
                            folder.settings.get(), &stack, mode == 106 ? 3 : 0, mode == 106 ? 7 : 0);
        session.setVoteStatus(IVoteSessionMutators::Running);

        QList<QVariantList> received;
        QList<QThread *> threads;
        // Passing this as the context makes Qt run the lambda on the test object's thread, with
        // the arguments copied into the queued event. The lambda refers to locals, and the
        // connection ends with the bridge, itself a local.
        connect(&bridge, &VoteEventsQtSignals::voteAnswerReceivedSignal, this,
                [&](QString clickerID, bool spp, int index, int total) {
                    threads << QThread::currentThread();
                    received << QVariantList{clickerID, spp, index, total};
                });
        runOnWorker([&] {
            session.addVote(makeVote(QStringLiteral("12345670"), QStringLiteral("B"),
                                     IVoteConstants::VoteMode(mode), false, false, mode == 106 ? 7 : -1,
                                     question));
        });
        QCOMPARE(received.size(), 0);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(threads.first(), QThread::currentThread());
        // The count the vote brings is the tally's, so no receiver asks again.
        const int counted = session.getTotalAnswers()->getTotalVotes();
        QCOMPARE(received.first(), (QVariantList{QStringLiteral("12345670"), isSpp, qIndex, counted}));
    }

    // The counterpart to the worker tests: session, bridge, signal and slot all run in one call
    // stack, so the count is compared without spinning the event loop.
    void statusChangeOnGuiThreadIsDelivered()
    {
        EngineTestFolder folder;
        TestVoteSessionStack stack;
        VoteEventsQt bridge;
        Recorder recorder;
        QVERIFY(connectToRecorder(&bridge, "voteStoppedSignal()", &recorder));
        VoteSession session(1, IVoteConstants::MC, false, false, 1, &bridge, folder.settings.get(), &stack);
        session.setVoteStatus(IVoteSessionMutators::Finished);
        QCOMPARE(recorder.threads.size(), 1); // same thread: delivered directly
    }
};

// Creates a QCoreApplication without a GUI, which is enough for the queued deliveries; the GUI
// thread of the test names is simply the main thread here. The moc file is included below because
// the Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(TestBridges)
#include "tst_bridges.moc"
