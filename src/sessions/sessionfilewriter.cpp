#include "sessions/sessionfilewriter.h"

#include "core/guardedxml.h"
#include "core/logs.h"
#include "engine/vote/ivoteconstants.h"
#include "sessions/answerpoints.h"
#include "sessions/sessionfilenames.h"
#include "sessions/sessionfilenumbers.h"

#include <QDomComment>
#include <QDomNamedNodeMap>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

using sessionfile::appendShortest;
using sessionfile::appendTwoDecimals;
using sessionfile::shortest;
using sessionfile::twoDecimals;

namespace {

// The room a text reserves after one of `size` bytes: an eighth more and a
// page, so that a meeting's file growing by a question rarely moves.
qint64 roomAfter(int size)
{
    return qint64(size) + size / 8 + 4096;
}

const QByteArray lineEnd = QByteArrayLiteral("\r\n");

// The answer attributes, empty, of a remote that gave none.
const QByteArray &blankTail()
{
    static const QByteArray text = []() -> QByteArray {
        QByteArray out;
        for (const QString *name : {&sessionfile::tagAns, &sessionfile::tagScr, &sessionfile::tagFanst,
                                    &sessionfile::tagAtt, &sessionfile::tagFans, &sessionfile::tagTm})
            out += ' ' + name->toUtf8() + "=\"\"";
        return out + "/>" + lineEnd;
    }();
    return text;
}

// Attribute values escaped as the DOM writes them: markup, quotes and the
// white space that attribute normalisation would otherwise fold.
void appendEscaped(QByteArray &out, const QString &value)
{
    // Most values are plain ASCII: copied as they are, without a UTF-8 copy.
    const QChar *chars = value.constData();
    const int length = value.size();
    bool plain = true;
    for (int i = 0; i < length && plain; ++i) {
        const ushort c = chars[i].unicode();
        plain = c >= 0x20 && c < 0x7f && c != '<' && c != '>' && c != '&' && c != '"';
    }
    if (plain) {
        const int at = out.size();
        out.resize(at + length);
        char *to = out.data() + at;
        for (int i = 0; i < length; ++i)
            to[i] = char(chars[i].unicode());
        return;
    }
    // Control characters other than tab and line ends have no form in XML
    // 1.0, not even as references: one in a typed answer would leave a file
    // no reader takes, so they are left out.
    QString kept;
    const QString *source = &value;
    if (std::any_of(chars, chars + length, [&](QChar c) { return !GuardedXml::isXmlChar(c.unicode()); })) {
        kept.reserve(length);
        for (int i = 0; i < length; ++i) {
            if (GuardedXml::isXmlChar(chars[i].unicode()))
                kept.append(chars[i]);
        }
        source = &kept;
    }
    const QByteArray utf8 = source->toUtf8();
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    const char *run = begin;
    for (const char *c = begin; c != end; ++c) {
        const char *replacement = nullptr;
        switch (*c) {
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '&':
            replacement = "&amp;";
            break;
        case '"':
            replacement = "&quot;";
            break;
        case '\n':
            replacement = "&#xa;";
            break;
        case '\r':
            replacement = "&#xd;";
            break;
        case '\t':
            replacement = "&#x9;";
            break;
        default:
            continue;
        }
        out.append(run, int(c - run));
        out.append(replacement);
        run = c + 1;
    }
    out.append(run, int(end - run));
}

// The answer text as written: without the white space at its ends, which
// the plain case has none of.
const QString &trimmedOrSame(const QString &value, QString &trimmed)
{
    const int length = value.size();
    if (length == 0 || (!value.at(0).isSpace() && !value.at(length - 1).isSpace()))
        return value;
    trimmed = value.trimmed();
    return trimmed;
}

char *put(char *to, const QByteArray &text)
{
    std::memcpy(to, text.constData(), size_t(text.size()));
    return to + text.size();
}

// A short piece of markup put by one move of a fixed size, not a library
// call per piece: where it is put, pieceSlack bytes of room lie past it.
constexpr int pieceSlack = 16;
struct Piece
{
    explicit Piece(const QByteArray &text) : text(text)
    {
        if (text.size() <= pieceSlack)
            std::memcpy(bytes, text.constData(), size_t(text.size()));
    }
    int size() const { return text.size(); }
    QByteArray text;
    char bytes[pieceSlack] = {};
};

char *put(char *to, const Piece &piece)
{
    if (piece.size() > pieceSlack)
        return put(to, piece.text);
    std::memcpy(to, piece.bytes, sizeof piece.bytes);
    return to + piece.size();
}

// The most bytes appendEscaped writes for a value: six per UTF-16 unit
// ("&quot;"; three of UTF-8).
int escapedRoom(const QString &value)
{
    return 6 * value.size();
}

// appendEscaped at `to`, which has escapedRoom(value) bytes: plain ASCII
// copied as it is.
char *writeEscaped(char *to, const QString &value)
{
    const QChar *chars = value.constData();
    const int length = value.size();
    for (int i = 0; i < length; ++i) {
        const ushort c = chars[i].unicode();
        if (c < 0x20 || c >= 0x7f || c == '<' || c == '>' || c == '&' || c == '"') {
            QByteArray escaped;
            appendEscaped(escaped, value);
            std::memcpy(to, escaped.constData(), size_t(escaped.size()));
            return to + escaped.size();
        }
    }
    for (int i = 0; i < length; ++i)
        to[i] = char(chars[i].unicode());
    return to + length;
}

void appendAttribute(QByteArray &out, const char *name, const QString &value)
{
    out.append(' ').append(name).append("=\"");
    appendEscaped(out, value);
    out.append('"');
}

void appendAttribute(QByteArray &out, const QString &name, const QString &value)
{
    appendAttribute(out, name.toUtf8().constData(), value);
}

// Attributes in name order, so a file's text does not depend on hashing.
void appendAttributes(QByteArray &out, const QDomElement &element, const QString &skipped = QString())
{
    const QDomNamedNodeMap map = element.attributes();
    QMap<QString, QString> sorted;
    for (int i = 0; i < map.count(); ++i)
        sorted.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it) {
        if (it.key() != skipped)
            appendAttribute(out, it.key(), it.value());
    }
}

