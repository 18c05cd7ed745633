// The editing operations of the session document: each changes one session
// file after the class meeting and writes it back whole.

#include "core/coursefolder.h"
#include "core/guardedxml.h"
#include "core/logs.h"
#include "sessions/answerpoints.h"
#include "sessions/clssession.h"
#include "sessions/sessionfilenames.h"
#include "sessions/xmlfilehandler.h"

#include <QDomNamedNodeMap>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>

#include <exception>

using namespace sessionfile;

namespace {

// Numbers are read in the locale of the session files. Blank or unreadable text gives 0, so a
// caller that must tell a real 0 from no number passes ok, as setSigCharacters does for votes.
double toNumber(const QString &text, bool *ok = nullptr)
{
    bool parsed = false;
    const double value = fileLocale().toDouble(text.trimmed(), &parsed);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0;
}

// Decides where the edits below look for responses: a typed question holds them as child elements,
// the other types as attributes named respPrefix plus the answer.
bool isTyped(const QDomElement &question)
{
    return isTypedType(question.attribute(tagQType).trimmed().toUpper());
}

// The count of a response value, as text; old files separate it with ",".
QString countOf(const QString &value)
{
    // The old "," is tried when valueSeparator does not occur in the value, so "3,1.50" in an old
    // file gives "3". An empty value gives an empty count, which toNumber reads as 0.
    return (value.contains(valueSeparator) ? value.split(valueSeparator) : value.split(QLatin1Char(',')))
        .value(0);
}

// A BLANK key question has none: no answer earns its correct-answer points.
QStringList correctItems(const QDomElement &question)
{
    const QString cans = question.attribute(tagCans).trimmed();
    // The items keep any blanks around them. withRegroupedPoints trims them itself before it
    // compares.
    return isBlankKey(cans) ? QStringList() : cans.split(QLatin1Char('|'));
}

// Compares whole items, so "1" is not found in a list that holds just "12".
bool containsIgnoringCase(const QStringList &items, const QString &text)
{
    for (const QString &item : items) {
        if (item.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Joins items with "|"; while the joined text is still blank an item
// replaces it.
QString joinAnswers(const QStringList &items)
{
    QString joined;
    // A blank first item leaves no stray "|": "", "A", "B" becomes "A|B".
    for (const QString &item : items) {
        if (joined.trimmed().isEmpty())
            joined = item;
        else
            joined += QLatin1Char('|') + item;
    }
    return joined;
}

// The matches are collected before anything is done with them, so callers may remove elements
// while they loop. Each QDomElement is a handle to the shared node, and a change made through a
// copy from the list changes the document itself.
QList<QDomElement> childElements(const QDomElement &parent, const QString &tag)
{
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        list << e;
    return list;
}

// Demographic entries use the same tag as questions but are left out, so the edits that go through
// this list do not touch their votes or points.
QList<QDomElement> questionsOf(const QDomElement &root)
{
    QList<QDomElement> list;
    for (const QDomElement &p : childElements(root, tagP)) {
        if (!isDemographic(p))
            list << p;
    }
    return list;
}

// missingIdx stands in for an absent idx attribute. With 0 such a question is found when idx 0 is
// asked for; with 9999 it is passed over unless 9999 itself is asked for. The result is a null
// element when nothing matches, so callers test isNull() before they edit.
QDomElement questionByIdx(const QDomElement &root, int idx, int missingIdx)
{
    for (const QDomElement &p : questionsOf(root)) {
        if (p.attribute(tagIdx, QString::number(missingIdx)).toInt() == idx)
            return p;
    }
    return QDomElement();
}

// The first typed response whose lower-case answer is the given text.
QDomElement typedResponse(const QDomElement &question, const QString &lowerAnswer)
{
    for (const QDomElement &list : childElements(question, tagRespLs)) {
        for (const QDomElement &r : childElements(list, tagRespR)) {
            if (r.attribute(tagRespLS) == lowerAnswer)
                return r;
        }
    }
    return QDomElement();
}

void removeChildren(QDomElement &parent, const QString &tag)
{
    for (QDomElement e : childElements(parent, tag))
        parent.removeChild(e);
}

// Checked before stylesheet output replaces a session file: a transformation can report success
// and still give text that is not XML or has another root.
bool isSessionDocument(const QString &text)
{
    QDomDocument check;
    return GuardedXml::setContent(&check, text.toUtf8()) && check.documentElement().tagName() == tagSsn;
}

// Short answers regrouped by the stylesheet carry counts only; their points
// follow from the question's points and correct answers.
QString withRegroupedPoints(const QString &text, int idx)
{
    QDomDocument document;
    if (!GuardedXml::setContent(&document, text.toUtf8()))
        return text;
    const QDomElement question = questionByIdx(document.documentElement(), idx, 0);
    // Text that cannot be parsed or lacks the question goes back unchanged, so the caller still
    // has something to save.
    if (question.isNull())
        return text;
    const double any = toNumber(question.attribute(tagAnypt));
    const double correct = toNumber(question.attribute(tagAnspt));
    QStringList items;
    for (const QString &item : correctItems(question)) {
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    }
    for (const QDomElement &list : childElements(question, tagRespLs)) {
        for (QDomElement r : childElements(list, tagRespR)) {
            // With 0.50 for any answer, 1.00 for a correct one and the key "12|13", the response
            // "12" gets 1.50 and "14" gets 0.50. The count in front is kept.
            const double points = any + (containsIgnoringCase(items, r.attribute(tagRespLS)) ? correct : 0);
            r.setAttribute(tagRespCP, countOf(r.attribute(tagRespCP)) + valueSeparator + twoDecimals(points));
        }
    }
    return document.toString(1);
}

} // namespace

// ---- writing ---------------------------------------------------------------

bool clsSession::saveBytes(const QByteArray &bytes, const QString &path)
{
    // Written beside the file and renamed over it: a failed write leaves the
    // old session as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        BXWARNING << "clsSession: cannot write" << path << ":" << file.errorString();
        return false;
    }
    // Flushed here: a write that fails only in the flush at commit would
    // still be renamed over the session file.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        BXWARNING << "clsSession: writing" << path << "failed:" << file.errorString();
        // Returning without a successful commit lets the QSaveFile destructor discard the
        // temporary file.
        return false;
    }
    return true;
}

bool clsSession::saveText(const QString &text, const QString &path)
{
    return saveBytes(text.toUtf8(), path);
}

bool clsSession::save(const QString &path)
{
    // Called outside an edit, the document is the file's as it is.
    const bool opened = document.isNull() && openDocument();
    // Releases just what this call opened. During an edit the document belongs to the caller,
    // whose own guard releases it later.
    const auto release = qScopeGuard([this, opened] {
        if (opened)
            releaseDocument();
    });
    // A document without a root has an empty tag name, so a failed open also ends here instead of
    // writing an empty file.
    if (document.documentElement().tagName() != tagSsn) {
        BXWARNING << "clsSession: not saving an invalid session document to" << path;
        return false;
    }
    return saveText(document.toString(1), path);
}

// Last step of most DOM edits, which return its result as their own. It writes the document, takes
// the written state into the object and releases the document, so elements obtained before the
// call should not be used after it. The guards of the callers then release a second time, which
// releaseDocument has to tolerate.
bool clsSession::commitEdit()
{
    if (document.isNull())
        openDocument();
    bool saved = false;
    if (document.documentElement().tagName() != tagSsn) {
        BXWARNING << "clsSession: not saving an invalid session document to" << filePath;
    } else {
        // Serialised once, so the bytes adopted below are exactly those written to the file.
        const QByteArray bytes = document.toString(1).toUtf8();
        saved = saveBytes(bytes, filePath);
        // Read back from the written text, scores included.
        if (saved)
            adoptWritten(bytes);
    }
    releaseDocument();
    // After a failure the object is loaded again rather than adopting bytes that did not reach the
    // file.
    if (!saved)
        loadDocument(true, true);
    return saved;
}

// ---- DOM edits ---------------------------------------------------------------

bool clsSession::removeClickerVotes(const QString &clickerId)
{
    QString id = clickerId;
    id.remove(QLatin1Char('#'));
    QString longForm = QLatin1Char('#') + id;
    QString shortForm = longForm;
    // Ids of up to 8 characters without "#" are compared in both the long and the short format. A
    // longer one such as "1234567890" is compared as "#1234567890" alone, since both forms then
    // stay equal.
    if (id.size() <= 8) {
        longForm = formatClickerId(id);
        shortForm = formatClickerIdShort(id);
    }
    longForm = longForm.trimmed().toUpper();
    shortForm = shortForm.trimmed().toUpper();

    // Set up before openDocument, so a failed open is cleaned up as well.
    const auto release = qScopeGuard([this] { releaseDocument(); });
    if (!openDocument())
        return false;
    for (QDomElement &p : questionsOf(root)) {
        for (const QDomElement &v : childElements(p, tagV)) {
            // Stored ids get the same trimming and upper case as the two forms above, so spelling
            // differences in the file do not hide a vote.
            const QString stored = v.attribute(tagId).trimmed().toUpper();
            if (stored == longForm || stored == shortForm)
                p.removeChild(v);
        }
    }
    // Written even when no vote matched, unlike clearLoanedTo, which saves after a real change.
    return commitEdit();
}

bool clsSession::clearLoanedTo(const QString &loanedTo)
{
    const QString holder = loanedTo.trimmed().toUpper();
    const auto release = qScopeGuard([this] { releaseDocument(); });
    if (!openDocument())
        return false;
    bool changed = false;
    for (const QDomElement &p : questionsOf(root)) {
        for (QDomElement v : childElements(p, tagV)) {
            const QString lto = v.attribute(tagLto);
            // Case and outer blanks are ignored, so " ab " matches "AB". The empty check keeps a
            // blank loanedTo from matching the votes that carry no loan at all.
            if (lto.trimmed().toUpper() == holder && !lto.isEmpty()) {
                v.setAttribute(tagLto, QString());
                changed = true;
            }
        }
    }
    // Nothing to clear counts as success and leaves the file unwritten.
    return changed ? commitEdit() : true;
}

// Replaces the key of one question and moves the response points along with it: answers that leave
// the key drop to the any-answer points, new ones rise to the full points, and those in both keep
// their stored value. An unknown question or an unchanged key returns true without writing.
bool clsSession::setCorrectAnswer(uint number, const QMap<QString, double> &answers, bool reRead)
{
    // The document is parsed from the file at every edit, so it is always
    // read again.
    Q_UNUSED(reRead)
    const auto release = qScopeGuard([this] { releaseDocument(); });
    openDocument();
    ensureQuestionInfo();

    QStringList keys;
    // A QMap iterates in key order, so the new key text is sorted: "B" and "A" are stored as
    // "A|B".
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        keys << it.key().trimmed();
    const QString newText = joinAnswers(keys);

    QDomElement question = questionByIdx(root, findQuestion(int(number)), 0);
    if (question.isNull())
        return true;
    const QString oldText = question.attribute(tagCans);
    // The comparison covers the whole text, not the set of items: "a|b" equals "A|B", but a stored
    // "B|A" counts as a change.
    if (newText.trimmed().toUpper() == oldText.trimmed().toUpper())
        return true;

    const bool typed = isTyped(question);
    const bool mc = questionType(question) == QLatin1String("MC");
    const QString anyText = question.attribute(tagAnypt, QStringLiteral("0.00"));
    // A correct answer earns both parts: 1.00 for correct plus 0.50 for any gives 1.50. Without
    // the attribute on the question, the session's anyPoints is used for the second part.
    const double points =
        toNumber(question.attribute(tagAnspt)) +
        (question.hasAttribute(tagAnypt) ? toNumber(question.attribute(tagAnypt)) : anyPoints);

    // Taken from the old key before it is overwritten below. Both loops need it: one to find what
    // left the key, the other to skip what was already in it.
    QStringList oldItems;
    for (const QString &item : oldText.split(QLatin1Char('|'))) {
        if (!item.trimmed().isEmpty())
            oldItems << item;
    }
    // Formerly correct answers fall back to the points for any answer.
    for (const QString &item : oldItems) {
        if (answers.contains(item))
            continue;
        // Responses are stored under the lower-case answer, whereas key items may be in upper
        // case.
        const QString lower = item.trimmed().toLower();
        if (typed) {
            QDomElement r = typedResponse(question, lower);
            const QString count = countOf(r.attribute(tagRespCP));
            if (!r.isNull() && toNumber(count) > 0)
                r.setAttribute(tagRespCP, count + valueSeparator + anyText);
        } else if (question.hasAttribute(respPrefix + lower)) {
            // Outside MC questions an answer with a count below 1 loses its attribute when it
            // leaves the key. An MC choice stays listed with its count and the any-answer points.
            const QString count = countOf(question.attribute(respPrefix + lower));
            if (toNumber(count) < 1 && !mc)
                question.removeAttribute(respPrefix + lower);
            else
                question.setAttribute(respPrefix + lower, count + valueSeparator + anyText);
        }
    }

    if (typed) {
        // Typed questions also hold the key as a list with one upper-case element per item. The
        // old list is removed first, so an emptied key leaves no list behind and a new key does
        // not add a second one.
        removeChildren(question, tagCansLs);
        if (!newText.isEmpty()) {
            QDomElement list = document.createElement(tagCansLs);
            for (const QString &item : newText.toUpper().split(QLatin1Char('|'))) {
                QDomElement r = document.createElement(tagCansR);
                r.setAttribute(tagCans, item);
                list.appendChild(r);
            }
            question.appendChild(list);
        }
    }

    question.setAttribute(tagCans, newText.trimmed());
    const QString pointsText = twoDecimals(points);
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        // Answers that stay correct keep their values.
        if (oldItems.contains(it.key()) || it.key().trimmed().isEmpty())
            continue;
        const QString lower = it.key().trimmed().toLower();
        // A typed answer that nobody gave gets no response element here. The other types get an
        // attribute with count 0, so the new correct answer has its points on record before any
        // vote for it.
        if (typed) {
            QDomElement r = typedResponse(question, lower);
            if (!r.isNull())
                r.setAttribute(tagRespCP, countOf(r.attribute(tagRespCP)) + valueSeparator + pointsText);
        } else {
            const QString name = respPrefix + lower;
            const QString count =
                question.hasAttribute(name) ? countOf(question.attribute(name)) : QStringLiteral("0");
            question.setAttribute(name, count + valueSeparator + pointsText);
        }
    }
    return commitEdit();
}

