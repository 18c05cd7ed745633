// The student and overall summary pages as the report engine delivers them,
// shown in a real web view: the data's cells in their columns, absences in
// red, the session links, and hostile names shown as text.

#include "reports/myhtmlreport.h"
#include "reports/myreport.h"
#include "summarydata.h"
#include "support/webviewrig.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QFile>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using namespace WebViewRig;

namespace {

// Sets up the data behind studentPage. The course and the first student's name carry markup, so
// the test can tell text from elements. Student fields left unset, such as the percentage, keep
// what StudentSummaryData gives them, and studentPage expects those values as well.
StudentSummaryData studentData(const QStringList &fields)
{
    StudentSummaryData data;
    data.fields = fields;
    data.course = QStringLiteral("Bio <i>101</i> & co");
    // With k from 0 to 2 the labels come out as "Quiz 1 - 3/14/24", "Quiz 2 - 3/15/24" and "Quiz 3
    // - 3/16/24". studentPage looks for these very texts, so both have to change together.
    for (int k = 0; k < 3; ++k) {
        StudentSummaryData::Session session;
        session.label = QStringLiteral("Quiz %1 - 3/%2/24").arg(k + 1).arg(14 + k);
        data.sessions << session;
    }
    // An absence among the possible points. With Jane's second score and Rick's third it makes
    // three "Ab" cells, the number studentPage counts.
    data.sessions[2].pp = QStringLiteral("Ab");
    StudentSummaryData::Student jane{
        QStringLiteral("Doe, <b>Jane</b>"), QStringLiteral("s1"), QStringLiteral("#1A2B3C"), {}};
    jane.scores = QStringList{QStringLiteral("1,012.50"), QStringLiteral("Ab"), QStringLiteral("2.00")};
    // The sum of 1,012.50 and 2.00, the absence adding nothing. No other cell shows this text, so
    // leftOf uses it to find Jane's row.
    jane.total = QStringLiteral("1,014.50");
    StudentSummaryData::Student rick{
        QStringLiteral("Roe, Rick"), QStringLiteral("s2"), QStringLiteral("#2B3C4D"), {}};
    rick.scores = QStringList{QStringLiteral("0.00"), QStringLiteral("3.50"), QStringLiteral("Ab")};
    data.students = {jane, rick};
    return data;
}

} // namespace

// Both tests take the same path: write the data file, let deliver make the page, load it with
// show, then question the DOM through js and the rendered picture through waitForFill or
// waitForPixel. One view and one profile serve the whole run, while folder and destination are new
// for each test row. cleanup therefore has to move the view off the page before the folder goes.
class TestSummaryPages : public QObject
{
    Q_OBJECT
    std::unique_ptr<WorkingFolder> folder;
    QString destination;
    QWebEngineProfile *profile = nullptr;
    QWebEngineView *view = nullptr;

    // The page the HTML engine delivers for reportName over dataPath.
    QString deliver(const QString &reportName, const QString &dataPath, const QString &base)
    {
        MyHtmlReport report;
        int code = report.createReport(reportName, destination, dataPath, base + QStringLiteral(".htm"), base,
                                       nullptr);
        const QString error = report.getLastError(code);
        // QVERIFY2 leaves its function with a plain return, which a function returning QString
        // cannot contain, so it stands in a lambda. A failure is recorded for the running test,
        // but deliver goes on and still returns the path.
        [&] { QVERIFY2(code == 0, qPrintable(error)); }();
        return destination + QLatin1Char('/') + base + QStringLiteral(".htm");
    }

    bool show(const QUrl &url)
    {
        bool loaded = false;
        bool ok = false;
        // Connected before load() is called, so the signal cannot be missed. If it does not come
        // within the wait below, ok is still false and show reports failure.
        const auto connection = connect(view, &QWebEngineView::loadFinished, this, [&](bool result) {
            loaded = true;
            ok = result;
        });
        view->load(url);
        waitFor([&] { return loaded; }, 20000);
        // The lambda holds references to loaded and ok. Left connected, it would write to these
        // dead locals at the next load, for instance when overallPage clicks a link.
        disconnect(connection);
        return ok;
    }

