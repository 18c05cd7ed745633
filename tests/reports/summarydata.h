/*
 * Writes the XML data files for two reports, the student summary and the overall summary, from
 * text fields with ready defaults. In both structs write() hands writeRoot() to writeDataFile(),
 * which opens the file, puts the declaration and the comment in front, lets writeRoot() stream the
 * tree and then reports whether the file took it. Nothing is summed or checked: totals and
 * percents go out as set. In the student summary, lists that belong together are matched by index,
 * and a missing entry becomes an empty attribute.
 */
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamWriter>

// Writes a data file at path: the XML declaration, a comment as the builders
// put before the root, then what body writes.
template <typename Body> bool writeDataFile(const QString &path, const QString &comment, Body body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QXmlStreamWriter w(&file);
    // Has to be set before the first element. It puts line breaks and indentation between
    // elements, so a parser that keeps white space sees text nodes there.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // XML allows no double hyphen inside a comment and no hyphen at its end, so the text passed in
    // must have neither.
    w.writeComment(comment);
    // Must write exactly one root element; anything it leaves open is closed by
    // writeEndDocument().
    body(w);
    w.writeEndDocument();
    // The writer's calls return nothing, so a failed write is picked up here from the file's error
    // state.
    return file.error() == QFile::NoError;
}

// The student summary data file as the data builder writes it: the element
// and attribute names, texts as the builder formats them (a grouping comma,
// whole percents).
struct StudentSummaryData
{
    struct Session
    {
        QString label;
        QString pp = QStringLiteral("4.00");
        QString avg = QStringLiteral("3.00");
        QString avgPer = QStringLiteral("75%");
    };
    struct Student
    {
        QString name;
        QString id;
        QString remote;
        // Matched to sessions by index. With three sessions and the one score 3.00, the second and
        // third Score attributes come out empty; scores beyond the last session are not written.
        QStringList scores; // one per session
        QString percent = QStringLiteral("75%");
        // The defaults agree with each other: 5.00 and 1.00 make 6.00, which is 75% of the 8.00
        // that pp starts with.
        QString total = QStringLiteral("6.00");
        QString perf = QStringLiteral("5.00");
        QString partic = QStringLiteral("1.00");
    };

    QString course = QStringLiteral("Physics 101");
    QString nStud = QStringLiteral("2");
    // Drives both the header columns and which of name, id and cid a student element carries.
    QStringList fields = {QStringLiteral("@name")};
    // This list and the two below hold total, performance and participation in that order, the
    // order of parts in writeRoot(). capPercent is cap over pp: 6.00 of 8.00 is 75%, 5.00 of 6.00
    // is 83%, 1.00 of 2.00 is 50%.
    QStringList pp = {QStringLiteral("8.00"), QStringLiteral("6.00"), QStringLiteral("2.00")};
    QStringList cap = {QStringLiteral("6.00"), QStringLiteral("5.00"), QStringLiteral("1.00")};
    QStringList capPercent = {QStringLiteral("75%"), QStringLiteral("83%"), QStringLiteral("50%")};
    QVector<Session> sessions;
    QVector<Student> students;

    bool write(const QString &path) const
    {
        return writeDataFile(path, QStringLiteral("Root : Xml data root node"),
                             [this](QXmlStreamWriter &w) { writeRoot(w); });
    }

