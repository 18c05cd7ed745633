// The update check: the request, the description as read, the signature
// that must hold before anything is read, and the silent first check.

#include "core/buildswitches.h"
#include "shell/mainwindowfixture.h"
#include "support/logcapture.h"
#include "support/messageboxanswerer.h"
#include "support/workingfolder.h"
#include "updatecheckrig.h"
#include "updater/updatesignature.h"
#include "updater/updatexmlparser.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>

namespace {

// The entry MessageBoxAnswerer records for the failure box, with title and text parted by '|'. The
// text is the same for a bad signature, a 404 or a stall, so tests that care about the cause look
// in the log.
const QString errorBox = QStringLiteral(
    "Software update error|An error occurred when trying to contact the update server.\n\nUpdate canceled.|");
// 64 characters that are all hex digits, the length of a SHA-256 in hex. No test here downloads a
// package, so it need not match one.
const QString hash(64, QLatin1Char('a'));

// Fills in only the address and the hash; the remaining fields keep the defaults of UpdateOffer,
// which the "offered" row below shows as version 7.29.0 and 100000 kB.
QByteArray offer(const QString &url = QStringLiteral("https://127.0.0.1/files/ballotix-QA-134.zip"))
{
    UpdateOffer o;
    o.packageUrl = url;
    o.sha256 = hash;
    return UpdatePeer::offerXml(o);
}

} // namespace

// One server serves all tests of the class and its request counts run on from test to test. Tests
// therefore note a count first and compare against that, instead of expecting absolute numbers.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

    UpdatePeer peer;

