/*
 * Turns the cells of a session log into a DOM tree and saves it. The root must already be attached
 * to the document when formatPollingAndVotes() runs, since that serializes the document, not the
 * root. Question columns are walked left to right in blocks of six cells, and one RowIndex narrows
 * the response and remote rows along the way, so later columns see fewer rows. The finished text
 * goes through fileText() and writeFiles(). splitLogLine() and quoteLogCell() are the two
 * directions of the cell format that the log-text overloads read.
 */
#include "sessions/clsxml.h"

#include "core/logs.h"
#include "sessions/sessionfilenames.h"

#include <QDomComment>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSaveFile>

#include <algorithm>

using namespace sessionfile;

namespace {

double toNumber(const QString &text)
{
    bool ok = false;
    const double value = fileLocale().toDouble(text.trimmed(), &ok);
    return ok ? value : 0;
}

// The start, stop and correct rows may be shorter than the question row, so an index past their
// end gives an empty string instead of an out-of-range access.
QString cellAt(const QStringList &cells, int index)
{
    return index >= 0 && index < cells.size() ? cells.at(index) : QString();
}

// The count and points of a response value ("3||1.00", older "3,1.00").
QPair<double, double> countAndPoints(const QString &value)
{
    const QStringList parts =
        value.contains(valueSeparator) ? value.split(valueSeparator) : value.split(legacySeparator);
    return {toNumber(parts.value(0)), parts.size() > 1 ? toNumber(parts.at(1)) : 0};
}

// Codes are compared in upper case, so an entry must be in capitals. A code added here is accepted
// in question cells and, through isTyped(), gets the typed response list.
const QStringList &questionTypes()
{
    static const QStringList types{QStringLiteral("MC"), QStringLiteral("AN"), QStringLiteral("NU"),
                                   QStringLiteral("AN_QUIZ"), QStringLiteral("LA")};
    return types;
}

bool isTyped(const QString &type)
{
    return type != QLatin1String("MC") && questionTypes().contains(type);
}

// The response a response line is for: its label cell less the leading
// word, so an answer that itself holds "Response" stays whole.
QString responseOfLabel(const QString &label)
{
    const QString trimmed = label.trimmed();
    static const QString word = QStringLiteral("Response");
    // "Response Response time" gives "Response time", since only the first word is cut; a label
    // without the word is just trimmed. The match is case-sensitive.
    return (trimmed.startsWith(word) ? trimmed.mid(word.size()) : trimmed).trimmed();
}

// Takes out of indexes the rows of all that end at or before column c.
void dropRowsEndingBy(QVector<int> &indexes, const QList<QStringList> &all, int c)
{
    // remove_if keeps the remaining row numbers in log order, which the merging of repeated
    // responses relies on: the last spelling met is the one stored.
    indexes.erase(
        std::remove_if(indexes.begin(), indexes.end(), [&](int r) { return all.at(r).size() <= c; }),
        indexes.end());
}

} // namespace

ClsXml::ClsXml(QObject *parent) : QObject(parent) {}

// The document is a shared handle, so the comments reach the caller's tree although it is passed
// by value. Call this before appending the root if they are to stand above it.
void ClsXml::writeNamingConvention(QDomDocument doc)
{
    const QList<QPair<QString, const char *>> tags{
        {tagQn, " : Question Name"},
        {tagQuuid, " : Question Universally Unique Identifier"},
        {tagResp, " : Response prefix"},
        {tagStrt, " : Start Time"},
        {tagStp, " : Stop Time"},
        {tagIsspp, " : is self paced polling"},
        {tagIsap, " : is Anonymous polling"},
        {tagQType, " : Question Type"},
        {tagSig, " : Significiant Characters"},
        {tagIdx, " : Question Index (SrNo)"},
        {tagCans, " : Correct answer"},
        {tagSsn, " : Session tag"},
        {tagV, " : Voting"},
        {tagAns, " : Final Response recorded"},
        {tagFans, " : first response"},
        {tagId, " : Clicker ID"},
        {tagScr, " : Score"},
        {tagFanst, " : Final answer time"},
        {tagAtt, " : Number of attempts"},
        {tagTm, " : Time"},
        {tagLto, " : Loaned clicker to"},
        {tagP, " : Polling tag name"},
        {tagPart, " : Participation Points"},
        {tagPerf, " : performance points"},
        {tagMinrep, " : Minimum reply"},
        {tagSsnn, " : Session Name"},
        {tagAnspt, " : Correct answer points"},
        {tagTscr, " : total score across polling questions for the student"},
        {tagIsDel, " : flag to indicate whether the quesiton is deleted"},
        {tagMinPartS,
         " : store the Participation Requirement setting as it was selected in Ballotix -> Scoring tab"},
        {tagSpp, " : store information whether the session was an SPP session"},
        {tagAkfile, " : store information about the answer key file used to run this SPP session"},
        {tagExtra, " : store extra information required for future internal or external use"},
        {tagAnypt, " : this tag will be used to store response any choice points"},
    };
    QStringList lines{QStringLiteral("**************** Naming Convention **********")};
    for (const auto &tag : tags)
        lines.append(tag.first + QLatin1String(tag.second));
    lines
        << QStringLiteral("File naming convention : for example if the file name is 'L1309231102.xml'")
        << QStringLiteral(
               "L - Indication that this is a session log file the deleted session files will prefix with x")
        << QStringLiteral("13 - Year") << QStringLiteral("09 - Month") << QStringLiteral("23 - Day")
        << QStringLiteral("11 - Hour") << QStringLiteral("02 - Minute") << QString(42, QLatin1Char('*'));
    for (const QString &line : qAsConst(lines))
        doc.appendChild(doc.createComment(line));
}

