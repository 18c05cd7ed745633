// The update dialog on its own: the offer it shows, the changelog, the
// disk-space check, the progress and what it hands the install engine.

#include "support/logcapture.h"
#include "support/markingtranslator.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"
#include "support/workingfolder.h"
#include "updatecheckrig.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTranslator>

namespace {

// Builds a description in which just the two sizes vary. Its address and its hash, 64 times 'b',
// merely have the right form, because the tests that call this read the offer and don't press
// Update, so no package is fetched or checked against them.
QByteArray offerXml(int sizekB, int packageSizekB)
{
    UpdateOffer o;
    o.packageUrl = QStringLiteral("https://127.0.0.1/files/ballotix-QA-134.zip");
    o.sha256 = QString(64, QLatin1Char('b'));
    o.sizekB = sizekB;
    o.packageSizekB = packageSizekB;
    return UpdatePeer::offerXml(o);
}

// The weights stand out of order so that a sort shows. The expected order is 30, 20, 9: document
// order would give 9, 30, 20, and so would comparing the weights as text from high to low, so the
// test also tells a numeric comparison from a textual one. The second application has a list of
// one item, to show that each application gets its own heading.
const QByteArray changelogFixture = R"(<build>
  <mergedHistory>
    <description><framework>Ballotix Vintaro</framework><version>7.29.0</version>
      <date>2024-03-07</date><preamble>Faster charts.</preamble></description>
    <changes app="Ballotix">
      <list kind="Fixes">
        <li weight="9"><desc>Nine</desc><longDesc>last of three</longDesc></li>
        <li weight="30"><desc>Thirty</desc><longDesc>first of three</longDesc></li>
        <li weight="20"><desc>Twenty</desc><longDesc>second of three</longDesc></li>
      </list>
    </changes>
    <changes app="Tabulon">
      <list kind="Features"><li weight="1"><desc>Only</desc><longDesc>one item</longDesc></li></list>
    </changes>
  </mergedHistory>
</build>)";

} // namespace

// Tests drive the dialog in two ways. Those with a Dialog call its methods directly and need no
// server; those with an UpdateRig go through the state machine and get their answers from peer.
// That peer is shared by all tests and rows, so its description and overrides last until they are
// replaced, which is why the tests using it set both before building their rig.
class TestUpdateDialog : public QObject
{
    Q_OBJECT

    UpdatePeer peer;

