// The roll-call card grid as the roll-call window drives it: the built-in
// scene in a real QQuickWidget, its functions called by name, page numbers
// taken from its call back.

#include "support/screenshots.h"

#include <QColor>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Stands in for the window's side of the call back: records every call.
class PageInfoRecorder : public QObject
{
    Q_OBJECT
public:
    struct Call
    {
        int lastStudentIndex;
        int toVisualize;
        int totalStudents;
        int tableLength;
    };
    QList<Call> calls;

    Q_INVOKABLE void getPageInfo(int lastStudentIndex, int totalToVisualizeStudents, int totalStudents,
                                 int tableLenght)
    {
        calls.append({lastStudentIndex, totalToVisualizeStudents, totalStudents, tableLenght});
    }
};

QString code(int student)
{
    return QStringLiteral("C%1").arg(student);
}

// The scene with its call back, sized and filled as the window does it.
class GridHost
{
public:
    GridHost()
    {
        view.setResizeMode(QQuickWidget::SizeRootObjectToView);
        view.rootContext()->setContextProperty(QStringLiteral("rollcallGUIcallback"), &recorder);
        view.setSource(QUrl(QStringLiteral("qrc:/rollcall/Grid.qml")));
        view.resize(990, 650);
    }

    QObject *root() { return view.rootObject(); }

    QVariant call(const char *function, const QVariantList &args = {})
    {
        QVariant result;
        QGenericArgument a[3];
        for (int i = 0; i < args.size() && i < 3; ++i)
            a[i] = Q_ARG(QVariant, args.at(i));
        const bool ok =
            QMetaObject::invokeMethod(root(), function, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2]);
        if (!ok)
            qWarning() << "no scene function" << function;
        return result;
    }

    // Students 1..count with codes C1..Cn, added as the window adds them.
    void load(int count, int width, int height, int cardHeight, bool displayAll = true,
              const QList<int> &registeredBefore = {})
    {
        call("setDisplayAllStudents", {displayAll});
        for (int i = 1; i <= count; ++i) {
            call("setCardDimension", {cardHeight});
            QVariantMap student;
            student.insert(QStringLiteral("name"), QStringLiteral("First%1").arg(i));
            student.insert(QStringLiteral("surname"), QStringLiteral("Student%1").arg(i));
            student.insert(QStringLiteral("id"), QStringLiteral("s%1").arg(i));
            student.insert(QStringLiteral("code"), code(i));
            call("loadData", {student});
        }
        for (int i : registeredBefore)
            call("registerRemote", {code(i), remote(i)});
        // As the window does: the board is laid out at the view's size.
        view.resize(width, height);
        call("prepareGrid", {width, height});
        call("showData");
    }

    static QString remote(int student) { return QStringLiteral("1A2B3C%1").arg(student, 2, 10, QChar('0')); }

    QStringList board() { return call("boardCodes").toStringList(); }

    QObject *card(int cell) { return call("cardAt", {cell}).value<QObject *>(); }

    // The cell holding a student's card, -1 when it is not on the board.
    int cellOf(int student) { return board().indexOf(code(student)); }

    QQuickWidget view;
    PageInfoRecorder recorder;
};

QStringList codes(int from, int to, int cells)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << code(i);
    while (list.size() < cells)
        list << QString();
    return list;
}

QColor colorOf(QObject *card, const char *child, const char *property = "color")
{
    QObject *item = card ? card->findChild<QObject *>(QString::fromLatin1(child)) : nullptr;
    return item ? item->property(property).value<QColor>() : QColor();
}

QColor cardColor(QObject *card)
{
    return colorOf(card, "cardGeometry");
}

// Every text of the card has this colour; the code's normal colour differs.
bool textsAre(QObject *card, const QColor &text, const QColor &code)
{
    return colorOf(card, "surnameText") == text && colorOf(card, "nameText") == text &&
           colorOf(card, "idText") == text && colorOf(card, "codeText") == code;
}

