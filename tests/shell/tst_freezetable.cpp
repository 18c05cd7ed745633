/*
 * Checks a table view whose first column stays in place while the rest scrolls, and the helper
 * that turns header text into HTML. Most tests build a model, put a FreezeTableWidget over it,
 * size it and then drive the main table or the inner frozenView(), checking that the other part
 * follows. The two parts have to agree on column 0 width, row heights, vertical scroll value and
 * header height, or the rows would no longer line up.
 */
#include "shell/widgets/freezetablewidget.h"
#include "shell/widgets/headerstyle.h"
#include "support/screenshots.h"

#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

// Builds a grid with names in column 0 and small numbers elsewhere. A header missing from the list
// falls back to "Student" for column 0 or "S" plus the column number, so an empty list gives
// Student, S1, S2 and so on. The cell values are fixed by position: row 2, column 5 holds (14 +
// 15) % 11 = 7. The caller owns the model and hands the table a bare pointer, so the tests declare
// the model first and it is destroyed last.
std::unique_ptr<QStandardItemModel> scoreModel(int rows, int columns, const QStringList &headers = {})
{
    auto model = std::make_unique<QStandardItemModel>(rows, columns);
    for (int c = 0; c < columns; ++c)
        model->setHeaderData(
            c, Qt::Horizontal,
            headers.value(c, c == 0 ? QStringLiteral("Student") : QStringLiteral("S%1").arg(c)));
    for (int r = 0; r < rows; ++r) {
        model->setItem(r, 0, new QStandardItem(QStringLiteral("Student %1, Name").arg(r + 1)));
        for (int c = 1; c < columns; ++c)
            model->setItem(r, c, new QStandardItem(QString::number((r * 7 + c * 3) % 11)));
    }
    return model;
}

} // namespace

