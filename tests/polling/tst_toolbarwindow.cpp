#include "platform/window_nofocus.h"
#include "polling/toolbar/leftbar.h"
#include "polling/toolbar/pollingvotestatewidget.h"
#include "polling/toolbar/votecontrolwidget.h"
#include "toolbarfixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

// Under a real X server: the toolbar stays above a presentation without
// taking its keyboard, and pictures of its main modes are kept for review
// (in toolbar-screenshots/ beside the test, or in $BALLOTIX_SCREENSHOT_DIR).
namespace {

// The colour the X server shows at a point of the screen.
QColor screenPixel(const QPoint &global)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

// A point of the toolbar's left strip, which no presentation shares.
QPoint stripPoint(QWidget &toolbar)
{
    return toolbar.mapToGlobal(QPoint(4, toolbar.height() / 2));
}

// The columns the dark label text covers in an image of the start button:
// its images are light, their marks coloured, only the text is near black.
QPair<int, int> textColumns(const QImage &image)
{
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qMax(c.red(), qMax(c.green(), c.blue())) < 100) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    return {left, right};
}

} // namespace

class TestToolbarWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void neverTakesTheKeyboardFromThePresentation();
    void screenshotsOfTheMainModes();
    void triggerLabelClearOfItsMarks_data();
    void triggerLabelClearOfItsMarks();
    void backgroundHoldsTheCounter_data();
    void backgroundHoldsTheCounter();

private:
    void save(const QImage &image, const QString &name);
    QString xprop(QWidget *window, const QString &property);

    QString shots;
};

void TestToolbarWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    shots = qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR",
                                 QDir::current().absoluteFilePath(QStringLiteral("toolbar-screenshots")));
    QVERIFY(QDir().mkpath(shots));
}

void TestToolbarWindow::save(const QImage &image, const QString &name)
{
    QVERIFY(!image.isNull());
    const QString path = QDir(shots).absoluteFilePath(name + QStringLiteral(".png"));
    QVERIFY2(image.save(path), qPrintable(path));
    qInfo("screenshot: %s", qPrintable(path));
}

QString TestToolbarWindow::xprop(QWidget *window, const QString &property)
{
    QProcess process;
    process.start(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), QString::number(window->winId()), property});
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void TestToolbarWindow::neverTakesTheKeyboardFromThePresentation()
{
    ToolbarRig rig;
    BallotixLite &toolbar = *rig.toolbar;
    QVERIFY(PlatformWindow::isNoFocus(&toolbar));
    QVERIFY(toolbar.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(toolbar.windowFlags().testFlag(Qt::FramelessWindowHint));

    QLineEdit presentation;
    presentation.setWindowTitle(QStringLiteral("presentation"));
    presentation.resize(800, 600);
    presentation.move(QGuiApplication::primaryScreen()->geometry().topLeft());
    presentation.show();
    QVERIFY(QTest::qWaitForWindowExposed(&presentation));
    presentation.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&presentation));

    toolbar.setWidgetLayout(0);
    toolbar.setProperty("displayWin", true);
    QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
    QVERIFY(toolbar.isVisible());

    // The X server is told not to give the toolbar the input focus.
    QTRY_VERIFY(xprop(&toolbar, QStringLiteral("WM_HINTS")).contains(QLatin1String("input focus: False")));

    // The stay-on-top step, as the timer runs it, and with the re-top.
    toolbar.sendTopForRunning();
    toolbar.sendTopForRunning(true);
    QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
    toolbar.setWidgetLayout(4);
    QTRY_VERIFY(toolbar.pollingStack()->isVisible());

    // The presentation still has the keyboard: a key typed now goes there.
    QTRY_COMPARE(QGuiApplication::focusWindow(), presentation.windowHandle());
    QVERIFY(!toolbar.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), &presentation);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("next"));
    QTRY_COMPARE(presentation.text(), QStringLiteral("next"));

    // The presentation comes to the front and covers the toolbar; the
    // stay-on-top step puts it back above, still without the keyboard.
    // The polling toolbar's strip is green.
    // The toolbar's own timer runs the step every 2 s; it is held while the
    // covered toolbar is looked for, since a busy X server may repaint only
    // after the next tick has raised it again.
    const QColor strip(0x23, 0x91, 0x5A);
    QTimer *topTimer = toolbar.findChild<QTimer *>(QStringLiteral("stayOnTopTimer"));
    QVERIFY(topTimer);
    QVERIFY(topTimer->isActive());
    QCOMPARE(topTimer->interval(), 2000);
    QTRY_COMPARE(screenPixel(stripPoint(toolbar)), strip);
    topTimer->stop();
    presentation.raise();
    presentation.activateWindow();
    QTRY_VERIFY(screenPixel(stripPoint(toolbar)) != strip);
    toolbar.sendTopForRunning();
    QTRY_COMPARE(screenPixel(stripPoint(toolbar)), strip);
    QCOMPARE(QGuiApplication::focusWindow(), presentation.windowHandle());
    topTimer->start();

    // Clicking the toolbar's buttons does not move the keyboard either.
    toolbar.getLeftBar()->minimizeButton()->click();
    toolbar.voteControl()->chartButton()->click();
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::focusWindow(), presentation.windowHandle());

    toolbar.setProperty("displayWin", false);
    QVERIFY(!toolbar.isVisible());
}

