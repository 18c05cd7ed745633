// The update dialog on its own: the offer it shows, the changelog, the
// disk-space check, the progress and what it hands the install engine.

#include "support/logcapture.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"
#include "support/workingfolder.h"
#include "updatecheckrig.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTranslator>

namespace {

QByteArray offerXml(int sizekB, int packageSizekB)
{
    UpdateOffer o;
    o.packageUrl = QStringLiteral("https://127.0.0.1/files/ballotix-QA-134.zip");
    o.sha256 = QString(64, QLatin1Char('b'));
    o.sizekB = sizekB;
    o.packageSizekB = packageSizekB;
    return UpdatePeer::offerXml(o);
}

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

// Marks every text it is asked for.
class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *source, const char * = nullptr, int = -1) const override
    {
        return QStringLiteral("T:") + QString::fromUtf8(source);
    }
};

} // namespace

class TestUpdateDialog : public QObject
{
    Q_OBJECT

    struct Dialog
    {
        BallotixVariables variables;
        ActionList actions{&variables};
        RecordingUpdater updater{&actions, &variables};
        UpdateDownloadManager manager{&updater, &variables};
        UpdaterGUI gui{&updater, &manager, &variables};
    };

private slots:
    void changelog()
    {
        const QString html = UpdaterGUI::evaluateText(QString::fromUtf8(changelogFixture));
        const QString flat = QString(html).remove(QRegularExpression(QStringLiteral("\\s*\\n\\s*")));
        QVERIFY2(flat.contains(QStringLiteral("<h2>Ballotix Vintaro 7.29.0</h2>")), qPrintable(html));
        QVERIFY(flat.contains(QStringLiteral("Released on 2024-03-07")));
        QVERIFY(flat.contains(QStringLiteral("Faster charts.")));
        QVERIFY(flat.contains(QStringLiteral("<h3>Ballotix</h3><h4>Fixes</h4>")));
        QVERIFY(flat.contains(QStringLiteral("<h3>Tabulon</h3><h4>Features</h4>")));
        const int thirty = flat.indexOf(QStringLiteral("<li><b>Thirty. </b>first of three</li>"));
        const int twenty = flat.indexOf(QStringLiteral("<li><b>Twenty. </b>second of three</li>"));
        const int nine = flat.indexOf(QStringLiteral("<li><b>Nine. </b>last of three</li>"));
        QVERIFY2(thirty >= 0 && twenty > thirty && nine > twenty, qPrintable(flat));
    }