    // Writes the Root element complete with its end, and leaves the declaration and the end of the
    // document to the caller.
    void writeRoot(QXmlStreamWriter &w) const
    {
        w.writeStartElement(QStringLiteral("Root"));
        w.writeStartElement(QStringLiteral("Course"));
        w.writeAttribute(QStringLiteral("name"), course);
        w.writeAttribute(QStringLiteral("nStud"), nStud);
        w.writeStartElement(QStringLiteral("Report"));
        w.writeTextElement(QStringLiteral("Title"), QStringLiteral("Student Summary"));
        w.writeTextElement(QStringLiteral("genDt"), QStringLiteral("Generated: 03/14/2024 09:15:02"));
        w.writeStartElement(QStringLiteral("Hdr"));
        for (const QString &field : fields) {
            w.writeEmptyElement(QStringLiteral("col"));
            // Any field other than the first two is captioned as the clicker ID, though a student
            // gets a cid attribute for @RemoteId alone.
            w.writeAttribute(QStringLiteral("n"), field == QLatin1String("@name") ? QStringLiteral("Name")
                                                  : field == QLatin1String("@StudentId")
                                                      ? QStringLiteral("Student ID")
                                                      : QStringLiteral("Clicker ID"));
            w.writeAttribute(QStringLiteral("attrib"), field);
        }
        w.writeEndElement(); // Hdr
        w.writeEndElement(); // Report
        w.writeStartElement(QStringLiteral("OverallTotals"));
        const QStringList parts = {QStringLiteral("Total"), QStringLiteral("Perf"), QStringLiteral("Part")};
        const QList<QPair<QString, QStringList>> totals = {{QStringLiteral("PP"), pp},
                                                           {QStringLiteral("CAP"), cap},
                                                           {QStringLiteral("CAPercent"), capPercent}};
        for (const auto &t : totals) {
            w.writeEmptyElement(t.first);
            // Part first: the stylesheets must not take the attribute order.
            for (int i = 2; i >= 0; --i)
                w.writeAttribute(parts.at(i), t.second.value(i));
        }
        w.writeEndElement(); // OverallTotals
        w.writeStartElement(QStringLiteral("Sessions"));
        for (int i = 0; i < sessions.size(); ++i) {
            const Session &s = sessions.at(i);
            w.writeStartElement(QStringLiteral("Session"));
            // Counted from 0 and repeated under each student, where the same idx marks the score
            // of this session.
            w.writeAttribute(QStringLiteral("idx"), QString::number(i));
            w.writeAttribute(QStringLiteral("AvgPer"), s.avgPer);
            w.writeAttribute(QStringLiteral("Avg"), s.avg);
            w.writeAttribute(QStringLiteral("PP"), s.pp);
            w.writeCharacters(s.label);
            w.writeEndElement();
        }
        w.writeEndElement(); // Sessions
        w.writeStartElement(QStringLiteral("Students"));
        for (const Student &s : students) {
            w.writeStartElement(QStringLiteral("Student"));
            // A field that is not chosen leaves its attribute out altogether, so a stylesheet
            // finds no node rather than an empty one.
            if (fields.contains(QStringLiteral("@name")))
                w.writeAttribute(QStringLiteral("name"), s.name);
            if (fields.contains(QStringLiteral("@StudentId")))
                w.writeAttribute(QStringLiteral("id"), s.id);
            if (fields.contains(QStringLiteral("@RemoteId")))
                w.writeAttribute(QStringLiteral("cid"), s.remote);
            // Written whatever fields holds, so the student's ID and remote are in the data even
            // when the columns show the name alone.
            w.writeAttribute(QStringLiteral("forSID"), s.id);
            w.writeAttribute(QStringLiteral("forCID"), s.remote);
            w.writeAttribute(QStringLiteral("percent"), s.percent);
            w.writeAttribute(QStringLiteral("total"), s.total);
            w.writeAttribute(QStringLiteral("perf"), s.perf);
            w.writeAttribute(QStringLiteral("partic"), s.partic);
            w.writeAttribute(QStringLiteral("dtlFile"), QString());
            w.writeStartElement(QStringLiteral("Sessions"));
            // Runs over sessions, not scores, so each student has as many entries as the course.
            for (int k = 0; k < sessions.size(); ++k) {
                w.writeStartElement(QStringLiteral("Session"));
                w.writeAttribute(QStringLiteral("Score"), s.scores.value(k));
                w.writeAttribute(QStringLiteral("dtlFile"), QString());
                w.writeAttribute(QStringLiteral("idx"), QString::number(k));
                w.writeCharacters(sessions.at(k).label);
                w.writeEndElement();
            }
            w.writeEndElement(); // Sessions
            w.writeEndElement(); // Student
        }
        w.writeEndElement(); // Students
        w.writeEndElement(); // Course
        w.writeEndElement(); // Root
    }
};

// The overall summary data file as the data builder writes it.
struct OverallSummaryData
{
    struct Session
    {
        QString name;
        QString date = QStringLiteral("3/14/24");
        QString students = QStringLiteral("3");
        QString questions = QStringLiteral("4");
        QString avg = QStringLiteral("0.75");
        QString avgPercent = QStringLiteral("75%");
        QString pp = QStringLiteral("4.00");
        QString report; // fExcel: the session summary made in the same run
    };

