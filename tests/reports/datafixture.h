/*
 * Writes a small course to disk, loads it as a gradebook and checks XML files against XPath
 * expressions. Session files are put together from the inside out: votes go into questionXml(),
 * questions into meetingFile(), and writeDataCourse() saves the result beside the roster,
 * registrations and pictures. It has to run before load(), which hands out a gradebook the fixture
 * keeps. On the checking side, a data-driven test declares its columns with addXPathColumns() and
 * compares each row through XmlFile. ProgressRecorder follows a progress bar and can stop the run
 * at a chosen value.
 */
#pragma once

// A course for the data builders' tests, read back through a loaded
// course gradebook, and XPath checks of the data files they write.

#include "gradebook/coursefixture.h"
#include "reports/progress.h"

#include <QDateTime>
#include <QImage>
#include <QProgressBar>

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <memory>

// A data file parsed once; value() is XPath's string() of an expression.
class XmlFile
{
public:
    explicit XmlFile(const QString &path)
    {
        const QByteArray bytes = readFile(path);
        // Malformed XML also gives null here, so isValid() covers both an empty read and a failed
        // parse. The name "data.xml" only labels the buffer, and XML_PARSE_NONET forbids network
        // access.
        if (!bytes.isEmpty())
            doc = xmlReadMemory(bytes.constData(), bytes.size(), "data.xml", nullptr, XML_PARSE_NONET);
    }
    ~XmlFile()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
    // A copy would hold the same doc pointer and free it a second time.
    XmlFile(const XmlFile &) = delete;
    XmlFile &operator=(const XmlFile &) = delete;

    bool isValid() const { return doc != nullptr; }
    QString value(const QString &expression) const
    {
        // The two marker texts differ from the empty string XPath gives when nothing matches, so a
        // row expecting "" still fails on a missing document or a bad expression.
        if (!doc)
            return QStringLiteral("<no document>");
        xmlXPathContextPtr context = xmlXPathNewContext(doc);
        // string() takes the first matching node in document order and turns numbers into text, so
        // count(//p) over four questions gives "4".
        const QByteArray query = ("string(" + expression + ")").toUtf8();
        xmlXPathObjectPtr result =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(query.constData()), context);
        QString out = QStringLiteral("<bad expression>");
        if (result && result->type == XPATH_STRING)
            out = QString::fromUtf8(reinterpret_cast<const char *>(result->stringval));
        // The text was copied into out, so the object can go. A null result from a bad expression
        // is accepted here.
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(context);
        return out;
    }

private:
    xmlDocPtr doc = nullptr;
};

// A table of (file, XPath, value) rows: its columns, and the check of the
// current row against the file, folder + "/" + file + ".xml".
inline void addXPathColumns()
{
    // Names and types must agree with the QFETCH lines in compareXPathRow().
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("xpath");
    QTest::addColumn<QString>("value");
}

// A failed check returns only from this helper, so statements after the call in the test still
// run.
inline void compareXPathRow(const QString &folder)
{
    QFETCH(QString, file);
    QFETCH(QString, xpath);
    QFETCH(QString, value);
    const XmlFile xml(folder + QLatin1Char('/') + file + QStringLiteral(".xml"));
    QVERIFY2(xml.isValid(), qPrintable(file));
    QCOMPARE(xml.value(xpath), value);
}

// The id is given without the leading "#", which questionXml() adds. loanedTo holds the borrower's
// student ID, such as "BB02", and stays empty when nobody borrowed the remote.
struct FixtureVote
{
    QString id;
    QString answer;
    QString loanedTo = {};
};