void ClsXml::formatRootNode(QDomElement root, const QString &scoringLine, QString requirement,
                            QString logPath, const QString sessionUuid, const bool selfPaced,
                            const QString answerKeyFile, const QString extraText)
{
    formatRootNode(root, splitLogLine(scoringLine), requirement, logPath, sessionUuid, selfPaced,
                   answerKeyFile, extraText);
}

void ClsXml::formatRootNode(QDomElement root, const QStringList &scoringCells, const QString &requirement,
                            const QString &logPath, const QString &sessionUuid, bool selfPaced,
                            const QString &answerKeyFile, const QString &extraText)
{
    QString created;
    if (!logPath.isEmpty()) {
        const QString name = QFileInfo(logPath).fileName();
        const int dot = name.indexOf(QLatin1Char('.'));
        // Skips the leading letter and takes up to six characters before the first dot:
        // "L1309231102.csv" gives "130923". A name without a dot is taken to its end, because
        // mid() reads a length of -1 as the rest.
        created = name.mid(1, dot < 0 ? -1 : dot - 1).left(6);
    }
    root.setAttribute(tagMinPartS, requirement.trimmed());
    root.setAttribute(tagSpp, selfPaced ? QStringLiteral("true") : QStringLiteral("false"));
    root.setAttribute(tagAkfile, selfPaced ? answerKeyFile.trimmed() : QString());
    root.setAttribute(tagExtra, extraText.trimmed());
    for (QString cell : scoringCells) {
        cell = cell.remove(QLatin1Char('"')).trimmed();
        if (cell.isEmpty())
            continue;
        // Set inside the loop, so a line with no filled cell writes none of these three. The name
        // is emptied at each filled cell, so the last one decides it.
        root.setAttribute(tagSsnn, QString());
        root.setAttribute(tagCdts, created);
        root.setAttribute(tagSuuid, sessionUuid);
        // "Performance = 0.5" gives "0.5". Without "=" indexOf() returns -1, so the whole cell is
        // taken.
        const QString value = cell.mid(cell.indexOf(QLatin1Char('=')) + 1).trimmed();
        if (cell.startsWith(QLatin1String("Performance")))
            root.setAttribute(tagPerf, value);
        else if (cell.startsWith(QLatin1String("Participation")))
            root.setAttribute(tagPart, value);
        else if (cell.startsWith(QLatin1String("Min Reply")))
            root.setAttribute(tagMinrep, value);
        else if (cell.startsWith(QLatin1String("Min Correct")) || cell.startsWith(QLatin1String("Scoring")))
            continue;
        else
            root.setAttribute(tagSsnn, cell);
    }
}

bool ClsXml::formatPollingAndVotes(QDomDocument doc, QDomElement root, const QStringList &questionCells,
                                   const QString &correctPoints, const QStringList &startCells,
                                   const QStringList &stopCells, const QStringList &correctCells,
                                   const QStringList &responseLines, const QStringList &remoteLines,
                                   const QString firstPath, const QString secondPath,
                                   const QString &anyPoints, const QStringList &uuidCells)
{
    LogTable table;
    table.questionCells = questionCells;
    table.startCells = startCells;
    table.stopCells = stopCells;
    table.correctCells = correctCells;
    table.uuidCells = uuidCells;
    table.correctPoints = correctPoints;
    table.anyPoints = anyPoints;
    for (const QString &line : responseLines)
        table.responseRows.append(splitLogLine(line));
    for (const QString &line : remoteLines)
        table.remoteRows.append(splitLogLine(line));
    return formatPollingAndVotes(doc, root, table, firstPath, secondPath);
}