class TestFreezeTable : public QObject
{
    Q_OBJECT

private slots:
    void columnZeroLeavesRoomForTheOthers_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        // All rows run in a table 500 wide. A request up to 400 is kept, while 470 comes back as
        // 400, which leaves part of the width for the scrolling columns.
        QTest::newRow("narrow") << 120 << 120;
        QTest::newRow("at the limit") << 400 << 400;
        QTest::newRow("beyond the limit") << 470 << 400;
    }
    void columnZeroLeavesRoomForTheOthers()
    {
        QFETCH(int, requested);
        QFETCH(int, expected);
        auto model = scoreModel(10, 8);
        FreezeTableWidget table(model.get());
        table.resize(500, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // As a drag of the column edge does it.
        table.horizontalHeader()->resizeSection(0, requested);
        // The clamped width must reach the main table, the frozen view's own column and the frozen
        // view's outer geometry. If one lagged behind, the frozen part would cover too much or too
        // little of the main table.
        QCOMPARE(table.columnWidth(0), expected);
        QCOMPARE(table.frozenView()->columnWidth(0), expected);
        QCOMPARE(table.frozenView()->geometry().width(), expected);
        // The frozen view starts just inside the table's frame, so its left edge equals the frame
        // width and not 0.
        QCOMPARE(table.frozenView()->geometry().x(), table.frameWidth());
        // Only column 0 shows in the frozen part.
        QVERIFY(!table.frozenView()->isColumnHidden(0));
        for (int c = 1; c < model->columnCount(); ++c)
            QVERIFY(table.frozenView()->isColumnHidden(c));
    }

    void rowsMoveTogether()
    {
        auto model = scoreModel(80, 12);
        FreezeTableWidget table(model.get());
        table.resize(500, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QScrollBar *mainBar = table.verticalScrollBar();
        QScrollBar *frozenBar = table.frozenView()->verticalScrollBar();
        // With only 80 rows, a maximum above 200 shows that the bar counts pixels and not rows. It
        // also makes sure that 173 and 41 below are reachable values that won't be clamped.
        QVERIFY(mainBar->maximum() > 200);
        mainBar->setValue(173);
        QCOMPARE(frozenBar->value(), 173);
        // The link is tested in the other direction too: scrolling the frozen view must move the
        // main table.
        frozenBar->setValue(41);
        QCOMPARE(mainBar->value(), 41);

        // A changed row height has to be copied as well, otherwise each row below row 3 would be
        // shifted between the two parts.
        table.setRowHeight(3, 57);
        QCOMPARE(table.frozenView()->rowHeight(3), 57);
        // The frozen part follows the table's size.
        table.resize(600, 420);
        // The frozen view covers the header as well as the rows, hence the sum of both heights.
        // The comparison is retried because the layout may settle only after further events.
        QTRY_COMPARE(table.frozenView()->height(),
                     table.viewport()->height() + table.horizontalHeader()->height());
    }

    void headerTextsWrap()
    {
        auto oneLine =
            scoreModel(3, 3, {QStringLiteral("Student"), QStringLiteral("Quiz"), QStringLiteral("Test")});
        auto twoLines = scoreModel(
            3, 3, {QStringLiteral("Student"), QStringLiteral("Quiz\nOne"), QStringLiteral("Test")});
        auto longName =
            scoreModel(3, 3,
                       {QStringLiteral("Student"), QStringLiteral("A rather long session name from March"),
                        QStringLiteral("T")});
        FreezeTableWidget a(oneLine.get()), b(twoLines.get()), c(longName.get());
        // Column 1 gets the same 80 pixels in each table before any height is read, because the
        // wrapping of the long name depends on the section width. That way only the header text
        // differs between the three.
        for (FreezeTableWidget *t : {&a, &b, &c}) {
            t->resize(400, 200);
            t->horizontalHeader()->resizeSection(1, 80);
        }
        const int single = a.horizontalHeader()->sizeHint().height();
        const int doubled = b.horizontalHeader()->sizeHint().height();
        // Two lines need about twice the height of one.
        QVERIFY2(doubled >= single * 3 / 2, qPrintable(QStringLiteral("%1 vs %2").arg(doubled).arg(single)));
        // This name has no line feed, so the extra height can come only from wrapping at the
        // column width.
        QVERIFY(c.horizontalHeader()->sizeHint().height() > single);
    }

    void headerHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("line feed") << "Quiz\nOne"
                                   << "Quiz<br>One";
        // Markup in a session name is escaped while the line feed becomes a real <br>. Escaping
        // therefore has to come before the line feed is replaced, or the inserted tag would be
        // escaped too.
        QTest::newRow("markup shows as written") << "<b>Quiz</b> & co"
                                                 << "&lt;b&gt;Quiz&lt;/b&gt; &amp; co";
    }
    void headerHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(HeaderStyle::headerHtml(text), html);
    }

    void keyboardLeftScrollsClearOfTheFrozenColumn()
    {
        auto model = scoreModel(20, 30);
        FreezeTableWidget table(model.get());
        table.setSelectionMode(QAbstractItemView::SingleSelection);
        table.resize(520, 300);
        for (int c = 1; c < 30; ++c)
            table.setColumnWidth(c, 80);
        table.horizontalHeader()->resizeSection(0, 150);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // The key press below is meant for the table, so it takes the focus first.
        table.setFocus();

        // Column 6 just right of the frozen column, column 5 under it.
        table.horizontalScrollBar()->setValue(table.columnViewportPosition(6) +
                                              table.horizontalScrollBar()->value() - 150);
        // Position plus scroll value gives the column's place in the content, whatever the current
        // scroll. Column 6 starts at 150 + 5 * 80 = 550, so the bar is set to 400 and the column
        // lands at x = 150. Column 5 is then at 70, behind the frozen column.
        table.setCurrentIndex(model->index(2, 6));
        QCOMPARE(table.visualRect(model->index(2, 6)).x(), 150);
        QVERIFY(table.visualRect(model->index(2, 5)).x() < 150);
        QTest::keyClick(&table, Qt::Key_Left);
        QCOMPARE(table.currentIndex().column(), 5);
        // Making column 5 merely visible in the viewport is not enough, as the frozen column
        // covers the first 150 pixels. The table has to scroll on until the cell starts at 150.
        QCOMPARE(table.visualRect(model->index(2, 5)).x(), 150);

        // Column 0 is always in sight: asking for it scrolls nothing.
        const int before = table.horizontalScrollBar()->value();
        table.scrollTo(model->index(2, 0));
        QCOMPARE(table.horizontalScrollBar()->value(), before);
    }

    void screenshots()
    {
        // Only four headers are given, so columns 4 to 13 show S4 to S13. The given ones cover a
        // line feed, literal markup and a name too long for 90 pixels.
        auto model = scoreModel(25, 14,
                                {QStringLiteral("Student"), QStringLiteral("Lecture 1\n03/01/2024"),
                                 QStringLiteral("<b>Quiz</b> literal"),
                                 QStringLiteral("A rather long session name that wraps")});
        FreezeTableWidget table(model.get());
        table.resize(640, 360);
        table.horizontalHeader()->resizeSection(0, 160);
        for (int c = 1; c < 14; ++c)
            table.setColumnWidth(c, 90);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // Rows stay level although only the main header holds wrapped names.
        QTRY_COMPARE(table.frozenView()->horizontalHeader()->height(), table.horizontalHeader()->height());
        QVERIFY(table.horizontalHeader()->height() > table.fontMetrics().height() * 2);
        // Each y is relative to its own view's viewport, so equal values mean level rows only
        // together with the equal header heights checked above.
        QCOMPARE(table.frozenView()->visualRect(model->index(4, 0)).y(),
                 table.visualRect(model->index(4, 1)).y());
        saveScreenshot(table, QStringLiteral("freezetable-start"));
        table.horizontalScrollBar()->setValue(table.horizontalScrollBar()->maximum() / 2);
        table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum() / 2);
        QCOMPARE(table.frozenView()->verticalScrollBar()->value(), table.verticalScrollBar()->value());
        saveScreenshot(table, QStringLiteral("freezetable-scrolled"));
    }
};

// Supplies main() and the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFreezeTable)
#include "tst_freezetable.moc"
