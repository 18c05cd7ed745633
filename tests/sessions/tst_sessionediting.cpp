/*
 * Checks that edits to a session XML file through clsSession change the intended attributes and
 * leave the others alone, and that scores follow the file. A test writes the fixture into a
 * temporary WorkingFolder, opens a clsSession on it, edits it, then reads the file back from disk.
 * The table-driven test flattens the XML into path/value maps before and after the edit, and the
 * sorted difference must equal the row's expected list exactly. Further tests cover edits that
 * must not write, a file damaged after it was opened, failing writes, the map of borrowers, and
 * the path and deletion of the file.
 */
#include "sessionfiles.h"
#include "sessions/clssession.h"
#include "support/filesizelimit.h"
#include "support/workingfolder.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

namespace {

// perf and part are 0 here, so a remote's total is simply the sum of its question points. minrep
// is 2 although the body has three scored questions: rows below rely on edits moving it to 1 or 3,
// and on the deletion of question 3 leaving it at 2. Changing any of these values shifts many
// expected lists and totals.
const QString root = QStringLiteral(
    "ssnn=\"Monday\" suuid=\"6f1c2b9e-3d4a-4e5f-8a7b-1c2d3e4f5a6b\" perf=\"0\" part=\"0\" minrep=\"2\" "
    "MinPart_S=\"100% of questions\" spp=\"false\"");

// Choice, numeric and short-answer questions, and a demographic one that no
// edit may touch. Remote A earns 4.5, B 1.5, C 1.5.
const QString questions = QStringLiteral(
    " <p qn=\"Question 1\" idx=\"1\" qType=\"MC\" sig=\"1\" isDel=\"N\" cans=\"B\" anspt=\"1\" anypt=\"0.5\" "
    "resp_a=\"1||0.50\" resp_b=\"2||1.50\" resp_c=\"0||0.50\">\n"
    "  <v id=\"#0000000A\" lto=\"\" ans=\"B\" tm=\"1\"/>\n"
    "  <v id=\"#0000000B\" lto=\"\" ans=\"A\" tm=\"2\"/>\n"
    "  <v id=\"#00000A12\" lto=\"Mary Major\" ans=\"B\" tm=\"3\"/>\n"
    " </p>\n"
    " <p qn=\"Question 2\" idx=\"2\" qType=\"NU\" sig=\"3\" isDel=\"N\" cans=\"3.14\" anspt=\"1\" "
    "anypt=\"0.5\">\n"
    "  <cansLs><cansR cans=\"3.14\"/></cansLs>\n"
    "  <respLs><respR respLS=\"2.72\" respS=\"2.72\" respCP=\"1||0.50\"/>"
    "<respR respLS=\"3.14\" respS=\"3.14\" respCP=\"1||1.50\"/></respLs>\n"
    "  <v id=\"#0000000A\" lto=\"\" ans=\"3.14159\" tm=\"1\"/>\n"
    "  <v id=\"#0000000B\" lto=\"\" ans=\"2.72\" tm=\"2\"/>\n"
    "  <v id=\"#00000A12\" lto=\"Mary Major\" ans=\"\" tm=\"\"/>\n"
    " </p>\n"
    " <p qn=\"Question 3\" idx=\"3\" qType=\"AN\" sig=\"16\" cans=\"PARIS\" anspt=\"1\" anypt=\"0.50\">\n"
    "  <cansLs><cansR cans=\"PARIS\"/></cansLs>\n"
    "  <respLs><respR respLS=\"paris\" respS=\"PARIS\" respCP=\"1||1.50\"/>"
    "<respR respLS=\"rome\" respS=\"ROME\" respCP=\"1||0.50\"/></respLs>\n"
    "  <v id=\"#0000000A\" lto=\"\" ans=\"Paris\" tm=\"1\"/>\n"
    "  <v id=\"#0000000B\" lto=\"\" ans=\"Rome\" tm=\"2\"/>\n"
    " </p>\n"
    " <p qn=\"Demographics Question 1\" idx=\"4\" qType=\"MC\" cans=\"\" resp_a=\"1||0.00\">\n"
    "  <v id=\"#0000000A\" lto=\"Mary Major\" ans=\"A\" tm=\"1\"/>\n"
    " </p>\n");

// Every attribute of a session document under a path that names elements
// by their key (a question by idx, a vote by id, a response by answer).
void flatten(const QDomElement &element, const QString &path, QMap<QString, QString> *out)
{
    // Only attributes are recorded. An element without attributes leaves no trace of its own, so
    // an emptied cansLs shows up only through the cansR entries that vanish from it.
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        out->insert(path + QStringLiteral("/@") + attributes.item(i).nodeName(),
                    attributes.item(i).nodeValue());
    // Counts children per tag under this one parent, which gives elements without a natural key a
    // position instead: the first cansLs of question 3 becomes "ssn/p[3]/cansLs[0]".
    QMap<QString, int> seen;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        // The key becomes part of the path, so a changed key reads as one element removed and
        // another added. Shortening respLS from "2.72" to "2.7" therefore yields three removed and
        // three new attributes. Two siblings with the same tag and key would share a path, and the
        // later one would overwrite the earlier in the map.
        QString key;
        if (tag == QLatin1String("p"))
            key = child.attribute(QStringLiteral("idx"));
        else if (tag == QLatin1String("v"))
            key = child.attribute(QStringLiteral("id"));
        else if (tag == QLatin1String("respR"))
            key = child.attribute(QStringLiteral("respLS"));
        else if (tag == QLatin1String("cansR"))
            key = child.attribute(QStringLiteral("cans"));
        else
            key = QString::number(seen[tag]++);
        flatten(child, path + QLatin1Char('/') + tag + QLatin1Char('[') + key + QLatin1Char(']'), out);
    }
}

