/*
 * Reads one session's XML file, turns it into in-memory tables and scores it. refresh() compares
 * file stamps, and when these or the last read leave doubt, loadDocument() compares a hash of the
 * content, parses the text in one streaming pass into a Content and hands it to adoptContent().
 * That either scores the questions, which ends by building the question tables, or builds the
 * question tables alone. A generation counter records which text the scores belong to, so a plain
 * read can leave older scores standing until computeScores() is called. Edits use a separate DOM
 * tree, opened from text whose hash matches the tables and released afterwards.
 */
#include "sessions/clssession.h"

#include "core/guardedxml.h"
#include "core/logs.h"
#include "sessions/answerpoints.h"
#include "sessions/sessionfilenames.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTime>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

using namespace sessionfile;

namespace {

// A file rewritten in place within this long after we read it may keep its
// time stamp (coarse file-system clocks), so such a read is not trusted.
constexpr qint64 racyWindowNs = 2000000000LL;

// Empty, missing or unreadable text counts as 0, so an absent attribute adds nothing to a sum and
// needs no test of its own at the call.
double toNumber(const QString &text)
{
    bool ok = false;
    const double value = fileLocale().toDouble(text.trimmed(), &ok);
    return ok ? value : 0;
}

// Count and points of a response value; old files separate them with ",".
QStringList splitResponseValue(const QString &value)
{
    // The separator is looked for first, so a comma inside a newer value does not split it. An
    // empty value still gives a list with one empty part.
    return value.contains(valueSeparator) ? value.split(valueSeparator) : value.split(QLatin1Char(','));
}

// The largest count of significant figures or characters the program writes.
constexpr int maxSig = 16;

// The first of choices A to D with votes, else E; has and value read the
// question's attributes.
template <typename Has, typename Value> QString firstChosenOf(Has has, Value value)
{
    // The order of this list decides: with votes on B and D the result is resp_b. The fifth choice
    // is never looked at, so resp_e also comes back when nobody voted.
    for (const char *name : {"resp_a", "resp_b", "resp_c", "resp_d"}) {
        const QString attribute = QLatin1String(name);
        if (has(attribute) && splitResponseValue(value(attribute)).value(0).trimmed().toInt() > 0)
            return attribute;
    }
    return QStringLiteral("resp_e");
}

// The correct answers of a question and the rule its type matches them by:
// numbers by their value in the question's figures, text and choice letters
// without regard to case. Any one of several correct answers counts.
class CorrectAnswers
{
public:
    // Splits the key at "|" and drops empty parts, so "3| |5" holds two answers. For type NU the
    // parts are stored as numeric keys, and a part that gives no key is dropped; a key with
    // nothing usable in it therefore matches no answer.
    CorrectAnswers(const QString &upperType, uint figures, const QString &correct)
        : numeric(upperType == QLatin1String("NU")), figures(figures)
    {
        const QStringList parts = correct.split(QLatin1Char('|'));
        for (const QString &part : parts) {
            const QString wanted = part.trimmed();
            if (wanted.isEmpty())
                continue;
            if (!numeric)
                answers << wanted;
            else if (const QString key = numericKey(wanted, figures); !key.isEmpty())
                answers << key;
        }
    }
    // An answer is brought to the same form as the stored ones before comparing: a numeric key in
    // the same count of figures, or trimmed text. A numeric answer that gives no key is wrong, not
    // an error.
    bool matches(const QString &answer) const
    {
        if (numeric) {
            const QString key = numericKey(answer, figures);
            return !key.isEmpty() && answers.contains(key);
        }
        const QString given = answer.trimmed();
        for (const QString &wanted : answers) {
            if (given.compare(wanted, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

private:
    // Set once in the constructor, because it decides whether answers holds numeric keys or plain
    // texts; the two must not be mixed.
    bool numeric;
    uint figures;
    QStringList answers;
};

// On failure bytes is emptied and error is set. On success error keeps whatever it held, so
// callers look at it only after a false result.
bool readWholeFile(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        *error = path.isEmpty() ? QStringLiteral("no file") : file.errorString();
        bytes->clear();
        return false;
    }
    *bytes = file.readAll();
    return true;
}

// An empty result means that the file was not read. An empty file still hashes to a full SHA-1
// value, so the two cases stay apart, and loadDocument() relies on that when it tests for an empty
// fingerprint.
QByteArray fingerprint(bool read, const QByteArray &bytes)
{
    return read ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha1) : QByteArray();
}

// Repeated values (remote IDs, answers, scores) share one copy: the tables
// keep a value per vote, and most of them are the same few texts. A value
// already pooled is found without making a string of it; the pool stops
// growing at a size that the few repeated texts never reach, so a file of
// distinct texts does not grow a table of them all.
class StringPool
{
public:
    // Returns the pooled string when the text was seen before, and otherwise a new one. The copies
    // share their characters through Qt's implicit sharing. Once the pool is full, new texts are
    // still returned correctly, just not remembered.
    QString operator()(const QStringRef &text)
    {
        if (text.isEmpty())
            return QString();
        const uint hash = qHash(text);
        // QMultiHash keeps entries with equal keys next to each other, so the walk can end at the
        // first other key. The texts are compared as well, because different texts can have the
        // same hash.
        for (auto it = index.constFind(hash); it != index.cend() && it.key() == hash; ++it) {
            const QString &pooled = strings.at(it.value());
            if (pooled == text)
                return pooled;
        }
        QString value = text.toString();
        if (strings.size() < maxPooled) {
            index.insert(hash, strings.size());
            strings.append(value);
        }
        return value;
    }

private:
    static constexpr int maxPooled = 8192;
    // Maps a text's hash to its position in strings. Nothing is ever removed, so positions stay
    // right as both grow together.
    QMultiHash<uint, int> index;
    QVector<QString> strings;
};

// A vote's values in the order the vote table keeps them.
enum VoteValue {
    VoteAns,
    VoteFans,
    VoteId,
    VoteScr,
    VoteFanst,
    VoteAtt,
    VoteTm,
    VoteLto,
    VoteTscr,
    VoteValues
};

// Gives the place of an attribute in Vote::values, or -1 for a name the vote table does not keep;
// readContent() skips those.
int voteValueOf(const QStringRef &name)
{
    // The order here must be that of VoteValue, since the position found is used directly as the
    // enum value. A new vote attribute has to be added at the same place in both.
    static const QString *const names[VoteValues] = {&tagAns, &tagFans, &tagId,  &tagScr, &tagFanst,
                                                     &tagAtt, &tagTm,   &tagLto, &tagTscr};
    for (int value = 0; value < VoteValues; ++value) {
        if (name == *names[value])
            return value;
    }
    return -1;
}

// Values are kept as the file writes them, untrimmed. An attribute the vote lacks stays an empty
// string, so a missing answer and an empty one look the same to scoring.
struct Vote
{
    QString values[VoteValues];
};

// One response of a typed question: s names it in the distribution table, cp holds its vote count
// and points, and ls is the text handed to AnswerPoints with those points.
struct Response
{
    QString s;  // respS
    QString cp; // respCP
    QString ls; // respLS
};

// "a.xml" gives "a.xraw" in the same folder. A path without that ending gives an empty path, which
// stampOf() and readWholeFile() treat as no file.
QString liveCopyOf(const QString &path)
{
    if (!path.endsWith(QLatin1String(".xml")))
        return QString();
    return path.left(path.size() - 4) + QLatin1String(".xraw");
}

} // namespace

// One non-demographic question as the file gives it.
struct clsSession::Question
{
    // Holds the raw texts by name. has() tells a missing attribute from an empty one, a difference
    // that scoring needs for the any-answer points.
    QHash<QString, QString> attributes;
    // The attributes whose names start with "resp", in file order.
    QVector<QPair<QString, QString>> respAttributes;
    // Every respR element below the question, in file order.
    QVector<Response> responses;
    // The question's own v elements.
    QVector<Vote> votes;