QString textOf(QObject *card, const char *child)
{
    QObject *item = card ? card->findChild<QObject *>(QString::fromLatin1(child)) : nullptr;
    return item ? item->property("text").toString() : QString();
}

} // namespace

class TestRollCallGrid : public QObject
{
    Q_OBJECT

private slots:
    void paging_data();
    void paging();
    void registrationsBeforeTheFirstBoard_data();
    void registrationsBeforeTheFirstBoard();
    void registeredCardStaysUntilThePageTurns();
    void flashesAndTheColoursAfter();
    void rosterTextIsPlain();
    void boardFollowsTheView();
};

void TestRollCallGrid::paging_data()
{
    QTest::addColumn<int>("students");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("cardHeight");
    QTest::addColumn<int>("cells");
    // Boards shown by the first fill and the page turns after it.
    QTest::addColumn<QList<QStringList>>("pages");
    QTest::addColumn<QList<int>>("firstIndexes");

    QTest::newRow("60 students on 56 cells")
        << 60 << 1870 << 880 << 120 << 56
        << QList<QStringList>{codes(1, 56, 56), codes(57, 60, 56), codes(1, 56, 56)} << QList<int>{0, 56, 0};
    QTest::newRow("name cards, 9 rows")
        << 20 << 1870 << 880 << 90 << 72 << QList<QStringList>{codes(1, 20, 72), codes(1, 20, 72)}
        << QList<int>{0, 0};
    QTest::newRow("exactly one page")
        << 56 << 1870 << 880 << 120 << 56 << QList<QStringList>{codes(1, 56, 56), codes(1, 56, 56)}
        << QList<int>{0, 0};
    QTest::newRow("smaller than one card")
        << 5 << 200 << 100 << 120 << 0 << QList<QStringList>{QStringList(), QStringList()}
        << QList<int>{0, 0};
}

void TestRollCallGrid::paging()
{
    QFETCH(int, students);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, cardHeight);
    QFETCH(int, cells);
    QFETCH(QList<QStringList>, pages);
    QFETCH(QList<int>, firstIndexes);

    GridHost host;
    QVERIFY(host.root());
    host.view.show();
    host.load(students, width, height, cardHeight);
    for (int page = 0; page < pages.size(); ++page) {
        if (page > 0)
            host.call("changePage");
        QCOMPARE(host.board(), pages.at(page));
        QCOMPARE(host.recorder.calls.size(), page + 1);
        const PageInfoRecorder::Call info = host.recorder.calls.last();
        QCOMPARE(info.lastStudentIndex, firstIndexes.at(page));
        QCOMPARE(info.toVisualize, students);
        QCOMPARE(info.totalStudents, students);
        QCOMPARE(info.tableLength, cells);
    }
    if (cells > 0) {
        // Column by column: the second column starts below nothing but the top.
        const int rows = height / cardHeight;
        QObject *second = host.card(rows);
        QVERIFY(second);
        QCOMPARE(second->property("x").toReal(), 210.0);
        QCOMPARE(textOf(second, "codeText"), code(rows + 1));
    }
    if (QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("60"))) {
        // The cards spring into their rows; photograph the settled board.
        QTRY_VERIFY_WITH_TIMEOUT(host.card(6) && host.card(6)->property("y").toReal() == 720.0, 10000);
        saveScreenshot(host.view, QStringLiteral("rollcallgrid_board"));
    }
}

void TestRollCallGrid::registrationsBeforeTheFirstBoard_data()
{
    QTest::addColumn<bool>("displayAll");
    QTest::newRow("all cards shown") << true;
    QTest::newRow("registered cards hidden") << false;
}

