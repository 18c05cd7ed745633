/*
 * Scores the meeting's recorded questions with the course's point settings and writes the result
 * to the course's session data folder, as XML or as comma-separated text. exportData is the way
 * in: it refreshes the scoring fields, settles the file name through sessionStem and writes again
 * for as long as the failure handler asks for it. The XML path gives the writer a Meeting whose
 * callbacks lead back here, while the text path lays out one grid in buildLog, which also supplies
 * the rows for the demographics store. Both score through scoreQuestion, which reads points from
 * fields, so refreshScoring has to run before either.
 */
#include "sessions/votesessionstackexporter.h"

#include "core/ballotixsettings.h"
#include "core/coursefolder.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "sessions/answerpoints.h"
#include "sessions/clssession.h"
#include "sessions/demographicsrun.h"
#include "sessions/isessiondemographics.h"
#include "sessions/sessionfilenames.h"
#include "sessions/sessionloans.h"
#include "sessions/votesessionstack.h"
#include "sessions/votesessionstackprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QMessageBox>
#include <QSaveFile>
#include <QTimer>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

const QString VoteSessionStackExporter::dataFolder = QLatin1String(CourseFolder::sessionData);
// Held without the dot, which exportData adds when it builds the path.
const QString VoteSessionStackExporter::rawExtension = QStringLiteral("raw");

using sessionfile::anonymousAnswer;
using sessionfile::fileLocale;
using sessionfile::numericKey;
using sessionfile::shortest;
using sessionfile::twoDecimals;