    // The fallback replaces a missing attribute only. One that is present but empty comes back
    // empty, so callers that need a default for both must test for that themselves, as upperType()
    // does.
    QString attribute(const QString &name, const QString &fallback = QString()) const
    {
        const auto it = attributes.constFind(name);
        return it == attributes.cend() ? fallback : it.value();
    }
    bool has(const QString &name) const { return attributes.contains(name); }
    QString upperType() const
    {
        const QString type = attribute(tagQType).trimmed().toUpper();
        return type.isEmpty() ? QStringLiteral("MC") : type;
    }
};

// The result of one parse. It lives only for the length of a load; what the getters need later is
// copied out of it by adoptContent() and the scoring.
struct clsSession::Content
{
    QHash<QString, QString> root;
    QVector<Question> questions;
};

// Constructing a session reads and scores its file at once, so it costs disk access. A file that
// cannot be read still gives an object, with empty tables and the reason in loadProblem. The
// number serves only for the default name.
clsSession::clsSession(uint number, const QString &path, const QString &courseFolder, const QString &fileName,
                       QObject *parent)
    : QObject(parent), filePath(path), courseFolder(courseFolder), fileName(fileName)
{
    sessionName = QStringLiteral("Session ") + QString::number(number);
    // Scoring reads the file once (nothing is read yet).
    computeScores();
}

clsSession::~clsSession() = default;

// The long form: "1A2B" and "#1A2B" both become "#00001A2B". An ID of more than eight characters
// is not cut, and an empty one becomes "#00000000".
QString clsSession::formatClickerId(const QString &clickerId)
{
    QString id = clickerId;
    id.remove(QLatin1Char('#'));
    return QLatin1Char('#') + id.rightJustified(8, QLatin1Char('0'));
}

// The short form drops leading zeros, so "#00001A2B" becomes "#1A2B". An ID of zeros alone leaves
// just "#".
QString clsSession::formatClickerIdShort(const QString &clickerId)
{
    QString id = clickerId;
    id.remove(QLatin1Char('#'));
    int first = 0;
    while (first < id.size() && id.at(first) == QLatin1Char('0'))
        ++first;
    return QLatin1Char('#') + id.mid(first);
}

// Caches the long form by the text it was asked for. The result depends on that text alone, so
// reset() need not clear it. Although const, a call may write to the cache, so one session must
// not be asked from two threads at once.
QString clsSession::longFormOf(const QString &clickerId) const
{
    auto it = longForms.constFind(clickerId);
    if (it == longForms.cend())
        it = longForms.insert(clickerId, formatClickerId(clickerId));
    return it.value();
}

// ---- loading ---------------------------------------------------------------

clsSession::FileStamp clsSession::stampOf(const QString &path)
{
    // Returned unfilled for an empty path or when stat fails, so exists stays unset and
    // loadDocument() treats such a read as one to check again.
    FileStamp stamp;
    if (path.isEmpty())
        return stamp;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = qint64(info.st_size);
    stamp.inode = qint64(info.st_ino);
    // Seconds and nanoseconds go into one number: 1 s and 500000000 ns give 1500000000. The change
    // time and inode are kept too, since a file can be replaced, or have its modification time set
    // back, while its size stays equal.
    stamp.mtimeNs = qint64(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.ctimeNs = qint64(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
    return stamp;
}

// Empties what one scoring run fills, so that nothing from an earlier text is added to. It must
// run before a Remotes object is made, because that keeps pointers into clickerAnswers. The
// possible total and the deleted-question table are started over by scoreContent() itself.
void clsSession::reset()
{
    studentScores.clear();
    questionInfo.clear();
    questionVotes.clear();
    responseDistribution.clear();
    questionOrder.clear();
    loanedClickers.clear();
    loansByBorrower.clear();
    loansByBorrowerBuilt = false;
    votingClickers.clear();
    answeredCounts.clear();
    clickerAnswers.clear();
    questionPerfPoints.clear();
    questionInfoCurrent = false;
    // Marks the scores as belonging to no text. adoptContent() sets the real generation after
    // scoring has finished.
    scoredGeneration = 0;

    participationPoints = 0;
    performancePointsPossible = 0;
    correctAnswerPoints = 0;
    averageTotal = 0;
    averagePerformance = 0;
    averageParticipation = 0;
    performanceMaxPoints = 0;
    minReply = 0;
    sumTotal = 0;
    sumPerformance = 0;
    sumParticipation = 0;
    performancePercentage = 0;
    participationPercentage = 0;
    sumPartPoints = 0;
    sumPerfPoints = 0;
    // takeAnyPoints() carries this from question to question, so it has to start at 0; otherwise
    // scoring the same text twice could give different totals.
    anyPoints = 0;

    dateShort.clear();
    startTime.clear();
}

// Reads the file again even if it looks unchanged, but does not score it. The student scores stay
// those of the earlier text until a scoring refresh notices that the generations differ.
void clsSession::readFile()
{
    loadDocument(true, false);
}

// Reads the file, decides by content whether anything changed, and rebuilds the tables if so.
// Returns true when they were rebuilt and false when they stand. force skips the comparison, score
// asks for scores too, and bytes, if given, receives the text used; it is left untouched when the
// result is false.
bool clsSession::loadDocument(bool force, bool score, QByteArray *bytes)
{
    // Stamped before reading: a write that lands during the read changes the
    // stamp and is read at the next access.
    const QString liveCopy = liveCopyOf(filePath);
    const FileStamp xmlStamp = stampOf(filePath);
    const FileStamp liveStamp = stampOf(liveCopy);
    // Milliseconds brought to nanoseconds, to be comparable with mtimeNs.
    const qint64 readNs = QDateTime::currentMSecsSinceEpoch() * 1000000LL;

    QByteArray xmlBytes;
    QString xmlError;
    const QByteArray xmlPrint = fingerprint(readWholeFile(filePath, &xmlBytes, &xmlError), xmlBytes);
    // The live copy matters only while the session file itself is unusable.
    const bool dependsOnLiveCopy = everRead && !(valid && !fromLiveCopy) && xmlPrint == xmlFingerprint;
    QByteArray liveBytes;
    QString liveError;
    bool liveRead = false;
    QByteArray livePrint;
    // A changed live copy can alter the result only if the last read could not use the session
    // file and that file's text is still the same. In other cases the live copy is read further
    // down, once the session file has failed to parse.
    if (dependsOnLiveCopy) {
        liveRead = readWholeFile(liveCopy, &liveBytes, &liveError);
        livePrint = fingerprint(liveRead, liveBytes);
    }

    // Stored even when the content turns out unchanged. Without this a mere touch of the file
    // would cause a full read at each later access.
    readStamp = xmlStamp;
    liveCopyStamp = liveStamp;
    // With a read at 10.0 s, a file stamped 8.5 s is inside the two-second window and its content
    // is compared again at the next access; one stamped 7 s is outside it. A missing file counts
    // as racy as well, so its return is noticed.
    auto racyStamp = [readNs](const FileStamp &stamp) {
        return !stamp.exists || stamp.mtimeNs >= readNs - racyWindowNs;
    };
    // Judged by the state of the previous read, for the case that the tables stand. After a new
    // parse it is judged again by the new state.
    racy = racyStamp(xmlStamp) || (!(valid && !fromLiveCopy) && racyStamp(liveStamp));

    // Same content as last read: the tables stand (a touch, or a rewrite
    // with identical text), unless scores are wanted that were not taken
    // from it.
    if (!force && everRead && xmlPrint == xmlFingerprint &&
        (!dependsOnLiveCopy || livePrint == liveFingerprint) && (!score || scoredGeneration == generation))
        return false;

    Content content;
    // Kept before loadProblem is cleared, so that the same problem found again is not logged
    // again.
    const QString previousProblem = loadProblem;
    // An empty fingerprint means that the file could not be opened; xmlError then still holds the
    // file error and ends up in the message.
    bool parsedXml = !xmlPrint.isEmpty() && readContent(xmlBytes, &content, &xmlError);
    valid = parsedXml;
    fromLiveCopy = false;
    loadProblem.clear();
    if (!parsedXml) {
        if (!dependsOnLiveCopy) {
            liveRead = readWholeFile(liveCopy, &liveBytes, &liveError);
            livePrint = fingerprint(liveRead, liveBytes);
        }
        // readContent() empties content before it starts and whenever it fails. If neither copy
        // can be used, an empty Content is therefore adopted and the tables become empty instead
        // of keeping the old session.
        if (liveRead && readContent(liveBytes, &content, &liveError)) {
            valid = true;
            fromLiveCopy = true;
            loadProblem =
                QCoreApplication::translate("clsSession",
                                            "The session file %1 is damaged (%2). The copy kept at "
                                            "its previous save, %3, is shown instead.")
                    .arg(QDir::toNativeSeparators(filePath), xmlError, QDir::toNativeSeparators(liveCopy));
        } else {
            loadProblem =
                QCoreApplication::translate("clsSession", "The session file %1 cannot be read (%2).")
                    .arg(QDir::toNativeSeparators(filePath), xmlError);
        }
        // Told once per problem, not at every access.
        if (loadProblem != previousProblem) {
            if (fromLiveCopy)
                BXWARNING << "clsSession: session file" << filePath << "does not parse:" << xmlError
                          << "- reading" << liveCopy;
            else
                BXWARNING << "clsSession: session file" << filePath
                          << "is not a valid session document:" << xmlError;
        }
    }
    // Recorded for a damaged file too, so the same bad text is not parsed again at the next
    // access.
    xmlFingerprint = xmlPrint;
    liveFingerprint = livePrint;
    everRead = true;
    // Hands out exactly the text the tables are built from, which lets openDocument() parse its
    // tree from the same state.
    if (bytes)
        *bytes = !valid ? QByteArray() : fromLiveCopy ? liveBytes : xmlBytes;
    adoptContent(content, score);
    racy = racyStamp(xmlStamp) || (fromLiveCopy && racyStamp(liveStamp));
    return true;
}

// Walks the XML once and keeps the root's attributes, the non-demographic questions, their votes
// and their responses. depth is 1 at the root, 2 at a question and 3 at its votes. On failure
// content is empty and error says why.
bool clsSession::readContent(const QByteArray &bytes, Content *content, QString *error)
{
    *content = Content();
    // The same limits as every tree read of a file from outside: the edits
    // parse this text into a tree. The depth is checked below.
    if (!GuardedXml::withinByteLimits(bytes, error))
        return false;
    QXmlStreamReader reader(bytes);
    // Names are then compared as they are written, prefix included.
    reader.setNamespaceProcessing(false);
    StringPool pool;
    bool sessionRoot = false;
    int depth = 0;
    // The question being filled, or null outside of one. It also stays null inside a skipped
    // element, and that is how everything below a demographic question is passed over.
    Question *question = nullptr;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The depth is tested before it is lowered, so 2 here means that the question itself is
        // closing and not one of its children.
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 2)
                question = nullptr;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Raised before the test, so the root counts as level 1 and an element at exactly maxDepth
        // is still accepted. Unknown elements count as well.
        if (++depth > GuardedXml::maxDepth) {
            *error = QStringLiteral("elements nested deeper than %1 (line %2)")
                         .arg(GuardedXml::maxDepth)
                         .arg(reader.lineNumber());
            *content = Content();
            return false;
        }
        const QStringRef name = reader.qualifiedName();
        if (depth == 1) {
            sessionRoot = name == tagSsn;
            if (sessionRoot) {
                for (const QXmlStreamAttribute &attribute : reader.attributes())
                    content->root.insert(attribute.qualifiedName().toString(), attribute.value().toString());
            }
        } else if (!sessionRoot) {
            // Under another root nothing is collected, but reading goes on, so a malformed file is
            // reported as such before the missing session element is.
            continue;
        } else if (depth == 2) {
            if (name != tagP)
                continue;
            Question read;
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                const QString attributeName = attribute.qualifiedName().toString();
                const QString value = attribute.value().toString();
                // Kept in a list besides the hash, because a hash would lose the order of the
                // file.
                if (attributeName.startsWith(tagResp))
                    read.respAttributes.append({attributeName, value});
                read.attributes.insert(attributeName, value);
            }
            // Demographic questions are neither scored nor numbered.
            if (read.attribute(tagQn).trimmed().contains(demographicMark))
                continue;
            content->questions.append(read);
            // Points into the vector and would dangle after the next append. That append happens
            // only at the start of another question, where the pointer is set anew.
            question = &content->questions.last();
        } else if (!question) {
            continue;
        } else if (depth == 3 && name == tagV) {
            // Taken only as a direct child of the question; a v element nested deeper is ignored,
            // while respR below is accepted at any depth under the question.
            Vote vote;
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                const int value = voteValueOf(attribute.qualifiedName());
                if (value >= 0)
                    vote.values[value] = pool(attribute.value());
            }
            question->votes.append(vote);
        } else if (name == tagRespR) {
            const QXmlStreamAttributes attributes = reader.attributes();
            question->responses.append({pool(attributes.value(tagRespS)), pool(attributes.value(tagRespCP)),
                                        pool(attributes.value(tagRespLS))});
        }
    }
    // atEnd() is true after an error too, so leaving the loop does not mean success. A file cut
    // off in the middle ends here, with its line and column in the message.
    if (reader.hasError()) {
        *error = QStringLiteral("%1 (line %2, column %3)")
                     .arg(reader.errorString())
                     .arg(reader.lineNumber())
                     .arg(reader.columnNumber());
        *content = Content();
        return false;
    }
    if (!sessionRoot) {
        *error = QStringLiteral("no session element");
        *content = Content();
        return false;
    }
    return true;
}

