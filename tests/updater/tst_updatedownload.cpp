// The download after "Update": the tool (for the manager that fetches one)
// and the package, written and checked against the description's SHA-256
// before the install engine runs, with both managers against the update peer.

#include "support/messageboxanswerer.h"
#include "support/readonlyfolder.h"
#include "support/workingfolder.h"
#include "updatecheckrig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Every kind of failed download ends in this same box, so the tests compare against one text. The
// form is the answerer's: title, text and a closing bar.
const QString errorBox = QStringLiteral(
    "Software update error|An error occurred when trying to contact the update server.\n\nUpdate canceled.|");

} // namespace

// Each test prepares the peer, builds a rig whose flag selects the manager with or without a tool,
// waits for the offer and presses Update. Success shows as one run of the recording engine on the
// package's bytes; failure as one error box, a return to the start window and no files left. The
// peer's request counts go on through the whole class, so most tests compare them with a count
// taken earlier.
class TestUpdateDownload : public QObject
{
    Q_OBJECT

    UpdatePeer peer;
    // Filled once in initTestCase() and not changed afterwards. The tests serve the same bytes
    // under different names.
    QByteArray package;

    // Serves a description offering the package under name at an address
    // (the peer's unless given), with the hash of hashedBytes.
    void offer(const QString &name, const QByteArray &hashedBytes, const QString &address = QString(),
               int packageSizekB = 50000)
    {
        UpdateOffer o;
        o.packageSizekB = packageSizekB;
        // The file is registered with the peer even if another address is given; that address then
        // just replaces the one in the description.
        o.packageUrl = peer.addFile(name, package);
        if (!address.isEmpty())
            o.packageUrl = address;
        // The hash is taken from hashedBytes and not from package, so that a caller can describe a
        // package whose hash won't match what is served.
        o.sha256 =
            QString::fromLatin1(QCryptographicHash::hash(hashedBytes, QCryptographicHash::Sha256).toHex());
        peer.setDescription(UpdatePeer::offerXml(o));
    }