// Reads the file from disk and not the session's document, so a comparison sees what was really
// written. Content that does not parse gives an empty map, which is why edits() checks that the
// map taken before the edit is not empty.
QMap<QString, QString> attributesOf(const QString &path)
{
    QDomDocument document;
    QMap<QString, QString> out;
    if (document.setContent(readFile(path)))
        flatten(document.documentElement(), QStringLiteral("ssn"), &out);
    return out;
}

// What changed between two flattened documents: "path=new value",
// "path=<removed>".
QStringList changes(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList list;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // The "<absent>" default separates a missing attribute from an empty one. With a plain
        // value() lookup, a newly added attribute with an empty value would equal the default
        // empty string and go unreported.
        if (before.value(it.key(), QStringLiteral("<absent>")) != it.value())
            list << it.key() + QLatin1Char('=') + it.value();
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            list << it.key() + QStringLiteral("=<removed>");
    }
    // The additions and the removals come from two separate loops, so the merged list has to be
    // sorted to get one stable order. The expected lists must be in this same order: "respR[2.72]"
    // comes before "respR[2.7]" because '2' sorts before ']'.
    list.sort();
    return list;
}

// Selects which clsSession method a data row exercises. The numeric and the text variant are
// separate: SigFigures leads to setSigCharacters, SigCharacters to setSigCharactersForAN. A new
// value needs a case in edits(), and in damagedFileIsNeverWritten() if it gets a row there, since
// the default there renames the session.
enum Edit {
    RemoveVotes,
    ClearLoan,
    CorrectAnswer,
    AnswerPoints,
    ScoringSettings,
    SigFigures,
    SigCharacters,
    DeleteQuestion,
    UndeleteQuestion,
    SessionName
};

// Returns -1 when stat fails. The encoded name is a temporary that lives until the end of the full
// expression, so constData() stays valid for the whole stat call.
qint64 inodeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_ino) : -1;
}

} // namespace

// Lets Edit travel through QTest columns and QFETCH as a QVariant. The macro specializes a Qt
// template, so it must stand outside any namespace and before the first addColumn<Edit>.
Q_DECLARE_METATYPE(Edit)

class TestSessionEditing : public QObject
{
    Q_OBJECT