namespace {

// Stands in a grid cell that has no value, so the cells after it keep their columns.
const QString blank = QStringLiteral(" ");

// The significant figures the written question will carry.
unsigned fileFigures(unsigned precision)
{
    // Outside 1 to 16 the full 16 figures apply: 3 stays 3, while 0 and 17 both become 16.
    return precision >= 1 && precision <= 16 ? precision : 16;
}

// Whether an answer is one of the question's correct answers, by the rule of
// its type: numbers by value in the question's figures, everything else
// without regard to case.
bool isCorrect(const QString &type, unsigned figures, const QString &correctAnswers, const QString &answer,
               const QString &counted)
{
    // Correct answers are separated by bars and matching one is enough: "A|C" accepts A as well as
    // C. With none set the loop does not run and no answer is correct.
    const QStringList wanted = correctAnswers.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &w : wanted) {
        const QString c = w.trimmed();
        // SkipEmptyParts keeps a part made of spaces, which is empty once trimmed and would
        // otherwise match an empty answer.
        if (c.isEmpty())
            continue;
        if (type == QLatin1String("NU")) {
            const QString key = numericKey(c, figures);
            // An empty key stands for no usable value. Without this test, two texts that both
            // yield an empty key would count as equal.
            if (!key.isEmpty() && (key == numericKey(answer, figures) || key == numericKey(counted, figures)))
                return true;
            // A text that yields no key can still match, but then only character for character.
            if (c == answer || c == counted)
                return true;
        } else if (c.compare(answer, Qt::CaseInsensitive) == 0 ||
                   c.compare(counted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// ---- Scoring one question for the file ----

// How a question gives points: a correct answer earns `right` (the points
// for any answer and for the correct one), any other answer `any`, and an
// anonymous question has no correct answer.
struct QuestionRules
{
    // The type is trimmed and put in upper case once here, so " nu " is scored as NU. Whatever is
    // not MC counts as typed, not just numbers.
    QuestionRules(const QuestionRecord &q, double any, double right)
        : type(q.type.trimmed().toUpper()), figures(fileFigures(q.precision)),
          typed(type != QLatin1String("MC")), numeric(type == QLatin1String("NU")), anonymous(q.anonymous),
          correctAnswers(q.correctAnswers), any(any), right(right)
    {
    }
    double pointsFor(const QString &answer, const QString &counted) const
    {
        const bool correct = !anonymous && isCorrect(type, figures, correctAnswers, answer, counted);
        return correct ? right : any;
    }
    // The key a typed answer is found by: its value in the question's
    // figures for a number, else its lower-case text.
    QString typedKey(const QString &answer) const
    {
        // WrittenResponses builds its lookup keys by the same rule; the two must change together
        // or typed answers find no points.
        return numeric ? numericKey(answer, figures) : answer.toLower();
    }

    // Members are initialised in the order declared here, and typed and numeric are worked out
    // from type and need it first.
    const QString type;
    const unsigned figures;
    const bool typed;
    const bool numeric;
    const bool anonymous;
    const QString correctAnswers;
    const double any;
    const double right;
};

// The question's name cell: "Question n" ("Demographics Question n"), type
// and precision, and "AP" for an anonymous one.
QString questionCell(const QuestionRecord &q, unsigned number)
{
    // An anonymous numeric question 3 with precision 2 reads "Question 3|NU|2|AP". The type goes
    // in as recorded, not in the normalised form used for scoring.
    QString cell = (q.demographics ? QStringLiteral("Demographics Question ") : QStringLiteral("Question ")) +
                   QString::number(number) + QLatin1Char('|') + q.type + QLatin1Char('|') +
                   QString::number(q.precision);
    if (q.anonymous)
        cell += QStringLiteral("|AP");
    return cell;
}

// The distinct final answers of a question: how many remotes gave each and
// the points it earns, scored as the first remote (in remote order) that
// gave it counts.
class GivenAnswers
{
public:
    // The constructor fills everything up to points. The earned value is added later by
    // scoreQuestion, the first time a record with this answer comes up, and earnedKnown marks
    // that.
    struct Given
    {
        QString answer; // trimmed
        int count = 0;
        bool scored = false;
        double points = 0;
        bool earnedKnown = false;
        double earned = 0; // as a reader of the file finds it
    };

    GivenAnswers(const RemoteAnswerRecords &records, const QuestionRules &rules)
    {
        // Gets one entry for each record, empty answers included, so that ofRecord(n) fits the
        // n-th step of another walk over the same records.
        ofRecords.reserve(size_t(records.size()));
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            const int g = indexOf(it->finalAnswer);
            ofRecords.push_back(g);
            // The reference is taken after indexOf, because that call may grow the vector and move
            // its elements.
            Given &answer = given[size_t(g)];
            // An answer that is empty after trimming keeps a count of 0 and no points; the later
            // steps leave it out by these signs.
            if (answer.answer.isEmpty())
                continue;
            ++answer.count;
            // Later remotes with the same text only raise the count, even if their counted answer
            // differs from the first one's.
            if (!answer.scored) {
                answer.points = rules.pointsFor(answer.answer, it->countedAnswer.trimmed());
                answer.scored = true;
            }
        }
    }
    // The answer of the n-th record, in remote order.
    Given &ofRecord(size_t n) { return given[size_t(ofRecords[n])]; }
    const std::vector<Given> &all() const { return given; }

private:
    // Most remotes share a few answer texts, the very same text shared
    // between their records: each is trimmed and looked up once, found
    // again by its memory; others by their text.
    int indexOf(const QString &raw)
    {
        for (const Shared &known : shared) {
            // The same address and length mean the same characters, since the records stay alive
            // and unchanged while the constructor runs. The pointer is compared, not read through.
            if (known.data == raw.constData() && known.size == raw.size())
                return known.given;
        }
        const QString answer = raw.trimmed();
        auto found = byText.constFind(answer);
        if (found == byText.cend()) {
            // The size before the push is the new element's index, so this has to come before
            // push_back.
            found = byText.insert(answer, int(given.size()));
            given.push_back(Given{answer});
        }
        // Sixteen entries keep the scan above short; further texts go through the hash.
        if (shared.size() < 16)
            shared.push_back({raw.constData(), raw.size(), *found});
        return *found;
    }

    struct Shared
    {
        const QChar *data;
        int size;
        int given;
    };
    // Grows only at the end, so the indices held in shared, byText and ofRecords stay valid.
    std::vector<Given> given;
    std::vector<Shared> shared;
    QHash<QString, int> byText;
    std::vector<int> ofRecords;
};

// The question's response values as the file gets them (choices A to E, or
// each typed answer with its count and points), and the points an answer
// finds in them as a reader of the file looks them up.
class WrittenResponses
{
public:
    WrittenResponses(const QuestionRules &rules, const GivenAnswers &given,
                     QList<QPair<QString, QPair<QString, QString>>> *responses)
        : rules(rules)
    {
        // Going through maps sorted by text puts typed answers into the file in text order, not in
        // the order they first came in.
        QMap<QString, int> counts;
        QMap<QString, double> points;
        for (const GivenAnswers::Given &answer : given.all()) {
            if (answer.count == 0)
                continue;
            counts.insert(answer.answer, answer.count);
            points.insert(answer.answer, answer.points);
        }
        if (!rules.typed) {
            static const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                             QStringLiteral("D"), QStringLiteral("E")};
            // All five letters are written even when nobody chose them: such a letter gets count 0
            // and the points it would have earned.
            for (const QString &letter : letters) {
                const double p = rules.pointsFor(letter, letter);
                choicePoints.insert(letter.toLower(), p);
                responses->append({letter, {QString::number(counts.value(letter)), twoDecimals(p)}});
            }
            return;
        }
        QMap<QString, double> merged;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const double p = points.value(it.key());
            responses->append({it.key(), {QString::number(it.value()), twoDecimals(p)}});
            const QString lower = it.key().toLower();
            // Answers that differ only in case stay separate responses but share one lookup key
            // with the higher points. If "Paris" carries 3 and "paris" carries 1, both find 3.
            merged[lower] = std::max(merged.value(lower, 0.0), p);
        }
        // Two texts of equal value may each add an entry with the same numeric key; earnedFor then
        // takes the first in this order.
        for (auto it = merged.cbegin(); it != merged.cend(); ++it)
            typedPoints.append({rules.numeric ? numericKey(it.key(), rules.figures) : it.key(), it.value()});
    }

    double earnedFor(const QString &answer) const
    {
        // Comes before the lookups, so any answer to an anonymous question earns the same, even a
        // choice outside A to E.
        if (rules.anonymous)
            return rules.any;
        // A choice that is not one of the five written letters finds 0.
        if (!rules.typed)
            return choicePoints.value(answer.toLower(), 0);
        const QString key = rules.typedKey(answer);
        // An answer whose key is empty matches no entry and earns 0.
        for (const auto &entry : typedPoints) {
            if (!key.isEmpty() && entry.first == key)
                return entry.second;
        }
        return 0;
    }

private:
    // Held by reference, so the rules must outlive this object; scoreQuestion declares them first
    // for that reason.
    const QuestionRules &rules;
    QMap<QString, double> choicePoints;        // lower-case letter
    QList<QPair<QString, double>> typedPoints; // lower-case key order
};

// Indexed by the setting that minimumReply switches on, so the order must follow its cases, with
// the last text belonging to its default.
const char *requirementTexts[] = {"all but one question", "at least 75% of the questions",
                                  "at least 50% of the questions", "100% of questions",
                                  "at least one question"};

// How many counted questions a remote must answer to earn the participation points. For 8
// questions, settings 0 to 4 give 7, 6, 4, 8 and 1; the whole-number divisions drop any remainder.
int minimumReply(unsigned setting, int questions)
{
    int result = 1;
    switch (setting) {
    case 0:
        result = questions - 1;
        break;
    case 1:
        result = questions * 3 / 4;
        break;
    case 2:
        result = questions / 2;
        break;
    case 3:
        result = questions;
        break;
    default:
        result = 1;
    }
    // With no counted question, setting 0 would give -1; it becomes 0.
    return std::max(result, 0);
}

QString remoteLabel(const QString &remoteId)
{
    // An ID that already begins with the sign is left as it is, so the sign is not doubled.
    return remoteId.startsWith(QLatin1Char('#')) ? remoteId : QLatin1Char('#') + remoteId;
}

// The session id a session file was written for; a null text for a file
// that is no readable session file.
QString sessionIdOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader reader(&file);
    // The body returns on its first pass, so nothing beyond the root element's start tag is
    // parsed, however long the file is.
    while (reader.readNextStartElement())
        return reader.attributes().value(sessionfile::tagSuuid).toString().trimmed();
    return QString();
}

} // namespace

