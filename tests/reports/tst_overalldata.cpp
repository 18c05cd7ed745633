// The overall summary's data file over a loaded course gradebook.

#include "datafixture.h"
#include "reports/datalayer/dloverallsummary.h"

#include <QtTest>

// Checks the XML that DLOverallSummary writes for a course, by reading single values back with
// XPath. One course is loaded before the first test and shared by the tests; build() runs a new
// builder over it and returns the path of the finished file, which the tests open with XmlFile or
// read as bytes. values() takes its entry lists, paths and expected texts from values_data(), and
// the metatype declared here lets a list of entries travel through a QtTest data column.
Q_DECLARE_METATYPE(QList<SessionReportEntry>)

class TestOverallData : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataCourse> course;

    // The file written for entries; empty when none was.
    QString build(const QString &name, const QList<SessionReportEntry> &entries, int *result = nullptr)
    {
        // The file lands in the working directory, so each test picks its own base name; the rows
        // of values() rewrite the same overall.xml one after another.
        const QString path = QDir::current().absoluteFilePath(name + QStringLiteral(".xml"));
        DLOverallSummary builder(course->settings.get(), &course->variables, course->gradebook.get());
        // The fixed clock is what makes the expected "Generated: 03/14/2024 10:00:00" possible.
        builder.setClock(fixtureNow);
        builder.setSessionReports(entries);
        auto progress = course->makeProgress();
        // The blanks around the name are deliberate: the @name row expects "Physics 101" without
        // them.
        const int r = builder.generateXMLForCourse(path, QStringLiteral(" Physics 101 "), progress.get());
        if (result)
            *result = r;
        return r == 0 ? path : QString();
    }