// Sets the points of one existing response and keeps its count. An unknown question or answer is
// not created: the call returns true and the file stays as it is.
bool clsSession::setAnswerPoints(uint number, const QString &answer, double points, bool reRead)
{
    Q_UNUSED(reRead)
    const auto release = qScopeGuard([this] { releaseDocument(); });
    openDocument();
    ensureQuestionInfo();
    QDomElement question = questionByIdx(root, findQuestion(int(number)), 9999);
    if (question.isNull())
        return true;
    const QString trimmed = answer.trimmed();
    bool changed = false;
    if (isTyped(question)) {
        QDomElement r = typedResponse(question, trimmed);
        if (!r.isNull()) {
            r.setAttribute(tagRespCP, countOf(r.attribute(tagRespCP)) + valueSeparator + twoDecimals(points));
            changed = true;
        }
    } else if (question.hasAttribute(respPrefix + trimmed)) {
        const QString old = question.attribute(respPrefix + trimmed);
        const QString value = countOf(old) + valueSeparator + twoDecimals(points);
        // Skips the write when the points come out the same to two decimals.
        if (value != old.trimmed()) {
            question.setAttribute(respPrefix + trimmed, value);
            changed = true;
        }
    }
    return changed ? commitEdit() : true;
}

bool clsSession::setScoringSettings(double correctPoints, double anyAnswerPoints, const QString &requirement,
                                    double sessionPartPoints, double sessionPerfLimit)
{
    loadDocument(true, true);
    const auto release = qScopeGuard([this] { releaseDocument(); });
    if (!openDocument())
        return false;

    root.setAttribute(tagMinrep, QString::number(computeMinReply(requirement)));
    // A negative limit or participation value means "leave the stored one alone"; 0 is a real
    // value and is written.
    if (sessionPerfLimit >= 0)
        root.setAttribute(tagPerf, twoDecimals(sessionPerfLimit));
    if (sessionPartPoints >= 0)
        root.setAttribute(tagPart, twoDecimals(sessionPartPoints));
    // The requirement is stored as given, next to the minimum reply number computed from it above.
    root.setAttribute(tagMinPartS, requirement);

    const QString anyText = twoDecimals(anyAnswerPoints);
    for (QDomElement &p : questionsOf(root)) {
        p.setAttribute(tagAnypt, anyText);
        const QStringList correct = correctItems(p);
        // Holds this question's key by reference, so it is valid for the current pass of the loop.
        // With 0.50 for any answer and 1.00 for a correct one it gives 1.50 for key items and 0.50
        // for the rest.
        auto pointsFor = [&](const QString &key) {
            return anyAnswerPoints + (containsIgnoringCase(correct, key) ? correctPoints : 0);
        };
        // One response while its question is being rewritten: the new points and the count carried
        // over as text.
        struct Entry
        {
            double points = 0;
            QString count;
        };
        // Filled completely before anything is written back. The attribute map below is a live
        // view of the element, and setting attributes while walking it by index could upset the
        // walk.
        QMap<QString, Entry> table;
        if (!isTyped(p)) {
            const QDomNamedNodeMap attributes = p.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                const QString name = attributes.item(i).nodeName();
                if (!name.startsWith(tagResp))
                    continue;
                const QString answer = QString(name).remove(respPrefix);
                if (answer.trimmed().isEmpty())
                    continue;
                table.insert(answer, {pointsFor(answer), countOf(attributes.item(i).nodeValue())});
            }
            // The count is rounded to a whole number on the way out, and an empty or unreadable
            // count becomes 0.
            for (auto it = table.cbegin(); it != table.cend(); ++it)
                p.setAttribute(respPrefix + it.key(), fileLocale().toString(qRound64(toNumber(it->count))) +
                                                          valueSeparator + twoDecimals(it->points));
        } else {
            const bool numeric = questionType(p) == QLatin1String("NU");
            const int figures = sigFigures(p.attribute(tagSig));
            for (const QDomElement &list : childElements(p, tagRespLs)) {
                for (const QDomElement &r : childElements(list, tagRespR)) {
                    const QString answer = r.attribute(tagRespLS);
                    if (answer.trimmed().isEmpty())
                        continue;
                    // A numeric answer is brought to the question's significant figures just for
                    // the comparison with the key; the table and the file keep the answer as it
                    // was stored.
                    const QString key = numeric ? formatSignificant(toNumber(answer), figures) : answer;
                    const QString count = countOf(r.attribute(tagRespCP));
                    // The same answer may occur in more than one list. It becomes a single entry
                    // that holds the count met last.
                    auto existing = table.find(answer);
                    if (existing == table.end())
                        table.insert(answer, {pointsFor(key), count});
                    else
                        existing->count = count;
                }
            }
            // All old lists are replaced by one, with the answers in the sorted order of the map.
            removeChildren(p, tagRespLs);
            if (!table.isEmpty()) {
                QDomElement list = document.createElement(tagRespLs);
                for (auto it = table.cbegin(); it != table.cend(); ++it) {
                    QDomElement r = document.createElement(tagRespR);
                    r.setAttribute(tagRespLS, it.key());
                    r.setAttribute(tagRespS, it.key().toUpper());
                    r.setAttribute(tagRespCP, fileLocale().toString(qRound64(toNumber(it->count))) +
                                                  valueSeparator + twoDecimals(it->points));
                    list.appendChild(r);
                }
                p.appendChild(list);
            }
        }
        p.setAttribute(tagAnspt, twoDecimals(correctPoints));
    }
    return commitEdit();
}