VoteSessionStackExporter::RetiredFile::~RetiredFile()
{
    reset();
}

// Closes the descriptor held and, given a path, opens that file in its place. An open descriptor
// keeps a file's blocks allocated after its name has been replaced, which lets the caller choose
// when the freeing takes place.
void VoteSessionStackExporter::RetiredFile::reset(const QString &path)
{
    if (descriptor >= 0)
        ::close(descriptor);
    // A failed open, as when there is no live copy yet, gives -1, the same value as holding
    // nothing, so it needs no handling. O_CLOEXEC keeps programs started meanwhile from inheriting
    // the descriptor and holding the blocks longer.
    descriptor = path.isEmpty() ? -1 : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}

VoteSessionStackExporter::VoteSessionStackExporter(VoteSessionStack *stack, VoteSessionStackProcess *process,
                                                   BallotixSettings *settings,
                                                   ISessionDemographics *demographics,
                                                   const SessionLoans *loans, const DemographicsRun *run,
                                                   QObject *parent)
    : QObject(parent), stack(stack), process(process), settings(settings), demographics(demographics),
      loans(loans), demographicsRun(run)
{
    // A null process is accepted here; exportData tests for it and then writes nothing.
    if (process)
        process->setExporter(this);
    // The default handler asks the user. True makes exportData write again, false makes it give up
    // and return the path.
    failureHandler = [](const QString &path) {
        QMessageBox box(QMessageBox::Critical,
                        QCoreApplication::translate("VoteSessionStackExporter", "Error writing to disk"),
                        QCoreApplication::translate(
                            "VoteSessionStackExporter",
                            "<div>Unable to save session data.</div><div>Chances are that:<ul><li>you do not "
                            "have permission to write to the disk,</li><li>the disk is full,</li><li>or the "
                            "file is in use by another application.</li></ul></div><div>File: %1</div><br />"
                            "<div>The meeting's votes are kept in memory. Free the disk or change the "
                            "permissions, then retry.</div>")
                            .arg(path.toHtmlEscaped()),
                        QMessageBox::Retry | QMessageBox::Cancel);
        box.setTextFormat(Qt::RichText);
        box.setDefaultButton(QMessageBox::Retry);
        // An unattended run must not answer Retry, or the loop in exportData would repeat a
        // lasting failure without end.
        return ModalBox::exec(&box) == QMessageBox::Retry && !ModalBox::unattended();
    };
}