void TestRollCallGrid::registrationsBeforeTheFirstBoard()
{
    QFETCH(bool, displayAll);
    GridHost host;
    host.view.show();
    host.load(10, 1870, 880, 120, displayAll, {2, 5});

    QCOMPARE(host.recorder.calls.last().toVisualize, 8);
    if (!displayAll) {
        QCOMPARE(host.cellOf(2), -1);
        QCOMPARE(host.cellOf(5), -1);
        QCOMPARE(host.board().mid(0, 8),
                 (QStringList{code(1), code(3), code(4), code(6), code(7), code(8), code(9), code(10)}));
        host.call("changePage");
        QCOMPARE(host.cellOf(2), -1);
        return;
    }
    QCOMPARE(host.board(), codes(1, 10, 56));
    QObject *card = host.card(host.cellOf(2));
    QCOMPARE(textOf(card, "codeText"), QStringLiteral("ID:") + GridHost::remote(2));
    QCOMPARE(cardColor(card), QColor("lightgreen"));
    QCOMPARE(card->property("state").toString(), QStringLiteral("registered"));
    QCOMPARE(textOf(host.card(host.cellOf(3)), "codeText"), code(3));
    QTRY_COMPARE_WITH_TIMEOUT(cardColor(card), QColor("lightgrey"), 10000);
    saveScreenshot(host.view, QStringLiteral("rollcallgrid_registered_from_file"));
}

void TestRollCallGrid::registeredCardStaysUntilThePageTurns()
{
    GridHost host;
    host.view.show();
    host.load(60, 1870, 880, 120, false);

    host.call("registerRemote", {code(3), GridHost::remote(3)});
    QCOMPARE(host.cellOf(3), 2);
    QCOMPARE(textOf(host.card(2), "codeText"), QStringLiteral("ID:") + GridHost::remote(3));
    // An unknown remote changes nothing.
    host.call("unRegisterRemote", {QStringLiteral("FFFFFFFF")});
    QCOMPARE(host.card(2)->property("state").toString(), QStringLiteral("registered"));

    // Page 2 (57..60), then the next pass without the registered student.
    host.call("changePage");
    QCOMPARE(host.board(), codes(57, 60, 56));
    host.call("changePage");
    QCOMPARE(host.cellOf(3), -1);
    QCOMPARE(host.board().at(2), code(4));
    QCOMPARE(host.recorder.calls.last().toVisualize, 59);

    // Moving the remote to student 4's code: student 4 is marked on this
    // board, student 3 comes back in the pass after the rest of this one.
    host.call("registerRemote", {code(4), GridHost::remote(3)});
    QObject *four = host.card(host.cellOf(4));
    QCOMPARE(textOf(four, "codeText"), QStringLiteral("ID:") + GridHost::remote(3));
    host.call("changePage");
    QCOMPARE(host.board(), codes(58, 60, 56));
    host.call("changePage");
    QCOMPARE(host.cellOf(3), 2);
    QCOMPARE(host.cellOf(4), -1);
}