// Regroups the votes of a numeric question by their value at the given number of significant
// figures. Questions of other types are left alone and the call returns true.
bool clsSession::setSigCharacters(uint number, uint figures)
{
    const auto release = qScopeGuard([this] { releaseDocument(); });
    if (!openDocument())
        return false;
    ensureQuestionInfo();
    QDomElement question = questionByIdx(root, findQuestion(int(number)), 9999);
    if (question.isNull() || questionType(question) != QLatin1String("NU"))
        return true;
    if (question.attribute(tagSig, QStringLiteral("0")).toUInt() == figures)
        return true;
    // Figures outside 1 to 8 are not stored; the grouping below then uses what the question
    // already has.
    if (figures >= 1 && figures <= 8)
        question.setAttribute(tagSig, QString::number(figures));
    // The groups are rebuilt from the single votes, because merged counts could not be split again
    // when the number of figures goes up.
    removeChildren(question, tagRespLs);

    const int sig = sigFigures(question.attribute(tagSig, QStringLiteral("8")));
    const QList<QDomElement> votes = childElements(question, tagV);
    QMap<QString, int> groups;
    for (const QDomElement &v : votes) {
        // A remote that gave no number gave no answer: it is no group "0".
        bool ok = false;
        const double value = toNumber(v.attribute(tagAns), &ok);
        if (!ok)
            continue;
        const QString text = formatSignificant(value, sig);
        // Votes of 12.34 and 12.31 fall into one group at three figures, which then has count 2;
        // at four figures they are two groups with count 1 each.
        if (!text.isEmpty())
            ++groups[text];
    }
    const QStringList correct = correctItems(question);
    if (!groups.isEmpty()) {
        const double any = toNumber(question.attribute(tagAnypt));
        const double correctPoints = toNumber(question.attribute(tagAnspt));
        QDomElement list = document.createElement(tagRespLs);
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            // The rounded text has to equal a key item exactly to earn the correct-answer points
            // on top of those for any answer.
            const double points = any + (correct.contains(it.key()) ? correctPoints : 0);
            QDomElement r = document.createElement(tagRespR);
            r.setAttribute(tagRespLS, it.key());
            r.setAttribute(tagRespS, it.key().toUpper());
            // The 'g' format drops trailing zeros, so 1.50 points are written here as "1.5",
            // unlike the two decimals used by the other edits.
            r.setAttribute(tagRespCP,
                           QString::number(it.value()) + valueSeparator + QString::number(points, 'g', 6));
            list.appendChild(r);
        }
        question.appendChild(list);
    }

    const QString cans = question.attribute(tagCans).trimmed();
    if (!cans.isEmpty()) {
        // Repeated key items are dropped in their original order: "5|5|6" becomes "5|6".
        QStringList unique;
        for (const QString &item : cans.split(QLatin1Char('|'))) {
            if (!unique.contains(item))
                unique << item;
        }
        const QString cleaned = joinAnswers(unique);
        if (!cleaned.trimmed().isEmpty())
            question.setAttribute(tagCans, cleaned);
    }
    return votes.isEmpty() ? true : commitEdit();
}

