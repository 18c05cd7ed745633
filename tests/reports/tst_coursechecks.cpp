// The reports and exports of one small course set against the numbers the
// course's own files give: the session cap, silent registered remotes, a
// lent remote, names as the roster spells them, and file names a shared
// folder takes.

#include "choicedriver.h"
#include "faultcourse.h"
#include "reportfixture.h"
#include "reports/datalayer/dlquestionsummary.h"
#include "reports/datalayer/dlsessionsummary.h"
#include "reports/datalayer/dlstudentsummary.h"
#include "reports/dlexportdata.h"
#include "reports/exportsessiondata.h"
#include "reports/myexcelreport.h"
#include "reports/myreport.h"
#include "sessions/clssession.h"
#include "sessions/csvprocessingthread.h"
#include "support/messageboxanswerer.h"

#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

class TestCourseChecks : public QObject
{
    Q_OBJECT

    std::unique_ptr<FaultCourse> course;
    QString output;
    const QString allFields = QStringLiteral("@name, @StudentId, @RemoteId, ");

    // The session data file of session index; its path without ".xml".
    QString sessionData(int index)
    {
        QDir().mkpath(output);
        DLSessionSummary builder(course->gradebook.get());
        builder.setClock(fixtureNow);
        QStringList files;
        auto progress = course->makeProgress();
        if (builder.generateSessionSummaryXMLsForCourse(&files, output + QLatin1Char('/'),
                                                        QStringLiteral("C"), {index}, allFields,
                                                        progress.get(), 0) != 0 ||
            files.size() != 1)
            return QString();
        return output + QLatin1Char('/') + files.first().section(QLatin1Char('|'), 0, 0);
    }
    // The session workbook of a session data file (its path without
    // ".xml"), part by part; empty when the report fails.
    ZipEntries sessionWorkbook(const QString &base)
    {
        MyReport::initParameters();
        QDir().mkpath(QStringLiteral("Resources"));
        MyExcelReport report;
        const QString name = QFileInfo(base).fileName();
        if (report.createReport(QStringLiteral("sessionSummary.xlsx"), output, base + QStringLiteral(".xml"),
                                name + QStringLiteral(".xlsx"), name, nullptr) != 0)
            return {};
        return readZip(output + QLatin1Char('/') + name + QStringLiteral(".xlsx"));
    }
    static QString student(const QString &remote)
    {
        return QStringLiteral("/ROOT/SESSION/STUDENTS/student[@RemoteId='#%1']/").arg(remote);
    }
    // The gradebook's points of the row of that name in session, as its
    // table shows them.
    QString points(const QString &rowName, int session) const
    {
        for (const CourseGradebook::ScoreRow &row : course->gradebook->scoreRows())
            if (CourseGradebook::rowName(row) == rowName) {
                const CourseGradebook::Points p = row.sessions.value(session);
                return p.present ? QString::number(p.total, 'f', 2) : CourseGradebook::absentText;
            }
        return QStringLiteral("<no row>");
    }
    static QString writtenFixture(const QString &name)
    {
        return QStringLiteral(BALLOTIX_SOURCE_DIR "/tests/reports/written/") + name;
    }
    // A written file without what may differ between two runs of the same
    // code: the times it carries (the workbook's creation stamps) and the
    // order of a tag's attributes, which the session document writes in
    // hash order.
    static QByteArray timeless(const QByteArray &bytes)
    {
        static const QRegularExpression stamp(
            QStringLiteral("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?Z?"));
        static const QRegularExpression tag(
            QStringLiteral("<([\\w:.-]+)((?:\\s+[\\w:.-]+=\"[^\"]*\")+)\\s*(/?)>"));
        static const QRegularExpression attribute(QStringLiteral("[\\w:.-]+=\"[^\"]*\""));
        const QString text = QString::fromUtf8(bytes).replace(stamp, QStringLiteral("<time>"));
        QString out;
        int at = 0;
        for (auto tags = tag.globalMatch(text); tags.hasNext();) {
            const QRegularExpressionMatch m = tags.next();
            QStringList attributes;
            for (auto a = attribute.globalMatch(m.captured(2)); a.hasNext();)
                attributes.append(a.next().captured());
            attributes.sort();
            out += text.mid(at, m.capturedStart() - at) + QLatin1Char('<') + m.captured(1) +
                   QLatin1Char(' ') + attributes.join(QLatin1Char(' ')) + m.captured(3) + QLatin1Char('>');
            at = m.capturedEnd();
        }
        return (out + text.mid(at)).toUtf8();
    }
    // Compares bytes with the fixture of that name, as the code wrote it
    // when the fixture was taken; on a difference the file written now is
    // kept beside the test program, to be looked at (and, for a change of
    // format meant, to become the fixture).
    static void compareWritten(const QString &name, const QByteArray &bytes)
    {
        QVERIFY2(!bytes.isEmpty(), qPrintable(name));
        const QByteArray expected = timeless(readFile(writtenFixture(name)));
        const QByteArray actual = timeless(bytes);
        if (actual != expected) {
            const QString kept = QCoreApplication::applicationDirPath() + QStringLiteral("/written/") + name;
            QDir().mkpath(QFileInfo(kept).path());
            writeFile(kept, bytes);
            qWarning().noquote() << name << "differs from its fixture; written now:" << kept;
        }
        QCOMPARE(actual, expected);
    }

private slots:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        course = std::make_unique<FaultCourse>();
        course->writeFaultCourse();
        QVERIFY(course->load());
        output = QDir::current().absoluteFilePath(QStringLiteral("out"));
    }
    void cleanup() { course.reset(); }

    // José's three right answers earn 3 points, the cap 2.5: the data file,
    // the workbook's cells (cached and as recalculated) and the gradebook
    // agree on 2.50 and 3.50.
    void cappedSessionKeepsItsCap()
    {
        const QString remote = faultcourse::registered(1);
        QCOMPARE(points(QStringLiteral("Núñez, José"), 2), QStringLiteral("3.50"));
        const QString base = sessionData(2);
        QVERIFY(!base.isEmpty());
        const XmlFile xml(base + QStringLiteral(".xml"));
        QCOMPARE(xml.value(student(remote) + "@Perform"), QStringLiteral("2.50"));
        QCOMPARE(xml.value(student(remote) + "@Partic"), QStringLiteral("1.00"));
        QCOMPARE(xml.value(student(remote) + "@Total"), QStringLiteral("3.50"));
        // A row the cap does not reach.
        QCOMPARE(xml.value(student(faultcourse::registered(2)) + "@Total"), QStringLiteral("2.00"));

        const QByteArray sheet = sessionWorkbook(base).value(QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(!sheet.isEmpty());
        // Student rows from 26 in roster order: Bob's first, José's the
        // eighth.
        const QString compact = QString::fromUtf8(sheet).replace(QRegularExpression(QStringLiteral(">\\s+<")),
                                                                 QStringLiteral("><"));
        auto cellXml = [&compact](const QString &ref) {
            const QRegularExpression c(QStringLiteral("<c r=\"%1\"[^>]*>(.*?)</c>").arg(ref));
            return c.match(compact).captured(1);
        };
        QCOMPARE(cellXml(QStringLiteral("A33")),
                 QStringLiteral("<is><t xml:space=\"preserve\">Núñez, José</t></is>"));
        QCOMPARE(cellXml(QStringLiteral("E33")), QStringLiteral("<f>MIN(SUM(G33:I33),2.5)</f><v>2.5</v>"));
        QCOMPARE(cellXml(QStringLiteral("D33")), QStringLiteral("<f>SUM(E33:F33)</f><v>3.5</v>"));
        QCOMPARE(cellXml(QStringLiteral("E26")), QStringLiteral("<f>SUM(G26:I26)</f><v>1</v>"));
    }

    // Question 1: of eight registered remotes five answered, and two
    // unregistered ones; three registered stayed silent.
    void missingResponsesCountSilentRegistrations()
    {
        const QString base = sessionData(2);
        QVERIFY(!base.isEmpty());
        const XmlFile xml(base + QStringLiteral(".xml"));
        QCOMPARE(xml.value("/ROOT/SESSION/QUESTIONS/question[@id='q1']/@tresp"), QStringLiteral("7"));
        QCOMPARE(xml.value("/ROOT/SESSION/QUESTIONS/question[@id='q1']/@mresp"), QStringLiteral("3"));
        QCOMPARE(xml.value("/ROOT/SESSION/QUESTIONS/question[@id='q2']/@mresp"), QStringLiteral("6"));
        // A session where every registered remote but one stayed silent.
        const XmlFile loan(sessionData(1) + QStringLiteral(".xml"));
        QCOMPARE(loan.value("/ROOT/SESSION/QUESTIONS/question[@id='q1']/@mresp"), QStringLiteral("7"));
    }

    // The lent remote's points in "Loan" are Di's alone, as the gradebook
    // counts them; in its own session they stay the remote's.
    void lentRemoteIsScoredOnce()
    {
        const QString lentRow = QLatin1Char('#') + faultcourse::lent;
        QCOMPARE(points(faultcourse::lent, 1), QStringLiteral("Ab"));
        QCOMPARE(points(QStringLiteral("Dunn, Di"), 1), QStringLiteral("2.00"));
        DLExportData data(course->settings.get(), &course->variables, course->gradebook.get());
        data.loadCourseData();
        DLExportData::Table table;
        QVERIFY(
            data.buildExportTable(table, {{0, {"x"}}, {1, {"x"}}, {2, {"x"}}}, true, true, true, true, 0, 0));
        QStringList remoteRow;
        QStringList diRow;
        for (const QStringList &row : qAsConst(table)) {
            if (row.value(0) == lentRow)
                remoteRow = row.mid(4);
            if (row.value(0) == QLatin1String("Dunn"))
                diRow = row.mid(4);
        }
        QCOMPARE(remoteRow, (QStringList{"2.00", "NV", "NV"}));
        QCOMPARE(diRow, (QStringList{"NV", "2.00", "1.00"}));
        // The upload table follows the same rule.
        table.clear();
        DLExportData::Table info;
        QVERIFY(data.buildUploadScoresTable(table, info, {{1, {"x"}}}, true, true, true, true, 0, 0));
        for (const QStringList &row : qAsConst(table))
            if (row.value(0) == lentRow)
                QCOMPARE(row.mid(4), QStringList{"NV"});
    }

    // Matched in lower case, shown as the roster writes them: the student
    // summary and the session summary (the student details dialog's part is
    // the gradebook window's test).
    void namesKeepTheirSpelling()
    {
        QDir().mkpath(output);
        DLStudentSummary builder(course->settings.get(), &course->variables, course->gradebook.get());
        builder.setClock(fixtureNow);
        QStringList names;
        QCOMPARE(builder.generateStudentSummaryReport(&names, output + QLatin1Char('/'), QStringLiteral("C"),
                                                      allFields, nullptr, 0),
                 0);
        const XmlFile summary(output + QStringLiteral("/Student_Summary_Report.xml"));
        const QString jose = QStringLiteral("//Student[@forSID='jn01']/");
        QCOMPARE(summary.value(jose + "@name"), QStringLiteral("Núñez, José"));
        QCOMPARE(summary.value(jose + "@id"), QStringLiteral("JN01"));
        QCOMPARE(summary.value("//Student[@forSID='bbrown']/@id"), QStringLiteral("BBrown"));

        const XmlFile session(sessionData(2) + QStringLiteral(".xml"));
        QCOMPARE(session.value(student(faultcourse::registered(2)) + "@sid"), QStringLiteral("BBrown"));
        QCOMPARE(session.value(student(faultcourse::registered(1)) + "@name"), QStringLiteral("Núñez, José"));
    }

    // "<", ">", '"' and "|" of a session name leave the question-detail
    // file's name, as they leave the detail files'.
    void questionDetailFileNamesTakeNoMarks()
    {
        const QString csv = output + QStringLiteral("/CSV");
        QDir().mkpath(csv);
        DLQuestionSummary builder(course->gradebook.get());
        QCOMPARE(
            builder.generateQuestionSummaryCSVsForCourse(csv + QLatin1Char('/'), {0, 1}, allFields, nullptr),
            0);
        QStringList written = QDir(csv).entryList(QDir::Files, QDir::Name);
        QCOMPARE(written, (QStringList{"Later__3___a__b.csv", "Loan.csv"}));
    }

    // The files the course's own tools write, against those the same code
    // wrote when the fixtures in tests/reports/written were taken, less the
    // times they carry: an old session log converted to a session file, a
    // session edited (key, name), the session workbook and the score export.
    void writtenFilesStayTheSame()
    {
        const QString data = course->course + QStringLiteral("/SessionData/");
        const QString log = data + QStringLiteral("L2403170900.csv");
        QVERIFY(QFile::copy(writtenFixture(QStringLiteral("L2403170900.csv")), log));
        CsvProcessingThread converter;
        QVERIFY(converter.convertAndRetire(log));
        compareWritten(QStringLiteral("session.xml"), readFile(data + QStringLiteral("L2403170900.xml")));

        {
            clsSession capped(1, data + QStringLiteral("L2403140900.xml"), course->course,
                              QStringLiteral("L2403140900.xml"));
            QVERIFY(capped.setCorrectAnswer(2, {{QStringLiteral("B"), 0}}, true));
            QVERIFY(capped.setSessionName(QStringLiteral("Capped, again")));
        }
        compareWritten(QStringLiteral("edited.xml"), readFile(data + QStringLiteral("L2403140900.xml")));

        QVERIFY(course->load());
        // The converted session is the newest.
        const QString base = sessionData(0);
        QVERIFY(!base.isEmpty());
        const ZipEntries parts = sessionWorkbook(base);
        QVERIFY(!parts.isEmpty());
        QByteArray workbook;
        for (auto part = parts.cbegin(); part != parts.cend(); ++part)
            workbook += "== " + part.key().toUtf8() + "\n" + part.value() + "\n";
        compareWritten(QStringLiteral("workbook.txt"), workbook);

        ExportSessionData dialog(nullptr, course->settings.get(), &course->variables, nullptr,
                                 course->gradebook.get());
        const QString exported = QDir::current().absoluteFilePath(QStringLiteral("UploadFile.csv"));
        dialog.setSaveFileChooser(
            [&](QWidget *, const QString &, const QString &, const QString &) { return exported; });
        dialog.exportData->loadCourseData();
        dialog.selectedSessions = {{0, {"x"}}, {1, {"x"}}, {2, {"x"}}, {3, {"x"}}};
        MessageBoxAnswerer written; // where the file went
        dialog.exportButtonClicked();
        compareWritten(QStringLiteral("export.csv"), readFile(exported));
    }
};

QTEST_MAIN(TestCourseChecks)
#include "tst_coursechecks.moc"