void appendInline(QByteArray &out, const QDomNode &node);

bool holdsText(const QDomNode &node)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() || child.isCDATASection())
            return true;
    }
    return false;
}

void appendChildrenInline(QByteArray &out, const QDomNode &node)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        appendInline(out, child);
}

// A node whose parent holds text is written without added white space,
// which would become part of that text.
void appendInline(QByteArray &out, const QDomNode &node)
{
    if (node.isCDATASection()) {
        out.append("<![CDATA[").append(node.nodeValue().toUtf8()).append("]]>");
    } else if (node.isText()) {
        QByteArray text;
        appendEscaped(text, node.nodeValue());
        out.append(text);
    } else if (node.isComment()) {
        out.append("<!--").append(node.nodeValue().toUtf8()).append("-->");
    } else if (node.isElement()) {
        const QDomElement element = node.toElement();
        out.append('<').append(element.tagName().toUtf8());
        appendAttributes(out, element);
        if (!element.hasChildNodes()) {
            out.append("/>");
            return;
        }
        out.append('>');
        appendChildrenInline(out, element);
        out.append("</").append(element.tagName().toUtf8()).append('>');
    }
}

// A node with its subtree, one space of indent per level, CR LF line ends.
void appendNode(QByteArray &out, const QDomNode &node, int depth)
{
    const QByteArray indent(depth, ' ');
    if (node.isComment()) {
        out.append(indent).append("<!--").append(node.nodeValue().toUtf8()).append("-->").append(lineEnd);
        return;
    }
    if (node.isProcessingInstruction()) {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        out.append(indent).append("<?").append(pi.target().toUtf8()).append(' ');
        out.append(pi.data().toUtf8()).append("?>").append(lineEnd);
        return;
    }
    if (!node.isElement()) {
        out.append(indent);
        appendInline(out, node);
        out.append(lineEnd);
        return;
    }
    const QDomElement element = node.toElement();
    out.append(indent).append('<').append(element.tagName().toUtf8());
    appendAttributes(out, element);
    if (!element.hasChildNodes()) {
        out.append("/>").append(lineEnd);
        return;
    }
    if (holdsText(element)) {
        out.append('>');
        appendChildrenInline(out, element);
    } else {
        out.append('>').append(lineEnd);
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
            appendNode(out, child, depth + 1);
        out.append(indent);
    }
    out.append("</").append(element.tagName().toUtf8()).append('>').append(lineEnd);
}

const QByteArray &namingConvention()
{
    static const QByteArray text = [] {
        QDomDocument doc;
        doc.createElement(sessionfile::tagSsn); // gives the document its body before it is shared
        ClsXml().writeNamingConvention(doc);
        QByteArray out;
        for (QDomNode node = doc.firstChild(); !node.isNull(); node = node.nextSibling())
            appendNode(out, node, 0);
        return out;
    }();
    return text;
}

bool sameRecord(const QuestionRecord &a, const QuestionRecord &b)
{
    return a.type == b.type && a.correctAnswers == b.correctAnswers && a.startTime == b.startTime &&
           a.stopTime == b.stopTime && a.anonymous == b.anonymous && a.precision == b.precision &&
           a.uuid == b.uuid && a.questionNumber == b.questionNumber && a.demographics == b.demographics;
}

bool sameAnswers(const RemoteAnswerRecords &a, const RemoteAnswerRecords &b)
{
    // Kept copies share the processor's tables until it changes them.
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (auto x = a.cbegin(), y = b.cbegin(); x != a.cend(); ++x, ++y) {
        if (x.key() != y.key() || x->remoteId != y->remoteId || x->finalAnswer != y->finalAnswer ||
            x->countedAnswer != y->countedAnswer || x->finalAnswerTime != y->finalAnswerTime ||
            x->attempts != y->attempts || x->firstResponse != y->firstResponse ||
            x->firstResponseTime != y->firstResponseTime)
            return false;
    }
    return true;
}

QString remoteLabel(const QString &remoteId)
{
    return remoteId.startsWith(QLatin1Char('#')) ? remoteId : QLatin1Char('#') + remoteId;
}

// Copies of one text share its memory: most remote IDs here are copies of
// the stack's own.
bool sameText(const QString &a, const QString &b)
{
    return a.isSharedWith(b) || a == b;
}

// Whether every ID of `own` is in `into`, both in ID order.
bool includesAll(const QStringList &into, const QStringList &own)
{
    int i = 0;
    for (const QString &remote : own) {
        for (;;) {
            if (i == into.size())
                return false;
            const QString &known = into.at(i++);
            if (sameText(known, remote))
                break;
            if (remote < known)
                return false;
        }
    }
    return true;
}