    QString course = QStringLiteral("Physics 101");
    QString nStud = QStringLiteral("3");
    QString sAvg = QStringLiteral("3");
    // The default totals describe two sessions, 8 questions at 4 on average and 8.00 points at
    // 4.00, while sessions starts empty; adding sessions changes none of them.
    QString qTotal = QStringLiteral("8");
    QString qAvg = QStringLiteral("4");
    QString ppTotal = QStringLiteral("8.00");
    QString ppAvg = QStringLiteral("4.00");
    QString sAvgAvg = QStringLiteral("0.75");
    QString sAvgAvgPercent = QStringLiteral("75%");
    QVector<Session> sessions;

    bool write(const QString &path) const
    {
        return writeDataFile(path, QStringLiteral("Root : Root Node"),
                             [this](QXmlStreamWriter &w) { writeRoot(w); });
    }

    void writeRoot(QXmlStreamWriter &w) const
    {
        w.writeStartElement(QStringLiteral("Root"));
        w.writeStartElement(QStringLiteral("Course"));
        const QList<QPair<QString, QString>> attributes = {
            {"name", course},     {"nStud", nStud},
            {"sAvg", sAvg},       {"qTotal", qTotal},
            {"qAvg", qAvg},       {"ppTotal", ppTotal},
            {"ppAvg", ppAvg},     {"sAvgTotal", "-"},
            {"sAvgAvg", sAvgAvg}, {"sAvgAvgPercent", sAvgAvgPercent},
            {"sTotal", "-"}};
        for (const auto &a : attributes)
            w.writeAttribute(a.first, a.second);
        w.writeStartElement(QStringLiteral("Report"));
        w.writeTextElement(QStringLiteral("Title"), QStringLiteral("Overall Summary Report"));
        w.writeTextElement(QStringLiteral("genDT"), QStringLiteral("Generated: 03/14/2024 09:15:02"));
        w.writeEndElement(); // Report
        w.writeStartElement(QStringLiteral("Sessions"));
        // Here nSSN is the number of sessions; the nSSN element inside a Session holds its name.
        w.writeAttribute(QStringLiteral("nSSN"), QString::number(sessions.size()));
        for (const Session &s : sessions) {
            w.writeStartElement(QStringLiteral("Session"));
            // fXml is the report name with what follows its last dot replaced: Week.3.htm becomes
            // Week.3.xml. A name without a dot would leave just .xml. An empty report gives empty
            // fExcel and fXml.
            const QList<QPair<QString, QString>> children = {
                {"nSSN", s.name},
                {"cDT", s.date},
                {"nStud", s.students},
                {"nQst", s.questions},
                {"avg", s.avg},
                {"avgPercent", s.avgPercent},
                {"pp", s.pp},
                {"fExcel", s.report},
                {"fXml",
                 s.report.isEmpty() ? QString() : s.report.section(QLatin1Char('.'), 0, -2) + ".xml"}};
            for (const auto &c : children)
                w.writeTextElement(c.first, c.second);
            w.writeEndElement();
        }
        w.writeEndElement(); // Sessions
        w.writeEndElement(); // Course
        w.writeEndElement(); // Root
    }

    // Sessions named as a hostile user might: quotes that would end a
    // formula's string, markup, a report name that reads as a scheme. The
    // first and the last have a report of the given extension beside them.
    static OverallSummaryData hostile(const QString &extension)
    {
        // Starts from the defaults, so the course figures stay those of two sessions although
        // three are listed. All texts are stored raw; the XML writer escapes them, and a parser
        // reads back the same characters.
        OverallSummaryData data;
        data.course = QStringLiteral("Bio <b>101</b> & \"Lab\"");
        Session quoted;
        quoted.name = QStringLiteral("Quiz \"A\"),1");
        quoted.report = QStringLiteral("Session_Report_Quiz \"A\"),1") + extension;
        Session markup;
        markup.name = QStringLiteral(
            "<script>document.title='owned'</script><img src=x onerror=\"document.title='owned'\">");
        markup.date = QStringLiteral("3/15/24");
        markup.pp = QStringLiteral("1,010.00");
        Session scheme;
        scheme.name = QStringLiteral("Week 3");
        // Has a dot of its own, so with .htm the cut falls at the last dot and fXml ends in
        // title='owned'.xml.
        scheme.report = QStringLiteral("javascript:document.title='owned'") + extension;
        data.sessions = {quoted, markup, scheme};
        return data;
    }
};