// One question element: a choice question unless type says otherwise.
inline QString questionXml(int idx, const QString &name, const QList<FixtureVote> &votes,
                           const QString &type = QStringLiteral("MC"),
                           const QString &correct = QStringLiteral("A"),
                           const QString &points = QStringLiteral("1"), bool deleted = false)
{
    // idx is also the minute of the start and stop times: 2 gives 09:02:00 to 09:02:30, so it has
    // to be a single digit. The tag stays open for the branches below to finish.
    QString p =
        QStringLiteral(" <p qn=\"%1\" idx=\"%2\" qType=\"%3\" sig=\"3\" isspp=\"N\" isap=\"N\" isDel=\"%4\" "
                       "strt=\"09:0%2:00\" stp=\"09:0%2:30\" cans=\"%5\" anspt=\"%6\" anypt=\"0\"")
            .arg(name.toHtmlEscaped())
            .arg(idx)
            .arg(type, deleted ? QStringLiteral("Y") : QStringLiteral("N"), correct, points);
    // A numeric question carries its answer and points in child elements. A choice question gives
    // resp_a the points and resp_b zero, whatever correct says.
    if (type == QLatin1String("NU"))
        p += QStringLiteral(
                 ">\n  <cansLs><cansR cans=\"%1\"/></cansLs>\n  <respLs><respR respLS=\"%1\" respS=\"%1\" "
                 "respCP=\"1||%2\"/></respLs>\n")
                 .arg(correct, points);
    else
        p += QStringLiteral(" resp_a=\"1||%1\" resp_b=\"1||0.00\">\n").arg(points);
    for (const FixtureVote &v : votes)
        p += QStringLiteral("  <v id=\"#%1\" lto=\"%2\" ans=\"%3\" tm=\"1\"/>\n")
                 .arg(v.id, v.loanedTo, v.answer);
    return p + QStringLiteral(" </p>\n");
}

// The stamp repeats the digits of the session's file name, as in 2403140900 for L2403140900.xml.
inline QByteArray meetingFile(const QString &name, const QString &stamp, const QString &questions)
{
    return sessionXml(QStringLiteral("ssnn=\"%1\" cdts=\"%2\" perf=\"0\" part=\"1\" minrep=\"1\" "
                                     "MinPart_S=\"at least one question\" spp=\"false\"")
                          .arg(name.toHtmlEscaped(), stamp),
                      questions);
}

namespace fixture {
// Ann has two remotes; Bob one, and borrows an unregistered one in the first
// session; Cy's remote has 31 characters and Cy borrows Ann's second remote
// in the second session; Di has none.
const QString ann1 = QStringLiteral("1A2B3C4D");
const QString ann2 = QStringLiteral("11111111");
const QString bob = QStringLiteral("22222222");
const QString lent = QStringLiteral("55555555");
const QString cy = QStringLiteral("ABCDEF0123456789ABCDEF012345678");
// Neither this remote nor the next is in RemoteID.csv or on loan, so nothing ties their votes to a
// student.
const QString stranger = QStringLiteral("33333333");
const QString app = QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
} // namespace fixture

// A fixed time keeps results repeatable. It falls an hour after the first session's stamp and
// before the other two.
inline QDateTime fixtureNow()
{
    return QDateTime(QDate(2024, 3, 14), QTime(10, 0, 0));
}