// Reads the settings without a null test, so exportData calls it only after making its own.
void VoteSessionStackExporter::refreshScoring()
{
    // The value -1 stands for no cap: buildLog limits the performance points only when this is
    // above 0.
    performanceMaxPoints = settings->getSessionPoints() ? settings->getPerformanceMaxPoints() : -1;
    participationPoints = settings->getParticipationPoints();
    correctAnswerPoints = settings->getPerformanceCorrectChoice();
    anyChoicePoints = settings->getPerformanceAnyChoice();
    // Printed as "Min Correct" in the scoring line; it plays no part in the totals that buildLog
    // works out.
    minimumCorrect = 0;
    requirementSetting = settings->getParticipationRequirement();
}

QString VoteSessionStackExporter::courseDataFolder() const
{
    return settings->getCurrentCoursePath() + QLatin1Char('/') + dataFolder + QLatin1Char('/');
}

QString VoteSessionStackExporter::openClassSession()
{
    // Makes sessionStem see a changed name and search again even though the settings still give
    // the same, non-empty session name, as when a second meeting runs under it.
    stemSource.clear();
    return sessionStem();
}

// Gives the file name without extension and keeps it while the session name in the settings stays
// the same, so repeated exports of one meeting go to one file.
QString VoteSessionStackExporter::sessionStem()
{
    const QString source = settings ? settings->getSessionName() : QString();
    if (source == stemSource && !stem.isEmpty())
        return stem;
    stemSource = source;
    // The stored question keys belong to the session name just left; kept, they could stop a
    // question with the same key from being stored for the new one.
    savedDemographics.clear();
    const QString own = process ? process->stackUuid.toString(QUuid::WithoutBraces) : QString();
    const QString folder = settings ? courseDataFolder() : QString();
    auto takenByOther = [&](const QString &candidate) {
        // A name counts as taken when either the plain file or the one with a leading "x" belongs
        // to another meeting.
        const QStringList names{QString(candidate + QStringLiteral(".xml")),
                                QString(QStringLiteral("x") + candidate + QStringLiteral(".xml"))};
        for (const QString &name : names) {
            const QString path = folder + name;
            // A file with this meeting's own id may be written over, and so may the file it was
            // resumed from, whatever id that carries. A file with no readable id differs from the
            // process's id and is left alone.
            if (QFileInfo::exists(path) && sessionIdOf(path) != own && !isResumedFile(path))
                return true;
        }
        return false;
    };
    QString candidate = source;
    // Each try starts again from the source name, so the candidates run name, name_2, name_3 and
    // do not pile up suffixes.
    for (int n = 2; takenByOther(candidate); ++n)
        candidate = source + QStringLiteral("_%1").arg(n);
    if (candidate != source)
        BXDEBUG << "VoteSessionStackExporter: session file" << source << "belongs to another meeting, using"
                << candidate;
    stem = candidate;
    return stem;
}

