// The roll-call board's module: Qt Quick is not loaded before the first roll
// call, and the module's board shows the built-in scene and reaches the
// window's call back. This program links no Qt Quick of its own.

#include "core/programmodule.h"
#include "engine/qt/voteeventsqt.h"
#include "remotes/rollcall/rollcallboard.h"
#include "remotes/rollcall/rollcallgui.h"
#include "remotes/rollcall/rollcallmodel.h"
#include "support/mappedlibraries.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

// The trailing dots matter: without one, "libQt5Quick" would also be the beginning of
// "libQt5QuickWidgets", and one library could be taken for another.
const QStringList quickLibraries{QStringLiteral("libQt5Quick."), QStringLiteral("libQt5Qml."),
                                 QStringLiteral("libQt5QuickWidgets."), QStringLiteral("libQt5QmlModels.")};
const QString moduleFile = QStringLiteral("libballotix_rollcallview.so");
const QUrl gridUrl(QStringLiteral("qrc:/rollcall/Grid.qml"));

// Stands in for the window's side of the call back.
class PageInfoRecorder : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    // -1 stands for "not called yet"; the scene test wants a length above 0, so neither this start
    // value nor an empty table can pass.
    int lastTableLength = -1;
    // Q_INVOKABLE lets the scene find the method by name at run time. Of the four numbers just the
    // last is kept, as the tests here look at nothing else.
    Q_INVOKABLE void getPageInfo(int, int, int, int tableLenght)
    {
        ++calls;
        lastTableLength = tableLenght;
    }
};

// Calls a scene function by name, passing as many arguments as are valid: an invalid QVariant
// counts as "not given". Scene functions take and return QVariant, hence the wrapping. The outcome
// of invokeMethod is not looked at, so a misspelt function shows up as an invalid result.
QVariant call(QObject *root, const char *function, const QVariant &a = QVariant(),
              const QVariant &b = QVariant())
{
    QVariant result;
    if (!b.isValid() && !a.isValid())
        QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result));
    else if (!b.isValid())
        QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a));
    else
        QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                  Q_ARG(QVariant, b));
    return result;
}

// Goes through the module's instance, which is what gets the module loaded. Gives nullptr when the
// instance is missing or is no board factory. The caller deletes the board. The status callback
// keeps the bare list pointer, so the list has to live as long as the board can report.
IRollCallBoard *makeBoard(QWidget *parent, PageInfoRecorder *recorder,
                          QList<IRollCallBoard::Status> *statuses = nullptr)
{
    auto *factory = qobject_cast<IRollCallBoardFactory *>(rollCallBoardModule().instance());
    if (!factory)
        return nullptr;
    return factory->createBoard(
        parent, QStringLiteral("rollcallGUIcallback"), recorder,
        [statuses](IRollCallBoard::Status status) {
            if (statuses)
                statuses->append(status);
        },
        nullptr);
}

} // namespace

// Qt Test runs the slots in the order they are declared, all in one process. A slot that makes a
// board leaves the module loaded for those after it, so new tests belong below the first one.
class TestRollCallBoard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // First of the tests: nothing before it has needed a board.
    void noQuickBeforeTheFirstRollCall()
    {
        VoteEventsQt events;
        RollCallModel model(&events);
        RollCallGUI window(nullptr, nullptr, &model, &events);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.sceneView(), nullptr);
        QVERIFY(!rollCallBoardModule().isLoaded());
        QCOMPARE(mappedAmong(quickLibraries), QStringList());
        QVERIFY(!mappedLibraries().contains(moduleFile));
    }

    void boardShowsTheSceneUntilItGoes()
    {
        PageInfoRecorder recorder;
        QWidget parent;
        parent.resize(990, 650);
        QList<IRollCallBoard::Status> statuses;
        IRollCallBoard *board = makeBoard(&parent, &recorder, &statuses);
        QVERIFY(board);
        QVERIFY(mappedLibraries().contains(moduleFile));
        // A QPointer turns null when its widget is destroyed; the last check uses this to see that
        // deleting the board took the view along.
        QPointer<QWidget> view = board->widget();
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), &parent);
        // The class is compared by name, since qobject_cast would need the QQuickWidget symbols
        // linked into this program.
        QVERIFY(view->inherits("QQuickWidget"));
        QCOMPARE(board->rootObject(), nullptr);

        board->loadScene(gridUrl);
        view->resize(parent.size());
        parent.show();
        // Loading may finish later, so this keeps the event loop running until the status changes,
        // for up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(board->status(), IRollCallBoard::Ready, 20000);
        QVERIFY(statuses.contains(IRollCallBoard::Ready));
        QCOMPARE(board->errors(), QStringList());
        QObject *root = board->rootObject();
        QVERIFY(root);
        // The scene's call back reaches the object given.
        call(root, "loadData",
             QVariantMap{{"name", "Ann"}, {"surname", "Lee"}, {"id", "ID1"}, {"code", "AB"}});
        call(root, "prepareGrid", 1870, 880);
        call(root, "showData");
        QTRY_VERIFY(recorder.calls > 0);
        QVERIFY(recorder.lastTableLength > 0);
        // value(0) gives an empty string for an empty list, so a board without cells fails the
        // comparison instead of reading out of range.
        QCOMPARE(call(root, "boardCodes").toStringList().value(0), QStringLiteral("AB"));

        delete board;
        QVERIFY(!view);
    }

    void sceneErrorsAreReported()
    {
        PageInfoRecorder recorder;
        QWidget parent;
        QList<IRollCallBoard::Status> statuses;
        IRollCallBoard *board = makeBoard(&parent, &recorder, &statuses);
        QVERIFY(board);
        // No such scene is in the resources: the board must end in Error without a root object,
        // and its error text must name the file.
        board->loadScene(QUrl(QStringLiteral("qrc:/rollcall/NoSuchScene.qml")));
        QTRY_COMPARE_WITH_TIMEOUT(board->status(), IRollCallBoard::Error, 20000);
        QVERIFY(statuses.contains(IRollCallBoard::Error));
        QCOMPARE(board->rootObject(), nullptr);
        QVERIFY2(board->errors().join('\n').contains(QLatin1String("NoSuchScene.qml")),
                 qPrintable(board->errors().join('\n')));
        delete board;
    }
};

// The QApplication has to exist before the tests create widgets. Being declared first, it is also
// destroyed last.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestRollCallBoard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rollcallboard.moc"