    QString writeFixture(const WorkingFolder &folder, const QString &rootAttributes = root,
                         const QString &body = questions)
    {
        // Writing again under the same name replaces the file at the same path. Tests use that to
        // change the file behind an already open session. The returned path is empty on failure.
        return writeSessionFile(folder.path(), QStringLiteral("L2401081000.xml"),
                                sessionXml(rootAttributes, body));
    }

private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    void edits_data()
    {
        // The column types must match those fetched in edits(). The arguments are positional and
        // untyped: their number, order and types have to fit the case in the switch that reads
        // them, and a mismatch there is converted silently by QVariant instead of failing to
        // compile.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QVector<double>>("totals"); // remotes A, B, C

        QTest::newRow("remove votes, short form without #")
            << RemoveVotes << QVariantList{"a12"}
            << QStringList{"ssn/p[1]/v[#00000A12]/@ans=<removed>", "ssn/p[1]/v[#00000A12]/@id=<removed>",
                           "ssn/p[1]/v[#00000A12]/@lto=<removed>", "ssn/p[1]/v[#00000A12]/@tm=<removed>",
                           "ssn/p[2]/v[#00000A12]/@ans=<removed>", "ssn/p[2]/v[#00000A12]/@id=<removed>",
                           "ssn/p[2]/v[#00000A12]/@lto=<removed>", "ssn/p[2]/v[#00000A12]/@tm=<removed>"}
            << QVector<double>{4.5, 1.5, 0};
        // Remote A voted in all four questions, but the loop stops at 3: its vote in demographic
        // question 4 has to survive, and a removal there would appear as an extra entry and fail
        // the row.
        QStringList removedA;
        for (const char *q : {"1", "2", "3"}) {
            for (const char *a : {"ans", "id", "lto", "tm"})
                removedA << QStringLiteral("ssn/p[%1]/v[#0000000A]/@%2=<removed>").arg(q, a);
        }
        // Puts the generated list in the order that changes() returns.
        removedA.sort();
        QTest::newRow("remove votes, long form, other case")
            << RemoveVotes << QVariantList{"#0000000a"} << removedA << QVector<double>{0, 1.5, 1.5};
        QTest::newRow("remove votes of an unknown remote")
            << RemoveVotes << QVariantList{"#FFFF"} << QStringList() << QVector<double>{4.5, 1.5, 1.5};
        // The loan text is matched without regard to case or surrounding blanks, and the lto
        // attribute is emptied, not removed. Question 4 also carries "Mary Major", on remote A,
        // and must keep it.
        QTest::newRow("clear a loan, any case, demographic kept")
            << ClearLoan << QVariantList{" mary MAJOR "}
            << QStringList{"ssn/p[1]/v[#00000A12]/@lto=", "ssn/p[2]/v[#00000A12]/@lto="}
            << QVector<double>{4.5, 1.5, 1.5};
        // A response is stored as "count||points". The right answer earns anspt + anypt = 1 + 0.5
        // = 1.50 and a wrong one anypt alone, so A and C drop from 1.50 to 0.5 on this question
        // and B rises to 1.50. The untouched "0.50" of resp_c is not rewritten as "0.5", which is
        // why it is not listed.
        QTest::newRow("correct answer of a choice question")
            << CorrectAnswer << QVariantList{1, QStringList{"A"}}
            << QStringList{"ssn/p[1]/@cans=A", "ssn/p[1]/@resp_a=1||1.50", "ssn/p[1]/@resp_b=2||0.5"}
            << QVector<double>{3.5, 2.5, 0.5};
        // Nobody chose D, so its new response entry has a count of 0 but already carries the
        // points of a right answer. B stays right, and the totals do not move.
        QTest::newRow("correct answer nobody gave")
            << CorrectAnswer << QVariantList{1, QStringList{"B", "D"}}
            << QStringList{"ssn/p[1]/@cans=B|D", "ssn/p[1]/@resp_d=0||1.50"}
            << QVector<double>{4.5, 1.5, 1.5};
        // The question's cans keeps the text as given, while the cansR entry is stored in upper
        // case. The counts stay at 1 and only the points swap between paris and rome.
        QTest::newRow("correct answer of a short-answer question")
            << CorrectAnswer << QVariantList{3, QStringList{"Rome"}}
            << QStringList{"ssn/p[3]/@cans=Rome", "ssn/p[3]/cansLs[0]/cansR[PARIS]/@cans=<removed>",
                           "ssn/p[3]/cansLs[0]/cansR[ROME]/@cans=ROME",
                           "ssn/p[3]/respLs[0]/respR[paris]/@respCP=1||0.50",
                           "ssn/p[3]/respLs[0]/respR[rome]/@respCP=1||1.50"}
            << QVector<double>{3.5, 2.5, 1.5};
        // With no right answer left, paris falls to the 0.50 given for any answer. Rome already
        // had that value and so is not listed.
        QTest::newRow("correct answers cleared")
            << CorrectAnswer << QVariantList{3, QStringList()}
            << QStringList{"ssn/p[3]/@cans=", "ssn/p[3]/cansLs[0]/cansR[PARIS]/@cans=<removed>",
                           "ssn/p[3]/respLs[0]/respR[paris]/@respCP=1||0.50"}
            << QVector<double>{3.5, 1.5, 1.5};
        QTest::newRow("correct answer differing in case only")
            << CorrectAnswer << QVariantList{1, QStringList{"b"}} << QStringList()
            << QVector<double>{4.5, 1.5, 1.5};
        QTest::newRow("correct answer of an unknown question")
            << CorrectAnswer << QVariantList{9, QStringList{"A"}} << QStringList()
            << QVector<double>{4.5, 1.5, 1.5};
        QTest::newRow("answer points, choice")
            << AnswerPoints << QVariantList{1, "a", 2.0} << QStringList{"ssn/p[1]/@resp_a=1||2.00"}
            << QVector<double>{4.5, 3.0, 1.5};
        // Equal as a number to the stored "0.50", so the text must not be rewritten.
        QTest::newRow("answer points, same value")
            << AnswerPoints << QVariantList{1, "a", 0.5} << QStringList() << QVector<double>{4.5, 1.5, 1.5};
        QTest::newRow("answer points, short answer")
            << AnswerPoints << QVariantList{3, "rome", 1.25}
            << QStringList{"ssn/p[3]/respLs[0]/respR[rome]/@respCP=1||1.25"}
            << QVector<double>{4.5, 2.25, 1.5};
        // A right answer is now worth 2 + 1 = 3 and a wrong one 1, so A has 3 × 3 = 9, B 3 × 1 =
        // 3, and C 3 from its one right answer. The two -1 arguments leave part and perf as they
        // are, hence neither is listed. "at least one question" sets minrep to 1.
        QTest::newRow("scoring settings")
            << ScoringSettings << QVariantList{2.0, 1.0, "at least one question", -1.0, -1.0}
            << QStringList{"ssn/@MinPart_S=at least one question",
                           "ssn/@minrep=1",
                           "ssn/p[1]/@anspt=2.00",
                           "ssn/p[1]/@anypt=1.00",
                           "ssn/p[1]/@resp_a=1||1.00",
                           "ssn/p[1]/@resp_b=2||3.00",
                           "ssn/p[1]/@resp_c=0||1.00",
                           "ssn/p[2]/@anspt=2.00",
                           "ssn/p[2]/@anypt=1.00",
                           "ssn/p[2]/respLs[0]/respR[2.72]/@respCP=1||1.00",
                           "ssn/p[2]/respLs[0]/respR[3.14]/@respCP=1||3.00",
                           "ssn/p[3]/@anspt=2.00",
                           "ssn/p[3]/@anypt=1.00",
                           "ssn/p[3]/respLs[0]/respR[paris]/@respCP=1||3.00",
                           "ssn/p[3]/respLs[0]/respR[rome]/@respCP=1||1.00"}
            << QVector<double>{9, 3, 3};
        // The points per answer equal the old ones, so no response changes, yet anspt and anypt
        // are rewritten with two decimals. Question 3 already had anypt "0.50" and lists only
        // anspt. "100% of questions" counts all three scored questions for minrep, including the
        // one without an isDel mark.
        QTest::newRow("scoring settings with session points")
            << ScoringSettings << QVariantList{1.0, 0.5, "100% of questions", 2.0, 3.0}
            << QStringList{"ssn/@minrep=3",        "ssn/@part=2.00",       "ssn/@perf=3.00",
                           "ssn/p[1]/@anspt=1.00", "ssn/p[1]/@anypt=0.50", "ssn/p[2]/@anspt=1.00",
                           "ssn/p[2]/@anypt=0.50", "ssn/p[3]/@anspt=1.00"}
            // A is capped at 3; A and B answered every question and earn
            // the participation points, C did not.
            << QVector<double>{5, 3.5, 1.5};
        // At two figures 3.14159 becomes 3.1, which no longer matches the correct answer 3.14, so
        // A loses 1 point and ends at 3.5. The votes keep their ans as sent; only the grouped
        // responses are rebuilt.
        QTest::newRow("significant figures")
            << SigFigures << QVariantList{2, 2}
            << QStringList{"ssn/p[2]/@sig=2",
                           "ssn/p[2]/respLs[0]/respR[2.72]/@respCP=<removed>",
                           "ssn/p[2]/respLs[0]/respR[2.72]/@respLS=<removed>",
                           "ssn/p[2]/respLs[0]/respR[2.72]/@respS=<removed>",
                           "ssn/p[2]/respLs[0]/respR[2.7]/@respCP=1||0.5",
                           "ssn/p[2]/respLs[0]/respR[2.7]/@respLS=2.7",
                           "ssn/p[2]/respLs[0]/respR[2.7]/@respS=2.7",
                           "ssn/p[2]/respLs[0]/respR[3.14]/@respCP=<removed>",
                           "ssn/p[2]/respLs[0]/respR[3.14]/@respLS=<removed>",
                           "ssn/p[2]/respLs[0]/respR[3.14]/@respS=<removed>",
                           "ssn/p[2]/respLs[0]/respR[3.1]/@respCP=1||0.5",
                           "ssn/p[2]/respLs[0]/respR[3.1]/@respLS=3.1",
                           "ssn/p[2]/respLs[0]/respR[3.1]/@respS=3.1"}
            << QVector<double>{3.5, 1.5, 1.5};
        QTest::newRow("significant figures unchanged")
            << SigFigures << QVariantList{2, 3} << QStringList() << QVector<double>{4.5, 1.5, 1.5};
        // Cut to four characters, "Paris" becomes "Pari" and no longer matches PARIS, so A drops
        // to 3.5. The full answer is kept in ansO, which is added even to "Rome", whose ans does
        // not change.
        QTest::newRow("significant characters, points follow")
            << SigCharacters << QVariantList{3, 4}
            << QStringList{"ssn/p[3]/@sig=4",
                           "ssn/p[3]/respLs[0]/respR[pari]/@respCP=1||0.50",
                           "ssn/p[3]/respLs[0]/respR[pari]/@respLS=pari",
                           "ssn/p[3]/respLs[0]/respR[pari]/@respS=PARI",
                           "ssn/p[3]/respLs[0]/respR[paris]/@respCP=<removed>",
                           "ssn/p[3]/respLs[0]/respR[paris]/@respLS=<removed>",
                           "ssn/p[3]/respLs[0]/respR[paris]/@respS=<removed>",
                           "ssn/p[3]/v[#0000000A]/@ans=Pari",
                           "ssn/p[3]/v[#0000000A]/@ansO=Paris",
                           "ssn/p[3]/v[#0000000B]/@ansO=Rome"}
            << QVector<double>{3.5, 1.5, 1.5};
        QTest::newRow("significant characters keep a correct answer's points")
            << SigCharacters << QVariantList{3, 5}
            << QStringList{"ssn/p[3]/@sig=5", "ssn/p[3]/v[#0000000A]/@ansO=Paris",
                           "ssn/p[3]/v[#0000000B]/@ansO=Rome"}
            << QVector<double>{4.5, 1.5, 1.5};
        // Question 2 stays in the file and is only marked, while its points leave the totals: A
        // loses 1.5, B 0.5, and C, whose answer there is empty, nothing. minrep falls from 2 to 1.
        QTest::newRow("delete a question")
            << DeleteQuestion << QVariantList{2} << QStringList{"ssn/@minrep=1", "ssn/p[2]/@isDel=Y"}
            << QVector<double>{3, 1, 1.5};
        // Question 3 has no isDel attribute, so the mark is added. The list has no minrep entry
        // because that must stay at 2.
        QTest::newRow("delete a question without a mark")
            << DeleteQuestion << QVariantList{3} << QStringList{"ssn/p[3]/@isDel=Y"}
            << QVector<double>{3, 1, 1.5};
        // The question was not deleted, so the totals stay as they were, but restoring it adds the
        // explicit "N" and raises minrep to 3.
        QTest::newRow("restore a question without a mark")
            << UndeleteQuestion << QVariantList{3} << QStringList{"ssn/@minrep=3", "ssn/p[3]/@isDel=N"}
            << QVector<double>{4.5, 1.5, 1.5};
        QTest::newRow("delete an unknown question")
            << DeleteQuestion << QVariantList{9} << QStringList() << QVector<double>{4.5, 1.5, 1.5};
        QTest::newRow("rename") << SessionName << QVariantList{"Tuesday"} << QStringList{"ssn/@ssnn=Tuesday"}
                                << QVector<double>{4.5, 1.5, 1.5};
    }

