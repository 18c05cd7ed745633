// The delivered session summary pages in a real web view: the frames load,
// a tab brings up its question, the pictures decode, outside text stays
// text, and no page reports a script error. One view and one profile for
// every case.

#include "sessionpagesfixture.h"
#include "support/webviewrig.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QSignalSpy>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using namespace WebViewRig;

namespace {

// Keeps what the pages' scripts report and ask.
class WatchedPage : public QWebEnginePage
{
public:
    WatchedPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}
    QStringList errors;
    QStringList alerts;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        if (level == ErrorMessageLevel)
            errors << source + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + message;
    }
    void javaScriptAlert(const QUrl &, const QString &message) override { alerts << message; }
};

// Script for the document of the frame named name.
QString frame(const QString &name)
{
    return QStringLiteral("frames['%1'].document").arg(name);
}

} // namespace

class TestSessionPagesView : public QObject
{
    Q_OBJECT
    std::unique_ptr<WorkingFolder> folder;
    QWebEngineProfile *profile = nullptr;
    std::unique_ptr<QWebEngineView> view;
    WatchedPage *page = nullptr;

    QString images() const { return folder->filePath(QStringLiteral("Images")); }

    SessionData threeQuestions()
    {
        SessionData data;
        for (int i = 0; i < 3; ++i)
            data.questions << SessionPages::questionWithImages(QStringLiteral("Question %1").arg(i + 1),
                                                               images(), i);
        data.students = {{QStringLiteral("Doe, Jane"),
                          QStringLiteral("s1"),
                          QStringLiteral("#1A2B3C"),
                          QStringLiteral("1.00"),
                          {{0, QStringLiteral("1.00"), QStringLiteral("A"), QStringLiteral("1")},
                           {1, QStringLiteral("0.00"), QStringLiteral("B"), QStringLiteral("0")}}}};
        return data;
    }

    // Delivers data into its own folder and shows its main page with both
    // frames loaded.
    bool show(const SessionData &data, const QString &name)
    {
        const QString main = SessionPages::deliver(data, folder->filePath(QStringLiteral("Reports/") + name));
        if (main.isEmpty())
            return false;
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        page->load(QUrl::fromLocalFile(main));
        if (!waitFor([&] { return !loaded.isEmpty(); }, 20000) || !loaded.first().first().toBool())
            return false;
        return framesShow(QStringLiteral("sheet1.htm"));
    }

    // Both frames loaded, the upper one showing the page named sheet.
    bool framesShow(const QString &sheet)
    {
        return waitUntil(page, QStringLiteral("%1.readyState == 'complete' && %2.readyState == 'complete' &&"
                                              " frames['frSheet'].location.pathname.endsWith('/%3') &&"
                                              " frames['frTabs'].location.pathname.endsWith('/tabstrip.htm')")
                                   .arg(frame("frSheet"), frame("frTabs"), sheet));
    }

    // A point of the element that script gives in frame name, in the
    // view's coordinates: its centre, or just inside its top left corner.
    QPointF pointOf(const QString &name, const QString &script, bool centre)
    {
        const QVariantList box =
            evaluate(page, QStringLiteral(
                               "(function () {"
                               " var f = document.getElementsByName('%1')[0].getBoundingClientRect();"
                               " var e = (%2).getBoundingClientRect();"
                               " return %3 ? [f.left + e.left + e.width / 2, f.top + e.top + e.height / 2]"
                               " : [f.left + e.left + 3, f.top + e.top + 3]; })()")
                               .arg(name, script, centre ? QStringLiteral("true") : QStringLiteral("false")))
                .toList();
        return box.size() == 2 ? QPointF(box.at(0).toDouble(), box.at(1).toDouble()) : QPointF(-1, -1);
    }

    // Clicks the tab at index with the mouse, as a user does.
    bool clickTab(int index)
    {
        const QPointF at =
            pointOf(QStringLiteral("frTabs"),
                    frame("frTabs") + QStringLiteral(".querySelectorAll('a')[%1]").arg(index), true);
        if (at.x() < 0)
            return false;
        QWidget *target = view->focusProxy();
        QTest::mouseMove(target, at.toPoint());
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        return true;
    }

    // Waits until the view shows the element of the upper frame in colour.
    bool shows(const QString &element, const QColor &colour, bool centre = false)
    {
        const QPointF at = pointOf(QStringLiteral("frSheet"), frame("frSheet") + element, centre);
        return at.x() >= 0 && waitForPixel(view.get(), at, colour);
    }