private slots:
    // When initTestCase() fails QTest runs none of the tests, so a server that cannot start gives
    // one clear error and not a series of timeouts.
    void initTestCase()
    {
        QString error;
        QVERIFY2(peer.start(&error), qPrintable(error));
    }
    // Overrides take the place of the normal answers, so one left by an earlier row would spoil
    // the next. setDescription() also makes the peer serve a signature that matches the given
    // bytes.
    void init()
    {
        peer.overrides.clear();
        peer.setDescription(offer());
    }

    // A check takes two requests, first the description and then its signature. The ".sig" goes
    // after the file name and before the query, so both carry "?OS=win".
    void request()
    {
        WorkingFolder folder;
        const int before = peer.server.requests().size();
        UpdateRig rig(peer, false);
        QCOMPARE(rig.state->descriptionUrl().path(),
                 QStringLiteral("/bx7files/ballotix/QA/ballotix-QA-133.xml"));
        QVERIFY(rig.enter());
        QTRY_COMPARE_WITH_TIMEOUT(peer.server.requests().size(), before + 2, 10000);
        // Requests are numbered from the start of the server, so "before" is the index of this
        // check's first request.
        const LoopbackRequest description = peer.server.requests().at(before);
        QCOMPARE(description.method, QByteArray("GET"));
        QCOMPARE(description.target, QByteArray("/bx7files/ballotix/QA/ballotix-QA-133.xml?OS=win"));
        QCOMPARE(description.headers.value("user-agent"), QByteArray("ballotix 133"));
        QCOMPARE(peer.server.requests().at(before + 1).target,
                 QByteArray("/bx7files/ballotix/QA/ballotix-QA-133.xml.sig?OS=win"));
        // The button is enabled once the signed offer has been accepted, so the test does not end
        // in the middle of the check.
        QTRY_VERIFY_WITH_TIMEOUT(rig.gui->getUpdateButton()->isEnabled(), 10000);
    }

    // The production build keeps the check off: the state shows the dialog
    // but sends nothing.
    void productionSwitchSendsNothing()
    {
        WorkingFolder folder;
        const int before = peer.server.requests().size();
        // Passes on the switch of the build itself; refusals() gives true in the same place to get
        // a working check.
        UpdateRig rig(peer, false, nullptr, QString(), BuildSwitches::updates);
        QVERIFY(rig.enter());
        // With nothing in flight after enter(), the request count can be compared at once, without
        // waiting for a late request.
        QVERIFY(!rig.state->isWaiting());
        QCOMPARE(peer.server.requests().size(), before);
    }

    // "valid" and "available" are separate answers, and a description can offer an update and
    // still be invalid. A caller needs both before it may use the address.
    void description_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("sizekB");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("packageFileName");

        const QString sha = QStringLiteral(" sha256=\"%1\"").arg(hash);
        // Wraps the body in the root element, so that a row shows just the part it is about.
        auto xml = [](const QString &body) {
            return (QStringLiteral("<build>") + body + "</build>").toUtf8();
        };
        QTest::newRow("offered") << offer() << true << true << "7.29.0" << 100000
                                 << "https://127.0.0.1/files/ballotix-QA-134.zip"
                                 << "ballotix-QA-134.zip";
        // <noUpdate/> withdraws the offer even when it comes after the url, but the size and
        // address already read stay filled.
        QTest::newRow("noUpdate after an offer")
            << xml("<url available=\"1\" os=\"win\" sizekB=\"5\"" + sha + ">https://h/p.zip</url><noUpdate/>")
            << true << false << "" << 5 << "https://h/p.zip"
            << "p.zip";
        // A hash is required only when something is offered: this row has none and is still valid.
        // The size is the 7 of sizekB, not the 3 of packageSizekB.
        QTest::newRow("available 0 keeps sizes and address")
            << xml("<url available=\"0\" os=\"win\" sizekB=\"7\" packageSizekB=\"3\">https://h/q.zip</url>")
            << true << false << "" << 7 << "https://h/q.zip"
            << "q.zip";
        // The mac entry counts as available, yet its size, address and hash are not taken over.
        // Without a hash for this system the description is not valid.
        QTest::newRow("only another OS offers: no hash for this one")
            << xml("<url available=\"1\" os=\"mac\" sizekB=\"7\"" + sha + ">https://h/m.zip</url>") << false
            << true << "" << 0 << ""
            << "";
        // The XML comment splits the text of <version> into "7.1" and "7.2". The later piece
        // replaces the earlier one; they are not joined to "7.17.2".
        QTest::newRow("two version pieces: the second")
            << xml("<version>7.1<!-- cut -->7.2</version>") << true << false << "7.2" << 0 << ""
            << "";
        // The name is what stands between the last '/' of the path and the '?', here "pkg-1.zip".
        // The missing sizekB reads as 0.
        QTest::newRow("file name without folders and query")
            << xml("<url available=\"1\" os=\"win\"" + sha + ">https://h/a/b/pkg-1.zip?x=1</url>") << true
            << true << "" << 0 << "https://h/a/b/pkg-1.zip?x=1"
            << "pkg-1.zip";
        QTest::newRow("url inside download ignored")
            << xml("<download><url available=\"1\" os=\"win\"" + sha + ">https://h/d.zip</url></download>")
            << true << false << "" << 0 << ""
            << "";
        // Input that is not a complete document is invalid and leaves the fields empty, be it no
        // bytes at all or an offer cut off in the middle.
        QTest::newRow("empty") << QByteArray() << false << false << "" << 0 << ""
                               << "";
        QTest::newRow("truncated") << offer().left(120) << false << false << "" << 0 << ""
                                   << "";
        // Three characters cannot be a SHA-256. The offer becomes invalid, though its address and
        // file name are still read.
        QTest::newRow("hash too short")
            << xml("<url available=\"1\" os=\"win\" sha256=\"abc\">https://h/p.zip</url>") << false << true
            << "" << 0 << "https://h/p.zip"
            << "p.zip";
    }

    void description()
    {
        QFETCH(QByteArray, xml);
        BallotixVariables variables;
        UpdateXmlParser parser(&xml, &variables);
        // QTEST compares with the column of the given name. The getters are checked in invalid
        // rows as well, since they can be called whatever isValid() says.
        QTEST(parser.isValid(), "valid");
        QTEST(parser.isAvailable(), "available");
        QTEST(parser.getVersion(), "version");
        QTEST(parser.getSizekB(), "sizekB");
        QTEST(parser.getUrl(), "url");
        QTEST(parser.getPackageFileName(), "packageFileName");
    }

    void releaseDateInTheLocalesShortForm()
    {
        // A default-constructed QLocale copies the current default, which is what lets the last
        // line put it back for the tests that follow.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QByteArray xml = offer();
        BallotixVariables variables;
        UpdateXmlParser parser(&xml, &variables);
        QCOMPARE(parser.getDate(), QLocale().toString(QDate(2024, 3, 7), QLocale::ShortFormat));
        // The comparison above follows whatever Qt makes of the short format; this one pins the
        // text itself, day first and with a two-digit year.
        QCOMPARE(parser.getDate(), QStringLiteral("07.03.24"));
        // 100000 kB give 100.00, so a megabyte counts as 1000 kB here. The decimal point stays a
        // dot even under the German locale.
        QCOMPARE(parser.getSizeMB(), QStringLiteral("100.00"));
        QLocale::setDefault(previous);
    }

    void signatureCheck()
    {
        const QByteArray data = offer();
        Ed25519TestKey other;
        QVERIFY(UpdateSignature::verify(data, peer.key.sign(data), peer.publicKeyBase64()));
        QByteArray changed = data;
        // Flips a single bit, the smallest change there is, while the signature still belongs to
        // the unchanged bytes.
        changed[10] = changed[10] ^ 1;
        QString why;
        QVERIFY(!UpdateSignature::verify(changed, peer.key.sign(data), peer.publicKeyBase64(), &why));
        QCOMPARE(why, QStringLiteral("the signature does not match"));
        QVERIFY(!UpdateSignature::verify(data, other.sign(data), peer.publicKeyBase64()));
        // A missing key must refuse a signature that is otherwise right; it must not switch the
        // check off.
        QVERIFY(!UpdateSignature::verify(data, peer.key.sign(data), QString(), &why));
        QCOMPARE(why, QStringLiteral("no public key is set"));
        QVERIFY(!UpdateSignature::verify(data, "not base64!", peer.publicKeyBase64()));
        // Eight Base64 characters hold at most six bytes, while an Ed25519 public key has 32.
        QVERIFY(!UpdateSignature::verify(data, peer.key.sign(data), QStringLiteral("c2hvcnQ=")));
    }

    // What the instructor's check makes of each answer of the server.
    void refusals_data()
    {
        // "logged" is a text that must turn up in the log. Where it is empty nothing is looked for
        // through this column, as in the rows that fail in the transfer and not in the signature
        // check.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("logged");
        QTest::newRow("signed") << "signed" << true << "";
        QTest::newRow("one byte changed") << "changed" << false << "update description refused";
        QTest::newRow("another key") << "other key" << false << "update description refused";
        QTest::newRow("signature missing") << "sig 404" << false << "update description refused";
        QTest::newRow("another file's signature") << "other file" << false << "update description refused";
        QTest::newRow("empty key setting") << "no key" << false << "update description refused";
        QTest::newRow("404 page that is XML") << "404" << false << "";
        QTest::newRow("truncated description") << "truncated" << false << "";
        QTest::newRow("dropped connection") << "dropped" << false << "";
        QTest::newRow("untrusted certificate") << "untrusted" << false << "";
    }

    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        QFETCH(QString, logged);
        WorkingFolder folder;
        MessageBoxAnswerer answerer;
        const QByteArray served = offer();
        Ed25519TestKey other;
        // setDescription() would serve a fitting signature for the changed text too, so the one
        // for the original is put back over it. The new version has the same length and is still
        // sound XML, which leaves the signature as the only reason to refuse.
        if (kind == QLatin1String("changed")) {
            QByteArray changed = served;
            changed.replace("7.29.0", "7.29.1");
            peer.setDescription(changed);
            peer.overrides.insert(UpdatePeer::signaturePath, LoopbackAnswer::ok(peer.key.sign(served)));
        } else if (kind == QLatin1String("other key")) {
            peer.overrides.insert(UpdatePeer::signaturePath, LoopbackAnswer::ok(other.sign(served)));
        } else if (kind == QLatin1String("sig 404")) {
            LoopbackAnswer missing;
            missing.status = 404;
            missing.reason = "Not Found";
            peer.overrides.insert(UpdatePeer::signaturePath, missing);
        } else if (kind == QLatin1String("other file")) {
            // The right key signed this, but over another description. A check that looked only at
            // who signed would let it through.
            peer.overrides.insert(UpdatePeer::signaturePath,
                                  LoopbackAnswer::ok(peer.key.sign(UpdatePeer::noUpdateXml())));
        } else if (kind == QLatin1String("404")) {
            // The page is a readable description and its signature fits, so only the status 404
            // can make the check fail. Were the status ignored, the dialog would report "up to
            // date" in place of an error.
            LoopbackAnswer page = LoopbackAnswer::ok(UpdatePeer::noUpdateXml(), "text/xml");
            page.status = 404;
            page.reason = "Not Found";
            peer.overrides.insert(UpdatePeer::descriptionPath, page);
            peer.overrides.insert(UpdatePeer::signaturePath,
                                  LoopbackAnswer::ok(peer.key.sign(UpdatePeer::noUpdateXml())));
        } else if (kind == QLatin1String("truncated")) {
            LoopbackAnswer cut = LoopbackAnswer::ok(served, "text/xml");
            cut.truncateAt = served.size() / 2;
            peer.overrides.insert(UpdatePeer::descriptionPath, cut);
        } else if (kind == QLatin1String("dropped")) {
            LoopbackAnswer gone;
            gone.drop = true;
            peer.overrides.insert(UpdatePeer::descriptionPath, gone);
        }
        // QString() leaves the rig on the peer's own key, which the accepted row depends on. Only
        // the row about the key setting hands over one of its own.
        const QString key = kind == QLatin1String("no key") ? QStringLiteral("") : QString();
        auto rig =
            std::make_unique<UpdateRig>(peer, false, nullptr, key, true, kind != QLatin1String("untrusted"));
        // After the rig: its working folder quiets the debug log.
        LogCapture log;
        // Nobody clicks in this test, so each trigger counted here comes from the program itself.
        QSignalSpy cancels(rig->gui->getAction(UpdaterGUI::cancelUpdate), &QAction::triggered);
        QVERIFY(rig->enter());
        if (accepted) {
            QTRY_VERIFY_WITH_TIMEOUT(rig->gui->getUpdateButton()->isEnabled(), 10000);
            QVERIFY(rig->inUpdater());
            QVERIFY(answerer.seen.isEmpty());
            QCOMPARE(cancels.count(), 0);
            return;
        }
        // Comparing the whole list demands exactly one box, so a failure reported twice would not
        // pass.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen, QStringList{errorBox}, 10000);
        // Back in the start-window state, the dialog hidden and checking.
        QTRY_VERIFY_WITH_TIMEOUT(rig->inStart(), 5000);
        // A failed check returns to the start window by way of the cancel action, and does so
        // once.
        QCOMPARE(cancels.count(), 1);
        QVERIFY(!rig->gui->isVisible());
        QVERIFY(rig->machine->startWindow.isVisible());
        // The hidden dialog is already back at its opening text, so the next check does not begin
        // with the result of this one.
        QCOMPARE(rig->gui->titleLabel()->text(), QStringLiteral("Checking for available updates ..."));
        if (!logged.isEmpty())
            QVERIFY(log.lines().filter(logged).size() >= 1);
        // The box does not tell this failure from the others. The log has to name the TLS
        // handshake, or a server that merely could not be reached would pass as well.
        if (kind == QLatin1String("untrusted"))
            QVERIFY2(!log.lines().filter(QStringLiteral("SslHandshakeFailedError")).isEmpty(),
                     qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    // The first check after the start may show itself only when there is an update to offer.
    // Failures and bad signatures stay as quiet as "nothing new".
    void silentFirstCheck_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("nothing offered") << "no update" << false;
        QTest::newRow("failure") << "404" << false;
        QTest::newRow("bad signature") << "bad signature" << false;
        QTest::newRow("offered") << "offered" << true;
    }

    void silentFirstCheck()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        MainWindowRig windows;
        // Handing this window to the rig is what makes the check a silent one; the other checks
        // run without a window.
        MainWindow &window = windows.makeWindow();
        QVERIFY(window.isSilentCheck());
        MessageBoxAnswerer answerer;
        if (kind == QLatin1String("no update")) {
            peer.setDescription(UpdatePeer::noUpdateXml());
        } else if (kind == QLatin1String("404")) {
            LoopbackAnswer missing;
            missing.status = 404;
            peer.overrides.insert(UpdatePeer::descriptionPath, missing);
        } else if (kind == QLatin1String("bad signature")) {
            // Four Base64 characters hold three bytes, far short of the 64 of an Ed25519
            // signature.
            peer.overrides.insert(UpdatePeer::signaturePath, LoopbackAnswer::ok("AAAA"));
        }
        UpdateRig rig(peer, false, &window);
        QVERIFY(rig.enter());
        QVERIFY(!rig.gui->isVisible());
        // The silent mark falls when the check ends, whatever it found. That makes it the signal
        // to wait for, and it makes the next check a visible one.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isSilentCheck(), 10000);
        if (shown) {
            QTRY_VERIFY(rig.gui->isVisible());
            QVERIFY(rig.inUpdater());
        } else {
            QTRY_VERIFY(rig.inStart());
            QVERIFY(!rig.gui->isVisible());
        }
        QVERIFY(answerer.seen.isEmpty());

        // The next check is the instructor's: it shows what it finds.
        peer.overrides.clear();
        peer.setDescription(UpdatePeer::noUpdateXml());
        // After an offer the program is still in the updater state, so it has to be cancelled
        // before enter() can begin a second check.
        rig.gui->getAction(UpdaterGUI::cancelUpdate)->trigger();
        QVERIFY(rig.enter());
        // Visible directly after enter(), before any answer, unlike the silent check above.
        QVERIFY(rig.gui->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(rig.gui->getCancelButton()->text(), QStringLiteral("Close"), 10000);
        QVERIFY(rig.gui->titleLabel()->text().contains(QStringLiteral("up to date")));
        QVERIFY(answerer.seen.isEmpty());
    }

    // A hostile server's answers end as failures, read no further than
    // their bounds, and a stalled one fails once nothing arrives for the
    // stall time.
    void hostileAnswers_data()
    {
        // The size bound has to hold both for a length announced in advance and for a body that
        // simply keeps coming. The signature is fetched separately and needs a bound of its own.
        QTest::addColumn<QString>("kind");
        QTest::newRow("huge description, announced") << "huge announced";
        QTest::newRow("huge description, no length") << "huge unannounced";
        QTest::newRow("huge signature, no length") << "huge signature";
        QTest::newRow("description stalls") << "stall";
        QTest::newRow("description stalls after some bytes") << "stall after bytes";
    }

    void hostileAnswers()
    {
        QFETCH(QString, kind);
        WorkingFolder folder;
        MessageBoxAnswerer answerer;
        const qint64 huge = 512LL * 1024 * 1024;
        // Begins like a real description, so the first bytes give no reason to stop and the size
        // has to.
        const QByteArray start = "<?xml version=\"1.0\"?>\n<build>";
        if (kind == QLatin1String("huge announced"))
            peer.overrides.insert(UpdatePeer::descriptionPath, UpdatePeer::hugeAnswer(start, huge, true));
        else if (kind == QLatin1String("huge unannounced"))
            peer.overrides.insert(UpdatePeer::descriptionPath, UpdatePeer::hugeAnswer(start, huge, false));
        else if (kind == QLatin1String("huge signature"))
            peer.overrides.insert(UpdatePeer::signaturePath, UpdatePeer::hugeAnswer("AAAA", huge, false));
        else if (kind == QLatin1String("stall"))
            peer.overrides.insert(UpdatePeer::descriptionPath, UpdatePeer::stallingAnswer(offer(), 0));
        else
            peer.overrides.insert(UpdatePeer::descriptionPath, UpdatePeer::stallingAnswer(offer(), 100));
        // The counter runs for the whole life of the server, so only the difference belongs to
        // this row. It must stay under 16 MiB of the 512 MiB offered, which leaves room for data
        // already sent into socket buffers.
        const qint64 sentBefore = peer.server.bodyBytesSent();
        UpdateRig rig(peer, false);
        // Half a second keeps the stalling rows short, far below the 20 seconds the test waits for
        // the box.
        rig.state->setStallTimeout(500);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(rig.enter());
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen, QStringList{errorBox}, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.inStart(), 5000);
        QVERIFY(!rig.state->isWaiting());
        // Well below what was offered: the reading stopped at the bound.
        QVERIFY2(peer.server.bodyBytesSent() - sentBefore < 16 * 1024 * 1024,
                 qPrintable(QString::number(peer.server.bodyBytesSent() - sentBefore)));
        // The clock started before the check, so less than 500 ms would mean that something other
        // than the stall timeout ended it.
        if (kind.startsWith(QLatin1String("stall")))
            QVERIFY(clock.elapsed() >= 500);
    }

    // A correctly signed description of the running version or an older
    // one (a replayed one) offers nothing: up to date for the instructor,
    // nothing at all on the silent check.
    void noDowngrade_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("silent");
        // Every version runs in both modes, which gives eight rows. "7.28" is the running version
        // with its last part left out, and 6.99.99 is older in spite of its larger second and
        // third parts.
        for (bool silent : {false, true}) {
            for (const char *version : {"7.28.0", "7.27.9", "7.28", "6.99.99"})
                QTest::addRow("%s, %s", version, silent ? "silent" : "instructor's check")
                    << version << silent;
        }
    }

    void noDowngrade()
    {
        QFETCH(QString, version);
        QFETCH(bool, silent);
        // Address and hash are complete and setDescription() signs the result, so the version is
        // the only reason left for not offering it.
        UpdateOffer o;
        o.version = version;
        o.packageUrl = QStringLiteral("https://127.0.0.1/files/ballotix-QA-120.zip");
        o.sha256 = hash;
        peer.setDescription(UpdatePeer::offerXml(o));
        MessageBoxAnswerer answerer;
        MainWindowRig windows;
        // The null pointer gives the instructor's check, a window the silent one.
        MainWindow *window = silent ? &windows.makeWindow() : nullptr;
        WorkingFolder folder;
        UpdateRig rig(peer, false, window);
        const int before = peer.count(UpdatePeer::signaturePath);
        QVERIFY(rig.enter());
        if (silent) {
            QTRY_VERIFY_WITH_TIMEOUT(!window->isSilentCheck(), 10000);
            QTRY_VERIFY(rig.inStart());
            QVERIFY(!rig.gui->isVisible());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(rig.gui->getCancelButton()->text(), QStringLiteral("Close"), 10000);
            QVERIFY(rig.gui->titleLabel()->text().contains(QStringLiteral("up to date")));
            QVERIFY(!rig.gui->getUpdateButton()->isEnabled());
        }
        // The signature was fetched even though nothing is offered, so an old version is no
        // shortcut around the check.
        QCOMPARE(peer.count(UpdatePeer::signaturePath), before + 1);
        QVERIFY(answerer.seen.isEmpty());
    }

    // Versions compare part by part as numbers, with missing parts as 0: "8" reads as 8.0.0 and
    // beats 7.28.0. A text with a part that is not a plain number is never newer, so "7.29.0-beta"
    // is not offered although 29 is above 28.
    void versionOrder_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");
        QTest::newRow("next minor") << "7.29.0"
                                    << "7.28.0" << true;
        // As numbers 10 is above 9; as text "7.10.0" would sort before "7.9.0".
        QTest::newRow("numbers, not text") << "7.10.0"
                                           << "7.9.0" << true;
        QTest::newRow("same") << "7.28.0"
                              << "7.28.0" << false;
        QTest::newRow("older") << "7.27.9"
                               << "7.28.0" << false;
        QTest::newRow("missing part is 0") << "7.28"
                                           << "7.28.0" << false;
        QTest::newRow("extra part") << "7.28.0.1"
                                    << "7.28.0" << true;
        QTest::newRow("next major, short") << "8"
                                           << "7.28.0" << true;
        QTest::newRow("empty") << ""
                               << "7.28.0" << false;
        QTest::newRow("not a number") << "7.x.0"
                                      << "7.28.0" << false;
        QTest::newRow("suffix") << "7.29.0-beta"
                                << "7.28.0" << false;
    }

    void versionOrder()
    {
        QFETCH(QString, offered);
        QFETCH(QString, running);
        // The offered version comes first. Swapped arguments would turn downgrades into updates.
        QTEST(UpdateXmlParser::isNewerVersion(offered, running), "newer");
    }

    // The changelog is read in the encoding the description declares.
    void declaredEncoding_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("UTF-8") << QByteArray("UTF-8");
        QTest::newRow("Latin-1") << QByteArray("ISO-8859-1");
        QTest::newRow("UTF-16") << QByteArray("UTF-16");
    }

    void declaredEncoding()
    {
        QFETCH(QByteArray, encoding);
        UpdateOffer o;
        o.packageUrl = QStringLiteral("https://127.0.0.1/files/ballotix-QA-134.zip");
        o.sha256 = hash;
        o.encoding = encoding;
        // The two umlauts are outside ASCII, so a wrong decoding shows in the changelog.
        o.preamble = QStringLiteral("Fehler f\u00fcr Ger\u00e4te behoben.");
        const QByteArray xml = UpdatePeer::offerXml(o);
        // Written in that encoding indeed.
        QCOMPARE(xml.contains("f\xfcr"), encoding == "ISO-8859-1");
        peer.setDescription(xml);
        WorkingFolder folder;
        MessageBoxAnswerer answerer;
        UpdateRig rig(peer, false);
        QVERIFY(rig.enter());
        QTRY_VERIFY_WITH_TIMEOUT(rig.gui->getUpdateButton()->isEnabled(), 10000);
        const QString changelog = rig.gui->getRssText()->toPlainText();
        QVERIFY2(changelog.contains(QStringLiteral("Fehler f\u00fcr Ger\u00e4te behoben.")),
                 qPrintable(changelog));
        QVERIFY(changelog.contains(QStringLiteral("Ballotix Vintaro 7.29.0")));
        QCOMPARE(rig.gui->getTableVersion()->item(0, 0)->text(), QStringLiteral("Ballotix Vintaro v7.29.0"));
    }

    void notNowWhileFetching()
    {
        WorkingFolder folder;
        MessageBoxAnswerer answerer;
        LoopbackAnswer held = LoopbackAnswer::ok(offer(), "text/xml");
        // The server takes the request but keeps the answer back until releaseHeld(), which holds
        // the check in the middle of the transfer.
        held.held = true;
        peer.overrides.insert(UpdatePeer::descriptionPath, held);
        UpdateRig rig(peer, false);
        const int before = peer.count(UpdatePeer::descriptionPath);
        QVERIFY(rig.enter());
        // The request has to reach the server before the click, or the test would cancel a check
        // that had not yet begun to fetch.
        QTRY_COMPARE_WITH_TIMEOUT(peer.count(UpdatePeer::descriptionPath), before + 1, 10000);
        QVERIFY(rig.state->isWaiting());
        rig.gui->getCancelButton()->click();
        QTRY_VERIFY(rig.inStart());
        QVERIFY(!rig.state->isWaiting());
        peer.server.releaseHeld();
        // The released answer reaches nobody: no box, the dialog stays hidden.
        QSignalSpy seen(&peer.server, &LoopbackHttpServer::requestSeen);
        // wait() returns false when the time runs out without a request, so a late fetch of the
        // signature would fail here. It also keeps the event loop running for 300 ms, which gives
        // the released answer the chance to do harm before the checks below.
        QVERIFY(!seen.wait(300));
        QVERIFY(answerer.seen.isEmpty());
        QVERIFY(!rig.gui->isVisible());
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