    // Enters the updater and waits until Update can be pressed. It is false if the machine doesn't
    // enter or if no offer shows within ten seconds; in the first case the wait is skipped.
    static bool offered(UpdateRig &rig)
    {
        return rig.enter() &&
               QTest::qWaitFor([&rig] { return rig.gui->getUpdateButton()->isEnabled(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(peer.start(&error), qPrintable(error));
        package = QByteArray(300000, 'p');
        // Every seventh byte gets a value that depends on its position: byte 7 becomes 7, byte 252
        // becomes 1. The pattern repeats after 7 × 251 = 1757 bytes, so a lost or displaced piece
        // normally changes the content, which it wouldn't in a run of equal letters.
        for (int i = 0; i < package.size(); i += 7)
            package[i] = char(i % 251);
    }
    // Qt Test calls this before each row as well, so no failing answer leaks into the next one.
    // The description, the tool's content and the request counts are not reset.
    void init() { peer.overrides.clear(); }

    void download_data()
    {
        QTest::addColumn<bool>("withTool");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("installed");
        const QStringList kinds = {QStringLiteral("good"),          QStringLiteral("package 500"),
                                   QStringLiteral("truncated"),     QStringLiteral("dropped"),
                                   QStringLiteral("hash mismatch"), QStringLiteral("plain http"),
                                   QStringLiteral("untrusted"),     QStringLiteral("W unwritable"),
                                   QStringLiteral("path in name"),  QStringLiteral("tool 404")};
        for (bool withTool : {false, true}) {
            for (const QString &kind : kinds) {
                // Without a tool there is no request that could fail this way, so the ten kinds
                // give 19 rows: nine for the package alone and ten with the tool first.
                if (kind == QLatin1String("tool 404") && !withTool)
                    continue;
                const QString row =
                    (withTool ? QStringLiteral("tool first, ") : QStringLiteral("package only, ")) + kind;
                QTest::newRow(qPrintable(row)) << withTool << kind << (kind == QLatin1String("good"));
            }
        }
    }

    // The faults are set up at two points. Those in what the peer serves come before the rig is
    // built; those in the client or its folder come after the offer, so that the check for updates
    // still succeeds and the failure falls into the download.
    void download()
    {
        QFETCH(bool, withTool);
        QFETCH(QString, kind);
        QFETCH(bool, installed);
        WorkingFolder folder;
        const QString w = QDir::currentPath();
        MessageBoxAnswerer answerer;
        const QString name = QStringLiteral("ballotix-QA-134.zip");
        // With one byte more in the hashed data, the package arrives complete and still doesn't
        // match, so the hash check alone has to stop it.
        if (kind == QLatin1String("hash mismatch"))
            offer(name, package + "x");
        else if (kind == QLatin1String("plain http"))
            offer(name, package, QStringLiteral("http://%1/files/%2").arg(peer.host(), name));
        else
            offer(name, package);
        LoopbackAnswer answer = LoopbackAnswer::ok(package, "application/zip");
        if (kind == QLatin1String("package 500"))
            peer.overrides.insert("/files/" + name.toUtf8(), LoopbackAnswer::status500());
        if (kind == QLatin1String("truncated")) {
            // Ends the body after 100,000 of the 300,000 bytes.
            answer.truncateAt = package.size() / 3;
            peer.overrides.insert("/files/" + name.toUtf8(), answer);
        }
        if (kind == QLatin1String("dropped")) {
            answer.drop = true;
            peer.overrides.insert("/files/" + name.toUtf8(), answer);
        }
        if (kind == QLatin1String("tool 404")) {
            LoopbackAnswer missing;
            missing.status = 404;
            peer.overrides.insert(UpdatePeer::toolPath, missing);
        }
        UpdateRig rig(peer, withTool);
        QVERIFY(offered(rig));
        // Changed after the offer has arrived, so the description was still fetched with the rig's
        // own configuration and just the download meets the default one.
        if (kind == QLatin1String("untrusted"))
            rig.manager->setSslConfiguration(QSslConfiguration::defaultConfiguration());
        // Held by pointer because just one kind needs it, and because it has to be lifted before
        // the folder is examined and not at the end of the test.
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (kind == QLatin1String("W unwritable"))
            readOnly = std::make_unique<ReadOnlyFolder>(w, QStringList());
        // Set after the offer, which fills in the file name itself. The leading "../" would place
        // the package beside W, which is why the parent folder is searched as well further down.
        if (kind == QLatin1String("path in name"))
            rig.updater.setPackageFileName(QStringLiteral("../") + name);
        const int tools = peer.count(UpdatePeer::toolPath);
        const int packages = peer.count("/files/" + name.toUtf8());
        QSignalSpy cancels(rig.gui->getAction(UpdaterGUI::cancelUpdate), &QAction::triggered);

        rig.gui->getUpdateButton()->click();
        if (installed) {
            QTRY_COMPARE_WITH_TIMEOUT(rig.updater.runs, 1, 10000);
            QCOMPARE(rig.updater.ranOn, package);
            QCOMPARE(rig.gui->getUpdateButton()->text(), QStringLiteral("Installing ..."));
            QVERIFY(!rig.gui->getCancelButton()->isEnabled());
            QVERIFY(answerer.seen.isEmpty());
            // The manager with a tool asks for it once, the other not at all, and each fetches the
            // package exactly once.
            QCOMPARE(peer.count(UpdatePeer::toolPath), tools + (withTool ? 1 : 0));
            QCOMPARE(peer.count("/files/" + name.toUtf8()), packages + 1);
            QCOMPARE(QFile::exists(w + QStringLiteral("/7za.exe")), withTool);
            QCOMPARE(cancels.count(), 0);
            return;
        }
        // The complete list is compared, so a second box for the same failure would fail the test
        // too.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen, QStringList{errorBox}, 10000);
        readOnly.reset();
        QTRY_VERIFY(rig.inStart());
        QCOMPARE(cancels.count(), 1);
        QCOMPARE(rig.updater.runs, 0);
        QVERIFY(rig.updater.cleanUps >= 1);
        // The dialog is back where a check starts.
        QCOMPARE(rig.gui->getUpdateButton()->text(), QStringLiteral("Update"));
        QCOMPARE(rig.gui->getCancelButton()->text(), QStringLiteral("Not Now"));
        QVERIFY(!QFile::exists(w + QLatin1Char('/') + name));
        QVERIFY(!QFile::exists(QFileInfo(w).absolutePath() + QLatin1Char('/') + name));
        QVERIFY(!QFile::exists(w + QStringLiteral("/7za.exe")));
        // Hidden files are listed too, and the filter matches any part of a name, so a partial
        // file such as "ballotix-QA-134.zip.part" would be found as well as the finished one.
        const QStringList left = QDir(w).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.filter(QStringLiteral("ballotix-QA-134")).isEmpty(),
                 qPrintable(left.join(QLatin1Char(' '))));
        // When the tool can't be had, the download ends there: the package must not even have been
        // asked for.
        if (kind == QLatin1String("tool 404"))
            QCOMPARE(peer.count("/files/" + name.toUtf8()), packages);
    }

    // A package beyond the size its description gives is refused as soon as
    // that shows, and one that stops arriving fails once nothing has come
    // for the stall time; nothing is installed and nothing stays in W.
    void hostilePackage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("announced over its size") << "oversized";
        QTest::newRow("growing past its size, no length") << "growing";
        QTest::newRow("stalls halfway") << "stall";
        QTest::newRow("exactly its size, rounded up") << "rounded";
    }

    void hostilePackage()
    {
        QFETCH(QString, kind);
        WorkingFolder folder;
        const QString w = QDir::currentPath();
        MessageBoxAnswerer answerer;
        const QString name = QStringLiteral("ballotix-QA-137.zip");
        const QByteArray path = "/files/" + name.toUtf8();
        // The 300,000-byte package: described as 298 kB it may not be sent,
        // as 299 kB (rounded down) it may.
        offer(name, package, QString(), kind == QLatin1String("rounded") ? 299 : 298);
        if (kind == QLatin1String("growing"))
            peer.overrides.insert(path, UpdatePeer::hugeAnswer(package, 512LL * 1024 * 1024, false));
        if (kind == QLatin1String("stall"))
            peer.overrides.insert(path, UpdatePeer::stallingAnswer(package, package.size() / 2));
        // Offers the package again with the default 50,000 kB, far above its 300,000 bytes. The
        // size limit can then not be what ends this row, which leaves the stall timeout.
        if (kind == QLatin1String("stall"))
            offer(name, package);
        UpdateRig rig(peer, false);
        // Kept short against the 20,000 ms the test waits for the error box, so the stall row ends
        // well within that time.
        rig.manager->setStallTimeout(500);
        QVERIFY(offered(rig));
        // Read once the offer is in, so the description's own bytes don't count towards the limit
        // below.
        const qint64 sentBefore = peer.server.bodyBytesSent();
        rig.gui->getUpdateButton()->click();
        if (kind == QLatin1String("rounded")) {
            QTRY_COMPARE_WITH_TIMEOUT(rig.updater.runs, 1, 10000);
            QCOMPARE(rig.updater.ranOn, package);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen, QStringList{errorBox}, 20000);
        QTRY_VERIFY(rig.inStart());
        QCOMPARE(rig.updater.runs, 0);
        // The growing answer would run to 512 MiB. Staying under 16 MiB proves that the transfer
        // was cut off early, with room for data already on its way when that happened.
        QVERIFY2(peer.server.bodyBytesSent() - sentBefore < 16 * 1024 * 1024,
                 qPrintable(QString::number(peer.server.bodyBytesSent() - sentBefore)));
        const QStringList left = QDir(w).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.filter(QStringLiteral("ballotix-QA-137")).isEmpty(),
                 qPrintable(left.join(QLatin1Char(' '))));
    }

