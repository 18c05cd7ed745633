#include "polling/wiring/sendkeysx11.h"
#include "support/mappedlibraries.h"

#include <QKeyEvent>
#include <QWidget>
#include <QtTest>

namespace {

// The window with the keyboard focus, as the presentation would be.
class KeyTarget : public QWidget
{
public:
    QList<int> pressed;
    QList<int> released;

protected:
    void keyPressEvent(QKeyEvent *event) override { pressed << event->key(); }
    void keyReleaseEvent(QKeyEvent *event) override { released << event->key(); }
};

} // namespace

// Under the suite's X server: each call is one press and release of its key
// in the focused window. The XTest library comes with the first stroke.
class TestSendKeys : public QObject
{
    Q_OBJECT
private slots:
    void strokesReachTheFocusedWindow()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        SendKeysX11 keys;
        QVERIFY(keys.isAvailable());
        KeyTarget target;
        target.setFocusPolicy(Qt::StrongFocus);
        target.resize(200, 120);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        target.activateWindow();
        target.setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(target.isActiveWindow(), 10000);

        QCOMPARE(mappedAmong({QStringLiteral("libXtst.")}), QStringList());
        keys.sendPageDown();
        QVERIFY(!mappedAmong({QStringLiteral("libXtst.")}).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(target.released.size(), 1, 10000);
        keys.sendPageUp();
        keys.sendLeft();
        keys.sendRight();
        QTRY_COMPARE_WITH_TIMEOUT(target.released.size(), 4, 10000);
        const QList<int> expected{Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Right};
        QCOMPARE(target.pressed, expected);
        QCOMPARE(target.released, expected);
    }
};

QTEST_MAIN(TestSendKeys)
#include "tst_sendkeys.moc"
