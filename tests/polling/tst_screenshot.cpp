/*
 * Checks which picture files the screenshot code writes for a voting question, under which names,
 * and when it writes none. ShotRig supplies a course folder, settings, a session stack and the
 * Screenshot object over them. The tests open sessions on the stack, trigger captures of a small
 * window or a chart label, and compare the sorted list of the Images folder with the expected
 * names. Writes have to be waited for with waitForWrites before the folder is read. The name rules
 * are also tested alone, through the static fileName, without touching the disk.
 */
#include "engine/vote/ivotesession.h"
#include "polling/screenshot/screenshot.h"
#include "sessions/meetingfixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The base class is built before the member shots, so settings and stack already exist when shots
// takes their pointers. The session name is set only afterwards, in the constructor body, so the
// names expected here need it to be read at capture time.
struct ShotRig : MeetingFixture
{
    ShotRig()
    {
        QDir().mkpath(coursePath + QStringLiteral("/Images"));
        settings->setSessionName(QStringLiteral("L2403141005"));
    }
    QStringList pictures() const
    {
        // Sorting by name makes the expected lists independent of the order in which the writes
        // finish: C1, C2, Q1, Q2.
        return QDir(coursePath + QStringLiteral("/Images")).entryList(QDir::Files, QDir::Name);
    }
    QString picture(const QString &name) const { return coursePath + QStringLiteral("/Images/") + name; }
    Screenshot shots{settings.get(), stack.get()};
};

// A small window in the middle of the first screen.
std::unique_ptr<QLabel> onScreenWindow()
{
    auto window = std::make_unique<QLabel>(QStringLiteral("Question on screen"));
    window->resize(200, 80);
    // The offset is half of the 200 by 80 size, which puts the middle of the window on the middle
    // of the screen.
    window->move(QGuiApplication::primaryScreen()->geometry().center() - QPoint(100, 40));
    window->show();
    return window;
}

} // namespace

// Each test that captures builds its own ShotRig, so its question numbers start afresh.
class TestScreenshot : public QObject
{
    Q_OBJECT
private slots:
    void fileNames_data();
    void fileNames();
    void startOfQuestionWritesTheQuestionPicture();
    void startWithTheAlertShownSavesNothing();
    void windowOffEveryScreen();
    void namesFollowTheQuestionNumberNotTheSession();
    void chartCaptures();
    void selfPacedCharts();
    void unwritableFolderOnlyWarns();
};

// An empty name column stands for a refused name, for which fileName must answer an empty path.
void TestScreenshot::fileNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("session");
    QTest::addColumn<unsigned>("number");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("question") << 0 << "L2403141005" << 3u << 0 << ""
                              << "L2403141005_Q3.jpg";
    QTest::newRow("chart") << 1 << "L2403141005" << 3u << 0 << ""
                           << "L2403141005_C3.jpg";
    // The chart of question 4 gets C4, then D2 from the index and ID followed by the seedId of the
    // demographic question.
    QTest::newRow("demographic chart") << 2 << "L2403141005" << 4u << 2 << "DQ1"
                                       << "L2403141005_C4_D2_IDDQ1.jpg";
    // Dots, slashes, the space and the umlaut drop out, while letters, digits, underscore and
    // hyphen stay, so the identifier ends as xy_1-2 and cannot lead out of the Images folder.
    QTest::newRow("identifier kept to plain letters") << 2 << "L2403141005" << 4u << 2 << "../../x y/Ä_1-2"
                                                      << "L2403141005_C4_D2_IDxy_1-2.jpg";
    // Unlike the identifier, a session name with a folder part is not cleaned but refused as a
    // whole.
    QTest::newRow("session name with a folder") << 0 << "../L2403141005" << 1u << 0 << ""
                                                << "";
    QTest::newRow("empty session name") << 0 << "" << 1u << 0 << ""
                                        << "";
}