    void abortAndRetry_data()
    {
        QTest::addColumn<bool>("withTool");
        QTest::newRow("package only") << false;
        QTest::newRow("tool first") << true;
    }

    void abortAndRetry()
    {
        QFETCH(bool, withTool);
        WorkingFolder folder;
        const QString w = QDir::currentPath();
        MessageBoxAnswerer answerer;
        const QString name = QStringLiteral("ballotix-QA-135.zip");
        offer(name, package);
        // Holds whichever file is requested first: the tool if there is one, otherwise the
        // package. The cancel therefore falls into the first transfer in both rows.
        const QByteArray path = withTool ? UpdatePeer::toolPath : "/files/" + name.toUtf8();
        LoopbackAnswer held = withTool ? LoopbackAnswer::ok(peer.tool) : LoopbackAnswer::ok(package);
        held.held = true;
        peer.overrides.insert(path, held);
        UpdateRig rig(peer, withTool);
        QVERIFY(offered(rig));
        const int before = peer.count(path);
        rig.gui->getUpdateButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(peer.count(path), before + 1, 10000);
        QCOMPARE(rig.gui->getUpdateButton()->text(), QStringLiteral("Downloading ..."));
        QCOMPARE(rig.gui->getCancelButton()->text(), QStringLiteral("Cancel Update"));
        rig.gui->getCancelButton()->click();
        QTRY_VERIFY(rig.inStart());
        // The answer is let go after the cancel, so that it reaches a download already given up.
        // Handling the pending events gives it the chance to do harm: a box, an engine run or a
        // file in W would show in the checks that follow.
        peer.server.releaseHeld();
        QCoreApplication::processEvents();
        QVERIFY(answerer.seen.isEmpty());
        QCOMPARE(rig.updater.runs, 0);
        QVERIFY(!QFile::exists(w + QLatin1Char('/') + name));
        QVERIFY(!QFile::exists(w + QStringLiteral("/7za.exe")));

        // Again, answered this time: each file once more, the engine once.
        peer.overrides.clear();
        const int tools = peer.count(UpdatePeer::toolPath);
        const int packages = peer.count("/files/" + name.toUtf8());
        // The same rig is used again on purpose, so anything the cancelled attempt left behind in
        // the manager or the dialog would show in this second one.
        QVERIFY(offered(rig));
        rig.gui->getUpdateButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.updater.runs, 1, 10000);
        QCOMPARE(rig.updater.ranOn, package);
        QCOMPARE(peer.count(UpdatePeer::toolPath), tools + (withTool ? 1 : 0));
        QCOMPARE(peer.count("/files/" + name.toUtf8()), packages + 1);
        QVERIFY(answerer.seen.isEmpty());
    }

    void toolProgressMovesTheBar()
    {
        WorkingFolder folder;
        const QString name = QStringLiteral("ballotix-QA-136.zip");
        offer(name, package);
        // Two million bytes make the label's figures exact, "2.0 MB". The package is held so that
        // no progress of its own replaces the tool's before the bar and label are read.
        peer.tool = QByteArray(2'000'000, 't');
        LoopbackAnswer held = LoopbackAnswer::ok(package);
        held.held = true;
        peer.overrides.insert("/files/" + name.toUtf8(), held);
        UpdateRig rig(peer, true);
        QVERIFY(offered(rig));
        rig.gui->getUpdateButton()->click();
        // The package is requested after the tool has been received, so this request marks the
        // tool's download as finished.
        QTRY_COMPARE_WITH_TIMEOUT(peer.count("/files/" + name.toUtf8()), 1, 10000);
        // The tool is in: its last progress left the bar full, the label in MB.
        QCOMPARE(rig.gui->getProgressBar()->value(), 100);
        QCOMPARE(rig.gui->getProgressLabel()->text(), QStringLiteral("[2.0 MB/ 2.0 MB]"));
        QVERIFY(rig.gui->getProgressBar()->isVisibleTo(rig.gui.get()));
        rig.gui->getCancelButton()->click();
        // The tool's content belongs to the shared peer, so it is made small again here.
        peer.tool = "tool bytes";
    }
};

QTEST_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