    QVariant js(const QString &script) { return evaluate(view->page(), script); }

    // Left edge of the cell whose text is text, in the row holding rowText.
    double leftOf(const QString &rowText, const QString &text)
    {
        // Texts must match a cell's whole content. A row that holds rowText but not text is passed
        // over and the search goes on, and -1 comes back when no row has both. Within a row the
        // first match wins, so "Ab" gives the leftmost absence.
        return js(QStringLiteral("(function () { var rows = document.querySelectorAll('tr');"
                                 " for (var i = 0; i < rows.length; ++i) { var cells = rows[i].cells;"
                                 "  var inRow = false; for (var j = 0; j < cells.length; ++j)"
                                 "   if (cells[j].textContent === %1) inRow = true;"
                                 "  if (!inRow) continue;"
                                 "  for (var j = 0; j < cells.length; ++j) if (cells[j].textContent === %2)"
                                 "   return cells[j].getBoundingClientRect().left; }"
                                 " return -1; })()")
                      .arg(quoted(rowText), quoted(text)))
            .toDouble();
    }

    // Waits until the view shows the first cell that selector finds in its
    // fill, just inside its right edge, where no text stands.
    bool waitForFill(const QString &selector, const QColor &fill)
    {
        // The box is in viewport coordinates, so the point three pixels inside the right edge only
        // fits the view while the cell is scrolled into it.
        const QVariantList box =
            js(QStringLiteral("(function () { var r = document.querySelector(%1)"
                              ".getBoundingClientRect(); return [r.right - 3, r.top + r.height / 2]; })()")
                   .arg(quoted(selector)))
                .toList();
        // When the script gives no pair, as for a selector that finds nothing, the size check ends
        // the test here before box.at() is reached.
        return box.size() == 2 &&
               waitForPixel(view, QPointF(box.at(0).toDouble(), box.at(1).toDouble()), fill);
    }

    static QString quoted(const QString &text)
    {
        QString q = text;
        // Backslashes go first. The other way round, the backslash put before an apostrophe would
        // itself be doubled and the apostrophe would end the script string early. "It's" becomes
        // 'It\'s'.
        q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return QLatin1Char('\'') + q + QLatin1Char('\'');
    }

private slots:
    void initTestCase()
    {
        MyReport::initParameters();
        profile = new QWebEngineProfile(this);
        view = new QWebEngineView;
        // The page belongs to the view and the profile to the test object. A profile has to
        // outlive its pages, which holds because cleanupTestCase deletes the view, and the page
        // with it, while the profile still exists.
        view->setPage(new QWebEnginePage(profile, view));
        view->resize(2400, 640);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }

