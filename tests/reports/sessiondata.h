/*
 * Turns a handful of text fields into a session summary XML file, so a test fills in what it is
 * about and leaves the rest at its defaults. One call to write() streams the whole tree in a
 * single pass: session totals, title and header columns, questions, then students with their
 * answers. Answers point at questions by position, and idOf() maps that position to the same id on
 * both sides. Apart from counts, ids and default sheet names nothing is worked out or checked, so
 * figures that must agree have to be set together.
 */
#pragma once

#include "reports/datalayer/dlsessionsummary.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamWriter>

// A session summary data file as the data builder writes it: the element
// and attribute names and their order, numbers with a grouping comma, the
// builder's sheet names unless a question sets its own.
struct SessionData
{
    struct Question
    {
        QString name;
        // Left empty, the sheet comes from sheetName() with the question's name and its place
        // counted from 1; a name set here is written unchanged and sheetName() is not called.
        QString sheet;
        QString possiblePoints = QStringLiteral("1.00");
        QString averagePoints = QStringLiteral("0.50");
        QString correctAnswer = QStringLiteral("A");
        QString tresp = QStringLiteral("2");
        QString mresp = QStringLiteral("0");
        QString averagePercentage = QStringLiteral("50%");
        QString qType = QStringLiteral("Multiple Choice");
        QString startTime = QStringLiteral("09:01:00 AM");
        QString stopTime = QStringLiteral("09:02:00 AM");
        QString desktopImage;
        QString chartImage;
        QString file;  // empty: no screenshot when the data was written
        QString cFile; // empty: no chart
    };
    struct Answer
    {
        // Has no default, so it must be set. Position 1 is written as q3; a position past the end
        // of questions still gets an id, one that no question element carries.
        int question; // position in questions, from 0
        QString score;
        QString response;
        QString icr;
    };
    struct Student
    {
        QString name;
        QString id;
        QString remote;
        QString partic = QStringLiteral("1.00");
        // Written in this order, one q element per entry. A question left out here has no q
        // element for this student, and the totals below do not follow from the scores.
        QVector<Answer> answers;
        QString total = QStringLiteral("0.00");
        QString perform = QStringLiteral("0.00");
    };

    QString name = QStringLiteral("Quiz 1");
    QString course = QStringLiteral("Physics 101");
    // Chooses the header columns and nothing else: student elements carry name, StudentId and
    // RemoteId whatever is listed here.
    QStringList fields = {QStringLiteral("@name"), QStringLiteral("@StudentId"), QStringLiteral("@RemoteId")};
    // The defaults fit the fixed totals in write(): 12.00 and 1.00 make 13.00, 6.50 and 1.00 make
    // 7.50, and 7.50 of 13.00 is 58%. A test that changes one of them leaves those totals as they
    // are.
    QString perf = QStringLiteral("12.00");
    QString part = QStringLiteral("1.00");
    QString avgPerf = QStringLiteral("6.50");
    QString avgPart = QStringLiteral("1.00");
    QString cCount = QStringLiteral("3");
    QString sCount = QStringLiteral("2");
    // Read as a number and added to the size of questions for qcnt: two questions and 1 give 3.
    // Text that is no number adds 0. idOf() skips q2 whatever stands here.
    QString qdcnt = QStringLiteral("1");
    QVector<Question> questions;
    QVector<Student> students;

    // Question ids skip q2, as after a deleted question.
    static QString idOf(int position) { return QStringLiteral("q%1").arg(position == 0 ? 1 : position + 2); }