void TestRollCallGrid::flashesAndTheColoursAfter()
{
    GridHost host;
    host.view.show();
    host.load(4, 1870, 880, 120);
    QObject *first = host.card(0);
    QObject *second = host.card(1);
    QVERIFY(first && second);
    QVERIFY(textsAre(first, QColor("black"), QColor("darkslateblue")));

    host.call("registerRemote", {code(1), QStringLiteral("0AB1C2D3")});
    QCOMPARE(cardColor(first), QColor("lightgreen"));
    QVERIFY(textsAre(first, QColor("white"), QColor("white")));
    QTRY_COMPARE_WITH_TIMEOUT(cardColor(first), QColor("lightgrey"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(textsAre(first, QColor("dimgrey"), QColor("dimgrey")), 10000);
    saveScreenshot(host.view, QStringLiteral("rollcallgrid_registered"));

    // The same remote keys the second student's code: red flash on the
    // first card, green on the second.
    host.call("registerRemote", {code(2), QStringLiteral("0AB1C2D3")});
    QCOMPARE(cardColor(first), QColor("red"));
    QCOMPARE(textOf(first, "codeText"), code(1));
    QCOMPARE(cardColor(second), QColor("lightgreen"));
    QVERIFY(textsAre(first, QColor("white"), QColor("white")));
    QSignalSpy drawn(host.view.quickWindow(), &QQuickWindow::afterRendering);
    QVERIFY(drawn.wait(10000));
    saveScreenshot(host.view, QStringLiteral("rollcallgrid_flashes"));
    QTRY_COMPARE_WITH_TIMEOUT(cardColor(first), QColor("white"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(textsAre(first, QColor("black"), QColor("darkslateblue")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(textsAre(second, QColor("dimgrey"), QColor("dimgrey")), 10000);
    saveScreenshot(host.view, QStringLiteral("rollcallgrid_after_flashes"));
}

void TestRollCallGrid::rosterTextIsPlain()
{
    GridHost host;
    host.view.show();
    host.call("setCardDimension", {120});
    QVariantMap student;
    student.insert(QStringLiteral("name"), QStringLiteral("<img src=\"file:///etc/passwd\">"));
    student.insert(QStringLiteral("surname"), QStringLiteral("<b>Bold</b>"));
    student.insert(QStringLiteral("id"), QStringLiteral("<i>id</i>"));
    student.insert(QStringLiteral("code"), QStringLiteral("<u>AB</u>"));
    host.call("loadData", {student});
    host.call("prepareGrid", {1870, 880});
    host.call("showData");

    QObject *card = host.card(0);
    QVERIFY(card);
    for (const char *text : {"surnameText", "nameText", "idText", "codeText"}) {
        QObject *item = card->findChild<QObject *>(QString::fromLatin1(text));
        QVERIFY(item);
        // 0 is Text.PlainText: markup is shown as typed, no image is fetched.
        QCOMPARE(item->property("textFormat").toInt(), 0);
    }
    QCOMPARE(textOf(card, "nameText"), QStringLiteral("<img src=\"file:///etc/passwd\">"));
    QVERIFY(QTest::qWaitForWindowExposed(&host.view));
    saveScreenshot(host.view, QStringLiteral("rollcallgrid_markup_as_text"));
}

// The board is drawn at its own size; a resized view lays the page shown out
// again from its first student, for the cells that fit now.
void TestRollCallGrid::boardFollowsTheView()
{
    GridHost host;
    host.view.show();
    host.load(60, 990, 650, 120);
    QVERIFY(QTest::qWaitForWindowExposed(&host.view));
    QCOMPARE(host.root()->property("width").toInt(), 990);
    QCOMPARE(qobject_cast<QQuickItem *>(host.root())->scale(), 1.0);
    QCOMPARE(host.board(), codes(1, 20, 20));
    host.call("changePage");
    QCOMPARE(host.board(), codes(21, 40, 20));

    // Wider and taller: the second page, from student 21, on 6 by 7 cells.
    host.view.resize(1300, 900);
    QTRY_COMPARE(host.root()->property("width").toInt(), 1300);
    QTRY_COMPARE(host.board().size(), 42);
    QCOMPARE(host.board(), codes(21, 60, 42));
    QCOMPARE(host.recorder.calls.last().lastStudentIndex, 20);
    QCOMPARE(host.recorder.calls.last().tableLength, 42);
    QObject *card = host.card(7);
    QVERIFY(card);
    QCOMPARE(card->property("x").toReal(), 210.0);
    QCOMPARE(card->property("width").toReal(), 210.0);
    // The next page starts the next pass: every student was shown once.
    host.call("changePage");
    QCOMPARE(host.board(), codes(1, 42, 42));

    // Smaller again: the pass goes on from the page's first student.
    host.view.resize(500, 300);
    QTRY_COMPARE(host.board().size(), 4);
    QCOMPARE(host.board(), codes(1, 4, 4));
    host.call("changePage");
    QCOMPARE(host.board(), codes(5, 8, 4));
}

QTEST_MAIN(TestRollCallGrid)
#include "tst_rollcallgrid.moc"