    // A dialog with the objects it depends on, built afresh in each test that declares one, so no
    // setting carries over from one test or row to the next.
    struct Dialog
    {
        // The order of these members matters. Each takes pointers to members above it, so those
        // must be constructed first, and destruction runs in reverse, so the dialog goes before
        // the manager, the updater and the variables it points to.
        BallotixVariables variables;
        ActionList actions{&variables};
        RecordingUpdater updater{&actions, &variables};
        UpdateDownloadManager manager{&updater, &variables};
        UpdaterGUI gui{&updater, &manager, &variables};
    };

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the other tests of the class, so a peer that can't
        // start is reported once, with its own error text.
        QString error;
        QVERIFY2(peer.start(&error), qPrintable(error));
    }

    void changelog()
    {
        // evaluateText is static, so the changelog's conversion to HTML is checked without
        // building a dialog.
        const QString html = UpdaterGUI::evaluateText(QString::fromUtf8(changelogFixture));
        // Line breaks and the white space around them are dropped, so the checks below hold
        // however the HTML is indented. Spaces within a line stay, as in "Released on 2024-03-07".
        // The copy is needed because remove() changes the string it is called on, and html is
        // still wanted for the failure message.
        const QString flat = QString(html).remove(QRegularExpression(QStringLiteral("\\s*\\n\\s*")));
        QVERIFY2(flat.contains(QStringLiteral("<h2>Ballotix Vintaro 7.29.0</h2>")), qPrintable(html));
        QVERIFY(flat.contains(QStringLiteral("Released on 2024-03-07")));
        QVERIFY(flat.contains(QStringLiteral("Faster charts.")));
        QVERIFY(flat.contains(QStringLiteral("<h3>Ballotix</h3><h4>Fixes</h4>")));
        QVERIFY(flat.contains(QStringLiteral("<h3>Tabulon</h3><h4>Features</h4>")));
        // indexOf gives -1 for a missing item. Requiring thirty >= 0 and then each position to be
        // greater than the one before proves with one condition that all three items are there and
        // that they are in order.
        const int thirty = flat.indexOf(QStringLiteral("<li><b>Thirty. </b>first of three</li>"));
        const int twenty = flat.indexOf(QStringLiteral("<li><b>Twenty. </b>second of three</li>"));
        const int nine = flat.indexOf(QStringLiteral("<li><b>Nine. </b>last of three</li>"));
        QVERIFY2(thirty >= 0 && twenty > thirty && nine > twenty, qPrintable(flat));
    }

    // Checking, Offered, Downloading and Installing in the application's
    // state machine over the update peer, to the engine's run.
    void offerThroughTheStates()
    {
        WorkingFolder folder;
        MessageBoxAnswerer answerer;
        const QByteArray package(4000, 'o');
        UpdateOffer offer;
        // 12340 kB must appear in the table as "12.34 MB", so the dialog counts 1000 kB to the MB.
        offer.sizekB = 12340;
        offer.packageSizekB = 5000;
        offer.packageUrl = peer.addFile(QStringLiteral("ballotix-QA-134.zip"), package);
        // The hash is taken over the same bytes the peer serves. The download therefore passes its
        // check and the test can go on to Installing.
        offer.sha256 =
            QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        const QByteArray xml = UpdatePeer::offerXml(offer);
        peer.setDescription(xml);
        peer.overrides.clear();
        LoopbackAnswer heldDescription = LoopbackAnswer::ok(xml, "text/xml");
        // Holding the description keeps the machine in Checking for as long as the checks of that
        // state need. Without it the answer could arrive first and the button and title would
        // already be those of the offer.
        heldDescription.held = true;
        peer.overrides.insert(UpdatePeer::descriptionPath, heldDescription);
        UpdateRig rig(peer, false);
        rig.variables.freeSpaceKB = 1'000'000;
        // Created before the machine enters the updater, so the count of 0 at the end covers every
        // state passed on the way, not just Installing.
        QSignalSpy cancels(rig.gui->getAction(UpdaterGUI::cancelUpdate), &QAction::triggered);
        // The peer lives as long as the class and other tests ask for the description too, so the
        // request is recognised by the count rising by one, not by its absolute value.
        const int asked = peer.count(UpdatePeer::descriptionPath);
        QVERIFY(rig.enter());

        // Checking, while the description is on its way.
        QTRY_COMPARE_WITH_TIMEOUT(peer.count(UpdatePeer::descriptionPath), asked + 1, 10000);
        QVERIFY(rig.gui->isVisible());
        QCOMPARE(rig.gui->titleLabel()->text(), QStringLiteral("Checking for available updates ..."));
        QVERIFY(!rig.gui->getUpdateButton()->isEnabled());
        QCOMPARE(rig.gui->getCancelButton()->text(), QStringLiteral("Not Now"));
        QVERIFY(rig.gui->getCancelButton()->isEnabled());

        // Offered.
        peer.overrides.clear();
        // The held answer for the package has to be in place before the description is let go, so
        // that the click on Update further down stops in Downloading, where the state can be
        // inspected.
        LoopbackAnswer heldPackage = LoopbackAnswer::ok(package, "application/zip");
        heldPackage.held = true;
        peer.overrides.insert("/files/ballotix-QA-134.zip", heldPackage);
        peer.server.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(rig.gui->getUpdateButton()->isEnabled(), 10000);
        QCOMPARE(rig.gui->titleLabel()->text(),
                 QStringLiteral(
                     "A new version of Ballotix Vintaro is available. \nWould you like to download it now?"));
        QCOMPARE(rig.gui->findChild<QLabel *>(QStringLiteral("message"))->text(),
                 QStringLiteral(
                     "Your class data and settings will not be overwritten and your current version will "
                     "be archived to allow you to easily revert back if needed."));
        QTableWidget *table = rig.gui->getTableVersion();
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Ballotix Vintaro v7.29.0"));
        // The expected date is formatted with the default locale, so the comparison doesn't depend
        // on the language settings of the machine running the test.
        QCOMPARE(table->item(0, 1)->text(), QLocale().toString(QDate(2024, 3, 7), QLocale::ShortFormat));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("12.34 MB"));
        // Comparing the complete set of flags also proves that the cell isn't editable, since
        // Qt::ItemIsEditable is not among them.
        QCOMPARE(table->item(0, 2)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(table->currentItem(), table->item(0, 0));
        QVERIFY(rig.gui->getRssText()->toPlainText().contains(QStringLiteral("Released on 2024-03-07")));
        QCOMPARE(rig.updater.getPackageFileName(), QStringLiteral("ballotix-QA-134.zip"));
        // The version the journal of the install names as the one installed.
        QCOMPARE(rig.updater.getNewVersion(), QStringLiteral("7.29.0"));
        // The dialog's own icon beside the title.
        QLabel *icon = rig.gui->iconLabel();
        QCOMPARE(icon->objectName(), QStringLiteral("icon"));
        QCOMPARE(icon->size(), QSize(68, 68));
        QVERIFY(icon->pixmap() && !icon->pixmap()->isNull());
        QVERIFY(icon->isVisible());
        QVERIFY(icon->geometry().right() < rig.gui->titleLabel()->geometry().left());

        // Details are behind the button, and twice is back to hidden.
        QVERIFY(!table->isVisible());
        rig.gui->getDetailsButton()->click();
        QVERIFY(table->isVisible() && rig.gui->getRssText()->isVisible() &&
                rig.gui->getArchive()->isVisible());
        QCOMPARE(rig.gui->getDetailsButton()->text(), QStringLiteral("Hide Details"));
        rig.gui->getDetailsButton()->click();
        QVERIFY(!table->isVisible() && !rig.gui->getRssText()->isVisible() &&
                !rig.gui->getArchive()->isVisible());
        QCOMPARE(rig.gui->getDetailsButton()->text(), QStringLiteral("Show Details"));
        // The companion program's box stays hidden and disabled even after the details have been
        // opened and closed, so it isn't one of the widgets the details button switches.
        QVERIFY(!rig.gui->getQuitTabulon()->isVisible());
        QVERIFY(!rig.gui->getQuitTabulon()->isEnabled());

        // Downloading, the package held by the peer.
        rig.gui->getArchive()->setChecked(false);
        rig.gui->getUpdateButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(peer.count("/files/ballotix-QA-134.zip"), 1, 10000);
        QCOMPARE(rig.gui->getUpdateButton()->text(), QStringLiteral("Downloading ..."));
        QVERIFY(!rig.gui->getUpdateButton()->isEnabled());
        QCOMPARE(rig.gui->getCancelButton()->text(), QStringLiteral("Cancel Update"));
        QVERIFY(rig.gui->getCancelButton()->isEnabled());
        QVERIFY(rig.gui->getAction(UpdaterGUI::cancelUpdate)->isEnabled());

        // Installing: the engine runs on the verified package, nothing is
        // enabled and closing is refused.
        peer.server.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(rig.updater.runs, 1, 10000);
        // The recorded bytes are compared with the whole package, so a run on a partial or altered
        // file would fail here even though the run count is right.
        QCOMPARE(rig.updater.ranOn, package);
        QVERIFY(!rig.updater.getArchive());
        QCOMPARE(rig.gui->getUpdateButton()->text(), QStringLiteral("Installing ..."));
        // Each widget is reported by its object name, so a failure tells which of the four was
        // left enabled.
        for (QWidget *widget :
             std::initializer_list<QWidget *>{rig.gui->getUpdateButton(), rig.gui->getCancelButton(),
                                              rig.gui->getArchive(), rig.gui->getQuitTabulon()})
            QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
        QVERIFY(!rig.gui->getAction(UpdaterGUI::cancelUpdate)->isEnabled());
        // close() only asks: the dialog turns the request down, so it must still be visible, the
        // machine must still be in the updater, and the cancel action must not have triggered.
        rig.gui->close();
        QVERIFY(rig.gui->isVisible());
        QVERIFY(rig.inUpdater());
        QCOMPARE(cancels.count(), 0);
        QVERIFY(answerer.seen.isEmpty());
        // Takes the held package answer out of the shared peer, so that it isn't still in force
        // for later tests.
        peer.overrides.clear();
    }

    void archiveChoiceReachesTheEngine_data()
    {
        QTest::addColumn<bool>("archive");
        QTest::newRow("archived") << true;
        QTest::newRow("not archived") << false;
    }
    void archiveChoiceReachesTheEngine()
    {
        QFETCH(bool, archive);
        WorkingFolder folder;
        Dialog d;
        // The updater starts with the opposite of the ticked choice. In the row "archived" it
        // holds false while the box is ticked, so the final true can only come from
        // showInstalling() passing the box's state on; a matching start would let the test pass
        // with nothing passed on.
        d.updater.setArchive(!archive);
        d.gui.getArchive()->setChecked(archive);
        d.gui.showInstalling();
        QCOMPARE(d.updater.getArchive(), archive);
        QVERIFY(!d.updater.getCloseTabulon());
    }

    void diskSpace_data()
    {
        QTest::addColumn<quint64>("freeKB");
        QTest::addColumn<bool>("enabled");
        // The two rows sit on either side of the limit. The offer below needs 100,000 + 50,000 =
        // 150,000 kB, and 157,500 is that plus 5 %. Having exactly this much is enough, one kB
        // less is not.
        QTest::newRow("exactly enough") << quint64(157500) << true;
        QTest::newRow("one short") << quint64(157499) << false;
    }
    void diskSpace()
    {
        QFETCH(quint64, freeKB);
        QFETCH(bool, enabled);
        WorkingFolder folder;
        MessageBoxAnswerer answerer;
        Dialog d;
        d.variables.freeSpaceKB = freeKB;
        // The return value is true in both rows: it says that there is an offer, not that it can
        // be installed. Lack of space shows in the disabled button and in the warning instead. The
        // free space is set beforehand because the result is checked straight after this call.
        QVERIFY(d.gui.setReadyForInfo(offerXml(100000, 50000), false));
        QCOMPARE(d.gui.getUpdateButton()->isEnabled(), enabled);
        // The answerer notes each message box as its title and text, separated and ended by bars.
        // An empty list means that no box came up.
        QCOMPARE(answerer.seen,
                 enabled ? QStringList()
                         : QStringList{QStringLiteral("Warning: not enough space on disk|More "
                                                      "space is required to perform the update.|")});
    }

    void progress_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("nothing yet") << qint64(0) << qint64(0) << 0 << "[-- MB / -- MB]";
        // Qt reports -1 as the total when the size of a download isn't known. The dialog must then
        // show dashes and an empty bar and not work out a percentage.
        QTest::newRow("unknown total") << qint64(5) << qint64(-1) << 0 << "[-- MB / -- MB]";
        // 1,500,000 of 20,300,000 bytes is 7.39 %, shown as 7, and the label counts a million
        // bytes to the MB with one decimal. The label with figures has no space before its slash,
        // unlike the one with dashes.
        QTest::newRow("7 %") << qint64(1500000) << qint64(20300000) << 7 << "[1.5 MB/ 20.3 MB]";
        // More received than announced, 30 of 20.3 million, would be about 148 %. The total is
        // taken as unknown instead.
        QTest::newRow("above total") << qint64(30000000) << qint64(20300000) << 0 << "[-- MB / -- MB]";
    }
    void progress()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        WorkingFolder folder;
        Dialog d;
        d.gui.updateProgress(received, total);
        // The dialog is never shown in this test, so isVisible() would be false whatever happened.
        // isVisibleTo() asks whether the bar would appear if the dialog did.
        QVERIFY(d.gui.getProgressBar()->isVisibleTo(&d.gui));
        // A QProgressBar that has been reset or never set has the value -1. That is an empty bar
        // as well, so it counts as 0.
        QTEST(d.gui.getProgressBar()->value() < 0 ? 0 : d.gui.getProgressBar()->value(), "value");
        QTEST(d.gui.getProgressLabel()->text(), "label");
    }

    // Offered with the details shown, downloading, and up to date.
    void screenshots()
    {
        WorkingFolder folder;
        Dialog d;
        d.variables.freeSpaceKB = 1'000'000;
        UpdateOffer o;
        o.packageUrl = QStringLiteral("https://127.0.0.1/files/ballotix-QA-134.zip");
        o.sha256 = QString(64, QLatin1Char('b'));
        o.sizekB = 12340;
        QByteArray xml = UpdatePeer::offerXml(o);
        // Puts both of the fixture's <changes> blocks at the end of the offer's history, to give
        // the picture a changelog with several headings. The slice stops just before the closing
        // tag, and since replace() consumes the tag it matched, the tag is added again.
        xml.replace("</mergedHistory>", changelogFixture.mid(changelogFixture.indexOf("<changes"),
                                                             changelogFixture.indexOf("</mergedHistory>") -
                                                                 changelogFixture.indexOf("<changes")) +
                                            "</mergedHistory>");
        QVERIFY(d.gui.setReadyForInfo(xml, false));
        d.gui.show();
        d.gui.getDetailsButton()->click();
        QVERIFY(QTest::qWaitForWindowExposed(&d.gui));
        saveScreenshot(d.gui, QStringLiteral("updater_offered_details"));
        // The states are reached by direct calls here, with no state machine or server, so they
        // have to come in the order a user would meet them: offered, downloading, cancelled, up to
        // date.
        d.gui.showDownloading();
        d.gui.updateProgress(1500000, 20300000);
        saveScreenshot(d.gui, QStringLiteral("updater_downloading"));
        d.gui.cancelClicked();
        // False is the answer for a description without an update; the dialog then shows that the
        // software is up to date.
        QVERIFY(!d.gui.setReadyForInfo(UpdatePeer::noUpdateXml(), false));
        // Fits the window to what this state shows, so that the picture doesn't keep the size
        // needed for the open details.
        d.gui.adjustSize();
        saveScreenshot(d.gui, QStringLiteral("updater_up_to_date"));
        QVERIFY(d.gui.titleLabel()->text().contains(QStringLiteral("up to date")));
        d.gui.hide();
    }

    // Every way back to Checking, in the application's state machine over
    // the update peer: "Cancel update" triggers once, the machine is back in
    // the start-window state with the dialog hidden, and the next show hides
    // the companion program's box again.
    void waysBack_data()
    {
        // The text in this column selects the branches in waysBack(). "not now" has no comparison
        // of its own: it is what the last else handles, so a misspelt way would silently be tested
        // as a click on Not Now.
        QTest::addColumn<QString>("way");
        QTest::newRow("Not Now while offered") << "not now";
        QTest::newRow("closing while offered") << "close window";
        QTest::newRow("Close while up to date") << "up to date";
        QTest::newRow("Cancel Update while downloading") << "downloading";
        QTest::newRow("the engine gives up while installing") << "engine reset";
    }
    void waysBack()
    {
        QFETCH(QString, way);
        WorkingFolder folder;
        MessageBoxAnswerer answerer;
        const QByteArray package(5000, 'w');
        UpdateOffer offer;
        offer.packageUrl = peer.addFile(QStringLiteral("ballotix-QA-140.zip"), package);
        offer.sha256 =
            QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        peer.overrides.clear();
        peer.setDescription(way == QLatin1String("up to date") ? UpdatePeer::noUpdateXml()
                                                               : UpdatePeer::offerXml(offer));
        // Just the row that cancels a download needs the package held back. In the row "engine
        // reset" it must arrive, or the engine would never run.
        if (way == QLatin1String("downloading")) {
            LoopbackAnswer held = LoopbackAnswer::ok(package);
            held.held = true;
            peer.overrides.insert("/files/ballotix-QA-140.zip", held);
        }
        UpdateRig rig(peer, false);
        QVERIFY(rig.started);
        QSignalSpy cancels(rig.gui->getAction(UpdaterGUI::cancelUpdate), &QAction::triggered);
        QVERIFY(rig.enter());
        QVERIFY(rig.gui->isVisible());
        QVERIFY(!rig.gui->getQuitTabulon()->isVisible() && !rig.gui->getQuitTabulon()->isEnabled());
        if (way == QLatin1String("up to date")) {
            // The cancel button's text changes to "Close" once the answer without an update is in,
            // so waiting for it also ends the Checking state.
            QTRY_COMPARE_WITH_TIMEOUT(rig.gui->getCancelButton()->text(), QStringLiteral("Close"), 10000);
            QCOMPARE(rig.gui->titleLabel()->text(),
                     QStringLiteral("Your Ballotix Vintaro software is up to date."));
            QVERIFY(rig.gui->findChild<QLabel *>(QStringLiteral("message"))
                        ->text()
                        .contains(QStringLiteral("7.28.0")));
            QVERIFY(!rig.gui->getUpdateButton()->isVisible() && !rig.gui->getDetailsButton()->isVisible());
            rig.gui->getCancelButton()->click();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(rig.gui->getUpdateButton()->isEnabled(), 10000);
            // The details are opened in every row that has an offer. Otherwise the check near the
            // end, whether they were cleared or kept, would find them hidden in all rows and prove
            // nothing.
            rig.gui->getDetailsButton()->click();
            if (way == QLatin1String("downloading") || way == QLatin1String("engine reset"))
                rig.gui->getUpdateButton()->click();
            if (way == QLatin1String("downloading")) {
                // The count can be compared with 1 because the rows before this one leave without
                // pressing Update, so this is the first request for this package.
                QTRY_COMPARE_WITH_TIMEOUT(peer.count("/files/ballotix-QA-140.zip"), 1, 10000);
                QCOMPARE(rig.gui->getUpdateButton()->text(), QStringLiteral("Downloading ..."));
                QVERIFY(rig.gui->getCancelButton()->isEnabled());
                QCOMPARE(rig.gui->getCancelButton()->text(), QStringLiteral("Cancel Update"));
                rig.gui->getCancelButton()->click();
            } else if (way == QLatin1String("engine reset")) {
                QTRY_COMPARE_WITH_TIMEOUT(rig.updater.runs, 1, 10000);
                // Installing: closing is refused and nothing leads back.
                rig.gui->close();
                QVERIFY(rig.gui->isVisible());
                QVERIFY(rig.inUpdater());
                QCOMPARE(cancels.count(), 0);
                // Closing has just been refused, so the count is still 0. reset() is what brings
                // it to 1 and leads the machine back.
                rig.gui->reset();
            } else if (way == QLatin1String("close window")) {
                rig.gui->close();
            } else {
                rig.gui->getCancelButton()->click();
            }
        }
        // The transition is made from the event loop, so the state has to be waited for. What
        // follows is common to all rows.
        QTRY_VERIFY(rig.inStart());
        // Exactly one: a way that both clicks the button and hides the dialog must not trigger the
        // action a second time.
        QCOMPARE(cancels.count(), 1);
        QVERIFY(!rig.gui->isVisible());
        QVERIFY(rig.machine->startWindow.isVisible());
        QCOMPARE(rig.gui->titleLabel()->text(), QStringLiteral("Checking for available updates ..."));
        QCOMPARE(rig.gui->getCancelButton()->text(), QStringLiteral("Not Now"));
        QCOMPARE(rig.gui->getUpdateButton()->text(), QStringLiteral("Update"));
        QVERIFY(!rig.gui->getUpdateButton()->isEnabled());
        // The instructor's ways clear the details: the next offer starts with
        // them hidden. The engine's reset keeps them as they were.
        QCOMPARE(rig.gui->getTableVersion()->isVisibleTo(rig.gui.get()),
                 way == QLatin1String("engine reset"));
        QVERIFY(answerer.seen.isEmpty());
        peer.server.releaseHeld();

        // Shown again, the companion program's box is hidden and disabled again.
        peer.overrides.clear();
        // Enabled by hand so that finding it disabled after the next show proves that showing the
        // dialog did it, and that it wasn't just left over from the first time.
        rig.gui->getQuitTabulon()->setEnabled(true);
        QVERIFY(rig.enter());
        QVERIFY(rig.gui->isVisible());
        QVERIFY(!rig.gui->getQuitTabulon()->isVisible() && !rig.gui->getQuitTabulon()->isEnabled());
    }

    void languageChangeRetranslatesTheCheckBoxes()
    {
        WorkingFolder folder;
        Dialog d;
        d.variables.freeSpaceKB = 1'000'000;
        QVERIFY(d.gui.setReadyForInfo(offerXml(1000, 1000), false));
        // The title and the button's text depend on the dialog's state. They are noted before the
        // change because the event must relabel the two check boxes and leave these as they were,
        // without the "T:" mark.
        const QString title = d.gui.titleLabel()->text();
        const QString update = d.gui.getUpdateButton()->text();
        MarkingTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // The change reaches the widgets from the event loop.
        QTRY_COMPARE(d.gui.getArchive()->text(), QStringLiteral("T:Archive current version"));
        QCOMPARE(d.gui.getQuitTabulon()->text(), QStringLiteral("T:Close automatically Tabulon"));
        QCOMPARE(d.gui.titleLabel()->text(), title);
        QCOMPARE(d.gui.getUpdateButton()->text(), update);
        QCoreApplication::removeTranslator(&translator);
    }

    void noThirdAction()
    {
        WorkingFolder folder;
        LogCapture log;
        Dialog d;
        // A value outside the dialog's own actions must give a null pointer and a line in the log.
        // The capture is declared before the dialog, so it is already listening while the dialog
        // is built.
        QVERIFY(!d.gui.getAction(static_cast<UpdaterGUI::ActionMenu>(2)));
        QVERIFY(!log.lines().filter(QStringLiteral("Should never go here!")).isEmpty());
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included below;
// without it the program wouldn't link.
QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
