// The gradebook and its session viewer as the instructor opens them, on a
// real X server at the scale the suite runs it with (once at 1, once at 2):
// each window whole on its screen, the viewer's numbers in view.

#include "gradebook/gradebookwindow.h"
#include "gradebook/sessionview/sessionviewwindow.h"
#include "gradebookfixture.h"
#include "support/screenshots.h"

#include <QAbstractItemView>
#include <QGraphicsView>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

namespace {

QString scaled(const QString &name)
{
    return name + QStringLiteral("_x") + qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestGradebookScreens : public QObject
{
    Q_OBJECT
private slots:
    void gradebookAndViewerShowWhole()
    {
        GradebookFixture course;
        course.writeCourse();
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRect available = window->screen()->availableGeometry();
        QVERIFY2(
            available.contains(window->frameGeometry()),
            qPrintable(describe(window->frameGeometry()) + QStringLiteral(" on ") + describe(available)));
        QVERIFY(window->screen()->grabWindow(0).save(screenshotFolder() + QLatin1Char('/') +
                                                     scaled(QStringLiteral("gradebook")) +
                                                     QStringLiteral(".png")));

        // Column 7 is "Week 1", a multiple-choice meeting.
        window->itemClicked(window->tableModel()->index(0, 7));
        SessionViewWindow *viewer = window->sessionView();
        QVERIFY(viewer->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QVERIFY2(
            available.contains(viewer->frameGeometry()),
            qPrintable(describe(viewer->frameGeometry()) + QStringLiteral(" on ") + describe(available)));

        // Each number column as wide as its numbers and caption; the bar
        // column holds the longest bar.
        QTableWidget *table = viewer->form().tableWidget;
        QVERIFY(table->rowCount() > 0);
        const QAbstractItemView *view = table;
        for (int c : {1, 3, 4, 5}) {
            const int needed =
                qMax(view->sizeHintForColumn(c), table->horizontalHeader()->sectionSizeHint(c));
            QVERIFY2(
                table->columnWidth(c) >= needed,
                qPrintable(
                    QStringLiteral("column %1: %2 of %3").arg(c).arg(table->columnWidth(c)).arg(needed)));
        }
        int widestBar = 0;
        for (int r = 0; r < table->rowCount(); ++r)
            if (QWidget *bar = table->cellWidget(r, 2))
                widestBar = qMax(widestBar, bar->width());
        QVERIFY(widestBar > 0);
        // At the window's own size nothing needs scrolling sideways.
        if (viewer->width() >= 1043) {
            QTRY_COMPARE(table->horizontalScrollBar()->maximum(), 0);
            QVERIFY(table->columnWidth(2) >= widestBar);
            QCOMPARE(table->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
        }
        saveScreenshot(*viewer, scaled(QStringLiteral("session_viewer")));
        viewer->hide();
        QVERIFY(window->isVisible());
        window->hide();
    }
};

QTEST_MAIN(TestGradebookScreens)
#include "tst_gradebookscreens.moc"