// Makes a parsed text the current one. The session attributes and a few values per question are
// copied for the getters that work without the full Content, which is gone after the load.
void clsSession::adoptContent(const Content &content, bool score)
{
    sessionAttributes = content.root;
    questionKeys.clear();
    questionKeys.reserve(content.questions.size());
    for (const Question &question : content.questions) {
        // hasIdx and hasSig record whether the attribute was there at all, since the getters
        // choose a default for a missing one and not for an empty one.
        QuestionKeys keys;
        keys.hasIdx = question.has(tagIdx);
        keys.idx = question.attribute(tagIdx);
        keys.type = question.attribute(tagQType, QStringLiteral("MC")).toUpper();
        keys.hasSig = question.has(tagSig);
        keys.sig = question.attribute(tagSig);
        keys.finalAnswers.reserve(question.votes.size());
        for (const Vote &vote : question.votes)
            keys.finalAnswers.append({vote.values[VoteId], vote.values[VoteAns]});
        questionKeys.append(keys);
    }
    // Raised for each adopted text, scored or not. Scores belong to the current text exactly when
    // scoredGeneration equals this number.
    ++generation;
    if (score) {
        scoreContent(content);
        // Has to come after scoreContent(), whose reset() sets it to 0.
        scoredGeneration = generation;
    } else {
        buildQuestionInfo(content);
    }
}

// Parses the current text into document and root for an edit. On false both are null. On success
// the tree stays in memory until releaseDocument() is called.
bool clsSession::openDocument()
{
    // Dropped first, so a failure below cannot leave the tree of an earlier call behind.
    releaseDocument();
    refresh();
    QByteArray bytes;
    if (valid) {
        // The file may have changed since the last look: the tables then
        // follow the text the tree is parsed from.
        const QString source = fromLiveCopy ? liveCopyOf(filePath) : filePath;
        QString error;
        // The text is not kept after a load, so it is read again and checked against the
        // fingerprint of the tables. If it cannot be read or differs, a forced load rebuilds the
        // tables and fills bytes in the same step.
        if (!readWholeFile(source, &bytes, &error) ||
            fingerprint(true, bytes) != (fromLiveCopy ? liveFingerprint : xmlFingerprint))
            loadDocument(true, false, &bytes);
    }
    // Tested again because the forced load may have found the file damaged.
    if (!valid)
        return false;
    // Parsed into a local document first; the members are set only once the text has parsed and
    // its root is the session element.
    QDomDocument parsed;
    QString message;
    // The text passed the streaming read's limits.
    if (!GuardedXml::setContent(&parsed, bytes, &message) || parsed.documentElement().tagName() != tagSsn) {
        BXWARNING << "clsSession: session file" << filePath << "does not parse as a document:" << message;
        return false;
    }
    document = parsed;
    root = document.documentElement();
    return true;
}

// root is a handle into document, so both are dropped together.
void clsSession::releaseDocument()
{
    root = QDomElement();
    document = QDomDocument();
}

// The returned document is a handle to the same tree and keeps it alive after the member is
// released. It is null when the text could not be opened.
QDomDocument clsSession::parsedDocument()
{
    openDocument();
    const QDomDocument parsed = document;
    releaseDocument();
    return parsed;
}

// Takes over the text just written to filePath without reading it back, and scores it. If that
// text does not pass the parser, the file itself is read instead, with its usual fallback to the
// live copy.
void clsSession::adoptWritten(const QByteArray &bytes)
{
    Content content;
    QString error;
    if (!readContent(bytes, &content, &error)) {
        loadDocument(true, true);
        return;
    }
    readStamp = stampOf(filePath);
    liveCopyStamp = stampOf(liveCopyOf(filePath));
    xmlFingerprint = fingerprint(true, bytes);
    // The tables now rest on the session file, so a remembered live copy must not count in later
    // comparisons.
    liveFingerprint.clear();
    valid = true;
    fromLiveCopy = false;
    loadProblem.clear();
    everRead = true;
    adoptContent(content, true);
    // Just written: a later write within the stamps' resolution must still
    // be seen, so the next access compares the content.
    racy = true;
}

// The cheap check made before reading the tables: as long as the stamps hold, no file is opened.
// Returns true when the tables were rebuilt, so values taken from them earlier may be out of date.
bool clsSession::refresh(bool score)
{
    // The live copy is looked at only while the tables do not come from the session file;
    // otherwise a change to it has no effect.
    const bool stampsHold = stampOf(filePath) == readStamp &&
                            (valid && !fromLiveCopy ? true : stampOf(liveCopyOf(filePath)) == liveCopyStamp);
    if (everRead && !racy && stampsHold && (!score || scoredGeneration == generation))
        return false;
    return loadDocument(false, score);
}

// A refresh that finds nothing new builds no tables, hence the forced load if they are still
// marked as not current. It may rebuild questionInfo, so references into it must not be held
// across this call.
void clsSession::ensureQuestionInfo()
{
    refresh();
    if (!questionInfoCurrent)
        loadDocument(true, false);
}

// The ending is matched with case: "a.xml" gives "a", while a name with another ending is returned
// whole.
QString clsSession::fileStem() const
{
    QString name = QFileInfo(filePath).fileName();
    if (name.endsWith(QLatin1String(".xml")))
        name.chop(4);
    return name;
}

QString clsSession::imageFolder() const
{
    // Screenshots live in the course folder's "Images"; a course without a
    // given folder is the one above the session file's folder.
    QString course = courseFolder.trimmed();
    // The folder is taken twice: "/c/Math/Data/a.xml" gives "/c/Math/Data" and then "/c/Math", so
    // the images are looked for in "/c/Math/Images".
    if (course.isEmpty())
        course = QFileInfo(QFileInfo(filePath).absolutePath()).absolutePath();
    return QDir(course).absoluteFilePath(QStringLiteral("Images"));
}

void clsSession::parseQuestionInfo()
{
    // The tables are rebuilt with every read of the file.
    ensureQuestionInfo();
}