// Passing false for withAnswers stops after the cell and the response values, which is all that
// the callback in writerMeeting needs; buildLog takes the remotes' answers as well.
SessionFileWriter::ScoredQuestion VoteSessionStackExporter::scoreQuestion(const QuestionRecord &q,
                                                                          const RemoteAnswerRecords &records,
                                                                          int position,
                                                                          bool withAnswers) const
{
    // The points for a correct choice come on top of those for any choice: with 1 for any and 2
    // for correct, a correct answer earns 3 and another one 1.
    const QuestionRules rules(q, anyChoicePoints, double(anyChoicePoints) + double(correctAnswerPoints));
    SessionFileWriter::ScoredQuestion scored;
    // Self-paced questions are numbered by their place in the file, others by their recorded
    // question number.
    scored.cell = questionCell(q, process->selfPaced ? unsigned(position) : q.questionNumber);
    scored.counted = !q.demographics;
    GivenAnswers given(records, rules);
    const WrittenResponses written(rules, given, &scored.responses);
    if (!withAnswers)
        return scored;
    scored.answers.reserve(records.size());
    size_t r = 0;
    for (auto found = records.cbegin(); found != records.cend(); ++found) {
        // The index moves on before the empty answers are skipped; otherwise it would fall behind
        // the records and pair remotes with the wrong answers.
        GivenAnswers::Given &answer = given.ofRecord(r++);
        if (answer.answer.isEmpty())
            continue;
        // The lookup is made once for each distinct answer and then reused by all remotes that
        // gave it.
        if (!answer.earnedKnown) {
            answer.earned = written.earnedFor(answer.answer);
            answer.earnedKnown = true;
        }
        // On an anonymous question the placeholder replaces both answer texts; the remote, its
        // times, its attempts and its points still go in.
        const QString &finalAnswer = q.anonymous ? anonymousAnswer : found->finalAnswer;
        const QString &firstAnswer = q.anonymous ? anonymousAnswer : found->firstResponse;
        scored.answers.append(SessionFileWriter::Answer{found.key(), answer.earned, finalAnswer,
                                                        double(found->finalAnswerTime), found->attempts,
                                                        firstAnswer, double(found->firstResponseTime)});
    }
    return scored;
}

// Returns the keys in question order, limited to those with both a question record and an answer
// map, so callers can index the two maps without testing.
QList<unsigned> VoteSessionStackExporter::storedKeys() const
{
    QList<unsigned> keys;
    for (const unsigned key : process->questionOrder) {
        if (!process->questions.contains(key) || !process->remoteAnswers.contains(key)) {
            // Scoring what is there keeps the rest of the meeting on disk.
            writeErrorLog(
                QtCriticalMsg,
                QStringLiteral("VoteSessionStackExporter::exportDataToCSV(): question %1 not having "
                               "session in exportDataCSV")
                    .arg(key));
            // A skipped question takes no position either: of three with the second missing, the
            // third is laid out as position 2.
            continue;
        }
        keys.append(key);
    }
    return keys;
}