bool sameList(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!sameText(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// A key row without accepted answers: BLANK, or none (beyond the key).
bool isBlankKeyRow(const QString &answers)
{
    return answers.trimmed().isEmpty() || sessionfile::isBlankKey(answers);
}

double fileNumber(const QString &text)
{
    bool ok = false;
    const double value = sessionfile::fileLocale().toDouble(text.trimmed(), &ok);
    return ok ? value : 0;
}

// A response value's count and points ("3||1.00").
QPair<double, double> countAndPoints(const QString &value)
{
    const QStringList parts = value.split(sessionfile::valueSeparator);
    return {fileNumber(parts.value(0)), parts.size() > 1 ? fileNumber(parts.at(1)) : 0};
}

// A question element's attributes (less idx, in name order) and its answer
// and response lists, from its record, its responses as the log scores
// them and the answer key's row for it; gives the rule its answers are
// scored by, over the very values written.
sessionfile::AnswerPoints writeContent(QByteArray &attributes, QByteArray &lists,
                                       const QuestionRecord &record,
                                       const SessionFileWriter::ScoredQuestion &scored,
                                       const SessionFileWriter::Meeting &meeting, int written)
{
    const auto &responses = scored.responses;
    static const QStringList types{QStringLiteral("MC"), QStringLiteral("AN"), QStringLiteral("NU"),
                                   QStringLiteral("AN_QUIZ"), QStringLiteral("LA")};
    const QString upper = record.type.trimmed().toUpper();
    const QString type = types.contains(upper) ? upper : QStringLiteral("MC");
    const unsigned figures = record.precision >= 1 && record.precision <= 16 ? record.precision : 16;
    QMap<QString, QString> values;
    const QString name = scored.cell.section(QLatin1Char('|'), 0, 0).trimmed();
    values.insert(sessionfile::tagQn, name.isEmpty() ? QStringLiteral("Question %1").arg(written + 1) : name);
    values.insert(sessionfile::tagQType, type);
    values.insert(sessionfile::tagSig, QString::number(figures));
    values.insert(sessionfile::tagIsspp, QStringLiteral("N"));
    values.insert(sessionfile::tagIsap, record.anonymous ? sessionfile::flagYes : QStringLiteral("N"));
    values.insert(sessionfile::tagIsDel, QStringLiteral("N"));
    values.insert(sessionfile::tagStrt, record.startTime.trimmed());
    values.insert(sessionfile::tagStp, record.stopTime.trimmed());
    values.insert(sessionfile::tagQuuid, record.uuid.toString(QUuid::WithoutBraces));

    // A self-paced session's key gives each question, by its place, its
    // correct answers and points; a BLANK row has no correct answer, but is
    // written as BLANK so that its points still count.
    const bool keyed = !meeting.key.isEmpty();
    const QPair<QString, QString> row = meeting.key.value(written);
    const bool keyAnswers = keyed && !isBlankKeyRow(row.first);
    QString correct = record.correctAnswers.trimmed();
    if (type == QLatin1String("LA"))
        correct = correct.toUpper();
    QString correctPoints = shortest(meeting.correctPoints);
    if (keyed) {
        if (keyAnswers)
            correct = row.first.toUpper().replace(QLatin1Char(','), QLatin1Char('|'));
        else
            correct = sessionfile::isBlankKey(row.first) ? row.first.trimmed().toUpper() : QString();
        correctPoints = row.second;
    }
    values.insert(sessionfile::tagCans, correct);
    values.insert(sessionfile::tagAnspt, correctPoints);
    const QString anyText = shortest(meeting.anyPoints);
    values.insert(sessionfile::tagAnypt, anyText);
    sessionfile::AnswerPoints points(type, figures, true, fileNumber(anyText));

    if (type == QLatin1String("MC")) {
        for (const char *letter : {"a", "b", "c", "d", "e"})
            values.insert(sessionfile::respPrefix + QLatin1String(letter), sessionfile::defaultResponse);
        for (const auto &response : responses) {
            const QString name = response.first.trimmed().toLower();
            if (name.size() != 1 || name.at(0) < QLatin1Char('a') || name.at(0) > QLatin1Char('e'))
                continue;
            QString count = response.second.first.trimmed();
            QString given = response.second.second.trimmed();
            if (count.isEmpty())
                count = QStringLiteral("0");
            if (given.isEmpty())
                given = QStringLiteral("0.00");
            QString &value = values[sessionfile::respPrefix + name];
            const QPair<double, double> current = countAndPoints(value);
            if (fileNumber(count) > current.first || fileNumber(given) > current.second)
                value = count + sessionfile::valueSeparator + given;
        }
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            points.addChoice(it.key(), it.value());
    } else {
        const QString answers = keyed ? correct : correct.toUpper();
        if (!answers.isEmpty() && !sessionfile::isBlankKey(answers)) {
            lists.append("  <").append(sessionfile::tagCansLs.toUtf8()).append('>').append(lineEnd);
            for (const QString &answer : answers.split(QLatin1Char('|'))) {
                lists.append("   <").append(sessionfile::tagCansR.toUtf8());
                appendAttribute(lists, sessionfile::tagCans, answer);
                lists.append("/>").append(lineEnd);
            }
            lists.append("  </").append(sessionfile::tagCansLs.toUtf8()).append('>').append(lineEnd);
        }
        // The key's answers are matched as the written cans, in lower case.
        const QStringList accepted =
            keyAnswers
                ? row.first.toLower().replace(QLatin1Char(','), QLatin1Char('|')).split(QLatin1Char('|'))
                : QStringList();
        const QString keyPoints = twoDecimals(fileNumber(anyText) + fileNumber(row.second));
        struct Stored
        {
            double count = 0;
            double points = 0;
            QString spelling;
            QString text; // count "||" points as first given
        };
        // By the response in lower case: spellings of one response are one.
        QMap<QString, Stored> stored;
        for (const auto &response : responses) {
            const QString spelling = response.first.trimmed();
            const QString lower = spelling.toLower();
            const QString count = response.second.first.trimmed();
            const QString given = accepted.contains(lower) ? keyPoints : response.second.second.trimmed();
            if (given.isEmpty() || (fileNumber(count) <= 0 && fileNumber(given) <= 0))
                continue;
            auto it = stored.find(lower);
            if (it == stored.end()) {
                stored.insert(lower, {fileNumber(count), fileNumber(given), spelling,
                                      count + sessionfile::valueSeparator + given});
                continue;
            }
            it->count += fileNumber(count);
            it->points = qMax(it->points, fileNumber(given));
            it->spelling = spelling;
            it->text = sessionfile::fileLocale().toString(it->count, 'g', 15) + sessionfile::valueSeparator +
                       twoDecimals(it->points);
        }
        if (!stored.isEmpty()) {
            lists.append("  <").append(sessionfile::tagRespLs.toUtf8()).append('>').append(lineEnd);
            for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
                lists.append("   <").append(sessionfile::tagRespR.toUtf8());
                appendAttribute(lists, sessionfile::tagRespCP, it->text);
                appendAttribute(lists, sessionfile::tagRespLS, it.key());
                appendAttribute(lists, sessionfile::tagRespS, it->spelling);
                lists.append("/>").append(lineEnd);
                points.addTyped(it.key(), it->text);
            }
            lists.append("  </").append(sessionfile::tagRespLs.toUtf8()).append('>').append(lineEnd);
        }
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        appendAttribute(attributes, it.key(), it.value());
    return points;
}

} // namespace

void SessionFileWriter::Answer::appendCells(QStringList &row) const
{
    row << finalAnswer << twoDecimals(earned) << twoDecimals(finalTime) << QString::number(attempts)
        << firstAnswer << twoDecimals(firstTime);
}

void SessionFileWriter::clear()
{
    questions.clear();
    questionRemotes.clear();
    slotsOfCodes.clear();
    slotsOfRemotes.clear();
    heads.clear();
    orderedRemotes.clear();
    orderedSlots.clear();
    meetingId.clear();
    resumedDocument = QDomDocument();
    resumedPrefix.clear();
    resumedSuffix.clear();
    resumedQuestionElements = 0;
    resumedKeptQuestions = 0;
    resumedMinReplyAt = -1;
}

int SessionFileWriter::slotOf(const QString &remote)
{
    quint32 code = 0;
    const bool coded = IVoteConstants::engineFormCode(remote.utf16(), size_t(remote.size()), &code);
    if (coded) {
        const auto it = slotsOfCodes.constFind(code);
        if (it != slotsOfCodes.cend())
            return *it;
    } else {
        const auto it = slotsOfRemotes.constFind(remote);
        if (it != slotsOfRemotes.cend())
            return *it;
    }
    const int slot = heads.size();
    if (coded)
        slotsOfCodes.insert(code, slot);
    else
        slotsOfRemotes.insert(remote, slot);
    heads.append(RemoteHead());
    static const QByteArray idName = sessionfile::tagId.toUtf8();
    QByteArray &id = heads[slot].id;
    if (coded) {
        // Upper-case hexadecimal already: the label is the ID after '#'.
        id.reserve(idName.size() + 14);
        id.append(' ').append(idName).append("=\"#");
        for (const QChar c : remote)
            id.append(char(c.unicode()));
        id.append('"');
    } else {
        appendAttribute(id, idName.constData(), remoteLabel(remote).trimmed().toUpper());
    }
    return slot;
}

int SessionFileWriter::slotInOrder(const QString &remote, int &at)
{
    while (at < orderedRemotes.size()) {
        const QString &known = orderedRemotes.at(at);
        if (sameText(known, remote))
            return orderedSlots.at(at++);
        if (remote < known)
            break;
        ++at;
    }
    return slotOf(remote);
}

void SessionFileWriter::build(Question &question, const Meeting &meeting, const QuestionRecord &record,
                              const RemoteAnswerRecords &records, int position, int written)
{
    ++rebuilt;
    question = Question();
    question.made = true;
    question.record = record;
    question.records = records;
    question.position = position;
    question.written = written;
    question.correctPoints = meeting.correctPoints;
    question.anyPoints = meeting.anyPoints;
    question.keyRow = meeting.key.value(written);
    question.remotes = records.keys();

    // All answers' text in one piece, written at a cursor into memory sized
    // before each line: a thousand small appends cost more than the text.
    static const Piece names[6] = {Piece(QByteArrayLiteral(" ") + sessionfile::tagAns.toUtf8() + "=\""),
                                   Piece("\" " + sessionfile::tagScr.toUtf8() + "=\""),
                                   Piece("\" " + sessionfile::tagFanst.toUtf8() + "=\""),
                                   Piece("\" " + sessionfile::tagAtt.toUtf8() + "=\""),
                                   Piece("\" " + sessionfile::tagFans.toUtf8() + "=\""),
                                   Piece("\" " + sessionfile::tagTm.toUtf8() + "=\"")};
    static const Piece close("\"/>" + lineEnd);
    static const int fixedRoom = [] {
        int room = close.size() + 3 * 16 + 24 + pieceSlack; // the numbers' room
        for (const Piece &name : names)
            room += name.size();
        return room;
    }();
    QByteArray &tails = lines;
    int used = 0;
    auto room = [&tails, &used](int needed) {
        if (used + needed > tails.size())
            tails.resize(std::max(used + needed, tails.size() * 2));
        return tails.data() + used;
    };
    question.spans.resize(heads.size());
    const bool counted = !record.demographics;
    if (counted)
        question.earned.reserve(records.size());
    QString trimmedFinal, trimmedFirst;
    // Most answers are copies of a few texts: each is trimmed and escaped
    // once, found again by its memory.
    struct Written
    {
        const QChar *data;
        int size;
        QByteArray text;
    };
    std::vector<Written> texts;
    texts.reserve(16);
    auto writtenOf = [&texts](const QString &value, QString &trimmed) -> const QByteArray * {
        for (const Written &known : texts) {
            if (known.data == value.constData() && known.size == value.size())
                return &known.text;
        }
        if (texts.size() == texts.capacity())
            return nullptr;
        QByteArray text;
        appendEscaped(text, trimmedOrSame(value, trimmed));
        texts.push_back({value.constData(), value.size(), text});
        return &texts.back().text;
    };
    // A question's answers earn a few sums of points: each is formatted once.
    struct Earned
    {
        double value;
        int size;
        char text[16];
    };
    Earned earnedTexts[4];
    int earnedKnown = 0;
    auto writeEarned = [&earnedTexts, &earnedKnown](char *to, double value) -> char * {
        for (int i = 0; i < earnedKnown; ++i) {
            const Earned &known = earnedTexts[i];
            // By its bits: a negative zero is no zero here.
            if (std::memcmp(&known.value, &value, sizeof value) == 0) {
                std::memcpy(to, known.text, sizeof known.text);
                return to + known.size;
            }
        }
        char *end = sessionfile::writeTwoDecimals(to, value);
        if (end && earnedKnown < 4) {
            Earned &made = earnedTexts[earnedKnown++];
            made.value = value;
            made.size = int(end - to);
            std::memcpy(made.text, to, size_t(made.size));
        }
        return end;
    };
    int known = 0;
    // Each line is written as its answer is scored, read in place.
    auto writeLine = [&](const AnswerRef &answer) {
        const int slot = slotInOrder(answer.remote, known);
        if (question.spans.size() <= slot)
            question.spans.resize(slot + 1);
        const QByteArray *finalWritten = writtenOf(answer.finalAnswer, trimmedFinal);
        const QByteArray *firstWritten = writtenOf(answer.firstAnswer, trimmedFirst);
        const QString &finalText =
            finalWritten ? answer.finalAnswer : trimmedOrSame(answer.finalAnswer, trimmedFinal);
        const QString &firstText =
            firstWritten ? answer.firstAnswer : trimmedOrSame(answer.firstAnswer, trimmedFirst);
        const int start = used;
        char *const line = room(fixedRoom + (finalWritten ? finalWritten->size() : escapedRoom(finalText)) +
                                (firstWritten ? firstWritten->size() : escapedRoom(firstText)));
        char *to = put(line, names[0]);
        to = finalWritten ? put(to, *finalWritten) : writeEscaped(to, finalText);
        to = put(to, names[1]);
        to = writeEarned(to, answer.earned);
        const char *finalTime = nullptr;
        if (to) {
            to = put(to, names[2]);
            finalTime = to;
            to = sessionfile::writeTwoDecimals(to, answer.finalTime);
        }
        if (to) {
            const int finalTimeSize = int(to - finalTime);
            to = put(to, names[3]);
            to = std::to_chars(to, to + 24, answer.attempts).ptr;
            to = put(to, names[4]);
            to = firstWritten ? put(to, *firstWritten) : writeEscaped(to, firstText);
            to = put(to, names[5]);
            // Mostly the same time (one vote): its text again, by its bits.
            if (std::memcmp(&answer.firstTime, &answer.finalTime, sizeof answer.finalTime) == 0) {
                // In one fixed move where the two lie a number's room apart.
                if (to - finalTime >= 16)
                    std::memcpy(to, finalTime, 16);
                else
                    std::memmove(to, finalTime, size_t(finalTimeSize));
                to += finalTimeSize;
            } else {
                to = sessionfile::writeTwoDecimals(to, answer.firstTime);
            }
        }
        if (to) {
            to = put(to, close);
            used = int(to - tails.constData());
        } else {
            // A number outside the plain range: the line as the log has it.
            QByteArray slow;
            auto appendAnswer = [&slow](const QByteArray *written, const QString &text) {
                if (written)
                    slow.append(*written);
                else
                    appendEscaped(slow, text);
            };
            slow.append(names[0].text);
            appendAnswer(finalWritten, finalText);
            slow.append(names[1].text);
            appendTwoDecimals(slow, answer.earned);
            slow.append(names[2].text);
            appendTwoDecimals(slow, answer.finalTime);
            slow.append(names[3].text);
            sessionfile::appendInteger(slow, answer.attempts);
            slow.append(names[4].text);
            appendAnswer(firstWritten, firstText);
            slow.append(names[5].text);
            appendTwoDecimals(slow, answer.firstTime);
            slow.append(close.text);
            put(room(slow.size()), slow);
            used += slow.size();
        }
        question.spans[slot] = {start, used - start};
        ++question.answered;
        if (counted)
            question.earned.append({slot, answer.earned});
    };

    const ScoredQuestion scored = meeting.responses(record, records, position);
    question.demographic = record.demographics;
    if (question.demographic) {
        // Not in the file: nor are its lines.
        question.spans.clear();
        question.earned.clear();
        question.answered = 0;
        return;
    }
    const sessionfile::AnswerPoints points =
        writeContent(question.attributes, question.lists, record, scored, meeting, written);

    // Most answers are copies of a few texts: each is scored once, found
    // again by its memory.
    struct Scored
    {
        const QChar *data;
        int size;
        double earned;
    };
    std::vector<Scored> scoredTexts;
    scoredTexts.reserve(16);
    auto earnedFor = [&](const QString &answer) {
        for (const Scored &known : scoredTexts) {
            if (known.data == answer.constData() && known.size == answer.size())
                return known.earned;
        }
        const bool anonymous =
            answer.trimmed().compare(sessionfile::anonymousAnswer, Qt::CaseInsensitive) == 0;
        const double earned = points.of(answer, anonymous);
        if (scoredTexts.size() < scoredTexts.capacity())
            scoredTexts.push_back({answer.constData(), answer.size(), earned});
        return earned;
    };
    for (auto found = records.cbegin(); found != records.cend(); ++found) {
        if (isBlank(found->finalAnswer))
            continue;
        const QString &finalAnswer = record.anonymous ? sessionfile::anonymousAnswer : found->finalAnswer;
        const QString &firstAnswer = record.anonymous ? sessionfile::anonymousAnswer : found->firstResponse;
        writeLine(AnswerRef{found.key(), earnedFor(finalAnswer), finalAnswer, double(found->finalAnswerTime),
                            found->attempts, firstAnswer, double(found->firstResponseTime)});
    }

    // Its own copy of the lines: the scratch memory serves the next question.
    question.tails = QByteArray(tails.constData(), used);
}

QByteArray SessionFileWriter::rootText(const Meeting &meeting, int minimumReply) const
{
    const VoteSessionStackProcess *process = meeting.process;
    QByteArray out = namingConvention();
    out.append('<').append(sessionfile::tagSsn.toUtf8());
    appendAttribute(out, sessionfile::tagSsnn, QString());
    appendAttribute(out, sessionfile::tagCdts, meeting.created);
    appendAttribute(out, sessionfile::tagSuuid, process->stackUuid.toString(QUuid::WithoutBraces));
    appendAttribute(out, sessionfile::tagPerf, shortest(meeting.maxPoints));
    appendAttribute(out, sessionfile::tagPart, shortest(meeting.participationPoints));
    appendAttribute(out, sessionfile::tagMinrep, QString::number(minimumReply));
    appendAttribute(out, sessionfile::tagMinPartS, meeting.requirement.trimmed());
    appendAttribute(out, sessionfile::tagSpp,
                    process->selfPaced ? QStringLiteral("true") : QStringLiteral("false"));
    appendAttribute(out, sessionfile::tagAkfile,
                    process->selfPaced ? process->answerKeyFileName.trimmed() : QString());
    appendAttribute(out, sessionfile::tagExtra, QString());
    out.append('>').append(lineEnd);
    return out;
}

const QByteArray &SessionFileWriter::resumedText(const VoteSessionStackProcess *process)
{
    if (resumedDocument == process->resumedDocument && !resumedPrefix.isEmpty())
        return resumedPrefix;
    // Everything the resumed file holds stays as it is, up to the root's
    // closing tag.
    resumedDocument = process->resumedDocument;
    resumedPrefix.clear();
    resumedSuffix.clear();
    const QDomElement root = resumedDocument.documentElement();
    QByteArray *part = &resumedPrefix;
    for (QDomNode node = resumedDocument.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node == root)
            part = &resumedSuffix;
        else
            appendNode(*part, node, 0);
    }
    resumedSuffix.prepend(QByteArrayLiteral("</") + root.tagName().toUtf8() + '>' + lineEnd);
    resumedPrefix.append('<').append(root.tagName().toUtf8());
    // The minimum reply is written at each text (it counts the questions
    // stored since); its place in the attributes is kept.
    const QDomNamedNodeMap map = root.attributes();
    QMap<QString, QString> sorted;
    for (int i = 0; i < map.count(); ++i)
        sorted.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    resumedMinReplyAt = -1;
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it) {
        if (it.key() == sessionfile::tagMinrep)
            resumedMinReplyAt = resumedPrefix.size();
        else
            appendAttribute(resumedPrefix, it.key(), it.value());
    }
    resumedMinReply = root.attribute(sessionfile::tagMinrep);
    resumedRequirement = root.attribute(sessionfile::tagMinPartS);
    resumedPrefix.append('>').append(lineEnd);
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling())
        appendNode(resumedPrefix, child, 1);
    const QDomNodeList elements = root.elementsByTagName(sessionfile::tagP);
    resumedQuestionElements = elements.size();
    resumedKeptQuestions = 0;
    for (int i = 0; i < elements.size(); ++i) {
        if (elements.at(i).toElement().attribute(sessionfile::tagIsDel) == QLatin1String("N"))
            ++resumedKeptQuestions;
    }
    return resumedPrefix;
}