// Fills three tables: questionOrder maps the running number to the file's idx, and questionInfo
// and responseDistribution are keyed by idx. It reads anyPoints and totalPointsPossible, which is
// why scoreContent() calls it last.
void clsSession::buildQuestionInfo(const Content &content)
{
    responseDistribution.clear();
    questionOrder.clear();
    questionInfo.clear();
    activeQuestionCount = 0;

    const QString stem = fileStem();
    const QString images = imageFolder();
    // Numbers start at 1 and follow the file's order, deleted questions included. Questions with
    // idx 3, 5 and 9 get the numbers 1, 2 and 3.
    int number = 0;
    for (const Question &p : content.questions) {
        const QString upperType = p.upperType();
        const QString idxText = p.attribute(tagIdx).trimmed();
        const QString cans = p.attribute(tagCans).trimmed();
        // A BLANK key question has no correct answer, yet keeps its points.
        const QString correct = isBlankKey(cans)                   ? QString()
                                : upperType == QLatin1String("MC") ? toChoiceLetter(cans)
                                                                   : cans;

        // Each property is a list with one text, which getters read with value(0); an unknown key
        // then gives an empty text instead of failing.
        QHash<QString, QStringList> info;
        info.insert(QStringLiteral("isAnonymous"), {p.attribute(tagIsap).trimmed()});
        info.insert(QStringLiteral("StopTime"), {p.attribute(tagStp).trimmed()});
        info.insert(QStringLiteral("Type"), {p.attribute(tagQType, QStringLiteral("MC")).trimmed()});
        info.insert(QStringLiteral("quuid"), {p.attribute(tagQuuid).trimmed()});
        info.insert(QStringLiteral("isSelfPaced"), {p.attribute(tagIsspp).trimmed()});
        info.insert(QStringLiteral("SigDigits"), {sigText(p.attribute(tagSig).trimmed())});
        info.insert(QStringLiteral("Name"), {p.attribute(tagQn).trimmed()});
        info.insert(QStringLiteral("StartTime"), {p.attribute(tagStrt).trimmed()});
        info.insert(QStringLiteral("isDeleted"),
                    {p.attribute(tagIsDel, QStringLiteral("N")).trimmed().toUpper()});
        const QString answerPoints = p.attribute(tagAnspt, QStringLiteral("0")).trimmed();
        info.insert(QStringLiteral("CorrectAnswerPoints"), {answerPoints});
        info.insert(QStringLiteral("CorrectAnswer"), {correct});
        // Image names use idx, not the running number: stem "a" and idx 5 give "a_C5.jpg" for the
        // chart and "a_Q5.jpg" for the desktop. Whether the files exist is not checked here.
        info.insert(QStringLiteral("chartImage"), {images + QLatin1Char('/') + stem + QLatin1String("_C") +
                                                   idxText + QLatin1String(".jpg")});
        info.insert(QStringLiteral("desktopImage"), {images + QLatin1Char('/') + stem + QLatin1String("_Q") +
                                                     idxText + QLatin1String(".jpg")});

        // Responses and their share of the question's votes.
        QList<QPair<QString, QStringList>> responses;
        // Typed questions name their responses in respR elements, the others in the question's own
        // attributes, where the prefix is taken off to leave the choice.
        if (isTypedType(upperType)) {
            responses.reserve(p.responses.size());
            for (const Response &item : p.responses)
                responses.append({item.s, splitResponseValue(item.cp)});
        } else {
            for (const auto &attribute : p.respAttributes) {
                QString answer = attribute.first;
                answer.remove(respPrefix);
                responses.append({answer, splitResponseValue(attribute.second)});
            }
        }
        // The total has to be complete before any share can be worked out. Counts of 3 and 1 give
        // a total of 4 and the percentages 75 and 25; a count of 0 gives "0.00" and never divides.
        double total = 0;
        for (const auto &response : qAsConst(responses))
            total += toNumber(response.second.value(0));
        const int idx = idxText.toInt();
        QHash<QString, QHash<QString, QString>> distribution;
        distribution.reserve(responses.size());
        for (const auto &response : qAsConst(responses)) {
            const double count = toNumber(response.second.value(0));
            QHash<QString, QString> entry;
            entry.insert(QStringLiteral("VoteCount"), response.second.value(0).trimmed());
            entry.insert(QStringLiteral("Percentage"), count > 0 && total > 0
                                                           ? QString::number(count / total * 100, 'g', 6)
                                                           : QStringLiteral("0.00"));
            // A value without a second part carries no points and is shown as 0.
            entry.insert(QStringLiteral("Points"),
                         response.second.size() < 2 ? QStringLiteral("0") : response.second.at(1).trimmed());
            distribution.insert(response.first, entry);
        }
        // A question without responses gets no entry, so getResponseDistribution() returns an
        // empty map for it.
        if (!distribution.isEmpty())
            responseDistribution.insert(idx, distribution);

        // Vote counts: a question with correct answers splits its answered
        // votes into right and wrong; any of several correct answers counts.
        const CorrectAnswers correctAnswers(upperType, uint(sigFigures(p.attribute(tagSig))), correct);
        int responseCount = 0;
        int correctCount = 0;
        int incorrectCount = 0;
        int participants = 0;
        for (const Vote &v : p.votes) {
            ++participants;
            const QString answer = v.values[VoteAns].trimmed();
            if (answer.isEmpty())
                continue;
            // With a correct answer, ResponseCount stays 0 and the answers are split instead. For
            // ten votes of which two are blank and five are right, the counts are 5 correct, 3
            // incorrect and 10 participants.
            if (correct.isEmpty())
                ++responseCount;
            else if (correctAnswers.matches(answer))
                ++correctCount;
            else
                ++incorrectCount;
        }
        const double average = participants * anyPoints;
        const double percentage = totalPointsPossible > 0 ? average / totalPointsPossible * 100 : 0;
        // The correct-answer points are added whenever the key attribute has text. That includes a
        // BLANK key, so cans is tested here and not correct, which is empty in that case.
        double possible = toNumber(p.attribute(tagAnypt));
        if (!cans.isEmpty())
            possible += toNumber(answerPoints);
        info.insert(QStringLiteral("ResponseCount"), {QString::number(responseCount)});
        info.insert(QStringLiteral("CorrectResponseCount"), {QString::number(correctCount)});
        info.insert(QStringLiteral("InCorrectResponseCount"), {QString::number(incorrectCount)});
        info.insert(QStringLiteral("TotalParticipants"), {QString::number(participants)});
        info.insert(QStringLiteral("Average"), {twoDecimals(average)});
        info.insert(QStringLiteral("Percentage"), {twoDecimals(percentage)});
        info.insert(QStringLiteral("PointsPossible"), {twoDecimals(possible)});

        // If two questions share an idx, the later one replaces the properties of the earlier one,
        // and both running numbers lead to it.
        questionInfo.insert(idx, info);
        questionOrder.insert(++number, idx);
    }
    questionInfoCurrent = true;
}

// Deletes by renaming to "x" plus the file name in the same folder, so the content is kept. The
// tables of this object are not changed. On false the session file is still under its own name, or
// there was none.
bool clsSession::deleteFile()
{
    const QFileInfo info(filePath);
    const QDir folder = info.absoluteDir();
    const QString deleted = folder.absoluteFilePath(QLatin1Char('x') + info.fileName());
    // Without a file to rename, an earlier deleted copy is not thrown away.
    if (!info.exists()) {
        BXWARNING << "clsSession: no session file to delete at" << filePath;
        return false;
    }
    // An earlier deleted copy is moved aside, not removed, until this
    // session's own rename has succeeded.
    QString aside;
    if (QFileInfo::exists(deleted)) {
        // The empty name makes the loop run at least once; it then tries .old0, .old1 and so on
        // until a free name is found.
        for (int i = 0; aside.isEmpty() || QFileInfo::exists(aside); ++i)
            aside = deleted + QStringLiteral(".old%1").arg(i);
        if (!QFile::rename(deleted, aside)) {
            BXWARNING << "clsSession: could not move the earlier deleted copy" << deleted << "aside";
            return false;
        }
    }
    // QFile::rename() does not overwrite an existing file, so the earlier copy had to be moved
    // away first. If this rename fails, that copy is put back under its old name.
    if (!QFile::rename(filePath, deleted)) {
        BXWARNING << "clsSession: could not rename" << filePath << "to" << deleted;
        if (!aside.isEmpty() && !QFile::rename(aside, deleted))
            BXWARNING << "clsSession: the earlier deleted copy stays at" << aside;
        return false;
    }
    // The session is already deleted at this point, so a copy that cannot be removed is logged and
    // the result is still true.
    if (!aside.isEmpty() && !QFile::remove(aside))
        BXWARNING << "clsSession: could not remove the earlier deleted copy" << aside;
    return true;
}

// ---- question level --------------------------------------------------------

int clsSession::findQuestion(int number) const
{
    // An unknown number gives 0, which could also be a real idx. Callers that must tell the two
    // apart ask questionOrder.contains() first.
    return questionOrder.value(number, 0);
}

