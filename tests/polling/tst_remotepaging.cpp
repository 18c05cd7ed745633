#include "engine/enginerig.h"
#include "engine/qt/errresp.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/wiring/isendkeys.h"
#include "polling/wiring/presentationpaging.h"
#include "polling/wiring/signalstriggeractions.h"
#include "sessions/votesessionstack.h"

#include <QtTest>

namespace {

class RecordingKeys : public ISendKeys
{
public:
    QStringList keys;
    void sendPageUp() override { keys << QStringLiteral("PgUp"); }
    void sendPageDown() override { keys << QStringLiteral("PgDown"); }
};

} // namespace

// The instructor remote's previous and next keys, pressed on an emulated
// base station, page the presentation; the same keys of a student remote
// are votes and type nothing.
class TestRemotePaging : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheInstructorRemotePages()
    {
        EngineRig rig;
        ActionList actions(rig.variables.get());
        VoteSessionStack stack(&rig.voteEvents, rig.settings.get());
        Controller controller(rig.settings.get(), &stack, new SessionsParameters, nullptr, nullptr, &actions);
        RecordingKeys keys;
        SignalsTriggerActions wiring(&actions, &rig.bridge, &rig.voteEvents, nullptr, nullptr, nullptr);
        PresentationPaging paging(&actions, &keys, &controller);
        ErrResp err;
        controller.openSession(err);
        QVERIFY(runUntilOpen(rig));

        uint8_t seq = 0;
        auto press = [&rig, &seq](const RemoteId &remote, char key) {
            ++seq;
            rig.device->send(VoteReport(seq).choice(remote, key, seq).bytes(), 0);
        };
        press(EngineRig::instructorRemote(), 'C');
        QTRY_COMPARE_WITH_TIMEOUT(keys.keys, QStringList{"PgDown"}, 10000);
        // A student's C and D, then the instructor's D: only the last pages.
        press(studentRemote(7), 'C');
        press(studentRemote(7), 'D');
        press(EngineRig::instructorRemote(), 'D');
        QTRY_COMPARE_WITH_TIMEOUT(keys.keys, (QStringList{"PgDown", "PgUp"}), 10000);

        // Another instructor remote configured: the old one is a student now.
        rig.source->setInstructorRemoteId("1A2B3C0D");
        const RemoteId newInstructor{0x1A, 0x2B, 0x3C};
        press(EngineRig::instructorRemote(), 'D');
        press(newInstructor, 'C');
        QTRY_COMPARE_WITH_TIMEOUT(keys.keys, (QStringList{"PgDown", "PgUp", "PgDown"}), 10000);

        // No class session: nothing is typed.
        controller.closeSession();
        QueuedCounter next(&rig.bridge, &BaseManagementQtSignals::instructorRemoteCommandPrevSignal);
        press(newInstructor, 'D');
        QVERIFY(next.count() > 0 || next.wait(10000));
        QCoreApplication::processEvents();
        QCOMPARE(keys.keys.size(), 3);
        rig.shutDown();
    }
};

QTEST_MAIN(TestRemotePaging)
#include "tst_remotepaging.moc"
