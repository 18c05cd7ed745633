// Where the polling windows open, on a real X server and at the scale the
// suite runs it with: a polling state's message box opens on the toolbar's
// screen clear of the toolbar, which stays on top of everything, wherever
// the instructor put it; the frequency alert shows its instructions whole.

#include "polling/pollingfixture.h"
#include "polling/questionrunrig.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

namespace {

QString scaleTag()
{
    return QStringLiteral("_x") + qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
}

bool saveScreen(QScreen *screen, const QString &name)
{
    return screen->grabWindow(0).save(screenshotFolder() + QLatin1Char('/') + name + scaleTag() +
                                      QStringLiteral(".png"));
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void endSessionBoxStandsClearOfTheToolbar_data();
    void endSessionBoxStandsClearOfTheToolbar();
    void frequencyAlertShowsItsInstructionsWhole_data();
    void frequencyAlertShowsItsInstructionsWhole();
};

void TestWindowPlacement::endSessionBoxStandsClearOfTheToolbar_data()
{
    // Where the toolbar stands, as a share of the available screen.
    QTest::addColumn<QPointF>("toolbarAt");
    QTest::newRow("top left") << QPointF(0.15, 0.1);
    QTest::newRow("centre") << QPointF(0.45, 0.45);
    QTest::newRow("bottom") << QPointF(0.45, 0.95);
    QTest::newRow("right") << QPointF(0.95, 0.5);
}

void TestWindowPlacement::endSessionBoxStandsClearOfTheToolbar()
{
    QFETCH(QPointF, toolbarAt);
    QuestionRunRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    rig.controller->setSppParameters(0, 1, QString(), 0);
    rig.parameters->questionType = IVoteConstants::AN_QUIZ;
    QVERIFY(rig.startQuestion());
    QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
    BallotixLite *toolbar = rig.toolbar.get();
    QVERIFY(QTest::qWaitForWindowExposed(toolbar));

    const QRect available = toolbar->screen()->availableGeometry();
    const QPoint wanted(available.left() + int(toolbarAt.x() * (available.width() - toolbar->width())),
                        available.top() + int(toolbarAt.y() * (available.height() - toolbar->height())));
    toolbar->move(wanted);
    QTRY_COMPARE(toolbar->frameGeometry().topLeft(), wanted);

    // The remote's start key asks first.
    rig.actions.actions[0]->trigger();
    QMessageBox *box = rig.polling->endSessionBox();
    QVERIFY(box->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(box));
    const QRect bar = toolbar->frameGeometry();
    QTRY_VERIFY2(!box->frameGeometry().intersects(bar),
                 qPrintable(QStringLiteral("box %1,%2 %3x%4 under toolbar %5,%6 %7x%8")
                                .arg(box->frameGeometry().x())
                                .arg(box->frameGeometry().y())
                                .arg(box->frameGeometry().width())
                                .arg(box->frameGeometry().height())
                                .arg(bar.x())
                                .arg(bar.y())
                                .arg(bar.width())
                                .arg(bar.height())));
    QVERIFY(available.contains(box->frameGeometry()));
    for (QAbstractButton *button : box->buttons()) {
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY(!onScreen.intersects(bar));
        QVERIFY(available.contains(onScreen));
    }
    QVERIFY(toolbar->isVisible());
    QVERIFY(
        saveScreen(toolbar->screen(), QStringLiteral("boxplacement_") +
                                          QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));

    // Polling goes on after No.
    box->button(QMessageBox::No)->click();
    QVERIFY(!box->isVisible());
    QVERIFY(rig.polling->active());
}

void TestWindowPlacement::frequencyAlertShowsItsInstructionsWhole_data()
{
    QTest::addColumn<int>("countdown");
    QTest::newRow("no countdown") << 0;
    QTest::newRow("countdown") << 15;
}

void TestWindowPlacement::frequencyAlertShowsItsInstructionsWhole()
{
    QFETCH(int, countdown);
    PollingTestFolder folder;
    folder.settings->setFrequency1('A');
    folder.settings->setFrequency2('D');
    FreqAlertMessage alert(folder.settings.get());
    alert.startCountdown(unsigned(countdown));
    alert.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&alert));

    // Nothing to scroll: the whole text is in view at the default size.
    QTextEdit *text = alert.mainText();
    QVERIFY(text->toPlainText().contains(QStringLiteral("2. Press A, then D.")));
    QCOMPARE(text->verticalScrollBar()->maximum(), 0);
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    QVERIFY(text->document()->size().height() <= text->viewport()->height());
    // Each instruction on its own line, none wrapped.
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
        if (!block.text().trimmed().isEmpty())
            QVERIFY2(block.layout()->lineCount() == 1, qPrintable(block.text()));
    // The buttons and the countdown below the text, on the screen.
    const QRect available = alert.screen()->availableGeometry();
    QVERIFY(available.contains(alert.frameGeometry()));
    QVERIFY(alert.closeButton()->geometry().top() >= text->geometry().bottom());
    QVERIFY(saveScreen(alert.screen(), QStringLiteral("freqalert_") + QString::number(countdown)));
    QVERIFY(alert.grab().save(screenshotFolder() + QStringLiteral("/freqalert_window_") +
                              QString::number(countdown) + scaleTag() + QStringLiteral(".png")));
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