// An unknown number reads as "MC", the same type a question without a type attribute gets.
QString clsSession::getQuestionType(uint number)
{
    ensureQuestionInfo();
    if (!questionOrder.contains(int(number)))
        return QStringLiteral("MC");
    return questionInfo.value(findQuestion(int(number))).value(QStringLiteral("Type")).value(0);
}

QString clsSession::getQuestionTypeAndAnonymity(uint number, bool *anonymous)
{
    const QString type = getQuestionType(number);
    if (anonymous) {
        // getQuestionType() has just brought the tables up to date, so they are read here without
        // another refresh. An unknown question is reported as not anonymous.
        const QString flag = questionOrder.contains(int(number))
                                 ? questionInfo.value(findQuestion(int(number)))
                                       .value(QStringLiteral("isAnonymous"))
                                       .value(0)
                                       .trimmed()
                                       .toUpper()
                                 : QString();
        *anonymous = flag == flagYes;
    }
    return type;
}

// The result is a null id for an unknown number, and also when the stored text is not a valid one.
QUuid clsSession::getQuestionUuid(uint number)
{
    ensureQuestionInfo();
    if (!questionOrder.contains(int(number)))
        return QUuid();
    return QUuid(questionInfo.value(findQuestion(int(number))).value(QStringLiteral("quuid")).value(0));
}

QString clsSession::getChartImage(uint number)
{
    ensureQuestionInfo();
    if (!questionOrder.contains(int(number)))
        return QString();
    return questionInfo.value(findQuestion(int(number))).value(QStringLiteral("chartImage")).value(0);
}

QString clsSession::getDesktopImage(uint number)
{
    ensureQuestionInfo();
    if (!questionOrder.contains(int(number)))
        return QString();
    return questionInfo.value(findQuestion(int(number))).value(QStringLiteral("desktopImage")).value(0);
}

// Being const, this reads the tables as the last load left them. "A|C" gives two entries. A known
// question without a correct answer gives a list with one empty text, while an unknown one gives
// an empty list.
QStringList clsSession::getCorrectAnswers(uint number) const
{
    if (!questionOrder.contains(int(number)))
        return QStringList();
    return questionInfo.value(findQuestion(int(number)))
        .value(QStringLiteral("CorrectAnswer"))
        .value(0)
        .trimmed()
        .split(QLatin1Char('|'));
}

bool clsSession::isQuestionDeleted(uint number)
{
    ensureQuestionInfo();
    if (!questionOrder.contains(int(number)))
        return false;
    return questionInfo.value(findQuestion(int(number))).value(QStringLiteral("isDeleted")).value(0) ==
           flagYes;
}

// Works from questionKeys, without the question tables. Types other than the three tested keep 16.
// If the attribute is missing, NU falls back to 8 and the AN types to 16.
int clsSession::getSigCharacters(uint number)
{
    refresh();
    const uint wanted = uint(findQuestion(int(number)));
    int result = 16;
    for (const QuestionKeys &p : qAsConst(questionKeys)) {
        // A question without idx is compared as 9999, so it is not mistaken for idx 0.
        if ((p.hasIdx ? p.idx : QStringLiteral("9999")).toUInt() != wanted)
            continue;
        if (p.type == QLatin1String("NU"))
            result = sigFigures(p.hasSig ? p.sig : QStringLiteral("8"));
        else if (p.type == QLatin1String("AN") || p.type == QLatin1String("AN_QUIZ"))
            result = sigFigures(p.hasSig ? p.sig : QStringLiteral("16"));
    }
    return result;
}

// Counts distinct idx values that are not deleted, from the tables as they stand; no refresh is
// made. The count is also stored in activeQuestionCount.
int clsSession::getQuestionCount()
{
    int count = 0;
    for (auto it = questionInfo.cbegin(); it != questionInfo.cend(); ++it) {
        if (it.value().value(QStringLiteral("isDeleted")).value(0) != flagYes)
            ++count;
    }
    activeQuestionCount = count;
    return count;
}

// The keys are upper-case IDs in long form. When a remote has several votes in the question, the
// last one in the file wins. Blank answers are included, so an entry does not mean that an answer
// was given.
QHash<QString, QString> clsSession::getFinalAnswers(uint number) const
{
    QHash<QString, QString> answers;
    const QString wanted = QString::number(findQuestion(int(number)));
    for (const QuestionKeys &p : questionKeys) {
        if ((p.hasIdx ? p.idx : QStringLiteral("999999")) != wanted)
            continue;
        for (const auto &vote : p.finalAnswers)
            answers.insert(longFormOf(vote.first.toUpper()), vote.second);
    }
    return answers;
}

// Fills a list whose meaning lies in the positions, 13 of them even for an unknown number; the
// empty entries hold their places and must stay. Both pointers must be valid. The result is true
// in either case.
bool clsSession::getQuestionProperties(uint number, QStringList *values, QStringList *correctAnswers)
{
    values->clear();
    correctAnswers->clear();
    ensureQuestionInfo();
    const bool known = questionOrder.contains(int(number));
    const QHash<QString, QStringList> info =
        known ? questionInfo.value(findQuestion(int(number))) : QHash<QString, QStringList>();
    // The fallback applies when the question is unknown. A known question has each of these keys,
    // so an empty attribute there comes back as empty text.
    auto value = [&info](const char *key, const QString &fallback) {
        const auto it = info.constFind(QLatin1String(key));
        return it == info.cend() ? fallback : it.value().value(0);
    };
    const QString none;
    *values << value("isSelfPaced", QStringLiteral("N")) << value("CorrectAnswerPoints", none) << none
            << value("Name", none) << none << value("StopTime", none) << value("StartTime", none)
            << value("SigDigits", none) << value("isAnonymous", QStringLiteral("N"))
            << value("isDeleted", QStringLiteral("N")) << value("Type", QStringLiteral("MC"))
            << value("quuid", none) << none;
    // Added as one text, with several answers still joined by "|"; getCorrectAnswers() is the
    // method that splits them.
    if (known)
        *correctAnswers << info.value(QStringLiteral("CorrectAnswer"));
    return true;
}

// Turns the stored texts into numbers for each answer. If answerOrder is given, the answers are
// appended to it with the most votes first; it is not cleared before.
QMap<QString, QMap<QString, double>> clsSession::getResponseDistribution(uint number,
                                                                         QStringList *answerOrder)
{
    ensureQuestionInfo();
    QMap<QString, QMap<QString, double>> result;
    if (!questionOrder.contains(int(number)))
        return result;
    const auto entry = responseDistribution.constFind(findQuestion(int(number)));
    if (entry == responseDistribution.cend())
        return result;
    for (auto it = entry->cbegin(); it != entry->cend(); ++it) {
        QMap<QString, double> values;
        for (const char *key : {"Percentage", "VoteCount", "Points"})
            values.insert(QLatin1String(key), toNumber(it.value().value(QLatin1String(key))));
        result.insert(it.key(), values);
    }
    if (answerOrder) {
        // The map sorts counts upwards, so it is walked from the end. Votes of 3 for a, 5 for b
        // and 3 for c give the order b, a, c, because equal counts keep the alphabetical order of
        // result.
        QMap<double, QStringList> byCount;
        for (auto it = result.cbegin(); it != result.cend(); ++it)
            byCount[it.value().value(QStringLiteral("VoteCount"))].append(it.key());
        for (auto it = byCount.cend(); it != byCount.cbegin();) {
            --it;
            *answerOrder << it.value();
        }
    }
    return result;
}

// ---- session level ---------------------------------------------------------

QString clsSession::getSessionName()
{
    refresh();
    const QString name = sessionAttributes.value(tagSsnn, sessionName);
    if (!name.trimmed().isEmpty())
        sessionName = name;
    // The default name follows the session's place in the list: stored once,
    // it stays when an older session is deleted. A damaged file, or one read
    // from its live copy, is left as it is; a file that refused it once is
    // not rewritten at every read.
    else if (valid && !fromLiveCopy && !defaultNameRefused)
        defaultNameRefused = !setSessionName(sessionName);
    return sessionName;
}

// A missing or blank attribute gives a null id. The member is set anew at each call, so it follows
// the file.
QUuid clsSession::getSessionUuid()
{
    refresh();
    const QString uuid = sessionAttributes.value(tagSuuid).trimmed();
    sessionUuid = uuid.isEmpty() ? QUuid() : QUuid(uuid);
    return sessionUuid;
}

bool clsSession::isSelfPaced()
{
    refresh();
    return sessionAttributes.value(tagSpp, QStringLiteral("false")).trimmed().toUpper() ==
           QLatin1String("TRUE");
}

namespace {
// The file name's "yyMMddhhmm": from its second character to its first ".",
// after the "x" that marks a deleted session.
QString nameStamp(const QString &path)
{
    // "L2403051430.xml" and its deleted form "xL2403051430.xml" both give "2403051430": the "x"
    // goes first, then the leading character and everything from the first dot on.
    QString name = QFileInfo(path).fileName();
    if (name.startsWith(QLatin1Char('x')))
        name.remove(0, 1);
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name.mid(1) : name.mid(1, dot - 1);
}
} // namespace

// Six digits, "yyMMdd". The creation stamp in the file has priority; the file name is used only
// when that is blank.
QString clsSession::getRawDate()
{
    refresh();
    const QString created = sessionAttributes.value(tagCdts).trimmed();
    return (created.isEmpty() ? nameStamp(filePath) : created).left(6);
}