bool ClsXml::formatPollingAndVotes(QDomDocument doc, QDomElement root, const LogTable &table,
                                   const QString &firstPath, const QString &secondPath)
{
    buildPollingAndVotes(doc, root, table);
    // A root without children, as after a log of demographic questions alone, counts as success
    // and writes neither file.
    if (!root.hasChildNodes())
        return true;
    QString failed;
    if (!writeFiles(fileText(doc), firstPath, secondPath.trimmed(), &failed)) {
        BXWARNING << "ClsXml::formatPollingAndVotes(): cannot write" << failed;
        return false;
    }
    return true;
}

void ClsXml::buildPollingAndVotes(QDomDocument doc, QDomElement root, const LogTable &table)
{
    // Counted among the root's children: a search of the whole tree would
    // visit every vote of every earlier question again.
    int n = 0;
    for (QDomElement e = root.firstChildElement(tagP); !e.isNull(); e = e.nextSiblingElement(tagP))
        ++n;
    RowIndex rows(table);
    // A question takes six cells, the first one starting at column 3. The bound keeps column + 5
    // inside the row: 15 cells give questions at 3 and 9, while 14 give just the one at 3, as 9 is
    // not below 14 - 5.
    for (int column = 3; column < table.questionCells.size() - 5; column += 6) {
        rows.narrow(column);
        const QDomElement question = questionElement(doc, rows, column, n);
        // A demographic column leaves n alone, so the ordinary questions keep consecutive numbers.
        if (question.isNull())
            continue;
        root.appendChild(question);
        ++n;
    }
}

// Keeps a reference to the table, so the table must outlive the index. spellings and lowers stay
// parallel to table.responseRows; the two index lists hold row numbers, which remain valid for
// lookups after narrow() has removed some.
ClsXml::RowIndex::RowIndex(const LogTable &table) : table(table)
{
    spellings.reserve(table.responseRows.size());
    lowers.reserve(table.responseRows.size());
    for (const QStringList &row : table.responseRows) {
        spellings.append(responseOfLabel(row.value(0)));
        lowers.append(spellings.last().toLower());
    }
    for (int r = 0; r < table.responseRows.size(); ++r)
        responseRows.append(r);
    for (int r = 0; r < table.remoteRows.size(); ++r)
        remoteRows.append(r);
}

void ClsXml::RowIndex::narrow(int c)
{
    dropRowsEndingBy(responseRows, table.responseRows, c);
    dropRowsEndingBy(remoteRows, table.remoteRows, c);
}