    // Runs one row of edits_data(): snapshot, edit, comparison of the file, then comparison of the
    // scores in the edited session and in a newly opened one.
    void edits()
    {
        QFETCH(Edit, edit);
        QFETCH(QVariantList, arguments);
        QFETCH(QStringList, expected);
        QFETCH(QVector<double>, totals);

        WorkingFolder folder;
        const QString path = writeFixture(folder);
        QVERIFY(!path.isEmpty());
        // Must be taken before the edit, since the edit replaces the file at this path.
        const QMap<QString, QString> before = attributesOf(path);
        QVERIFY(!before.isEmpty());
        clsSession session(1, path, folder.path(), QStringLiteral("L2401081000.xml"));
        // Confirms the starting score, so that a wrong total later can be put down to the edit.
        // Remote A gets 1.50 for B, 1.50 for 3.14159, which is 3.14 at three figures, and 1.50 for
        // Paris.
        QCOMPARE(session.getStudentTotalScore(QStringLiteral("#0000000A")), 4.5);

        // Starts as false so that an Edit value without a case fails the check after the switch.
        bool result = false;
        switch (edit) {
        case RemoveVotes:
            result = session.removeClickerVotes(arguments.at(0).toString());
            break;
        case ClearLoan:
            result = session.clearLoanedTo(arguments.at(0).toString());
            break;
        case CorrectAnswer: {
            QMap<QString, double> answers;
            // Only the keys matter in these rows. The 0 stored with each answer does not become
            // its points: the expected lists show 1.50, taken from the question's own anspt and
            // anypt.
            for (const QString &answer : arguments.at(1).toStringList())
                answers.insert(answer, 0);
            result = session.setCorrectAnswer(arguments.at(0).toUInt(), answers, false);
            break;
        }
        case AnswerPoints:
            result = session.setAnswerPoints(arguments.at(0).toUInt(), arguments.at(1).toString(),
                                             arguments.at(2).toDouble(), false);
            break;
        case ScoringSettings:
            result = session.setScoringSettings(arguments.at(0).toDouble(), arguments.at(1).toDouble(),
                                                arguments.at(2).toString(), arguments.at(3).toDouble(),
                                                arguments.at(4).toDouble());
            break;
        case SigFigures:
            result = session.setSigCharacters(arguments.at(0).toUInt(), arguments.at(1).toUInt());
            break;
        case SigCharacters:
            result =
                session.setSigCharactersForAN(QString(), arguments.at(0).toUInt(), arguments.at(1).toUInt());
            break;
        case DeleteQuestion:
            result = session.deleteQuestion(arguments.at(0).toUInt());
            break;
        case UndeleteQuestion:
            result = session.undeleteQuestion(arguments.at(0).toUInt());
            break;
        case SessionName:
            result = session.setSessionName(arguments.at(0).toString());
            QCOMPARE(session.getSessionName(), arguments.at(0).toString());
            break;
        }
        // True means that nothing failed, not that something changed. Rows with an unknown remote
        // or question number expect true together with an empty list of changes.
        QVERIFY(result);
        QCOMPARE(changes(before, attributesOf(path)), expected);

        // The edited document is rescored at once, and scores as a fresh
        // reading of its file does.
        clsSession fresh(1, path, folder.path(), QStringLiteral("L2401081000.xml"));
        // The order must match the totals column: A, B, C.
        const QStringList remotes{QStringLiteral("#0000000A"), QStringLiteral("#0000000B"),
                                  QStringLiteral("#00000A12")};
        for (int i = 0; i < remotes.size(); ++i) {
            // QCOMPARE compares doubles with a relative tolerance, which leaves no slack around
            // zero. A remote whose votes were removed must therefore score exactly 0.
            QCOMPARE(session.getStudentTotalScore(remotes.at(i)), totals.at(i));
            QCOMPARE(fresh.getStudentTotalScore(remotes.at(i)), totals.at(i));
        }
    }