void TestScreenshot::fileNames()
{
    QFETCH(int, type);
    QFETCH(QString, session);
    QFETCH(unsigned, number);
    QFETCH(int, index);
    QFETCH(QString, id);
    QFETCH(QString, name);
    DemographicsQuestion question;
    question.seedId = id;
    const QString path = Screenshot::fileName("/data/Classes/Course", session, IScreenshot::ShotType(type),
                                              number, index, question);
    QCOMPARE(path, name.isEmpty() ? QString() : "/data/Classes/Course/Images/" + name);
}

void TestScreenshot::startOfQuestionWritesTheQuestionPicture()
{
    ShotRig rig;
    auto window = onScreenWindow();
    // Neither a screen index nor the -1 that stands for no screen, so the 0 below must have been
    // written by the call.
    int screen = -5;
    QVERIFY(rig.shots.takeScreenshotOnStart(window.get(), false, screen));
    QCOMPARE(screen, 0);
    // No session is open yet, so the number is already that of the question about to start.
    QCOMPARE(rig.shots.getQuestionNumber(), 1);
    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size();
    QCOMPARE(rig.shots.getLastCapture().size(), screenSize);
    rig.shots.waitForWrites();
    QCOMPARE(rig.pictures(), QStringList{"L2403141005_Q1.jpg"});
    const QImage written(rig.picture("L2403141005_Q1.jpg"));
    QCOMPARE(written.size(), screenSize);
}

void TestScreenshot::startWithTheAlertShownSavesNothing()
{
    ShotRig rig;
    // Makes question 1 the current one, so the capture that follows belongs to question 2.
    rig.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
    auto window = onScreenWindow();
    int screen = -1;
    QVERIFY(!rig.shots.takeScreenshotOnStart(window.get(), true, screen));
    QCOMPARE(screen, 0);
    // Still the new capture and the number of the question to come.
    QVERIFY(!rig.shots.getLastCapture().isNull());
    QCOMPARE(rig.shots.getQuestionNumber(), 2);
    rig.shots.waitForWrites();
    QVERIFY(rig.pictures().isEmpty());
    // The later capture for the same question writes it.
    rig.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
    // Question 2 is open by now. The capture kept from the refused start is written under its
    // number, without a new one being taken.
    rig.shots.takeScreenshotOnStartFromStoredData(window.get());
    rig.shots.waitForWrites();
    QCOMPARE(rig.pictures(), QStringList{"L2403141005_Q2.jpg"});
}

void TestScreenshot::windowOffEveryScreen()
{
    ShotRig rig;
    QLabel window(QStringLiteral("away"));
    window.resize(50, 50);
    // No screen contains this point. The call answers false and -1, yet still keeps a capture of
    // the first screen, and writes nothing.
    window.move(-10000, -10000);
    int screen = 0;
    QVERIFY(!rig.shots.takeScreenshotOnStart(&window, false, screen));
    QCOMPARE(screen, -1);
    QCOMPARE(rig.shots.getLastCapture().size(), QGuiApplication::screens().first()->geometry().size());
    rig.shots.waitForWrites();
    QVERIFY(rig.pictures().isEmpty());
}

// The pictures of a question carry the number the session file knows it
// by, so a demographic question in between shifts nothing.
void TestScreenshot::namesFollowTheQuestionNumberNotTheSession()
{
    ShotRig rig;
    auto window = onScreenWindow();
    int screen = -1;
    rig.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
    // The third argument makes this a demographic question, which uses up no number: after
    // question 1 and this one, the next is 2, not 3.
    rig.stack->newVoteSession(IVoteConstants::MC, false, true, 1);
    QVERIFY(rig.shots.takeScreenshotOnStart(window.get(), false, screen));
    QCOMPARE(rig.shots.getQuestionNumber(), 2);
    rig.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
    QCOMPARE(rig.stack->currentSession->getQuestionNumber(), 2u);

    // A demographic question's own picture is never written.
    rig.stack->newVoteSession(IVoteConstants::MC, false, true, 2);
    // With a demographic question current, neither this call nor the plain chart capture below may
    // add a file. The Q2 picture in the final list comes from the start capture above.
    rig.shots.takeScreenshotOnStartFromStoredData(window.get());
    QLabel chart(QStringLiteral("chart"));
    chart.resize(120, 90);
    rig.shots.takeScreenshotChartWindow(&chart);
    DemographicsQuestion question;
    question.seedId = "DQ1";
    // The third session opened here is question 2, so the file is named C2 and not C3.
    rig.shots.takeScreenshotChartWindowAfterApplyDemographics(&chart, 3, 2, question);
    rig.shots.waitForWrites();
    QCOMPARE(rig.pictures(), (QStringList{"L2403141005_C2_D2_IDDQ1.jpg", "L2403141005_Q2.jpg"}));
}