// Lays out the meeting as a grid, adding six cells to each remote's row for each question. The
// totals come in a second pass, since the minimum reply and the cap depend on the whole meeting.
// Needs a process and a stack, and scoring fields that are up to date.
VoteSessionStackExporter::Log VoteSessionStackExporter::buildLog() const
{
    Log log;
    const QList<unsigned> keys = storedKeys();

    // Every remote of the meeting, in ID order.
    QMap<QString, bool> remotes;
    // The map serves as a sorted set. A remote known to the stack but without an answer in these
    // questions still gets a row, filled with blanks.
    for (auto it = stack->remoteAnswerCounts.cbegin(); it != stack->remoteAnswerCounts.cend(); ++it)
        remotes.insert(it.key(), true);
    for (const unsigned key : qAsConst(keys)) {
        const auto &records = process->remoteAnswers[key];
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            remotes.insert(it.key(), true);
    }
    const QStringList remoteIds = remotes.keys();
    // Three leading cells, then six for each question: two questions make 15.
    const int width = 3 + 6 * keys.size();

    ClsXml::LogTable &table = log.table;
    // The extra place is for the line-break cell added at the end.
    auto header = [width](const QString &label) {
        QStringList cells{label, blank, blank};
        cells.reserve(width + 1);
        return cells;
    };
    table.questionCells = header(QStringLiteral("Question"));
    table.startCells = header(QStringLiteral("Start Time"));
    table.stopCells = header(QStringLiteral("Stop Time"));
    table.correctCells = header(QStringLiteral("Correct Answer"));
    table.uuidCells = header(QStringLiteral("Uuid"));

    QVector<QStringList> remoteRows(remoteIds.size());
    QVector<double> performance(remoteIds.size(), 0);
    QVector<int> answered(remoteIds.size(), 0);
    QMap<QString, QStringList> responseRows;
    // A response's row is made at full width when the response first appears, because cells are
    // set by column. One first given in question 3 thus has blanks under questions 1 and 2.
    auto responseRow = [&](const QString &response) -> QStringList & {
        auto it = responseRows.find(response);
        if (it == responseRows.end()) {
            QStringList cells{QStringLiteral("Response ") + response, blank, blank};
            for (int i = 3; i < width; ++i)
                cells.append(blank);
            it = responseRows.insert(response, cells);
        }
        return *it;
    };
    for (int r = 0; r < remoteIds.size(); ++r) {
        remoteRows[r].reserve(width + 1);
        // The empty third cell holds the place of the remote's total, set once all questions are
        // added up.
        remoteRows[r] << remoteLabel(remoteIds.at(r))
                      << (loans ? loans->loanedTo(remoteIds.at(r)) : QString()) << QString();
    }

    int counted = 0;
    int position = 0;
    for (const unsigned key : qAsConst(keys)) {
        ++position;
        // Column of the question's first cell: 3 for the first question, 9 for the second.
        const int c = 3 + 6 * (position - 1);
        // Indexing a QMap this way would insert a missing key; storedKeys has let through only
        // those present.
        const QuestionRecord &q = process->questions[key];
        const SessionFileWriter::ScoredQuestion scored =
            scoreQuestion(q, process->remoteAnswers[key], position);
        table.questionCells << scored.cell << QStringLiteral("Score") << QStringLiteral("Final Answer Time")
                            << QStringLiteral("Number of Attempts") << QStringLiteral("First Response")
                            << QStringLiteral("Time");
        // The value goes in the first of the question's six cells, and five blanks keep the row in
        // step with the question row.
        auto valueBlock = [](QStringList &cells, const QString &value) {
            cells << value << blank << blank << blank << blank << blank;
        };
        valueBlock(table.startCells, q.startTime);
        valueBlock(table.stopCells, q.stopTime);
        valueBlock(table.correctCells, q.correctAnswers);
        valueBlock(table.uuidCells, q.uuid.toString(QUuid::WithoutBraces));
        if (scored.counted)
            ++counted;
        for (const auto &response : scored.responses) {
            QStringList &row = responseRow(response.first);
            // The count lands under the question's name and the points under its "Score" heading.
            row[c] = response.second.first;
            row[c + 1] = response.second.second;
        }
        // Both lists are in remote order.
        int a = 0;
        for (int r = 0; r < remoteIds.size(); ++r) {
            QStringList &row = remoteRows[r];
            // An answer waits until the walk reaches its remote. With remotes 1, 2 and 3 and
            // answers from 1 and 3, row 2 gets six blanks while the answer of 3 stays next in
            // line.
            if (a >= scored.answers.size() || scored.answers.at(a).remote != remoteIds.at(r)) {
                row << blank << blank << blank << blank << blank << blank;
                continue;
            }
            const SessionFileWriter::Answer &answer = scored.answers.at(a++);
            answer.appendCells(row);
            // Demographic answers are shown in the row but count towards neither performance nor
            // participation.
            if (scored.counted) {
                performance[r] += answer.earned;
                ++answered[r];
            }
        }
        if (key == keys.last()) {
            log.newestKey = key;
            log.newestDemographic = q.demographics;
        }
    }

    const int minReply = minimumReply(requirementSetting, counted);
    log.requirement = requirementText();
    log.scoringCells = QStringList{QStringLiteral("Scoring"),
                                   QStringLiteral("Performance = ") + shortest(performanceMaxPoints),
                                   QStringLiteral("Participation = ") + shortest(participationPoints),
                                   QStringLiteral("Min Reply = ") + QString::number(minReply),
                                   QStringLiteral("Min Correct = ") + QString::number(minimumCorrect),
                                   QString()};
    for (int r = 0; r < remoteIds.size(); ++r) {
        // The cap limits performance points; participation comes after it.
        double total = performance[r];
        // With a cap of 10, 12 performance points and 2 for participation, the total is 10 + 2 =
        // 12.
        if (performanceMaxPoints > 0 && total > performanceMaxPoints)
            total = performanceMaxPoints;
        // The test against 0 matters when the minimum itself is 0, as for one counted question
        // under setting 0: without it a remote that answered nothing would earn participation
        // points.
        if (answered[r] > 0 && answered[r] >= minReply)
            total += participationPoints;
        remoteRows[r][2] = shortest(total);
        table.remoteRows.append(remoteRows[r]);
        if (log.newestDemographic) {
            const QStringList &row = remoteRows[r];
            // The last six cells are the newest question's block, which holds because no
            // line-break cell is added to the remote rows.
            log.newestRows.append(QStringList{row.at(0), row.at(1), row.at(2)} + row.mid(row.size() - 6));
        }
    }
    for (auto it = responseRows.cbegin(); it != responseRows.cend(); ++it)
        table.responseRows.append(it.value());
    // Done after the last question, since the line break has to end the row; exportDataToCSV
    // leaves this cell out again.
    for (QStringList *cells :
         {&table.questionCells, &table.startCells, &table.stopCells, &table.correctCells, &table.uuidCells})
        cells->append(QStringLiteral("\n"));
    table.correctPoints = shortest(correctAnswerPoints);
    table.anyPoints = shortest(anyChoicePoints);
    return log;
}