    QString text(const QString &script) { return evaluate(page, script).toString(); }
    // The title cell of the page in the upper frame.
    QString title()
    {
        return text(frame("frSheet") + QStringLiteral(".querySelector('td.xl65').textContent"));
    }
    // Waits until the summary's yellow figures are drawn.
    bool summaryDrawn()
    {
        return shows(QStringLiteral(".querySelector('td.xl109')"), QColor(0xFB, 0xF5, 0xCF));
    }

private slots:
    void initTestCase()
    {
        folder = std::make_unique<WorkingFolder>();
        profile = new QWebEngineProfile(this);
        view = std::make_unique<QWebEngineView>();
        page = new WatchedPage(profile, view.get());
        view->setPage(page);
        view->resize(1280, 800);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    void cleanupTestCase()
    {
        view.reset();
        folder.reset();
    }

    void cleanup()
    {
        QVERIFY2(page->errors.isEmpty(), qPrintable(page->errors.join(QLatin1Char('\n'))));
        QVERIFY2(page->alerts.isEmpty(), qPrintable(page->alerts.join(QLatin1Char('\n'))));
    }

    void framesTabsAndPictures()
    {
        QVERIFY(show(threeQuestions(), QStringLiteral("pictures")));
        QCOMPARE(title(), QStringLiteral("Quiz 1- Summary"));
        QCOMPARE(evaluate(page, frame("frTabs") + ".querySelectorAll('a').length").toInt(), 4);
        QVERIFY(summaryDrawn());
        saveScreenshot(view.get(), QStringLiteral("session-summary"));

        QVERIFY(clickTab(2));
        QVERIFY(framesShow(QStringLiteral("sheet3.htm")));
        QCOMPARE(title(), QStringLiteral("Quiz 1 - Question 2"));
        // Both pictures decoded, at the sizes the page gives them.
        QVERIFY(waitUntil(page, QStringLiteral("(function (images) { return images.length == 2 &&"
                                               " Array.prototype.every.call(images, function (i) {"
                                               " return i.complete && i.naturalWidth > 0; }); })(%1.images)")
                                    .arg(frame("frSheet"))));
        QCOMPARE(evaluate(page, frame("frSheet") + ".images[0].naturalWidth").toInt(), 526);
        QCOMPARE(evaluate(page, frame("frSheet") + ".images[1].naturalWidth").toInt(), 369);
        QVERIFY(shows(QStringLiteral(".images[0]"), SessionPages::shotColour(1), true));
        QVERIFY(shows(QStringLiteral(".images[1]"), SessionPages::chartColour(1), true));
        saveScreenshot(view.get(), QStringLiteral("question-page"));

        // And back to the summary.
        QVERIFY(clickTab(0));
        QVERIFY(framesShow(QStringLiteral("sheet1.htm")));
    }

    // Long question names wrap inside their header cells instead of running
    // over the next ones, also a name without a space.
    void longQuestionNamesWrap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shot");
        QTest::newRow("words") << QStringLiteral(
                                      "Which of the following best describes reaction %1 of the lab")
                               << QStringLiteral("long-question-names");
        QTest::newRow("no space") << QStringLiteral("=HYPERLINK(\"http://127.0.0.1/x%1\";\"y\")")
                                  << QStringLiteral("long-question-names-no-space");
    }
    void longQuestionNamesWrap()
    {
        QFETCH(QString, name);
        QFETCH(QString, shot);
        SessionData data = threeQuestions();
        for (int i = 0; i < data.questions.size(); ++i)
            data.questions[i].name = name.arg(i + 1);
        QVERIFY(show(data, shot));
        QVERIFY(summaryDrawn());
        const QString cells = frame("frSheet") + QStringLiteral(".querySelectorAll('td.xl94')");
        QCOMPARE(evaluate(page, cells + ".length").toInt(), 2 * data.questions.size());
        QVERIFY(evaluate(page, QStringLiteral("Array.prototype.every.call(%1, function (td) {"
                                              " return td.scrollWidth <= td.clientWidth; })")
                                   .arg(cells))
                    .toBool());
        // Each name on more than one line of its cell.
        QVERIFY(evaluate(page, QStringLiteral("Array.prototype.every.call(%1, function (td) {"
                                              " var s = td.querySelector('span');"
                                              " return s.getClientRects().length > 1; })")
                                   .arg(cells))
                    .toBool());
        evaluate(page, cells + "[0].scrollIntoView()");
        saveScreenshot(view.get(), shot);
    }

    // A session name and an answer that look like markup are shown as what
    // they are, and add nothing to the pages.
    void outsideTextShownAsText()
    {
        const QString hostile = QStringLiteral("<img src=x onerror=alert(1)>");
        SessionData data = threeQuestions();
        data.name = hostile;
        data.students[0].answers[0].response = QStringLiteral("a & <b>");
        QVERIFY(show(data, QStringLiteral("hostile")));
        QCOMPARE(title(), hostile + QStringLiteral("- Summary"));
        QCOMPARE(evaluate(page, frame("frSheet") + ".images.length").toInt(), 0);
        QVERIFY(summaryDrawn());
        saveScreenshot(view.get(), QStringLiteral("hostile-summary"));

        QVERIFY(clickTab(1));
        QVERIFY(framesShow(QStringLiteral("sheet2.htm")));
        QCOMPARE(title(), hostile + QStringLiteral(" - Question 1"));
        QCOMPARE(text(frame("frSheet") + ".querySelector('td.xl95').nextElementSibling.textContent"),
                 QStringLiteral("a & <b>"));
        // The page's own two pictures, nothing in bold.
        QCOMPARE(evaluate(page, frame("frSheet") + ".images.length").toInt(), 2);
        QCOMPARE(evaluate(page, frame("frSheet") + ".querySelectorAll('b').length").toInt(), 0);
        QVERIFY(shows(QStringLiteral(".images[0]"), SessionPages::shotColour(0), true));
        QVERIFY(shows(QStringLiteral(".images[1]"), SessionPages::chartColour(0), true));
        saveScreenshot(view.get(), QStringLiteral("hostile-question"));
        // The responses under the pictures.
        evaluate(page, frame("frSheet") + ".querySelector('td.xl76').scrollIntoView()");
        QVERIFY(shows(QStringLiteral(".querySelector('td.xl76')"), QColor(0xD9, 0xD9, 0xD9)));
        saveScreenshot(view.get(), QStringLiteral("hostile-responses"));
    }
};

WEBVIEW_TEST_MAIN(TestSessionPagesView)

#include "tst_sessionpagesview.moc"