bool clsSession::setSessionName(const QString &name)
{
    const auto release = qScopeGuard([this] { releaseDocument(); });
    if (!openDocument())
        return false;
    root.setAttribute(tagSsnn, name);
    sessionName = name;
    // Saves directly instead of through commitEdit, so nothing is read back from the written text;
    // that is why the member is set by hand above. The open document is left to the guard.
    return save(filePath);
}

// Touches no file. It points the object at the file of the same name under the new folder, and
// fileName must be set before the call. Later edits read and write there.
bool clsSession::setCourseDirectory(const QString &folder)
{
    courseFolder = folder;
    filePath = CourseFolder::sessionDataPath(folder, fileName);
    return true;
}

// ---- stylesheet edits --------------------------------------------------------

bool clsSession::setSigCharactersForAN(const QString &path, uint number, uint characters)
{
    // A blank path means the session's own file.
    const QString target = path.trimmed().isEmpty() ? filePath : path;
    bool done = false;
    try {
        // Needed before findQuestion, which turns the question number into the idx that the
        // stylesheet matches on.
        ensureQuestionInfo();
        const int idx = findQuestion(int(number));
        // Both values go in with one arg() call, which fills the place markers in a single pass,
        // so an inserted value is not itself searched for markers.
        const QString stylesheet = XmlFileHandler::getSignificantCharactersStylesheet().arg(
            QString::number(idx), QString::number(characters));
        QString result;
        // The file is replaced only after the transformation returned 0 and its result is a
        // session document. The response points are worked out on the text before it is saved, so
        // one write covers both steps.
        if (XmlFileHandler::applyTemplate_xsl_xml_FromStringFile(stylesheet, target, result) == 0 &&
            isSessionDocument(result))
            done = saveText(withRegroupedPoints(result, idx), target);
    } catch (const std::exception &) {
        writeLogDump(QtDebugMsg, QStringLiteral("clsSession::setSigCharactersForAN() caught an exception"));
        done = false;
    } catch (...) {
        writeLogDump(QtDebugMsg, QStringLiteral("clsSession::setSigCharactersForAN() caught an exception"));
        done = false;
    }
    // Reached after success, failure and exceptions alike, so the object is loaded again in each
    // case.
    loadDocument(true, true);
    return done;
}