void TestScreenshot::chartCaptures()
{
    ShotRig rig;
    QLabel chart(QStringLiteral("Results"));
    chart.resize(160, 100);
    rig.shots.takeScreenshotChartWindow(&chart);
    rig.shots.waitForWrites();
    QVERIFY(rig.pictures().isEmpty()); // no question yet
    QVERIFY(!chart.isVisible());

    rig.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
    rig.shots.takeScreenshotChartWindow(&chart);
    rig.shots.waitForWrites();
    QCOMPARE(rig.pictures(), QStringList{"L2403141005_C1.jpg"});
    // Laid out and painted without appearing on the screen.
    QVERIFY(chart.testAttribute(Qt::WA_DontShowOnScreen));
    QCOMPARE(QImage(rig.picture("L2403141005_C1.jpg")).size(), QSize(160, 100));
    // The last screen capture is not touched by a chart.
    QVERIFY(rig.shots.getLastCapture().isNull());
}

void TestScreenshot::selfPacedCharts()
{
    ShotRig rig;
    rig.stack->newSppVoteSession(IVoteConstants::AN_QUIZ, false, 2, 1, nullptr);
    QLabel zero("0"), one("1"), two("2");
    for (QLabel *label : {&zero, &one, &two})
        label->resize(100, 60);
    // Keys 1 and 2 each yield a chart and a question picture; key 0 yields no file.
    rig.shots.takeScreenshotChartWindowAndCopyPredefinedSppScreenshot({{0, &zero}, {1, &one}, {2, &two}});
    rig.shots.waitForWrites();
    QCOMPARE(rig.pictures(), (QStringList{"L2403141005_C1.jpg", "L2403141005_C2.jpg", "L2403141005_Q1.jpg",
                                          "L2403141005_Q2.jpg"}));
}

void TestScreenshot::unwritableFolderOnlyWarns()
{
    ShotRig rig;
    QDir(rig.coursePath).rmdir("Images");
    // A plain file takes the place of the folder, so that writing below it fails whatever rights
    // the test runs with.
    QFile blocker(rig.coursePath + "/Images");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto window = onScreenWindow();
    int screen = -1;
    // The start still answers true, because the failure shows only later, in the write.
    QVERIFY(rig.shots.takeScreenshotOnStart(window.get(), false, screen));
    rig.shots.waitForWrites();
    QTRY_VERIFY(rig.shots.failureBox() && rig.shots.failureBox()->isVisible());
    QMessageBox *box = rig.shots.failureBox();
    QCOMPARE(box->windowTitle(), QString("Error writing to disk"));
    QVERIFY(!box->isModal());
    QCOMPARE(box->informativeText(), rig.coursePath + "/Images/L2403141005_Q1.jpg");
    auto *label = box->findChild<QLabel *>("qt_msgbox_informativelabel");
    QVERIFY(label);
    // The text is a path, and plain format keeps characters in it from being read as markup.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Further failures reuse the one box.
    box->hide();
    // The box was hidden first, so its being visible again proves that the second failure showed
    // it.
    rig.shots.takeScreenshotOnStartFromStoredData(window.get());
    rig.shots.waitForWrites();
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(rig.shots.failureBox(), box);
}

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