QString VoteSessionStackExporter::requirementText() const
{
    // A setting above 4 takes the last text, in line with the default case of minimumReply.
    return QString::fromLatin1(requirementTexts[std::min(requirementSetting, 4u)]);
}

// Makes one try with the scoring fields as they stand: unlike exportData it neither refreshes them
// nor calls the failure handler.
bool VoteSessionStackExporter::exportDataToXML(const QString &path, bool onExitFromToolbar) const
{
    // The cast is valid only while the exporter object itself is not const, because writeXml
    // changes the writer, the retired file and the queue flag.
    return const_cast<VoteSessionStackExporter *>(this)->writeXml(path, onExitFromToolbar, nullptr);
}

// The callbacks refer to this exporter, so the Meeting must not be used after the exporter is
// gone.
SessionFileWriter::Meeting VoteSessionStackExporter::writerMeeting(const QString &path) const
{
    SessionFileWriter::Meeting meeting;
    meeting.process = process;
    meeting.keys = storedKeys();
    meeting.remotes = stack->remoteAnswerCounts.keys();
    meeting.responses = [this](const QuestionRecord &q, const RemoteAnswerRecords &records, int position) {
        return scoreQuestion(q, records, position, false);
    };
    // Left unset when there are no loans, so the writer has to test it before calling.
    if (loans)
        meeting.loanedTo = [this](const QString &remote) { return loans->loanedTo(remote); };
    const unsigned setting = requirementSetting;
    meeting.minimumReply = [setting](int counted) { return minimumReply(setting, counted); };
    meeting.correctPoints = correctAnswerPoints;
    meeting.anyPoints = anyChoicePoints;
    meeting.maxPoints = performanceMaxPoints;
    meeting.participationPoints = participationPoints;
    meeting.requirement = requirementText();
    // The meeting's date and start, so a reader need not take them from a
    // file name that may carry a suffix.
    const QString name = QFileInfo(path).fileName();
    // Takes the ten characters after the first one of the session name. The file name serves
    // instead when that name has fewer than two characters, as before sessionStem has set it.
    meeting.created = stemSource.mid(1, 10).isEmpty() ? name.mid(1, 10) : stemSource.mid(1, 10);
    meeting.key = answerKey();
    meeting.resumed = isResumedFile(path);
    return meeting;
}

// Gives an empty key for a session that is not self-paced, for one that names no key file, and for
// a key that cannot be read.
SessionFileWriter::AnswerKey VoteSessionStackExporter::answerKey() const
{
    SessionFileWriter::AnswerKey key;
    const QString file = process->answerKeyFileName.trimmed();
    if (!process->selfPaced || file.isEmpty())
        return key;
    if (!demographics || !demographics->loadAnswerKey(file, key)) {
        BXWARNING << "VoteSessionStackExporter: the answer key of the self-paced session was not read";
        // Drops whatever a failed load may have left, so that no partial key reaches the file.
        key.clear();
    }
    return key;
}

QByteArray VoteSessionStackExporter::fileText(const QString &path)
{
    return writer.text(writerMeeting(path));
}

// Returns false only when the session file itself could not be written; trouble with the live copy
// or with the demographic votes is logged and does not fail the export.
bool VoteSessionStackExporter::writeXml(const QString &path, bool onExitFromToolbar, QString *failedPath)
{
    // Only the file name's suffix changes; a folder may hold ".xml" too.
    const QString livePath =
        (path.endsWith(QLatin1String(".xml")) ? path.left(path.size() - 4) : path) + QStringLiteral(".xraw");
    const bool runEnded = demographicsRun && demographicsRun->isDone();
    const QString demographic = demographicsRun ? demographicsRun->currentSeedId() : QString();
    auto write = [&]() {
        const QByteArray text = fileText(path);
        // No text means nothing to write, which counts as success so that exportData does not ask
        // for a retry.
        if (text.isEmpty())
            return true;
        if (!ClsXml::writeFiles(text, path, QString(), failedPath))
            return false;
        // The copy's name holds the last generation, which nothing else
        // names by now: held open, it is let go (its blocks freed, slow
        // for a large file) once the event loop is idle, not while the
        // instructor waits. A kill lets the system free it as usual.
        retired.reset(livePath);
        // The copy holds the very bytes of the file, written once the file
        // is in place. A file of its own: one damaged in place leaves it.
        QString liveFailed;
        // The failure goes to a name of its own, so failedPath is not set for an export that still
        // succeeds.
        if (!ClsXml::writeFiles(text, livePath, QString(), &liveFailed))
            BXWARNING << "VoteSessionStackExporter: the live copy" << liveFailed
                      << "was not written; the session file is";
        // The next stop's text gets its memory once the event loop is idle.
        if (!nextTextQueued) {
            // The flag keeps several writes within one turn of the event loop down to a single
            // queued call. With this object as the timer's context, the call is dropped if the
            // exporter is destroyed first.
            nextTextQueued = true;
            QTimer::singleShot(0, this, [this] {
                nextTextQueued = false;
                retired.reset();
                writer.prepareNextText();
            });
        }
        return true;
    };
    // While a demographics run has a current seed or is done, the session file is written only on
    // the exit from the toolbar; otherwise each call writes it.
    if (demographic.isEmpty() && !runEnded)
        return write();

    bool written = true;
    if (onExitFromToolbar)
        written = write();
    if (!demographic.isEmpty()) {
        const Log log = buildLog();
        // The key is remembered only after a successful store, so a failed one is tried again at
        // the next export, while a stored question is not stored twice.
        if (log.newestDemographic && !savedDemographics.contains(log.newestKey)) {
            if (demographics && demographics->saveDemographicVotes(demographic, log.newestRows))
                savedDemographics.insert(log.newestKey);
            else
                BXWARNING << "VoteSessionStackExporter: the demographic votes were not stored";
        }
    }
    return written;
}