    // The borrowers' map is kept between calls; it must follow the file
    // when an edit (here or through another document) changes the loans.
    void loansByBorrowerFollowTheFile()
    {
        WorkingFolder folder;
        const QString path = writeFixture(folder);
        clsSession session(1, path, folder.path(), QStringLiteral("L2401081000.xml"));
        // The borrower's name is in lower case and the remote has no '#'. The remote is listed
        // once although the loan stands in two questions, and the loan in the demographic question
        // is not reported.
        const QMap<QString, QStringList> lent{{QStringLiteral("mary major"), {QStringLiteral("00000A12")}}};
        QCOMPARE(session.getLoanedClickersByBorrower(), lent);
        // Asked twice on purpose, so that the kept map is compared as well as the newly built one.
        QCOMPARE(session.getLoanedClickersByBorrower(), lent);
        QVERIFY(session.clearLoanedTo(QStringLiteral("Mary Major")));
        QCOMPARE(session.getLoanedClickersByBorrower(), (QMap<QString, QStringList>{}));

        // Puts the loan back on disk while session has already cleared it in its own document. The
        // last comparison holds only if the second clearLoanedTo() works from the file: working
        // from the old document, it would find no loan and leave the one on disk in place.
        writeFixture(folder);
        clsSession other(2, path, folder.path(), QStringLiteral("L2401081000.xml"));
        QCOMPARE(other.getLoanedClickersByBorrower(), lent);
        QVERIFY(session.clearLoanedTo(QStringLiteral("Mary Major")));
        // The other session does not see the change by itself here; computeScores() is called
        // before its map is expected to be empty.
        other.computeScores();
        QCOMPARE(other.getLoanedClickersByBorrower(), (QMap<QString, QStringList>{}));
    }