void TestToolbarWindow::screenshotsOfTheMainModes()
{
    struct Shot
    {
        const char *name;
        bool normal;
        QList<int> modes;
        bool folded;
        bool selfPaced;
        int votes;
    };
    const QList<Shot> list = {
        {"01-idle", true, {0}, false, false, 0},
        {"02-searching", true, {2}, false, false, 0},
        {"03-polling", true, {0, 4}, false, false, 23},
        {"04-stopped", true, {0, 4, 5}, false, false, 23},
        {"05-folded", true, {0}, true, false, 0},
        {"06-folded-polling", true, {0, 4}, true, false, 7},
        {"07-small-idle", false, {0}, false, false, 0},
        {"08-small-polling", false, {0, 4}, false, false, 151},
        {"09-self-paced", true, {0, 9}, false, true, 0},
        {"10-anonymous-numeric", true, {0}, false, false, 0},
    };
    for (const Shot &shot : list) {
        ToolbarRig rig(shot.normal);
        BallotixLite &toolbar = *rig.toolbar;
        rig.timer.start();
        rig.stack.spp = shot.selfPaced;
        if (shot.selfPaced)
            toolbar.switchSppNormalStyle();
        if (QByteArray(shot.name).contains("anonymous")) {
            rig.actions.actions[3]->setChecked(true);
            toolbar.voteControl()->rightArrowClicked();
        }
        toolbar.setWidgetLayout(0);
        toolbar.setProperty("displayWin", true);
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
        if (shot.folded)
            toolbar.setProperty("minimized", true);
        for (int mode : shot.modes)
            toolbar.setWidgetLayout(mode);
        toolbar.pollingVoteState()->setVoteCount(shot.votes);
        const int expectedWidth = toolbar.sizeHint().width();
        QTRY_COMPARE(toolbar.width(), expectedWidth);
        save(toolbar.grab().toImage(), QString::fromLatin1(shot.name));
        if (QByteArray(shot.name) == "03-polling") {
            // The whole screen: the toolbar drawn above a presentation window.
            QWidget presentation;
            presentation.setStyleSheet(QStringLiteral("background-color: #1F4E79;"));
            presentation.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, -400, -300));
            presentation.show();
            QVERIFY(QTest::qWaitForWindowExposed(&presentation));
            const QColor covered(0x1F, 0x4E, 0x79);
            QTRY_COMPARE(screenPixel(stripPoint(toolbar)), covered);
            toolbar.sendTopForRunning(true);
            QTRY_VERIFY(screenPixel(stripPoint(toolbar)) != covered);
            save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QStringLiteral("00-screen"));
        }
        toolbar.setProperty("displayWin", false);
    }
}

void TestToolbarWindow::triggerLabelClearOfItsMarks_data()
{
    QTest::addColumn<bool>("normal");
    QTest::addColumn<bool>("selfPaced");
    QTest::addColumn<QString>("family");
    // The sheets' own font, and others the button may be given.
    const QStringList families = {QString(), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("URW Bookman")};
    for (bool normal : {true, false})
        for (bool selfPaced : {false, true})
            for (const QString &family : families)
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2, %3")
                        .arg(normal ? QStringLiteral("normal") : QStringLiteral("small"),
                             selfPaced ? QStringLiteral("self-paced") : QStringLiteral("multiple choice"),
                             family.isEmpty() ? QStringLiteral("sheet font") : family)))
                    << normal << selfPaced << family;
}