// Column c must lie inside the question cells, which the loop in buildPollingAndVotes() ensures;
// the other rows may end earlier. The type read from the question cell decides whether responses
// become letter attributes or a list.
QDomElement ClsXml::questionElement(QDomDocument &doc, const RowIndex &rows, int c, int n)
{
    const LogTable &table = rows.table;
    const QStringList parts = table.questionCells.at(c).split(QLatin1Char('|'));
    if (parts.first().contains(demographicMark))
        return QDomElement();
    QDomElement question = doc.createElement(tagP);
    QString type = QStringLiteral("MC");
    QString figures = QStringLiteral("16");
    QString anonymous = QStringLiteral("N"), selfPaced = QStringLiteral("N"), deleted = QStringLiteral("N");
    const QString name = parts.first().trimmed();
    question.setAttribute(tagQn, name.isEmpty() ? QStringLiteral("Question %1").arg(n + 1) : name);
    // The parts after the name may come in any order, and unknown ones are ignored.
    // "Capital|an|8|AP" gives type AN, 8 figures and an anonymous question; "20" is outside 1 to
    // 16, so the default 16 stays. When two parts set the same thing, the later wins.
    for (int i = 1; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        bool isNumber = false;
        const int number = part.toInt(&isNumber);
        const QString upper = part.toUpper();
        if (isNumber && number >= 1 && number <= 16)
            figures = QString::number(number);
        else if (questionTypes().contains(upper))
            type = upper;
        else if (upper == QLatin1String("AP"))
            anonymous = flagYes;
        else if (upper == QLatin1String("SPP"))
            selfPaced = flagYes;
        else if (upper == QLatin1String("YY"))
            deleted = flagYes;
    }
    question.setAttribute(tagIdx, n + 1);
    question.setAttribute(tagQType, type);
    question.setAttribute(tagSig, figures);
    question.setAttribute(tagIsspp, selfPaced);
    question.setAttribute(tagIsap, anonymous);
    question.setAttribute(tagIsDel, deleted);
    question.setAttribute(tagStrt, cellAt(table.startCells, c).trimmed());
    question.setAttribute(tagStp, cellAt(table.stopCells, c).trimmed());
    // The attribute is left out, not written empty, when the table has no UUID cell for this
    // column, as with tables built from CSV logs.
    if (c < table.uuidCells.size())
        question.setAttribute(tagQuuid, table.uuidCells.at(c).trimmed());

    QString correct = cellAt(table.correctCells, c).trimmed();
    if (type == QLatin1String("LA"))
        correct = correct.toUpper();
    question.setAttribute(tagCans, correct);
    question.setAttribute(tagAnspt, table.correctPoints);
    if (!table.anyPoints.trimmed().isEmpty())
        question.setAttribute(tagAnypt, table.anyPoints);

    if (type == QLatin1String("MC")) {
        static const QStringList letters{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                         QStringLiteral("d"), QStringLiteral("e")};
        for (const QString &letter : letters) {
            const QString attribute = respPrefix + letter;
            if (!question.hasAttribute(attribute))
                question.setAttribute(attribute, defaultResponse);
        }
        for (const int r : rows.responseRows) {
            const QStringList &row = table.responseRows.at(r);
            const QString &response = rows.lowers.at(r);
            if (!letters.contains(response))
                continue;
            const QString attribute = respPrefix + QString(response).replace(QLatin1Char(' '), '_');
            // A row that ends right at the count has no points cell; its count is stored alone,
            // replacing the earlier value without comparison, and countAndPoints() reads it as
            // having 0 points.
            if (row.size() <= c + 1) {
                if (row.size() > c)
                    question.setAttribute(attribute, row.at(c).trimmed());
                continue;
            }
            QString count = row.at(c).trimmed();
            QString points = row.at(c + 1).trimmed();
            if (count.isEmpty())
                count = QStringLiteral("0");
            if (points.isEmpty())
                points = QStringLiteral("0.00");
            // Repeated rows for a letter are not added up. The row's pair replaces the stored one
            // when either number is larger: over "3||1.00", a row with 2 and 1.50 is stored
            // because its points are higher, while 3 and 1.00 changes nothing.
            const QPair<double, double> current = countAndPoints(question.attribute(attribute));
            if (toNumber(count) > current.first || toNumber(points) > current.second)
                question.setAttribute(attribute, count + valueSeparator + points);
        }
    } else if (isTyped(type)) {
        // The list holds the answers in upper case whatever the attribute keeps: "Paris|Lyon"
        // gives one item PARIS and one item LYON. An empty answer writes no list.
        const QString answers = correct.toUpper();
        if (!answers.isEmpty()) {
            QDomElement list = doc.createElement(tagCansLs);
            for (const QString &answer : answers.split(QLatin1Char('|'))) {
                QDomElement item = doc.createElement(tagCansR);
                item.setAttribute(tagCans, answer);
                list.appendChild(item);
            }
            question.appendChild(list);
        }
        struct Stored
        {
            double count = 0;
            double points = 0;
            QString spelling;
            QString text; // count "||" points as first written
        };
        // Keyed by the lower-cased response, so spellings that differ in case share an entry. QMap
        // sorts by key, so the list comes out in that order and not in log order.
        QMap<QString, Stored> stored;
        for (const int r : rows.responseRows) {
            const QStringList &row = table.responseRows.at(r);
            if (row.size() <= c + 1)
                continue;
            const QString count = row.at(c).trimmed();
            const QString points = row.at(c + 1).trimmed();
            const QString &response = rows.spellings.at(r);
            const QString &lower = rows.lowers.at(r);
            // Points must be present and at least one of the two numbers above zero: 2 answers
            // with 0 points are kept, while 0 and 0 is dropped.
            if (points.isEmpty() || (toNumber(count) <= 0 && toNumber(points) <= 0))
                continue;
            auto it = stored.find(lower);
            if (it == stored.end()) {
                // Kept as written until a second spelling merges into it.
                stored.insert(lower,
                              {toNumber(count), toNumber(points), response, count + valueSeparator + points});
                continue;
            }
            // Counts add up but points do not: "Paris" with 3 and 1.00 followed by "paris" with 2
            // and 0.50 gives 5 answers, 1.00 points and the spelling "paris".
            it->count += toNumber(count);
            it->points = qMax(it->points, toNumber(points));
            it->spelling = response;
            // Fifteen significant digits keep a large whole count out of exponent form, which 'g'
            // would switch to at its default of six.
            it->text = fileLocale().toString(it->count, 'g', 15) + valueSeparator + twoDecimals(it->points);
        }
        if (!stored.isEmpty()) {
            QDomElement list = doc.createElement(tagRespLs);
            for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
                QDomElement item = doc.createElement(tagRespR);
                item.setAttribute(tagRespLS, it.key());
                item.setAttribute(tagRespCP, it->text);
                item.setAttribute(tagRespS, it->spelling);
                list.appendChild(item);
            }
            question.appendChild(list);
        }
    }

    for (const int r : rows.remoteRows) {
        const QStringList &row = table.remoteRows.at(r);
        // A vote needs all six of its cells, which for the question at column 3 are 3 to 8. A row
        // cut off inside them gives no vote, while blank cells give a vote with empty attributes.
        // The check also covers the fixed cells 0 to 2.
        if (row.size() <= c + 5)
            continue;
        QDomElement vote = doc.createElement(tagV);
        vote.setAttribute(tagId, row.at(0).trimmed().toUpper());
        vote.setAttribute(tagLto, row.value(1).trimmed());
        vote.setAttribute(tagTscr, row.value(2).trimmed());
        vote.setAttribute(tagAns, row.at(c).trimmed());
        vote.setAttribute(tagScr, row.at(c + 1).trimmed());
        vote.setAttribute(tagFanst, row.at(c + 2).trimmed());
        vote.setAttribute(tagAtt, row.at(c + 3).trimmed());
        vote.setAttribute(tagFans, row.at(c + 4).trimmed());
        vote.setAttribute(tagTm, row.at(c + 5).trimmed());
        question.appendChild(vote);
    }
    return question;
}

