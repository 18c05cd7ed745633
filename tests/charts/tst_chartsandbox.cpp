// The chart view's web engine as the program starts it, in the environment a
// user has (no sandbox switch set by the test): as root the program itself
// runs the engine without its sandbox, which the engine needs there; where
// no chart view can be made, the chart says it is not available.

#include "charts/chartpageview.h"
#include "charts/chartwebkit.h"
#include "support/logcapture.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <cstdio>

namespace {

const char sandboxVariable[] = "QTWEBENGINE_DISABLE_SANDBOX";
const char childArgument[] = "--without-chart-view";

// The child's side of noChartView: a chart made where the web engine's
// library cannot be loaded. Prints what it saw; exit code 0 when it lived.
int runWithoutChartView()
{
    ChartWebKit chart(nullptr, nullptr, false, 0);
    chart.resize(400, 300);
    chart.show();
    // Calls into the page go nowhere and change nothing.
    chart.init();
    chart.loadAnswer({QStringLiteral("A")});
    chart.resetChart(IVoteConstants::NU, false);
    chart.disableDemographics();
    auto *label = chart.findChild<QLabel *>(QStringLiteral("chartNotAvailable"));
    std::printf("factory: %s\n", chartViewFactory() ? "made" : "none");
    std::printf("view: %s\n", chart.webView() ? "made" : "none");
    std::printf("label: %s\n", label && label->isVisible() ? qPrintable(label->text()) : "-");
    return 0;
}

} // namespace

class TestChartSandbox : public QObject
{
    Q_OBJECT
private slots:
    // As root, the program switches the sandbox off before the engine first
    // starts, once; without that the engine ends the whole process here.
    void rootRunsTheEngineWithoutItsSandbox()
    {
        if (geteuid() != 0)
            QSKIP("not run as root: the engine keeps its sandbox");
        QVERIFY2(!qEnvironmentVariableIsSet(sandboxVariable), "the test must not set the switch itself");
        WorkingFolder folder;
        LogCapture log;
        for (int chart = 0; chart < 2; ++chart) {
            ChartWebKit view(nullptr, nullptr, false, 0);
            view.resize(400, 300);
            view.show();
            QVERIFY(view.webView());
            QCOMPARE(qgetenv(sandboxVariable), QByteArray("1"));
            QSignalSpy ready(&view, &ChartWebKit::readySignal);
            QVERIFY(view.isPageLoaded() || ready.wait(20000));
        }
        QCOMPARE(log.count({QStringLiteral("running as root"), QStringLiteral("without its sandbox")}), 1);
    }

    // The web engine's library cannot be loaded (a broken file where it is
    // looked for first): no view, the chart says so, and the program lives.
    void noChartView()
    {
        QTemporaryDir libraries;
        QVERIFY(libraries.isValid());
        for (const char *name : {"libQt5WebEngineWidgets.so.5", "libQt5WebEngineCore.so.5"}) {
            QFile broken(libraries.filePath(QLatin1String(name)));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("not a library");
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), libraries.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(libraries.path());
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(childArgument)});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
        QVERIFY2(out.contains("factory: none\nview: none\nlabel: The chart is not available.\n"),
                 out.constData());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], childArgument) == 0)
        return runWithoutChartView();
    TestChartSandbox tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_chartsandbox.moc"
