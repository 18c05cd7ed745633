// The progress dialog on a real X server: the delayed showing, the bar's
// range and ceiling, and Stop clicked while a caller advances the bar.

#include "reports/progress.h"
#include "support/screenshots.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// Drives a Progress dialog through its runs and checks its window, flags and bar.
// displayProgressWindow() begins a run with a maximum and starts a timer, whose timeout shows the
// window unless the run was hidden before; incrementProgress() moves the bar and lets pending
// events through, which is how a click on Stop gets in. The tests shorten the delay with
// setShowDelay() and wait on the timer's signal rather than sleeping.
class TestProgress : public QObject
{
    Q_OBJECT

    static QTimer *showTimer(Progress &progress)
    {
        // Found by object name, so renaming the timer in the dialog makes this return null.
        return progress.findChild<QTimer *>(QStringLiteral("showTimer"));
    }

private slots:
    void form()
    {
        Progress progress(nullptr, nullptr);
        QCOMPARE(progress.objectName(), QStringLiteral("Progress"));
        QCOMPARE(progress.windowTitle(), QStringLiteral("Progress Window"));
        QCOMPARE(progress.label->text(), QStringLiteral("Generating Report..."));
        QCOMPARE(progress.stopButton->text(), QStringLiteral("Stop"));
        QCOMPARE(progress.size(), QSize(720, 100));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(progress.minimumSize(), progress.maximumSize());
        QCOMPARE(progress.windowModality(), Qt::WindowModal);
        QVERIFY(!(progress.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!progress.stopped);
        QVERIFY(!progress.hidden);
    }

    void runUnderTheDelayNeverShows()
    {
        Progress progress(nullptr, nullptr);
        progress.setShowDelay(20);
        QSignalSpy timeouts(showTimer(progress), &QTimer::timeout);
        progress.displayProgressWindow(3);
        progress.incrementProgress(1);
        progress.hideProgressWindow();
        QVERIFY(progress.hidden);
        // The timer still fires after the run was hidden; the hidden flag is what keeps its
        // timeout from showing the window.
        QVERIFY(timeouts.wait());
        QVERIFY(!progress.isVisible());
        QVERIFY(!showTimer(progress)->isActive());
    }

    void longRunShowsAndBarStopsAtItsMaximum()
    {
        Progress progress(nullptr, nullptr);
        progress.setShowDelay(20);
        QSignalSpy timeouts(showTimer(progress), &QTimer::timeout);
        progress.displayProgressWindow(4);
        progress.incrementProgress(1);
        // The first step falls within the delay, so the window must not be up yet.
        QVERIFY(!progress.isVisible());
        QVERIFY(timeouts.wait());
        QVERIFY(progress.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        progress.incrementProgress(2);
        QCOMPARE(progress.progressBar->value(), 3);
        saveScreenshot(progress, QStringLiteral("progress-running"));
        // The count is now 1 + 2 + 5 = 8, while the bar stays at its maximum of 4.
        progress.incrementProgress(5);
        QCOMPARE(progress.progressBar->value(), 4);
        QCOMPARE(progress.progressBar->maximum(), 4);
        saveScreenshot(progress, QStringLiteral("progress-full"));
        // The value keeps counting beyond the bar.
        progress.incrementProgress(-3);
        // 8 - 3 = 5 is still above the maximum. Had the count been cut to 4 with the bar, the bar
        // would now stand at 1.
        QCOMPARE(progress.progressBar->value(), 4);
        progress.hideProgressWindow();
        QVERIFY(!progress.isVisible());
    }

    void maximumZero()
    {
        Progress progress(nullptr, nullptr);
        progress.displayProgressWindow(0);
        progress.incrementProgress(3);
        QCOMPARE(progress.progressBar->minimum(), 0);
        QCOMPARE(progress.progressBar->maximum(), 0);
        // The ceiling applies to a maximum of 0 as well: three steps leave the bar at 0.
        QCOMPARE(progress.progressBar->value(), 0);
    }

    void stopClickedWhileAdvancing()
    {
        Progress progress(nullptr, nullptr);
        // Even a delay of 0 goes through the timer, so the window appears only once events are
        // processed.
        progress.setShowDelay(0);
        QSignalSpy timeouts(showTimer(progress), &QTimer::timeout);
        progress.displayProgressWindow(5);
        QVERIFY(timeouts.wait());
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        progress.incrementProgress(2);
        saveScreenshot(progress, QStringLiteral("progress-before-stop"));

        // Queued, not run at once: the click waits until events are processed, which the next
        // incrementProgress() does. The check in between proves that the click had not arrived
        // earlier.
        QTimer::singleShot(0, progress.stopButton, &QPushButton::click);
        QVERIFY(!progress.stopped);
        progress.incrementProgress(1);
        QVERIFY(progress.stopped);
        QVERIFY(!progress.isVisible());
        QCOMPARE(progress.result(), int(QDialog::Rejected));
        // Stopping also clears the bar, although 2 steps had been shown before the click.
        QCOMPARE(progress.progressBar->value(), 0);

        // A later stage sees the flag at once, until the next run begins.
        progress.incrementProgress(1);
        QVERIFY(progress.stopped);
        progress.displayProgressWindow(5);
        QVERIFY(!progress.stopped);
        QCOMPARE(progress.progressBar->value(), 0);
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