QByteArray ClsXml::fileText(const QDomDocument &doc)
{
    QString text = doc.toString(1);
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}

bool ClsXml::writeFiles(const QByteArray &text, const QString &firstPath, const QString &secondPath,
                        QString *failedPath)
{
    auto writeOne = [&text, failedPath](const QString &path) {
        // QSaveFile writes to a temporary file and renames it in commit(). An earlier failure
        // leaves the target as it was, as the temporary file is discarded when file goes out of
        // scope.
        QSaveFile file(path);
        // Flushed before the commit: a failure in the commit's own flush
        // would still rename a short file over the session file.
        if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush() &&
            file.commit())
            return true;
        BXWARNING << "ClsXml: writing" << path << "failed:" << file.errorString();
        if (failedPath)
            *failedPath = path;
        return false;
    };
    if (!writeOne(firstPath))
        return false;
    // False here means the first file is already the new one; just the second is behind.
    return secondPath.isEmpty() || writeOne(secondPath);
}

// Blanks around a quoted part stay in the cell, so callers trim. An empty line gives one empty
// cell, a trailing comma adds one, and an unclosed quote takes the rest of the line into its cell.
QStringList ClsXml::splitLogLine(const QString &line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    bool cellStarted = false; // a non-blank character was met in this cell
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one; the extra step of i passes over
                // the second, which would otherwise close the cell.
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    cell.append(ch);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.append(ch);
            }
        } else if (ch == QLatin1Char(',')) {
            cells.append(cell);
            cell.clear();
            cellStarted = false;
        } else if (ch == QLatin1Char('"')) {
            // Only a quote that opens a cell quotes it; stray ones are dropped.
            if (!cellStarted) {
                quoted = true;
                // Set for the opening quote too, so a later quote in the same cell does not open
                // it again: "a" "b" reads as a b.
                cellStarted = true;
            }
        } else {
            if (!ch.isSpace())
                cellStarted = true;
            cell.append(ch);
        }
    }
    cells.append(cell);
    return cells;
}

// The counterpart of splitLogLine(): a,"b" becomes "a,""b""", which splits back into the same
// text.
QString ClsXml::quoteLogCell(const QString &cell)
{
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) && !cell.contains('\n') &&
        !cell.contains('\r'))
        return cell;
    return QLatin1Char('"') + QString(cell).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}