    bool write(const QString &path) const
    {
        QFile file(path);
        // Fails if the folder does not exist, since QFile creates none; a file already there is
        // emptied.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QXmlStreamWriter w(&file);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("ROOT"));
        w.writeAttribute(QStringLiteral("SSR"), QStringLiteral("makeThistheRootTag"));
        w.writeStartElement(QStringLiteral("SESSION"));
        const QList<QPair<QString, QString>> session = {
            {"Partic", "0.00"},
            {"sppp", "13.00"},
            {"pp", "13.00"},
            {"ap", "0.01"},
            {"avg", "7.50"},
            {"qcnt", QString::number(questions.size() + qdcnt.toInt())},
            {"qdcnt", qdcnt},
            {"cCount", cCount},
            {"sCount", sCount},
            {"perf", perf},
            {"part", part},
            {"avgPart", avgPart},
            {"avgPerf", avgPerf},
            {"avgTotal", "7.50"},
            {"avgPartPercentage", "100%"},
            {"avgPerfPercentage", "54%"},
            {"avgTotalPercentage", "58%"}};
        for (const auto &a : session)
            w.writeAttribute(a.first, a.second);
        w.writeStartElement(QStringLiteral("TITLE"));
        w.writeAttribute(QStringLiteral("NAME"), name);
        w.writeTextElement(QStringLiteral("SESSION"), course);
        w.writeTextElement(QStringLiteral("sdate"), QStringLiteral("Generated: 03/14/2024 10:00:00"));
        w.writeStartElement(QStringLiteral("Hdr"));
        // Looked up by key, so the order of the columns comes from fields. A field missing here
        // gets an empty caption.
        const QMap<QString, QString> captions = {
            {"@name", "Name"}, {"@StudentId", "Student ID"}, {"@RemoteId", "Clicker ID"}};
        for (const QString &field : fields) {
            // The attributes written next still belong to this element, and it closes by itself.
            // An extra writeEndElement() would close Hdr instead.
            w.writeEmptyElement(QStringLiteral("col"));
            w.writeAttribute(QStringLiteral("n"), captions.value(field));
            w.writeAttribute(QStringLiteral("attrib"), field);
        }
        w.writeEndElement();
        w.writeTextElement(QStringLiteral("DATE"), QStringLiteral("3/14/24 09:00 AM"));
        w.writeTextElement(QStringLiteral("SESSIONID"), QStringLiteral("sessionIndex-0"));
        w.writeEndElement(); // TITLE
        w.writeStartElement(QStringLiteral("QUESTIONS"));
        DLSessionSummary::SheetNames sheets;
        for (int i = 0; i < questions.size(); ++i) {
            const Question &q = questions.at(i);
            w.writeEmptyElement(QStringLiteral("question"));
            const QList<QPair<QString, QString>> attributes = {
                {"possiblePoints", q.possiblePoints},
                {"pp", q.possiblePoints},
                {"file", q.file},
                {"CorrectAnswer", q.correctAnswer},
                {"NoResponses", "0"},
                {"IncorrectResponses", "0"},
                {"Responses", q.tresp},
                {"CorrectResponses", "0"},
                {"AveragePoints", q.averagePoints},
                {"tresp", q.tresp},
                {"mresp", q.mresp},
                {"AveragePercent", "0.01"},
                {"AveragePercentage", q.averagePercentage},
                {"id", idOf(i)},
                {"desktopImage", q.desktopImage},
                {"name", q.name},
                {"strtTime", q.startTime},
                {"stopTime", q.stopTime},
                {"cFile", q.cFile},
                {"chartImage", q.chartImage},
                {"qType", q.qType},
                {"sheet", q.sheet.isEmpty() ? DLSessionSummary::sheetName(q.name, i + 1, sheets) : q.sheet}};
            for (const auto &a : attributes)
                w.writeAttribute(a.first, a.second);
        }
        w.writeEndElement(); // QUESTIONS
        w.writeStartElement(QStringLiteral("STUDENTS"));
        for (int p = 0; p < students.size(); ++p) {
            const Student &s = students.at(p);
            w.writeStartElement(QStringLiteral("student"));
            // n, rid and scorepercent are the same for each student; a test's own values are in
            // name, StudentId, RemoteId, Total, Perform and Partic.
            const QList<QPair<QString, QString>> attributes = {{"idx", QString::number(p)},
                                                               {"n", "look up name"},
                                                               {"rid", ""},
                                                               {"sid", s.id},
                                                               {"StudentId", s.id},
                                                               {"name", s.name},
                                                               {"RemoteId", s.remote},
                                                               {"Total", s.total},
                                                               {"Perform", s.perform},
                                                               {"Partic", s.partic},
                                                               {"scorepercent", "999.99"}};
            for (const auto &a : attributes)
                w.writeAttribute(a.first, a.second);
            w.writeStartElement(QStringLiteral("qr"));
            for (const Answer &a : s.answers) {
                w.writeEmptyElement(QStringLiteral("q"));
                w.writeAttribute(QStringLiteral("id"), idOf(a.question));
                w.writeAttribute(QStringLiteral("score"), a.score);
                w.writeAttribute(QStringLiteral("vote"), a.response);
                w.writeAttribute(QStringLiteral("Response"), a.response);
                w.writeAttribute(QStringLiteral("icr"), a.icr);
            }
            w.writeEndElement(); // qr
            w.writeEndElement(); // student
        }
        // Closes what is still open, STUDENTS, SESSION and ROOT, so QUESTIONS and STUDENTS end up
        // as siblings inside SESSION.
        w.writeEndDocument();
        return file.error() == QFile::NoError;
    }
};