QString clsSession::getSessionDate()
{
    return QStringLiteral("20") + getRawDate();
}

namespace {
// Two-digit years are read as 20xx, so "240305" is 5 March 2024. Text that does not hold numbers
// gives an invalid date, which turns into an empty text when shown.
QDate rawToDate(const QString &raw)
{
    return QDate(QString(QStringLiteral("20") + raw.left(2)).toInt(), raw.mid(2, 2).toInt(),
                 raw.right(2).toInt());
}
} // namespace

QString clsSession::getSessionDateShort()
{
    // Formatted once and kept. computeScores() clears it, so after a change of locale the text is
    // right again from the next scoring on.
    if (dateShort.isEmpty()) {
        const QDate date = rawToDate(getRawDate());
        log(QStringLiteral("Actual Date:") + date.toString(Qt::TextDate));
        dateShort = QLocale().toString(date, QLocale::ShortFormat);
    }
    log(dateShort);
    return dateShort;
}

QString clsSession::getSessionDateLong()
{
    if (dateLong.isEmpty()) {
        const QDate date = rawToDate(getRawDate());
        log(QStringLiteral("Actual Date:") + date.toString(Qt::TextDate));
        dateLong = QLocale().toString(date, QLocale::LongFormat);
    }
    return dateLong;
}

QString clsSession::getRawStartTime()
{
    refresh();
    // Converted old logs carry only "yyMMdd" in cdts; their time of day is in
    // the file name.
    const QString created = sessionAttributes.value(tagCdts).trimmed();
    // "2403051430" has its time in the last four digits and gives "14:30:00". "240305" is shorter
    // than ten characters, so the time comes from the file name instead.
    const QString hhmm = (created.size() >= 10 ? created : nameStamp(filePath)).right(4);
    return hhmm.left(2) + QLatin1Char(':') + hhmm.right(2) + QLatin1String(":00");
}

QString clsSession::getStartTime()
{
    if (startTime.isEmpty())
        startTime = QTime::fromString(getRawStartTime(), QStringLiteral("hh:mm:ss")).toString(Qt::TextDate);
    return startTime;
}

QString clsSession::getSessionTime()
{
    // Minutes keep two digits: "10:02 AM", never "10:2 AM".
    if (sessionTime.isEmpty())
        sessionTime = QTime::fromString(getRawStartTime(), QStringLiteral("hh:mm:ss"))
                          .toString(QStringLiteral("h:mm AP"));
    return sessionTime;
}

QString clsSession::getParticipationRequirement()
{
    refresh();
    // A stored requirement is returned as it is, even when empty; only a missing one is worked out
    // below.
    const auto requirement = sessionAttributes.constFind(tagMinPartS);
    if (requirement != sessionAttributes.cend())
        return requirement.value();
    // Without questions there is nothing to divide by.
    if (questionInfo.isEmpty())
        return QString();
    // The bands are wide because computeMinReply() rounds down. 75% of 10 questions is stored as
    // 7, which reads back as 70 and still falls between 69 and 89. A value outside the bands gives
    // an empty text.
    const double r = double(minReply) / double(questionInfo.size()) * 100;
    if (r > 69 && r < 89)
        return QStringLiteral("at least 75% of the questions");
    if (r > 89 && r < 95)
        return QStringLiteral("all but one question");
    if (r > 1 && r < 39)
        return QStringLiteral("at least one question");
    if (r > 39 && r <= 50)
        return QStringLiteral("at least 50% of the questions");
    if (r > 95 && r <= 100)
        return QStringLiteral("100% of questions");
    return QString();
}

// ---- scores and remotes ----------------------------------------------------

namespace {
// The score table is keyed by the ID as the file writes it, so the long form is tried first and
// then the short one. A remote found in neither has 0 points.
double scoreOf(const QHash<QString, QHash<QString, double>> &scores, const QString &clickerId,
               const char *key)
{
    auto it = scores.constFind(clsSession::formatClickerId(clickerId));
    if (it == scores.cend())
        it = scores.constFind(clsSession::formatClickerIdShort(clickerId));
    return it == scores.cend() ? 0 : it.value().value(QLatin1String(key));
}
} // namespace

// This and the two getters below read what the last scoring left and do not look at the file, so
// computeScores() has to run first for current values. The total contains participation if the
// remote earned it.
double clsSession::getStudentTotalScore(const QString &clickerId) const
{
    return scoreOf(studentScores, clickerId, "totalScore");
}

double clsSession::getStudentPerfPoints(const QString &clickerId) const
{
    return scoreOf(studentScores, clickerId, "PerfPoints");
}

double clsSession::getStudentPartPoints(const QString &clickerId) const
{
    return scoreOf(studentScores, clickerId, "PartPoints");
}

// Counts remotes with at least one answered vote in a question that is not deleted; a remote that
// sent only blanks has no score entry.
int clsSession::getNumberOfStudents() const
{
    return studentScores.size();
}

bool clsSession::isClickerCounted(const QString &clickerId) const
{
    return studentScores.contains(clickerId) && !loanedClickers.contains(clickerId);
}

// responding keeps the IDs as they were passed in. A blank vote or one in a deleted question
// counts as responding too. The result is true only for two or more responding remotes, while the
// list is filled in either case.
bool clsSession::getResponseCountsForClickers(const QStringList &clickerIds, QStringList *responding) const
{
    responding->clear();
    for (const QString &id : clickerIds) {
        if (votingClickers.contains(formatClickerId(id)))
            responding->append(id);
    }
    return responding->size() > 1;
}

QHash<QString, QString> clsSession::getLoanedClickers() const
{
    return loanedClickers;
}

// Borrowers are keyed in lower case and the IDs stand without "#": a loan of #00001A2B to "S12" is
// found under "s12" as "00001A2B". The reference is into this session, and its content is rebuilt
// by the first call after a new scoring.
QMap<QString, QStringList> &clsSession::getLoanedClickersByBorrower()
{
    // Built once per scoring: the gradebook and the exports ask for every
    // student of every session, and the loans change only when it rescores.
    if (loansByBorrowerBuilt && loansByBorrowerGeneration == scoredGeneration)
        return loansByBorrower;
    loansByBorrower.clear();
    for (auto it = loanedClickers.cbegin(); it != loanedClickers.cend(); ++it) {
        QString id = it.key();
        id.remove(QLatin1Char('#'));
        loansByBorrower[it.value().toLower()].append(id);
    }
    loansByBorrowerBuilt = true;
    loansByBorrowerGeneration = scoredGeneration;
    return loansByBorrower;
}

double clsSession::getParticipationPoints() const
{
    return participationPoints;
}

// Zero or less in the file means that there is no cap, and is reported as 0.
double clsSession::getPerformanceMaxPoints() const
{
    return performanceMaxPoints > 0 ? performanceMaxPoints : 0;
}

double clsSession::getPerformancePointsPossible() const
{
    const double possible = totalPointsPossible - participationPoints;
    return performanceMaxPoints > 0 ? std::min(possible, performanceMaxPoints) : possible;
}

double clsSession::getTotalPointsPossible() const
{
    return totalPointsPossible;
}

double clsSession::getCorrectAnswerPoints() const
{
    return correctAnswerPoints;
}

int clsSession::getMinReply() const
{
    return minReply;
}

// Scores first if the file changed, then hands out the averages. Either pointer may be null.
double clsSession::getAverageScores(double *performance, double *participation)
{
    computeScores();
    if (performance)
        *performance = averagePerformance;
    if (participation)
        *participation = averageParticipation;
    return averageTotal;
}

// Works from the averages as they stand and does not rescore, so getAverageScores() should come
// before it. The tests for possible points keep a session that can give none from dividing by
// zero; its percentages stay at the 0 set by reset().
double clsSession::getAveragePercentages(double *performance, double *participation)
{
    const double result =
        averageTotal > 0 && totalPointsPossible > 0 ? averageTotal / totalPointsPossible * 100 : 0;
    if (averagePerformance > 0 && performancePointsPossible > 0)
        performancePercentage = averagePerformance / performancePointsPossible * 100;
    if (averageParticipation > 0 && participationPoints > 0)
        participationPercentage = averageParticipation / participationPoints * 100;
    if (performance)
        *performance = performancePercentage;
    if (participation)
        *participation = participationPercentage;
    return result;
}

// ---- scoring ---------------------------------------------------------------

void clsSession::computeScores()
{
    // Scoring is a function of the file's text: the tables stand while the
    // text they were scored from does. The date texts follow the locale.
    dateShort.clear();
    startTime.clear();
    // Costs no parse when the text is unchanged and already scored.
    refresh(true);
}

// Each remote's long form and answer table, looked up once, not at every one
// of its votes. A vote with an ID records the remote as voting and its vote
// attributes in the question's votes.
struct clsSession::Remotes
{
    struct Remote
    {
        QString longId;
        // Points into the session's clickerAnswers and is set at the remote's first vote in a
        // counted question. It is the reason why a Remotes object must not outlive the scoring run
        // it was made for.
        QMap<int, ClickerAnswer> *answers = nullptr;
    };