    void editsThatChangeNothingDoNotWrite()
    {
        WorkingFolder folder;
        const QString path = writeFixture(folder);
        clsSession session(1, path, folder.path(), QStringLiteral("L2401081000.xml"));
        // Each write replaces the file, so an unchanged inode means no write.
        const qint64 inode = inodeOf(path);
        // These four calls ask for what the fixture already holds: no loan to that name, B as the
        // right answer, 1.5 points for B, and three figures. They must still report success.
        QVERIFY(session.clearLoanedTo(QStringLiteral("Nobody")));
        QVERIFY(session.setCorrectAnswer(1, {{QStringLiteral("b"), 0}}, true));
        QVERIFY(session.setAnswerPoints(1, QStringLiteral("b"), 1.5, true));
        QVERIFY(session.setSigCharacters(2, 3));
        QCOMPARE(inodeOf(path), inode);
        // Removing votes writes even when none matched.
        QVERIFY(session.removeClickerVotes(QStringLiteral("#FFFF")));
        QVERIFY(inodeOf(path) != inode);
    }

    // Without votes there are no responses to regroup. The call succeeds, but the new number of
    // figures is not stored either: the file stays the same byte for byte.
    void numericQuestionWithoutVotesIsNotWritten()
    {
        WorkingFolder folder;
        const QString path = writeFixture(
            folder, root,
            QStringLiteral("<p qn=\"Q\" idx=\"1\" qType=\"NU\" sig=\"3\" isDel=\"N\" cans=\"1|1\"/>"));
        clsSession session(1, path, folder.path(), QStringLiteral("L2401081000.xml"));
        const QByteArray bytes = readFile(path);
        QVERIFY(session.setSigCharacters(1, 2));
        QCOMPARE(readFile(path), bytes);
    }