    void offerShown()
    {
        WorkingFolder folder;
        Dialog d;
        d.variables.freeSpaceKB = 1'000'000;
        QVERIFY(d.gui.setReadyForInfo(offerXml(12340, 5000), false));
        QTableWidget *table = d.gui.getTableVersion();
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Ballotix Vintaro v7.29.0"));
        QCOMPARE(table->item(0, 1)->text(), QLocale().toString(QDate(2024, 3, 7), QLocale::ShortFormat));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("12.34 MB"));
        QCOMPARE(table->item(0, 2)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(table->currentItem(), table->item(0, 0));
        QVERIFY(d.gui.getRssText()->toPlainText().contains(QStringLiteral("Released on 2024-03-07")));
        QCOMPARE(d.updater.getPackageFileName(), QStringLiteral("ballotix-QA-134.zip"));
        QVERIFY(d.gui.getUpdateButton()->isEnabled());

        // Details are behind the button, and twice is back to hidden.
        d.gui.show();
        QVERIFY(!table->isVisible());
        d.gui.getDetailsButton()->click();
        QVERIFY(table->isVisible() && d.gui.getRssText()->isVisible() && d.gui.getArchive()->isVisible());
        QCOMPARE(d.gui.getDetailsButton()->text(), QStringLiteral("Hide Details"));
        d.gui.getDetailsButton()->click();
        QVERIFY(!table->isVisible() && !d.gui.getRssText()->isVisible() && !d.gui.getArchive()->isVisible());
        QCOMPARE(d.gui.getDetailsButton()->text(), QStringLiteral("Show Details"));
        QVERIFY(!d.gui.getQuitTabulon()->isVisible());
        QVERIFY(!d.gui.getQuitTabulon()->isEnabled());

        // The archive choice reaches the engine when installing starts.
        d.gui.getArchive()->setChecked(false);
        d.gui.showInstalling();
        QCOMPARE(d.gui.getUpdateButton()->text(), QStringLiteral("Installing ..."));
        QVERIFY(!d.gui.getCancelButton()->isEnabled() && !d.gui.getArchive()->isEnabled());
        d.gui.close();
        QVERIFY(d.gui.isVisible());
        d.gui.hide();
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
        QVERIFY(d.gui.setReadyForInfo(offerXml(100000, 50000), false));
        QCOMPARE(d.gui.getUpdateButton()->isEnabled(), enabled);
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
        QTest::newRow("unknown total") << qint64(5) << qint64(-1) << 0 << "[-- MB / -- MB]";
        QTest::newRow("7 %") << qint64(1500000) << qint64(20300000) << 7 << "[1.5 MB/ 20.3 MB]";
        QTest::newRow("above total") << qint64(30000000) << qint64(20300000) << 0 << "[-- MB / -- MB]";
    }
    void progress()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        WorkingFolder folder;
        Dialog d;
        d.gui.updateProgress(received, total);
        QVERIFY(d.gui.getProgressBar()->isVisibleTo(&d.gui));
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
        xml.replace("</mergedHistory>", changelogFixture.mid(changelogFixture.indexOf("<changes"),
                                                             changelogFixture.indexOf("</mergedHistory>") -
                                                                 changelogFixture.indexOf("<changes")) +
                                            "</mergedHistory>");
        QVERIFY(d.gui.setReadyForInfo(xml, false));
        d.gui.show();
        d.gui.getDetailsButton()->click();
        QVERIFY(QTest::qWaitForWindowExposed(&d.gui));
        saveScreenshot(d.gui, QStringLiteral("updater_offered_details"));
        d.gui.showDownloading();
        d.gui.updateProgress(1500000, 20300000);
        saveScreenshot(d.gui, QStringLiteral("updater_downloading"));
        d.gui.cancelClicked();
        QVERIFY(!d.gui.setReadyForInfo(UpdatePeer::noUpdateXml(), false));
        d.gui.adjustSize();
        saveScreenshot(d.gui, QStringLiteral("updater_up_to_date"));
        QVERIFY(d.gui.titleLabel()->text().contains(QStringLiteral("up to date")));
        d.gui.hide();
    }

    // Every way back to Checking triggers "Cancel update" once.
    void waysBack_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Not Now while offered") << "not now";
        QTest::newRow("closing while offered") << "close window";
        QTest::newRow("Close while up to date") << "up to date";
        QTest::newRow("Cancel Update while downloading") << "downloading";
    }
    void waysBack()
    {
        QFETCH(QString, way);
        WorkingFolder folder;
        Dialog d;
        d.variables.freeSpaceKB = 1'000'000;
        QSignalSpy cancels(d.gui.getAction(UpdaterGUI::cancelUpdate), &QAction::triggered);
        d.gui.show();
        if (way == QLatin1String("up to date")) {
            QVERIFY(!d.gui.setReadyForInfo(UpdatePeer::noUpdateXml(), false));
            QCOMPARE(d.gui.titleLabel()->text(),
                     QStringLiteral("Your Ballotix Vintaro software is up to date."));
            QVERIFY(d.gui.findChild<QLabel *>(QStringLiteral("message"))
                        ->text()
                        .contains(QStringLiteral("7.28.0")));
            QVERIFY(!d.gui.getUpdateButton()->isVisible() && !d.gui.getDetailsButton()->isVisible());
            QCOMPARE(d.gui.getCancelButton()->text(), QStringLiteral("Close"));
            d.gui.getCancelButton()->click();
        } else {
            QVERIFY(d.gui.setReadyForInfo(offerXml(1000, 1000), false));
            d.gui.getDetailsButton()->click();
            if (way == QLatin1String("downloading")) {
                d.gui.showDownloading();
                QVERIFY(d.gui.getCancelButton()->isEnabled());
                QCOMPARE(d.gui.getCancelButton()->text(), QStringLiteral("Cancel Update"));
            }
            if (way == QLatin1String("close window"))
                d.gui.close();
            else
                d.gui.getCancelButton()->click();
        }
        QCOMPARE(cancels.count(), 1);
        QCOMPARE(d.gui.titleLabel()->text(), QStringLiteral("Checking for available updates ..."));
        QCOMPARE(d.gui.getCancelButton()->text(), QStringLiteral("Not Now"));
        QCOMPARE(d.gui.getUpdateButton()->text(), QStringLiteral("Update"));
        QVERIFY(!d.gui.getUpdateButton()->isEnabled());
        // Details were cleared: the next offer starts with them hidden.
        QVERIFY(!d.gui.getTableVersion()->isVisibleTo(&d.gui));
        d.gui.hide();
    }

    void languageChangeRetranslatesTheCheckBoxes()
    {
        WorkingFolder folder;
        Dialog d;
        d.variables.freeSpaceKB = 1'000'000;
        QVERIFY(d.gui.setReadyForInfo(offerXml(1000, 1000), false));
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
        QVERIFY(!d.gui.getAction(static_cast<UpdaterGUI::ActionMenu>(2)));
        QVERIFY(!log.lines().filter(QStringLiteral("Should never go here!")).isEmpty());
    }
};

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