// The start button's label lies between the round mark on its left and the
// divider before the menu arrow on its right, whatever the font: the button
// is as wide as its label needs, and the controls beside it move along.
void TestToolbarWindow::triggerLabelClearOfItsMarks()
{
    QFETCH(bool, normal);
    QFETCH(bool, selfPaced);
    QFETCH(QString, family);
    ToolbarRig rig(normal);
    BallotixLite &toolbar = *rig.toolbar;
    rig.stack.spp = selfPaced;
    if (selfPaced)
        normal ? toolbar.switchSppNormalStyle() : toolbar.switchSppSmallStyle();
    toolbar.setWidgetLayout(0);
    toolbar.setProperty("displayWin", true);
    QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
    VoteControlWidget *control = toolbar.voteControl();
    QToolButton *button = control->triggerButton();
    if (!family.isEmpty()) {
        const QString size = normal ? QStringLiteral("7pt") : QStringLiteral("6pt");
        button->setStyleSheet(
            QStringLiteral("#voteTriggerButton { font: bold %1 \"%2\"; }").arg(size, family));
        QCOMPARE(button->font().family(), family);
    }
    if (selfPaced) {
        toolbar.setWidgetLayout(9);
        control->refreshUiOnStartVotes(true);
        QCOMPARE(button->text(), QStringLiteral("Self-Paced\nPolling"));
    } else {
        QCOMPARE(button->text(), QStringLiteral("Multiple\nChoice"));
    }
    // The toolbar takes the width of its controls, the options button too.
    const auto optionsRect = [&] {
        return QRect(control->optionButton()->mapTo(&toolbar, QPoint(0, 0)), control->optionButton()->size());
    };
    QTRY_VERIFY2(toolbar.rect().contains(optionsRect()),
                 qPrintable(QStringLiteral("options at %1, toolbar %2 wide")
                                .arg(optionsRect().right())
                                .arg(toolbar.width())));
    QTRY_COMPARE(toolbar.width(), toolbar.sizeHint().width());

    // The images stretch with the button: their marks are shares of its width.
    const QImage image = button->grab().toImage();
    const int width = button->width();
    const int markRight = qCeil(27.1 * width / 90.0);
    const int dividerLeft = qFloor(73.5 * width / 90.0);
    const QPair<int, int> text = textColumns(image);
    const QString where = QStringLiteral("text %1..%2, mark to %3, divider from %4, button %5 wide")
                              .arg(text.first)
                              .arg(text.second)
                              .arg(markRight)
                              .arg(dividerLeft)
                              .arg(width);
    QVERIFY2(text.second >= 0, qPrintable(where));
    QVERIFY2(text.first > markRight, qPrintable(where));
    QVERIFY2(text.second < dividerLeft, qPrintable(where));
    // Never narrower than designed, and the controls beside it clear of it.
    QVERIFY(width >= (normal ? 90 : 66));
    QVERIFY(control->chartButton()->geometry().left() > button->geometry().right());
    QVERIFY(control->optionButton()->geometry().left() > control->chartButton()->geometry().right());
    save(toolbar.grab().toImage(),
         QStringLiteral("label-") + QString::fromLatin1(QTest::currentDataTag())
                                        .replace(QStringLiteral(", "), QStringLiteral("-"))
                                        .replace(QLatin1Char(' '), QLatin1Char('_')));
    toolbar.setProperty("displayWin", false);
}

void TestToolbarWindow::backgroundHoldsTheCounter_data()
{
    QTest::addColumn<bool>("normal");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("votes");
    const QStringList families = {QString(), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("URW Bookman")};
    for (bool normal : {true, false})
        for (const QString &family : families)
            for (int votes : {151, 10000})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                             .arg(normal ? QStringLiteral("normal") : QStringLiteral("small"),
                                                  family.isEmpty() ? QStringLiteral("sheet font") : family)
                                             .arg(votes)))
                    << normal << family << votes;
}