// Works on text in two passes: the first stylesheet sets the mark, the second recalculates the
// minimum reply from the marked text. Only the final result is saved, so the file does not hold a
// new mark beside an old minimum. The object is not reloaded here; deleteQuestion and
// undeleteQuestion do that.
bool clsSession::markQuestionDeleted(const QString &path, uint number, const QString &flag)
{
    ensureQuestionInfo();
    // "y" and "Y" give the mark "Y"; any other flag, an empty one included, gives "N".
    const QString mark = flag.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Y")
                                                                                    : QStringLiteral("N");
    // The question's idx goes in as a number and the mark as a fixed word.
    const QString stylesheet =
        XmlFileHandler::getMarkQuestionStylesheet().arg(QString::number(findQuestion(int(number))), mark);
    const QString text = XmlFileHandler::ReadFileToString(path);
    QString marked;
    // Empty text covers a missing or empty file; like a failed transformation it ends the call
    // before anything is written.
    if (text.isEmpty() || XmlFileHandler::applyTemplate_xsl_xml_FromStrings(stylesheet, text, marked) != 0)
        return false;
    QString recomputed;
    if (XmlFileHandler::applyTemplate_xsl_xml_FromStrings(XmlFileHandler::getRecalcMinrepStylesheet(), marked,
                                                          recomputed) != 0 ||
        !isSessionDocument(recomputed))
        return false;
    return saveText(recomputed, path);
}

// The question stays in the file and is just marked, which is what lets undeleteQuestion bring it
// back. The reload follows a failure too, and the result is kept from before it.
bool clsSession::deleteQuestion(uint number)
{
    const bool done = markQuestionDeleted(filePath, number, QStringLiteral("Y"));
    loadDocument(true, true);
    return done;
}

// The same path as deleteQuestion with the opposite mark, so the minimum reply is recalculated
// here as well.
bool clsSession::undeleteQuestion(uint number)
{
    const bool done = markQuestionDeleted(filePath, number, QStringLiteral("N"));
    loadDocument(true, true);
    return done;
}