    void damagedFileIsNeverWritten_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::newRow("remove votes") << RemoveVotes;
        QTest::newRow("scoring settings") << ScoringSettings;
        QTest::newRow("significant figures") << SigFigures;
        QTest::newRow("significant characters") << SigCharacters;
        QTest::newRow("delete") << DeleteQuestion;
        QTest::newRow("rename") << SessionName;
    }
    void damagedFileIsNeverWritten()
    {
        QFETCH(Edit, edit);
        WorkingFolder folder;
        const QString path = writeFixture(folder);
        clsSession session(1, path, folder.path(), QStringLiteral("L2401081000.xml"));
        // Cut off inside a tag, so it cannot be parsed. It is written after the session was opened
        // on a good file, so the edit has to notice the damage itself and must not save its older
        // document over it.
        const QByteArray damaged = "<ssn ssnn=\"Monday\"><p idx=\"1\" isDel=\"N\"><v id=";
        QVERIFY(!writeSessionFile(folder.path(), QStringLiteral("L2401081000.xml"), damaged).isEmpty());
        // Starts as true, the opposite of edits(), because failure is expected here and an unset
        // result must not pass for one.
        bool result = true;
        // The arguments would change the intact fixture in every case, so an unchanged file cannot
        // be explained by an edit with nothing to do.
        switch (edit) {
        case RemoveVotes:
            result = session.removeClickerVotes(QStringLiteral("#0000000A"));
            break;
        case ScoringSettings:
            result = session.setScoringSettings(1, 1, QStringLiteral("100% of questions"), 1, 1);
            break;
        case SigFigures:
            result = session.setSigCharacters(2, 2);
            break;
        case SigCharacters:
            result = session.setSigCharactersForAN(QString(), 3, 2);
            break;
        case DeleteQuestion:
            result = session.deleteQuestion(1);
            break;
        default:
            result = session.setSessionName(QStringLiteral("Tuesday"));
            break;
        }
        QVERIFY(!result);
        QCOMPARE(readFile(path), damaged);
    }

    void failedWriteKeepsTheFileAndSaysSo()
    {
        WorkingFolder folder;
        const QString path = writeFixture(folder);
        clsSession session(1, path, folder.path(), QStringLiteral("L2401081000.xml"));
        // Read before the limit is set, as the reference for the comparison at the end. The
        // fixture is far longer than 64 bytes, so a complete copy cannot be written under the
        // limit.
        const QByteArray bytes = readFile(path);
        // A file-size limit makes every larger write fail, root or not.
        FileSizeLimit limit(64);
        // Without this check, a limit that could not be set would let the edits succeed and make
        // the later failures misleading.
        QVERIFY(limit.isSet());
        // The results are only collected while the limit is in force and are checked after lift(),
        // so no check runs under it.
        const bool removed = session.removeClickerVotes(QStringLiteral("#0000000A"));
        const bool named = session.setSessionName(QStringLiteral("Tuesday"));
        const bool deleted = session.deleteQuestion(1);
        const bool regrouped = session.setSigCharactersForAN(QString(), 3, 2);
        limit.lift();
        QVERIFY(!removed);
        QVERIFY(!named);
        QVERIFY(!deleted);
        QVERIFY(!regrouped);
        QCOMPARE(readFile(path), bytes);
        // The document follows the file, not the lost edit.
        QCOMPARE(session.getStudentTotalScore(QStringLiteral("#0000000A")), 4.5);
        // A write that fails halfway must also leave no temporary file next to the session file.
        const QStringList leftovers =
            QDir(folder.path() + QStringLiteral("/SessionData")).entryList(QDir::Files);
        QCOMPARE(leftovers, QStringList{QStringLiteral("L2401081000.xml")});
    }

    void courseDirectoryMovesTheFile()
    {
        WorkingFolder folder;
        const QString path = writeFixture(folder);
        clsSession session(1, path, folder.path(), QStringLiteral("L2401081000.xml"));
        // The new path is the given directory plus "/SessionData/" and the file name. The
        // directory does not need to exist for the call to succeed.
        QVERIFY(session.setCourseDirectory(QStringLiteral("/elsewhere/Course")));
        QCOMPARE(session.filePath, QStringLiteral("/elsewhere/Course/SessionData/L2401081000.xml"));
    }

    void deleteKeepsTheEarlierDeletedCopyUntilRenamed()
    {
        WorkingFolder folder;
        const QString path = writeFixture(folder);
        const QString earlier = folder.path() + QStringLiteral("/SessionData/xL2401081000.xml");
        QVERIFY(!writeSessionFile(folder.path(), QStringLiteral("xL2401081000.xml"), "earlier").isEmpty());
        clsSession session(1, path, folder.path(), QStringLiteral("L2401081000.xml"));
        const QByteArray bytes = readFile(path);

        // No file to rename: the earlier copy stays.
        clsSession missing(1, folder.path() + QStringLiteral("/SessionData/L2401011000.xml"), folder.path(),
                           QStringLiteral("L2401011000.xml"));
        QVERIFY(!missing.deleteFile());
        QCOMPARE(readFile(earlier), QByteArray("earlier"));

        // A successful delete renames the file with an "x" in front. The copy from before is
        // replaced, so its content is now the session's bytes instead of "earlier", and it is the
        // only file left.
        QVERIFY(session.deleteFile());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(readFile(earlier), bytes);
        QCOMPARE(QDir(folder.path() + QStringLiteral("/SessionData")).entryList(QDir::Files),
                 QStringList{QStringLiteral("xL2401081000.xml")});
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestSessionEditing)
#include "tst_sessionediting.moc"