// While a question is polled the background reaches the window's right end,
// whatever the controls' fonts made it wide: the counter's box lies inside
// the rounded end, and the count keeps clear of the box's border.
void TestToolbarWindow::backgroundHoldsTheCounter()
{
    QFETCH(bool, normal);
    QFETCH(QString, family);
    QFETCH(int, votes);
    ToolbarRig rig(normal);
    BallotixLite &toolbar = *rig.toolbar;
    rig.timer.start();
    toolbar.setWidgetLayout(0);
    toolbar.setProperty("displayWin", true);
    QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
    toolbar.setWidgetLayout(4);
    PollingVoteStateWidget *counter = toolbar.pollingVoteState();
    QLabel *count = counter->voteCountLabel();
    if (!family.isEmpty()) {
        const QString button = normal ? QStringLiteral("7pt") : QStringLiteral("6pt");
        const QString digits = normal ? QStringLiteral("18pt") : QStringLiteral("16pt");
        toolbar.voteControl()->triggerButton()->setStyleSheet(
            QStringLiteral("#voteTriggerButton { font: bold %1 \"%2\"; }").arg(button, family));
        count->setStyleSheet(
            QStringLiteral("#totalVoteNumberLabel { font: bold %1 \"%2\"; }").arg(digits, family));
        QCOMPARE(count->font().family(), family);
    }
    counter->setVoteCount(votes);
    QCOMPARE(count->text().trimmed(), QString::number(votes));
    // The box ends inside the rounded end, once the window took the width
    // its controls ask for.
    const auto *box = counter->findChild<QWidget *>(QStringLiteral("whiteFrame"));
    QVERIFY(box);
    const auto boxRight = [&] { return box->mapTo(&toolbar, QPoint(box->width() - 1, 0)).x(); };
    QTRY_VERIFY2(
        boxRight() <= toolbar.width() - 1 - (normal ? 8 : 6),
        qPrintable(QStringLiteral("box to %1, toolbar %2 wide").arg(boxRight()).arg(toolbar.width())));
    QTRY_COMPARE(toolbar.width(), toolbar.sizeHint().width());

    const QImage image = toolbar.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const auto pixel = [&](int x, int y) { return image.pixelColor(qRound(x * ratio), qRound(y * ratio)); };
    const int width = toolbar.width();
    const int middle = toolbar.height() / 2;
    const QString where =
        QStringLiteral("toolbar %1 wide, %2").arg(width).arg(QString::fromLatin1(QTest::currentDataTag()));
    // The face is drawn to the last pixels, and the corner is rounded there.
    QVERIFY2(pixel(width - 3, middle).alpha() == 255, qPrintable(where));
    QVERIFY2(pixel(width - 1, 0).alpha() < 128, qPrintable(where));

    const QRect boxRect(box->mapTo(&toolbar, QPoint(0, 0)), box->size());

    // The count's dark digits end clear of the box's two-pixel border.
    const QRect countRect(count->mapTo(&toolbar, QPoint(0, 0)), count->size());
    int textRight = -1;
    int textLeft = width;
    for (int y = countRect.top(); y <= countRect.bottom(); ++y)
        for (int x = countRect.left(); x <= boxRect.right(); ++x) {
            const QColor c = pixel(x, y);
            if (c.alpha() == 255 && qMax(c.red(), qMax(c.green(), c.blue())) < 100) {
                textRight = qMax(textRight, x);
                textLeft = qMin(textLeft, x);
            }
        }
    const QString digitsAt = where + QStringLiteral(": digits %1..%2, box %3..%4")
                                         .arg(textLeft)
                                         .arg(textRight)
                                         .arg(boxRect.left())
                                         .arg(boxRect.right());
    QVERIFY2(textRight >= 0, qPrintable(digitsAt));
    QVERIFY2(textRight <= boxRect.right() - 2 - 3, qPrintable(digitsAt));
    // Whole: the counter has room for all its digits.
    QVERIFY2(count->fontMetrics().horizontalAdvance(count->text()) <= count->contentsRect().width(),
             qPrintable(digitsAt));
    save(image, QStringLiteral("counter-") + QString::fromLatin1(QTest::currentDataTag())
                                                 .replace(QStringLiteral(", "), QStringLiteral("-"))
                                                 .replace(QLatin1Char(' '), QLatin1Char('_')));
    toolbar.setProperty("displayWin", false);
}

QTEST_MAIN(TestToolbarWindow)
#include "tst_toolbarwindow.moc"