    explicit Remotes(clsSession *session) : session(session) {}

    // Keyed by the ID as the file writes it, so "1A2B" and "#1A2B" are two entries with the same
    // long form. The first sight of an ID also marks the remote as voting. A blank ID gets an
    // entry with an empty long form.
    Remote &of(const QString &idText)
    {
        auto it = cache.find(idText);
        if (it == cache.end()) {
            Remote remote;
            const QString id = idText.trimmed();
            if (!id.isEmpty()) {
                remote.longId = session->longFormOf(id);
                session->votingClickers.insert(remote.longId, QString());
            }
            it = cache.insert(idText, remote);
        }
        return it.value();
    }

    // The values are stored trimmed and in the order of VoteValue, which readers of questionVotes
    // depend on. A later vote of the same remote replaces the earlier one; a vote without an ID is
    // left out.
    void recordVote(QMap<QString, QStringList> &votes, const QString &idText, const Vote &v)
    {
        const Remote &remote = of(idText);
        if (remote.longId.isEmpty())
            return;
        QStringList attributes;
        attributes.reserve(VoteValues);
        for (const QString &value : v.values)
            attributes << value.trimmed();
        votes.insert(remote.longId, attributes);
    }

    clsSession *session;
    QHash<QString, Remote> cache;
};

// Runs in a fixed order: clear, take the session's limits, score the questions, apply the cap, add
// participation, and build the question tables from the finished totals.
void clsSession::scoreContent(const Content &content)
{
    reset();
    totalPointsPossible = 0;
    deletedQuestions.clear();

    participationPoints = toNumber(content.root.value(tagPart));
    performanceMaxPoints = toNumber(content.root.value(tagPerf));
    minReply = content.root.value(tagMinrep).trimmed().toInt();

    Remotes remotes(this);
    for (const Question &p : content.questions) {
        const int idx = p.attribute(tagIdx).trimmed().toInt();
        if (p.attribute(tagIsDel, QStringLiteral("N")).toUpper().trimmed() == flagYes)
            recordDeletedQuestion(p, idx, remotes);
        else
            scoreCountedQuestion(p, idx, remotes);
    }

    // The cap is compared before participation is added, since it limits performance alone. With
    // 40 points from questions, a cap of 30 and 5 for participation, the total is 35 and the
    // performance part 30.
    if (performanceMaxPoints > 0 && performanceMaxPoints < totalPointsPossible)
        totalPointsPossible = performanceMaxPoints;
    totalPointsPossible += participationPoints;
    // Needs the finished answer count of every remote, so it cannot be done while questions are
    // still being scored.
    addParticipation();
    performancePointsPossible = totalPointsPossible - participationPoints;
    buildQuestionInfo(content);
}

// A cap of zero or less means none. It is applied to single votes and again to running totals,
// because votes below the cap can exceed it together.
double clsSession::capped(double points) const
{
    return performanceMaxPoints > 0 ? std::min(points, performanceMaxPoints) : points;
}

// A deleted question earns nothing and adds nothing to the possible points;
// its votes are kept.
void clsSession::recordDeletedQuestion(const Question &p, int idx, Remotes &remotes)
{
    deletedQuestions.insert(idx, true);
    QMap<QString, QStringList> &votes = questionVotes[idx];
    for (const Vote &v : p.votes)
        remotes.recordVote(votes, v.values[VoteId], v);
    // The entry was created by the lookup above; without votes it is taken out again, so that a
    // key in questionVotes means there are votes.
    if (votes.isEmpty())
        questionVotes.remove(idx);
}

// Scores one question in three steps: load the points per response into AnswerPoints, go through
// the votes, and then add what the question could give to the possible total.
void clsSession::scoreCountedQuestion(const Question &p, int idx, Remotes &remotes)
{
    deletedQuestions.insert(idx, false);
    // A member that the next question overwrites. It must be set before takeAnyPoints() and the
    // possible points below, as both read it.
    correctAnswerPoints = toNumber(p.attribute(tagAnspt, QStringLiteral("0.00")));
    // The points an answer earns, by the file's response values; the correct
    // answers are not consulted, the points already hold them.
    AnswerPoints points(p.upperType(), uint(sigFigures(p.attribute(tagSig))), p.has(tagAnypt),
                        toNumber(p.attribute(tagAnypt)));
    if (points.isTyped()) {
        for (const Response &item : p.responses)
            points.addTyped(item.ls, item.cp);
    } else {
        for (const auto &attribute : p.respAttributes)
            points.addChoice(attribute.first, attribute.second);
    }
    const QString cans = p.attribute(tagCans).trimmed();

    double highest = 0;
    int answered = 0;
    int votesSeen = 0;
    double earnedSum = 0;
    QMap<QString, QStringList> &votes = questionVotes[idx];
    for (const Vote &v : p.votes) {
        const QString &idText = v.values[VoteId];
        remotes.recordVote(votes, idText, v);
        Remotes::Remote &remote = remotes.of(idText);
        const QString &answer = v.values[VoteAns];
        const QString trimmedAnswer = answer.trimmed();
        const bool isAnswered = !trimmedAnswer.isEmpty();
        const bool anonymous = trimmedAnswer.compare(anonymousAnswer, Qt::CaseInsensitive) == 0;
        double earned = 0;
        if (isAnswered) {
            ++answered;
            const QString lentTo = v.values[VoteLto].trimmed();
            // A loan is noted only with an answered vote. A vote without an ID files its loan
            // under "#00000000".
            if (!lentTo.isEmpty())
                loanedClickers.insert(remote.longId.isEmpty() ? formatClickerId(QString()) : remote.longId,
                                      lentTo);
            const double given = points.of(answer, anonymous);
            // Taken before the cap, because the possible total is limited once, after the last
            // question.
            highest = std::max(highest, given);
            earned = capped(given);
            addAnsweredVote(idText, earned);
        }
        // A record is made for blank votes as well, shown as "(NR)", so a missing record means
        // that the remote cast no vote here.
        ClickerAnswer record;
        if (!isAnswered)
            record.answer = QStringLiteral("(NR)");
        else if (anonymous)
            record.answer = QStringLiteral("-NA-");
        else
            record.answer = trimmedAnswer;
        record.points = earned;
        record.correctAnswer = isBlankKey(cans) ? QString() : cans;
        if (points.isNumeric() && isAnswered)
            record.formattedAnswer = numericKey(trimmedAnswer, points.figures());
        if (!remote.answers)
            remote.answers = &clickerAnswers[idText];
        // A second vote of the same remote in this question replaces the record of the first.
        remote.answers->insert(idx, record);
        ++votesSeen;
        earnedSum += earned;
    }
    if (votes.isEmpty())
        questionVotes.remove(idx);
    // Questions without votes get no entry, which keeps them apart from questions where nobody
    // answered; those have a count of 0.
    if (votesSeen > 0) {
        answeredCounts.insert(idx, answered);
        questionPerfPoints[idx] += earnedSum;
    }

    // Must come before the possible points, which use anyPoints as updated by this question.
    takeAnyPoints(p, points);

    // What the question can give: an anonymous one only what answering at
    // all earns; a BLANK key question its correct-answer points as well,
    // though no answer earns them.
    const bool anonymousQuestion = p.attribute(tagIsap).trimmed().toUpper() == flagYes;
    // Say a correct answer gives 2 points and answering at all gives 1. If the best vote earned 1,
    // the question still adds 1 + 2 = 3; if the file grants some answer 5, it adds 5. Without a
    // key, the best vote decides alone.
    if (anonymousQuestion && points.hasAnyPoints())
        totalPointsPossible += std::max(highest, points.questionAnyPoints());
    else if (cans.isEmpty() || anyPoints + correctAnswerPoints <= highest)
        totalPointsPossible += highest;
    else
        totalPointsPossible += anyPoints + correctAnswerPoints;
}

// An answered vote's points go to its remote's entry, as the file writes the
// ID; participation comes after the last question.
void clsSession::addAnsweredVote(const QString &idText, double earned)
{
    // Entries are keyed by the ID as the file writes it, which is why scoreOf() tries two forms.
    auto entry = studentScores.find(idText);
    if (entry == studentScores.end()) {
        QHash<QString, double> scores;
        scores.insert(QStringLiteral("totalScore"), earned);
        scores.insert(QStringLiteral("PartPoints"), 0);
        scores.insert(QStringLiteral("responseCount"), 1);
        scores.insert(QStringLiteral("PerfPoints"), earned);
        studentScores.insert(idText, scores);
        return;
    }
    // The running total is capped at each step: with a cap of 10, a total of 8 and a vote worth 4
    // give 10. PerfPoints follows the total here and stays without participation later.
    const double total = capped(entry->value(QStringLiteral("totalScore")) + earned);
    entry->insert(QStringLiteral("totalScore"), total);
    entry->insert(QStringLiteral("PartPoints"), 0);
    entry->insert(QStringLiteral("responseCount"), entry->value(QStringLiteral("responseCount")) + 1);
    entry->insert(QStringLiteral("PerfPoints"), total);
}