// The minimum reply of a resumed file over its questions not deleted, by
// the file's own requirement, as the gradebook's recount gives it; another
// requirement text keeps the value the file has.
QString SessionFileWriter::resumedMinimumReply(int appended) const
{
    const int n = resumedKeptQuestions + appended;
    const QString &rule = resumedRequirement;
    if (rule == QLatin1String("at least 75% of the questions"))
        return QString::number(3 * n / 4);
    if (rule == QLatin1String("at least 50% of the questions"))
        return QString::number(n / 2);
    if (rule == QLatin1String("100% of questions"))
        return QString::number(n);
    if (rule == QLatin1String("all but one question"))
        return QString::number(n - 1);
    if (rule == QLatin1String("at least one question"))
        return QStringLiteral("1");
    return resumedMinReply;
}

QByteArray SessionFileWriter::text(const Meeting &meeting)
{
    const bool resumed = meeting.resumed;
    rebuilt = 0;
    const VoteSessionStackProcess *process = meeting.process;
    const QString id = process->stackUuid.toString();
    if (id != meetingId) {
        clear();
        meetingId = id;
    }

    // The stored questions in order; what is kept of questions no longer
    // stored goes.
    QList<unsigned> keys;
    int position = 0;
    int written = 0;
    int counted = 0;
    QHash<unsigned, Question> kept;
    kept.reserve(process->questionOrder.size());
    bool remotesStale = false;
    QList<unsigned> added;
    for (const unsigned key : meeting.keys) {
        const auto record = process->questions.constFind(key);
        const auto records = process->remoteAnswers.constFind(key);
        if (record == process->questions.cend() || records == process->remoteAnswers.cend() ||
            kept.contains(key))
            continue;
        ++position;
        Question question = questions.take(key);
        const bool same =
            question.made && sameRecord(question.record, *record) && question.position == position &&
            question.written == written && question.correctPoints == meeting.correctPoints &&
            question.anyPoints == meeting.anyPoints && question.keyRow == meeting.key.value(written) &&
            sameAnswers(question.records, *records);
        if (!same) {
            // A kept question made anew may have lost remotes: the union is
            // made again then; a new one only adds its own.
            if (question.made)
                remotesStale = true;
            build(question, meeting, *record, *records, position, written);
            added.append(key);
        }
        if (!question.demographic)
            ++written;
        if (!record->demographics)
            ++counted;
        keys.append(key);
        kept.insert(key, question);
    }
    if (!questions.isEmpty())
        remotesStale = true; // questions no longer stored
    questions = kept;

    // Every remote of the meeting in ID order: the stack's, and any that
    // only a stored question lists.
    auto merge = [](QStringList &into, const QStringList &own) {
        if (includesAll(into, own))
            return;
        QStringList merged;
        merged.reserve(into.size() + own.size());
        std::set_union(into.cbegin(), into.cend(), own.cbegin(), own.cend(), std::back_inserter(merged));
        into = merged;
    };
    if (remotesStale) {
        questionRemotes.clear();
        added = keys;
    }
    for (const unsigned key : qAsConst(added))
        merge(questionRemotes, questions[key].remotes);
    QStringList remotes = meeting.remotes;
    merge(remotes, questionRemotes);
    if (!sameList(remotes, orderedRemotes)) {
        // Mostly the last list with a few remotes more: those are looked up.
        QVector<int> found;
        found.reserve(remotes.size());
        int known = 0;
        for (const QString &remote : qAsConst(remotes))
            found.append(slotInOrder(remote, known));
        orderedSlots = found;
        orderedRemotes = remotes;
    }
    const QVector<int> order = orderedSlots;

    // Totals over the counted questions, in question order as the log
    // scores them; the cap limits performance, participation comes after.
    QVector<double> performance(heads.size(), 0);
    QVector<int> answered(heads.size(), 0);
    for (const unsigned key : qAsConst(keys)) {
        for (const auto &entry : qAsConst(questions[key].earned)) {
            performance[entry.first] += entry.second;
            ++answered[entry.first];
        }
    }
    const int minimumReply = meeting.minimumReply(counted);
    // Every remote's head, in the file's order, one after another: each
    // question copies them all, so they are read in one sweep rather than
    // from a thousand places.
    int headsUsed = 0;
    headSpans.resize(order.size());
    for (int i = 0; i < order.size(); ++i) {
        const int slot = order.at(i);
        double total = performance.at(slot);
        if (meeting.maxPoints > 0 && total > meeting.maxPoints)
            total = meeting.maxPoints;
        if (answered.at(slot) > 0 && answered.at(slot) >= minimumReply)
            total += meeting.participationPoints;
        const QString loan = meeting.loanedTo ? meeting.loanedTo(remotes.at(i)).trimmed() : QString();
        const QByteArray &id = heads.at(slot).id;
        static const Piece open(QByteArrayLiteral("  <") + sessionfile::tagV.toUtf8());
        static const Piece loanOpen(QByteArrayLiteral(" ") + sessionfile::tagLto.toUtf8() + "=\"");
        static const Piece totalOpen(QByteArrayLiteral("\" ") + sessionfile::tagTscr.toUtf8() + "=\"");
        char number[32];
        char *numberEnd = sessionfile::writeShortest(number, total);
        if (!numberEnd) {
            QByteArray text;
            appendShortest(text, total);
            numberEnd = put(number, text.left(int(sizeof number)));
        }
        const int start = headsUsed;
        const int room = open.size() + id.size() + loanOpen.size() + escapedRoom(loan) + totalOpen.size() +
                         int(sizeof number) + 1 + pieceSlack;
        if (headsUsed + room > headsText.size())
            headsText.resize(std::max(headsUsed + room, headsText.size() * 2));
        char *to = put(headsText.data() + headsUsed, open);
        to = put(to, id);
        to = put(to, loanOpen);
        to = writeEscaped(to, loan);
        to = put(to, totalOpen);
        std::memcpy(to, number, size_t(numberEnd - number));
        to += numberEnd - number;
        *to++ = '"';
        headsUsed = int(to - headsText.constData());
        headSpans[i] = {start, headsUsed - start};
    }

    // The last text's memory is used again: fresh pages for a text of many
    // megabytes cost more than filling them.
    QByteArray &out = buffer;
    const int previous = out.size();
    out.resize(0);
    out.reserve(int(roomAfter(previous)));
    // Every question lists every remote: their heads once, measured.
    const qsizetype headsSize = headsUsed;
    int index = 0;
    unsigned skipped = 0;
    if (resumed) {
        const QByteArray &prefix = resumedText(process);
        if (resumedMinReplyAt < 0) {
            out.append(prefix);
        } else {
            // The questions stored since the resume count as well.
            const int appended = std::max(0, written - int(process->resumedQuestions));
            out.append(prefix.constData(), resumedMinReplyAt);
            appendAttribute(out, sessionfile::tagMinrep, resumedMinimumReply(appended));
            out.append(prefix.constData() + resumedMinReplyAt, prefix.size() - resumedMinReplyAt);
        }
        index = resumedQuestionElements;
    } else {
        if (written == 0)
            return QByteArray();
        out.append(rootText(meeting, minimumReply));
    }
    const QByteArray questionOpen =
        QByteArrayLiteral(" <") + sessionfile::tagP.toUtf8() + ' ' + sessionfile::tagIdx.toUtf8();
    const QByteArray questionClose = QByteArrayLiteral(" </") + sessionfile::tagP.toUtf8() + '>' + lineEnd;
    for (const unsigned key : qAsConst(keys)) {
        const Question &question = questions[key];
        if (question.demographic)
            continue;
        // A resumed file keeps its own questions; the ones stored since follow.
        if (resumed && skipped < process->resumedQuestions) {
            ++skipped;
            continue;
        }
        out.append(questionOpen).append("=\"").append(QByteArray::number(++index)).append('"');
        out.append(question.attributes);
        if (order.isEmpty() && question.lists.isEmpty()) {
            out.append("/>").append(lineEnd);
            continue;
        }
        out.append('>').append(lineEnd).append(question.lists);
        // One copy per piece into memory sized beforehand: the remotes'
        // lines are most of the file.
        const qsizetype blanks = order.size() - question.answered;
        const QByteArray &blank = blankTail();
        const qsizetype block = headsSize + question.tails.size() + blanks * blank.size();
        const int at = out.size();
        out.resize(int(at + block));
        char *to = out.data() + at;
        const char *tails = question.tails.constData();
        const QVector<Question::Span> &spans = question.spans;
        const char *headText = headsText.constData();
        for (int i = 0; i < order.size(); ++i) {
            const int slot = order.at(i);
            const QPair<int, int> &head = headSpans.at(i);
            std::memcpy(to, headText + head.first, size_t(head.second));
            to += head.second;
            const Question::Span span = slot < spans.size() ? spans.at(slot) : Question::Span();
            if (span.start >= 0) {
                std::memcpy(to, tails + span.start, size_t(span.size));
                to += span.size;
            } else {
                std::memcpy(to, blank.constData(), size_t(blank.size()));
                to += blank.size();
            }
        }
        Q_ASSERT(to == out.constData() + out.size());
        out.append(questionClose);
    }
    if (resumed)
        out.append(resumedSuffix);
    else
        out.append("</").append(sessionfile::tagSsn.toUtf8()).append('>').append(lineEnd);
    lastGrowth = std::max(0, out.size() - previous);
    return out;
}

void SessionFileWriter::prepareNextText()
{
    // A caller still holding the last text shares this memory: writing it
    // would copy the whole text.
    if (!buffer.isDetached())
        return;
    const int size = buffer.size();
    // The room the next text() reserves, or the last growth again if more.
    const qint64 wanted = std::max(roomAfter(size), qint64(size) + lastGrowth);
    if (wanted > std::numeric_limits<int>::max() / 2)
        return;
    const int room = int(wanted);
    buffer.reserve(room);
    buffer.resize(room);
    std::memset(buffer.data() + size, 0, size_t(room - size));
    // The capacity is reserved: shrinking back keeps the memory.
    buffer.resize(size);
}