class DataCourse : public CourseFixture
{
public:
    // Three sessions, the first and the last both named "Quiz 1"; the
    // course lists them newest first.
    void writeDataCourse()
    {
        using namespace fixture;
        writeFile(
            course + QStringLiteral("/roster.txt"),
            "! Lastname, Firstname, StudentID\r\nAlpha, Ann, AA01\r\nBeta, Bob, BB02\r\nGamma, Cy, CC03\r\n"
            "Delta, Di, DD04\r\n");
        // Ann's second remote is registered to "aa01" while the roster has "AA01", so the two only
        // meet if case is ignored. Di gets no line.
        writeFile(course + QStringLiteral("/SessionData/RemoteID.csv"),
                  ("\"#" + ann1 + "\",\"AA01\"\n\"#" + ann2 + "\",\"aa01\"\n\"#" + bob + "\",\"BB02\"\n\"#" +
                   cy + "\",\"CC03\"\n")
                      .toUtf8());
        // Ann votes A and B on the same question with her two remotes. The third question is
        // marked deleted but still has a vote, and the fourth is worth 1000 points.
        writeSessionFile(
            course, QStringLiteral("L2403140900.xml"),
            meetingFile(
                QStringLiteral("Quiz 1"), QStringLiteral("2403140900"),
                questionXml(1, QStringLiteral("Pick one"),
                            {{ann1, "A"}, {ann2, "B"}, {lent, "A", "BB02"}, {stranger, "A"}, {app, "A"}}) +
                    questionXml(2, QStringLiteral("Pi?"), {{ann1, "3.14"}}, QStringLiteral("NU"),
                                QStringLiteral("3.14")) +
                    questionXml(3, QStringLiteral("Gone"), {{ann1, "A"}}, QStringLiteral("MC"),
                                QStringLiteral("A"), QStringLiteral("1"), true) +
                    questionXml(4, QStringLiteral("Big"), {{ann1, "A"}}, QStringLiteral("MC"),
                                QStringLiteral("A"), QStringLiteral("1000"))));
        // "Opinion" has no correct answer and no points, and "Nobody" has no votes at all.
        writeSessionFile(
            course, QStringLiteral("L2403150900.xml"),
            meetingFile(QStringLiteral("Quiz 2"), QStringLiteral("2403150900"),
                        questionXml(1, QStringLiteral("Opinion"),
                                    {{ann2, "A", "CC03"}, {bob, "B"}, {stranger, "A"}, {ann1, "A"}},
                                    QStringLiteral("MC"), QString(), QStringLiteral("0")) +
                            questionXml(2, QStringLiteral("Nobody"), {})));
        // Shares its name with the first session, so only the stamp and file name tell them apart.
        // Bob skips the second question.
        writeSessionFile(
            course, QStringLiteral("L2403160900.xml"),
            meetingFile(QStringLiteral("Quiz 1"), QStringLiteral("2403160900"),
                        questionXml(1, QStringLiteral("First"), {{ann1, "A"}, {bob, "B"}, {cy, "A"}}) +
                            questionXml(2, QStringLiteral("Second"), {{ann1, "B"}, {cy, "A"}})));
        // QImage::save() does not create folders, so this one has to exist first.
        QDir().mkpath(course + QStringLiteral("/Images"));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(course + QStringLiteral("/Images/L2403140900_Q1.jpg"), "JPG");
        picture.save(course + QStringLiteral("/Images/L2403140900_C1.jpg"), "JPG");
    }

    // A loaded course gradebook over the course written.
    CourseGradebook *load()
    {
        // Replaces any gradebook from an earlier call, which leaves pointers returned by that call
        // dangling.
        gradebook = makeGradebook();
        // Callers must check for null before using the result.
        if (!gradebook->load())
            return nullptr;
        return gradebook.get();
    }

    // The Progress is built on pointers to the fixture's settings and variables, so it must not
    // outlive the fixture.
    std::unique_ptr<Progress> makeProgress(int maximum = 1000)
    {
        auto progress = std::make_unique<Progress>(settings.get(), &variables);
        progress->displayProgressWindow(maximum);
        return progress;
    }

    std::unique_ptr<CourseGradebook> gradebook;
};

// The values the progress bar takes during a run, and a stop at one of them.
class ProgressRecorder
{
public:
    explicit ProgressRecorder(Progress *progress, int stopAt = -1)
    {
        // No context object limits this connection, so the recorder and the Progress must both
        // stay alive as long as the bar can change value. The signal fires only on a change, so a
        // value set twice running is recorded once.
        QObject::connect(progress->progressBar, &QProgressBar::valueChanged,
                         [this, progress, stopAt](int value) {
                             if (progress->stopped)
                                 return;
                             // Recorded before the stop is requested, so with stopAt 300 the list
                             // includes 300; values arriving once stopped is set are dropped.
                             values << value;
                             if (value == stopAt)
                                 progress->stopButtonClicked();
                         });
    }
    QList<int> values;
};