    void cleanupTestCase()
    {
        delete view;
        view = nullptr;
    }

    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        // A relative path, so it is made in whatever directory is current once the WorkingFolder
        // exists.
        QVERIFY(QDir().mkpath(QStringLiteral("Resources")));
        destination = folder->filePath(QStringLiteral("Reports"));
        QVERIFY(QDir().mkpath(destination));
    }

    void cleanup()
    {
        // The page's files go with the folder; the view forgets them first.
        show(QUrl(QStringLiteral("about:blank")));
        folder.reset();
    }

    void studentPage_data()
    {
        // The number of identifiers also places the score cells in studentPage, so an entry has to
        // list as many identifiers as the page has identifier columns, not as many as there are
        // fields.
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("identifiers");
        QTest::newRow("one column") << QStringList{"@name"} << QStringList{"Name"}
                                    << QStringList{"Doe, <b>Jane</b>"};
        QTest::newRow("three columns") << QStringList{"@name", "@StudentId", "@RemoteId"}
                                       << QStringList{"Name", "Student ID", "Clicker ID"}
                                       << QStringList{"Doe, <b>Jane</b>", "s1", "#1A2B3C"};
        // No field chosen: three identifier columns, their headings empty.
        QTest::newRow("no field") << QStringList() << QStringList{"", "", ""} << QStringList{"", "", ""};
    }

    // Each student row holds the data's cells under their headings; the
    // closing rows and the heading bands keep to the same columns.
    void studentPage()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, headings);
        QFETCH(QStringList, identifiers);
        const QString data = folder->filePath(QStringLiteral("Student_Summary_Report.xml"));
        QVERIFY(studentData(fields).write(data));
        const QString page =
            deliver(QStringLiteral("studentSummary.htm"), data, QStringLiteral("Student_Summary_Report"));
        QVERIFY(show(QUrl::fromLocalFile(page)));

        // The rows are counted from 0 over the whole document: 1 holds the course, 13 the headings
        // and 14 the first student. A row added above the table in the template shifts these
        // numbers.
        const QStringList row =
            js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('tr')[14].cells,"
                              " function (c) { return c.textContent; })"))
                .toStringList();
        QCOMPARE(row,
                 identifiers + QStringList({"75%", "1,014.50", "5.00", "1.00", "1,012.50", "Ab", "2.00"}));
        const QStringList heading =
            js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('tr')[13].cells,"
                              " function (c) { return c.textContent; })"))
                .toStringList();
        const QStringList columns = {
            "Student %",        "Total",           "Perform.", "Partic.", "Quiz 1 - 3/14/24",
            "Quiz 2 - 3/15/24", "Quiz 3 - 3/16/24"};
        QCOMPARE(heading, headings + columns);
        // Behind the identifiers come percentage, total, performance, participation and Quiz 1, so
        // Quiz 2 is five further on. With one identifier that is cell 6, with three it is cell 8,
        // and Jane was absent there.
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('tr')[14].cells[%1].className")
                        .arg(identifiers.size() + 5))
                     .toString(),
                 QStringLiteral("xl108"));
        // Jane's Quiz 2, Rick's Quiz 3 and the possible points of Quiz 3.
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('td.xl108').length")).toInt(), 3);
        // Markup in the data is text.
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('b, i').length")).toInt(), 0);
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('tr')[1].textContent.trim()")).toString(),
                 QStringLiteral("Bio <i>101</i> & co"));

        // Columns line up: bands, headings, scores and closing rows.
        const double percent = leftOf(QStringLiteral("Student %"), QStringLiteral("Student %"));
        // Rules out the -1 of a failed search, which would otherwise equal another failed search
        // in the comparisons below.
        QVERIFY(percent > 0);
        QCOMPARE(leftOf(QStringLiteral("Totals"), QStringLiteral("Totals")), percent);
        QCOMPARE(leftOf(QStringLiteral("1,014.50"), QStringLiteral("75%")), percent);
        QCOMPARE(leftOf(QStringLiteral("Possible Points"), QString(QChar(0x2013))), percent);
        const double second = leftOf(QStringLiteral("Student %"), QStringLiteral("Quiz 2 - 3/15/24"));
        QCOMPARE(leftOf(QStringLiteral("3.50"), QStringLiteral("3.50")), second);
        QCOMPARE(leftOf(QStringLiteral("1,014.50"), QStringLiteral("Ab")), second);
        const double third = leftOf(QStringLiteral("Student %"), QStringLiteral("Quiz 3 - 3/16/24"));
        // The only absence in this row is the third session's pp, so its cell has to stand under
        // Quiz 3.
        QCOMPARE(leftOf(QStringLiteral("Possible Points"), QStringLiteral("Ab")), third);
        QCOMPARE(leftOf(QStringLiteral("Average Points"), QStringLiteral("3.00")),
                 leftOf(QStringLiteral("Student %"), QStringLiteral("Quiz 1 - 3/14/24")));
        QVERIFY(waitForFill(QStringLiteral("td.xl112"), QColor(0xBF, 0xBF, 0xBF)));
        // The tag becomes part of the file name, for example "student-one-column".
        saveScreenshot(view, QStringLiteral("student-") + QString(QTest::currentDataTag()).replace(' ', '-'));
    }

    // The session rows link to the reports made with them, open them, and
    // show hostile names as text.
    void overallPage()
    {
        const OverallSummaryData data = OverallSummaryData::hostile(QStringLiteral(".htm"));
        for (const OverallSummaryData::Session &s : data.sessions) {
            if (s.report.isEmpty())
                continue;
            QFile file(destination + QLatin1Char('/') + s.report);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Escaping keeps a hostile name from becoming markup in these pages too, so the title
            // reads back as exactly the name plus " page", which the click loop waits for.
            file.write("<html><head><title>" + s.name.toHtmlEscaped().toUtf8() +
                       " page</title></head><body style=\"background:#3366cc\">" +
                       s.name.toHtmlEscaped().toUtf8() + "</body></html>");
        }
        const QString dataPath = folder->filePath(QStringLiteral("Overall_Summary_Report.xml"));
        QVERIFY(data.write(dataPath));
        const QString page = deliver(QStringLiteral("Overall_Summary_Report.htm"), dataPath,
                                     QStringLiteral("Overall_Summary_Report"));
        QVERIFY(show(QUrl::fromLocalFile(page)));

        const QStringList names =
            js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('td.xl92 a'),"
                              " function (a) { return a.textContent; })"))
                .toStringList();
        QCOMPARE(names,
                 (QStringList{data.sessions.at(0).name, data.sessions.at(1).name, data.sessions.at(2).name}));
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('script, img, b').length")).toInt(), 0);
        QCOMPARE(js(QStringLiteral("document.title")).toString(), QString());
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('tr')[1].cells[0].textContent")).toString(),
                 data.course);
        // The href property gives the resolved address but is an empty string for a missing
        // attribute. Returning null instead shows that the attribute is absent, not merely empty.
        const QVariantList hrefs =
            js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('td.xl92 a'),"
                              " function (a) { return a.hasAttribute('href') ? a.href : null; })"))
                .toList();
        QCOMPARE(hrefs.size(), 3);
        QVERIFY(hrefs.at(1).isNull());
        // The number serves as link index and as session index at once, which works because the
        // session without a report still has its anchor. toLocalFile undoes the percent encoding
        // before names are compared.
        for (int row : {0, 2})
            QCOMPARE(QUrl(hrefs.at(row).toString()).toLocalFile(),
                     destination + QLatin1Char('/') + data.sessions.at(row).report);
        // Session rows from the twelfth; totals and averages behind them.
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('tr')[11].cells[5].textContent")).toString(),
                 QStringLiteral("75%"));
        // Three sessions fill rows 11 to 13 counted from 0, so the totals stand in 14 and the
        // averages in 15.
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('tr')[14].cells[1].textContent")).toString(),
                 QStringLiteral("Course Total"));
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('tr')[15].cells[5].textContent")).toString(),
                 QStringLiteral("75%"));
        QVERIFY(waitForFill(QStringLiteral("td.xl72"), QColor(0xD9, 0xD9, 0xD9)));
        saveScreenshot(view, QStringLiteral("overall"));

        // Each link opens its page, as a click does.
        for (int row : {0, 2}) {
            const QString target = data.sessions.at(row).name + QStringLiteral(" page");
            js(QStringLiteral("document.querySelectorAll('td.xl92 a')[%1].click()").arg(row));
            // The click returns before the new page is there, so the title is polled. Only then do
            // the address and the fill belong to the linked page.
            WEBVIEW_TRY_COMPARE(view->title(), target, 20000);
            QCOMPARE(view->url().toLocalFile(),
                     destination + QLatin1Char('/') + data.sessions.at(row).report);
            // The page's fill, below its one line of text.
            QVERIFY(waitForPixel(view, QPointF(700, 500), QColor(0x33, 0x66, 0xcc)));
            if (row == 2)
                saveScreenshot(view, QStringLiteral("overall-link-opened"));
            // Back to the summary, since the next round needs its links again.
            QVERIFY(show(QUrl::fromLocalFile(page)));
        }
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included after it.
WEBVIEW_TEST_MAIN(TestSummaryPages)
#include "tst_summarypages.moc"