// The points for answering at all, kept across questions: the question's
// anypt, or else what its response values give beyond the correct answer's
// points.
void clsSession::takeAnyPoints(const Question &p, const AnswerPoints &points)
{
    if (points.hasAnyPoints()) {
        anyPoints = std::max(anyPoints, points.questionAnyPoints());
        return;
    }
    QStringList values;
    if (points.isTyped()) {
        for (const Response &item : p.responses)
            values << item.cp;
    } else {
        // By name, the writer's order.
        QMap<QString, QString> byName;
        for (const auto &attribute : p.respAttributes) {
            // The list holds names that begin with the shorter "resp" as well; those without the
            // full prefix are no choices and are left out.
            if (attribute.first.startsWith(respPrefix))
                byName.insert(attribute.first, attribute.second);
        }
        values = byName.values();
    }
    for (const QString &value : qAsConst(values)) {
        const QStringList parts = splitResponseValue(value);
        // A value that holds a count but no points says nothing about what answering earns.
        if (parts.size() < 2)
            continue;
        const double q = toNumber(parts.at(1));
        // Starting from 0 with 2 points for a correct answer, a response worth 3 leaves 1 for
        // answering at all. A response worth 1 would leave less than nothing, so its own value is
        // taken.
        if (q > anyPoints)
            anyPoints = correctAnswerPoints > 0 && q - correctAnswerPoints > 0 ? q - correctAnswerPoints : q;
    }
}

// Participation after the cap: the cap limits performance points only. A
// remote below the minimum reply keeps its entry as it is.
void clsSession::addParticipation()
{
    for (auto it = studentScores.begin(); it != studentScores.end(); ++it) {
        QHash<QString, double> &entry = it.value();
        // With a minimum of 3, a remote with two answers keeps its score and gets no
        // participation. One with three answers, 8 points and a participation value of 5 ends at
        // 13. A minimum of 0 lets every entry through.
        if (entry.value(QStringLiteral("responseCount")) < double(minReply)) {
            sumTotal += entry.value(QStringLiteral("totalScore"));
            sumPerformance += entry.value(QStringLiteral("totalScore"));
        } else {
            const double performance = capped(entry.value(QStringLiteral("totalScore")));
            entry.insert(QStringLiteral("totalScore"), performance + participationPoints);
            entry.insert(QStringLiteral("PartPoints"), participationPoints);
            sumTotal += performance + participationPoints;
            sumPerformance += performance;
            sumParticipation += participationPoints;
        }
        // Read after the entry was updated, so PartPoints already holds what this remote received.
        sumPerfPoints += entry.value(QStringLiteral("PerfPoints"));
        sumPartPoints += entry.value(QStringLiteral("PartPoints"));
    }
    const int remotes = studentScores.size();
    // The averages are over remotes with an answered vote, not over the class. Without any they
    // stay at the 0 set by reset().
    if (remotes > 0) {
        averageTotal = sumTotal / remotes;
        averagePerformance = sumPerformance / remotes;
        averageParticipation = sumParticipation / remotes;
    }
}

// ---- helpers ---------------------------------------------------------------

int clsSession::computeMinReply(const QString &requirement)
{
    // For 10 questions "at least 75%" gives 7, "at least 50%" gives 5 and "all but one question"
    // gives 9; fractions are dropped. Any other text asks for one answer.
    const int q = getQuestionCount();
    int result;
    if (requirement.startsWith(QLatin1String("100")))
        result = q;
    else if (requirement.indexOf(QLatin1String("75"), 1) >= 1)
        result = q * 75 / 100;
    else if (requirement.indexOf(QLatin1String("50"), 1) >= 1)
        result = q / 2;
    else if (requirement.trimmed().compare(QLatin1String("all but one question"), Qt::CaseInsensitive) == 0)
        result = q - 1;
    else
        result = 1;
    // "All but one" of no questions would give -1.
    return std::max(result, 0);
}

// Cuts a value to the given count of figures without rounding: 2.678 to three figures is "2.67",
// and 1234.5 to two is "1200". Infinite values and NaN give an empty text.
QString clsSession::formatSignificant(double value, int significantFigures)
{
    if (!std::isfinite(value))
        return QString();
    // A count below 1 is treated as one figure, which is also how the 0 from sigFigures() for
    // unreadable text is meant to arrive here.
    const int n = significantFigures > 0 ? significantFigures : 1;
    if (value == 0)
        return QStringLiteral("0");

    // Work on the shortest decimal form of the value (what it was written
    // as), so truncation is exact: 0.29 keeps "0.29", not the binary 0.28999...
    const QString shortest = QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const int ePos = shortest.indexOf(QLatin1Char('e'));
    QString digits = shortest.left(ePos);
    digits.remove(QLatin1Char('.'));
    const int exponent = shortest.mid(ePos + 1).toInt();
    // Cut or padded to exactly n digits, so the code below can split them by position. The
    // exponent still tells where the decimal point belongs.
    digits = digits.left(n).leftJustified(n, QLatin1Char('0'));
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const double truncated =
        QString(sign + digits + QLatin1Char('e') + QString::number(exponent - n + 1)).toDouble();

    // Very small and very large values are written with an exponent of at least two digits: 1.5e15
    // to three figures is "1.50E+15". Trailing zeros stay in this form.
    if (std::fabs(truncated) < 1e-14 || std::fabs(truncated) > 1e14) {
        QString mantissa = digits.left(1);
        if (n > 1)
            mantissa += QLatin1Char('.') + digits.mid(1);
        const QString power = QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
        return sign + mantissa + QLatin1Char('E') + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
               power;
    }

    QString integer;
    QString fraction;
    // For 0.00456 to two figures the exponent is -3 and the digits are "45", so two zeros go in
    // front: "0.0045". For values of 1 and above, missing places before the point are filled with
    // zeros.
    if (exponent >= 0) {
        integer = digits.left(exponent + 1).leftJustified(exponent + 1, QLatin1Char('0'));
        fraction = digits.mid(exponent + 1);
    } else {
        integer = QStringLiteral("0");
        fraction = QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    // Trailing zeros are dropped, and the point with them if nothing is left: 2.5 to four figures
    // is "2.5".
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return sign + integer + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
}

// Applies the rule of firstChosenOf() to a question in the DOM tree.
QString clsSession::firstChosenResponse(const QDomElement &question)
{
    return firstChosenOf([&question](const QString &name) { return question.hasAttribute(name); },
                         [&question](const QString &name) { return question.attribute(name); });
}

// Gives 0 for unreadable text and otherwise a number from 1 to 16: "40" gives 16 and "-2" gives 1.
// Callers can therefore use the result as a string length.
int clsSession::sigFigures(const QString &text)
{
    // Unreadable text reads as 0 (one figure), as it always has.
    bool ok = false;
    const qlonglong figures = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    if (figures >= 1 && figures <= maxSig)
        return int(figures);
    // Anything else the program never writes: a huge count of figures would
    // ask for a string of that length.
    if (!sigOutOfRangeLogged) {
        // Set at the first such value, so a session with many of them logs one warning instead of
        // one per question and read.
        sigOutOfRangeLogged = true;
        BXWARNING << "clsSession: session file" << filePath << "gives" << text.trimmed()
                  << "significant figures; reading the nearest of 1 to" << maxSig;
    }
    return figures < 1 ? 1 : maxSig;
}

// Changes the text only if it is a number out of range, so "40" becomes "16". Empty or unreadable
// text is passed on as the file has it.
QString clsSession::sigText(const QString &text)
{
    bool ok = false;
    const qlonglong figures = text.toLongLong(&ok);
    return ok && (figures < 1 || figures > maxSig) ? QString::number(sigFigures(text)) : text;
}

// Expects the eight digits that getSessionDate() returns; a date that does not exist gives an
// empty text.
QString clsSession::formatDate(const QString &date, QLocale::FormatType format)
{
    const QDate parsed = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    return parsed.isValid() ? QLocale().toString(parsed, format) : QString();
}

QString clsSession::toChoiceLetter(const QString &answer)
{
    // Several correct letters ("A|C") are kept, each one a choice.
    if (answer.contains(QLatin1Char('|'))) {
        QStringList letters;
        const QStringList parts = answer.split(QLatin1Char('|'));
        for (const QString &part : parts) {
            // A part cannot contain "|" any more, so the call goes one level deep. Parts that are
            // no choice are dropped: "A|9|C" becomes "A|C".
            const QString letter = toChoiceLetter(part.trimmed());
            if (!letter.isEmpty())
                letters << letter;
        }
        return letters.join(QLatin1Char('|'));
    }
    static const QSet<QString> letters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                          QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("?")};
    // A letter is returned as it was given, without a change of case; comparisons later ignore the
    // case.
    if (letters.contains(answer.trimmed().toUpper()))
        return answer;
    bool ok = false;
    const int code = answer.toInt(&ok, 10);
    // Numbers from 49 to 53 stand for the choices in order: 49 gives "A", 50 gives "B" and 53
    // gives "E". Any other number gives an empty text, meaning no correct answer.
    if (ok && code >= 49 && code <= 53)
        return QString(QLatin1Char(char('A' + code - 49)));
    return QString();
}

void clsSession::log(const QString &text)
{
    writeLogDump(QtDebugMsg, QStringLiteral("clsSession: ") + text.trimmed());
}