private slots:
    void initTestCase()
    {
        // Set before the course is loaded, so that nothing formatted through the default locale
        // depends on the machine running the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        course = std::make_unique<DataCourse>();
        course->writeDataCourse();
        // A failure here makes QtTest skip the test functions, so they can rely on a loaded
        // course.
        QVERIFY(course->load());
    }

    void cleanupTestCase() { course.reset(); }

    void values_data()
    {
        QTest::addColumn<QList<SessionReportEntry>>("entries");
        QTest::addColumn<QString>("xpath");
        QTest::addColumn<QString>("value");
        // Sessions newest first: the second had 4 remotes, the third 3.
        const QList<SessionReportEntry> two = {
            {1, "Session_Report_Quiz_2_3.14.24.xlsx", "Session_Report_Quiz_2_3.14.24.xml"}, {0, "", ""}};
        // The same session listed twice is not merged: it gives two Session elements, and its 2
        // questions and 3.00 points count twice, giving 4 and 6.00.
        const QList<SessionReportEntry> twice = {{0, "", ""}, {0, "", ""}};
        const QList<SessionReportEntry> none;
        auto row = [](const char *name, const QList<SessionReportEntry> &entries, const QString &xpath,
                      const QString &value) {
            // The XPath is part of the row's tag, so a failing row names the value that differed.
            QTest::addRow("%s %s", name, qPrintable(xpath)) << entries << xpath << value;
        };
        row("two", two, "/Root/Course/@name", "Physics 101");
        row("two", two, "/Root/Course/@nStud", "4");
        row("two", two, "/Root/Course/Report/Title", "Overall Summary Report");
        row("two", two, "/Root/Course/Report/genDT", "Generated: 03/14/2024 10:00:00");
        row("two", two, "/Root/Course/Sessions/@nSSN", "2");
        row("two", two, "/Root/Course/Sessions/Session[1]/nSSN", "Quiz 2");
        row("two", two, "/Root/Course/Sessions/Session[1]/nStud", "4");
        row("two", two, "/Root/Course/Sessions/Session[2]/nStud", "3");
        row("two", two, "/Root/Course/Sessions/Session[1]/nQst", "2");
        row("two", two, "/Root/Course/Sessions/Session[1]/pp", "2.00");
        row("two", two, "/Root/Course/Sessions/Session[1]/fExcel", "Session_Report_Quiz_2_3.14.24.xlsx");
        row("two", two, "/Root/Course/Sessions/Session[1]/fXml", "Session_Report_Quiz_2_3.14.24.xml");
        // The count shows that the element is written even when the entry has no file name; the
        // next row shows that its text is then empty.
        row("two", two, "count(/Root/Course/Sessions/Session[2]/fExcel)", "1");
        row("two", two, "/Root/Course/Sessions/Session[2]/fExcel", "");
        // 4 and 3 remotes average 3.5, and the attribute holds 3: the fraction is dropped.
        row("two", two, "/Root/Course/@sAvg", "3");
        row("two", two, "/Root/Course/@qTotal", "4");
        row("two", two, "/Root/Course/@qAvg", "2");
        // 2.00 points for Quiz 2 and 3.00 for Quiz 1; halved, they give the 2.50 of the next row.
        row("two", two, "/Root/Course/@ppTotal", "5.00");
        row("two", two, "/Root/Course/@ppAvg", "2.50");
        row("two", two, "/Root/Course/@sAvgTotal", "-");
        row("two", two, "/Root/Course/@sTotal", "-");
        row("twice", twice, "count(/Root/Course/Sessions/Session)", "2");
        row("twice", twice, "/Root/Course/Sessions/Session[1]/nSSN", "Quiz 1");
        row("twice", twice, "/Root/Course/@qTotal", "4");
        row("twice", twice, "/Root/Course/@ppTotal", "6.00");
        row("twice", twice, "/Root/Course/@sAvg", "3");
        row("none", none, "/Root/Course/Sessions/@nSSN", "0");
        row("none", none, "count(/Root/Course/Sessions/*)", "0");
        // With no sessions there is nothing to divide by, and the averages must still come out as
        // zeros in their usual formats.
        row("none", none, "/Root/Course/@sAvg", "0");
        row("none", none, "/Root/Course/@qAvg", "0");
        row("none", none, "/Root/Course/@ppAvg", "0.00");
        row("none", none, "/Root/Course/@sAvgAvg", "0.00");
        row("none", none, "/Root/Course/@sAvgAvgPercent", "0%");
    }

    void values()
    {
        QFETCH(QList<SessionReportEntry>, entries);
        QFETCH(QString, xpath);
        QFETCH(QString, value);
        const XmlFile xml(build(QStringLiteral("overall"), entries));
        QVERIFY(xml.isValid());
        QCOMPARE(xml.value(xpath), value);
    }

    // The session averages: each session's average percentage over 100,
    // then their mean.
    void averages()
    {
        const XmlFile xml(build(QStringLiteral("averages"), {{1, "", ""}, {0, "", ""}}));
        const double second = xml.value("/Root/Course/Sessions/Session[1]/avg").toDouble();
        const double third = xml.value("/Root/Course/Sessions/Session[2]/avg").toDouble();
        QVERIFY(second > 0 && third > 0);
        QCOMPARE(xml.value("/Root/Course/@sAvgAvg"), QString::number((second + third) / 2, 'f', 2));
        QCOMPARE(xml.value("/Root/Course/Sessions/Session[2]/avgPercent"),
                 QString::number(third * 100, 'f', 0) + '%');
    }

    void layout()
    {
        const QByteArray bytes = readFile(build(QStringLiteral("layout"), {}));
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--Root : Root Node-->"));
        // Counted with an empty session list, so comments written per session would not be in this
        // number.
        QCOMPARE(bytes.count("<!--"), 28);
        QVERIFY(bytes.contains("\n        <Report>"));
    }

    // A file that cannot be written: -1, and what stood there stays.
    void unwritable()
    {
        // A folder with something in it takes the name of the output file, so no file can be put
        // in its place.
        QVERIFY(QDir().mkpath(QStringLiteral("blocked.xml/inside")));
        int result = 0;
        QVERIFY(build(QStringLiteral("blocked"), {}, &result).isEmpty());
        QCOMPARE(result, -1);
        QVERIFY(QFileInfo(QStringLiteral("blocked.xml/inside")).isDir());
        // Hidden entries are listed too, so a temporary file left behind under this prefix would
        // fail the comparison.
        QCOMPARE(QDir::current().entryList({QStringLiteral("blocked*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList{"blocked.xml"});
    }
};

QTEST_MAIN(TestOverallData)
#include "tst_overalldata.moc"