bool VoteSessionStackExporter::isResumedFile(const QString &path) const
{
    // The process's path is compared as it stands, so it matches only if it is held in absolute
    // form.
    return process && !process->resumedFile.isEmpty() &&
           QFileInfo(path).absoluteFilePath() == process->resumedFile;
}

// The rows follow the grid of buildLog in the order scoring, questions, responses, remotes; the
// uuid row is not written in this format.
QString VoteSessionStackExporter::exportDataToCSV() const
{
    const Log log = buildLog();
    auto line = [](const QStringList &cells) -> QString {
        QStringList quoted;
        quoted.reserve(cells.size());
        for (const QString &cell : cells) {
            // The grid's line-break cell is no data: each line gets its own ending below.
            if (cell == QLatin1String("\n"))
                continue;
            quoted.append(ClsXml::quoteLogCell(cell));
        }
        return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    QString text = line(log.scoringCells);
    for (const QStringList *cells :
         {&log.table.questionCells, &log.table.startCells, &log.table.stopCells, &log.table.correctCells})
        text += line(*cells);
    for (const QStringList &row : log.table.responseRows)
        text += line(row);
    for (const QStringList &row : log.table.remoteRows)
        text += line(row);
    return text;
}

// An empty result means that the export was done or that there was nothing to export; otherwise
// the result is the path that could not be written.
QString VoteSessionStackExporter::exportData(extensions ext, bool onExitFromToolbar, QString baseFilename)
{
    if (process) {
        BXDEBUG << "VoteSessionStackExporter::exportData(): questions" << process->questionCount;
        process->inspect();
    }
    if (settings)
        sessionName = settings->getSessionName();
    if (!settings || !process || !stack || settings->getCurrentCoursePath().isEmpty()) {
        BXDEBUG << "Session Mode";
        return QString();
    }
    refreshScoring();
    // An id of 0 is taken as no vote session yet, so no file is made.
    if (stack->getLastVoteSessionID() == 0)
        return QString();

    // A base name given by the caller is used as it stands, without the search for a free name in
    // sessionStem.
    const QString name = baseFilename.isEmpty() ? sessionStem() : baseFilename;
    const QString folder = courseDataFolder();
    const QString dataFile = folder + name + (ext == xml ? QStringLiteral(".xml") : QStringLiteral(".csv"));
    const QString rawFile = folder + name + QLatin1Char('.') + rawExtension;

    // Each try scores and builds the text anew from the meeting in memory, so a failed write loses
    // nothing that the next one needs.
    for (;;) {
        QString failed;
        bool ok = false;
        if (ext == xml) {
            ok = writeXml(dataFile, onExitFromToolbar, &failed);
        } else {
            const QByteArray text = exportDataToCSV().toUtf8();
            ok = ClsXml::writeFiles(text, rawFile, dataFile, &failed);
        }
        if (ok)
            return QString();
        // The returned path must not be empty, because callers read an empty result as success.
        if (failed.isEmpty())
            failed = dataFile;
        BXWARNING << "VoteSessionStackExporter::exportData(): cannot write" << failed
                  << "; the meeting stays in memory";
        // Without a handler the first failure ends the export.
        if (!failureHandler || !failureHandler(failed))
            return failed;
    }
}
