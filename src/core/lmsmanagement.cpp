/*
 * Turns a course's roster file into student entries and maps LMS type numbers to codes, names and
 * file names. Both readers take one path: readLines cuts the file into lines, the type's parser
 * splits each line into cells, and the cells become an LMSEntry. factory fills the single live
 * object this way, while updateLoanClickerStudentList refills a static list that does not depend
 * on that object. The live object must be destroyed before factory can succeed again, since its
 * destructor frees the slot. Deleting a student rewrites the file alone; neither list in memory
 * follows until it is read again.
 */
#include "core/lmsmanagement.h"

#include "core/clsglobalsettingsxml.h"
#include "core/iroster.h"
#include "core/lmstype.h"
#include "core/rosterangel.h"
#include "core/rosterblackboard.h"
#include "core/rostercanvas.h"
#include "core/rosterdesire2learn.h"
#include "core/rostermoodle.h"
#include "core/rostersakai.h"
#include "core/savefilewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {

// Same category name as the application's, without linking the core.
const QLoggingCategory &logCategory()
{
    static const QLoggingCategory category("bx7Category");
    return category;
}

// Types are looked up in the nine slots the stored numbers have always had;
// a slot without a listed type has empty texts.
constexpr unsigned typeSlots = 9;
// Brightspace is what an unknown code has always meant.
constexpr unsigned unknownType = LMSD2L;

// The member pointer picks the column, so one lookup serves codes, names and file names. An entry
// that exists but is not listed, such as Angel, gives the same empty text as no entry.
QString listedText(unsigned type, const char *LMSTypeName::*field)
{
    const LMSTypeName *entry = lmsTypeName(type);
    return entry && entry->listed ? QString::fromLatin1(entry->*field) : QString();
}

} // namespace

std::unique_ptr<IRoster> LMSManagement::makeRosterParser(unsigned type)
{
    switch (LMSType(type)) {
    case LMSGeneral:
        break;
    case LMSBlackboard:
        return std::make_unique<RosterBlackBoard>();
    case LMSD2L:
        return std::make_unique<RosterDesire2Learn>();
    case LMSCanvas:
        return std::make_unique<RosterCanvas>();
    case LMSMoodle:
        return std::make_unique<RosterMoodle>();
    case LMSSakai:
        return std::make_unique<RosterSakai>();
    case LMSAngel:
        return std::make_unique<RosterAngel>();
    }
    // General, and a number that is no type.
    return std::make_unique<RosterGeneral>();
}

namespace {

QString trimmedCell(const QStringList &cells, int i)
{
    // A cell past the end reads as empty, which lets callers ask for the optional cells 3 and 4
    // without a check.
    return i < cells.size() ? cells.at(i).trimmed() : QString();
}

// The pieces between CR and LF characters, empty pieces left out.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    const QChar *data = text.constData();
    const int n = text.size();
    int start = 0;
    // Runs one step past the last character so that the end of the text closes a line too. For
    // "a\r\nb" the CR at 1 ends "a" and moves start to 2, the LF at 2 finds nothing since start,
    // and i = 4 adds "b".
    for (int i = 0; i <= n; ++i) {
        if (i < n && data[i] != QLatin1Char('\r') && data[i] != QLatin1Char('\n'))
            continue;
        if (i > start)
            lines.append(QString(data + start, i - start));
        start = i + 1;
    }
    return lines;
}

} // namespace

QStringList LMSManagement::splitRosterLines(const QString &text)
{
    return splitLines(text);
}

LMSManagement *LMSManagement::instance = nullptr;
bool LMSManagement::instanceAvailable = true;
QList<LMSEntry> LMSManagement::loanClickerStudentList;

LMSManagement::LMSManagement(unsigned type) : type(type)
{
    qCDebug(logCategory) << "constructor of LMSManagement()";
}

LMSManagement::~LMSManagement()
{
    qCDebug(logCategory) << "destructor of LMSManagement()";
    if (instance == this) {
        instance = nullptr;
        instanceAvailable = true;
    }
}

LMSManagement *LMSManagement::factory(unsigned type, const QString &coursePath)
{
    qCDebug(logCategory) << type << "LMSManagement::factory()";
    if (!instanceAvailable) {
        qCDebug(logCategory) << "LMSManagement::factory() returning NULL";
        return nullptr;
    }
    instanceAvailable = false;
    instance = new LMSManagement(type);
    instance->roster = makeRosterParser(type);
    // Needs roster set, because each line goes through it. A missing file still leaves a live
    // object, with an empty list, rather than null.
    instance->parseFile(coursePath);
    return instance;
}

void LMSManagement::parseFile(const QString &coursePath)
{
    const QStringList lines = readLines(type, coursePath);
    for (const QString &line : lines) {
        const QStringList cells = roster->parseLine(line);
        // Cells come as last name, first name, ID, while LMSEntry takes the first name first,
        // hence 1 before 0. Shorter rows are skipped.
        if (cells.size() >= 3)
            entries << LMSEntry(trimmedCell(cells, 1), trimmedCell(cells, 0),
                                trimmedCell(cells, 2).toLower());
    }
    // Counts only: a roster's names and IDs stay out of the log.
    qCDebug(logCategory) << "roster of" << lines.size() << "lines," << entries.size() << "students";
}

LMSManagement *LMSManagement::getInstance()
{
    return instance;
}

void LMSManagement::updateLoanClickerStudentList(const QString &coursePath, unsigned type)
{
    // Emptied before reading, so a missing or unreadable file leaves an empty list and not the
    // previous roster's students.
    loanClickerStudentList.clear();
    const bool fillSisId = clsGlobalSettingsXml::getFillSISID();
    const std::unique_ptr<IRoster> parser = makeRosterParser(type);
    const QStringList lines = readLines(type, coursePath);
    for (const QString &line : lines) {
        const QStringList cells = parser->parseLine(line);
        if (cells.size() < 3)
            continue;
        LMSEntry entry(trimmedCell(cells, 1), trimmedCell(cells, 0), trimmedCell(cells, 2));
        entry.lmsUserId = trimmedCell(cells, 3);
        if (fillSisId)
            entry.sisId = trimmedCell(cells, 4);
        loanClickerStudentList << entry;
    }
    qCDebug(logCategory) << "loan list of" << lines.size() << "lines," << loanClickerStudentList.size()
                         << "students";
}

const QList<LMSEntry> &LMSManagement::getLoanClickerStudentList()
{
    return loanClickerStudentList;
}

bool LMSManagement::deleteStudentFromRoster(const QString &coursePath, const QString &studentId,
                                            const QString &lastName, const QString &firstName, unsigned type)
{
    if (type != LMSGeneral)
        return false;
    QStringList lines = readLines(type, coursePath);
    // By ID alone: a name may be a namesake's.
    Q_UNUSED(lastName)
    Q_UNUSED(firstName)
    const QString id = studentId.trimmed();
    // Without this, an empty ID would match a row whose third cell is blank.
    if (id.isEmpty())
        return false;
    RosterGeneral parser;
    // Points into lines, so lines must not change until the text is copied below. The loop has no
    // break: a later match replaces an earlier one.
    const QString *drop = nullptr;
    for (const QString &line : qAsConst(lines)) {
        const QStringList cells = parser.parseLine(line);
        if (cells.size() < 3)
            continue;
        if (cells.at(2).trimmed().compare(id, Qt::CaseInsensitive) == 0)
            drop = &line;
    }
    if (!drop) {
        qCDebug(logCategory) << "roster line to delete not found";
        return false;
    }
    // Removes by the whole line's text, from a copy because the element itself goes. If ID 42
    // stands on two lines with different names, only the later one is removed; if the lines are
    // identical, both are.
    const int removed = lines.removeAll(QString(*drop));
    // The file is rebuilt from the cut lines, so blank lines and a byte-order mark are not carried
    // over and each line then ends in CR LF.
    QByteArray bytes;
    for (const QString &line : qAsConst(lines))
        bytes += line.toUtf8() + "\r\n";
    QSaveFile file(coursePath + QLatin1Char('/') + getFileName(type));
    const bool written = file.open(QIODevice::WriteOnly) && writeAndCommit(file, bytes);
    qCDebug(logCategory) << "roster lines deleted:" << removed << (written ? "written" : "not written");
    return written;
}

QStringList LMSManagement::readLines(unsigned type, const QString &coursePath)
{
    const QString path = coursePath + QLatin1Char('/') + getFileName(type);
    qCDebug(logCategory) << "roster file name" << path;
    QFile file(path);
    if (!file.exists()) {
        qCDebug(logCategory) << "roster file not present";
        return {};
    }
    qCDebug(logCategory) << "file exists >> going to parse";
    // exists() is also true for a folder, which is what the path names when the type has no file
    // name; isFile() turns that case away.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        qCDebug(logCategory) << "error opening roster file";
        return {};
    }
    // fromUtf8 drops a leading byte-order mark, which would otherwise hide
    // the header's first title.
    return splitLines(QString::fromUtf8(file.readAll()));
}

unsigned LMSManagement::computeType(const QString &code)
{
    // The comparison is exact and the first match wins: "BB" gives 2, while "bb" matches nothing
    // and gives 3. An empty code stops at 7, the first slot without a listed type.
    for (unsigned type = 1; type <= typeSlots; ++type) {
        if (listedText(type, &LMSTypeName::code) == code)
            return type;
    }
    return unknownType;
}

QString LMSManagement::convertToQString(const unsigned int &type)
{
    return listedText(type, &LMSTypeName::code);
}

QString LMSManagement::convertToLongQString(const unsigned int &type)
{
    return listedText(type, &LMSTypeName::name);
}

QString LMSManagement::getFileName(unsigned type)
{
    return listedText(type, &LMSTypeName::rosterFile);
}

bool LMSManagement::isRosterFileMissing(unsigned type, const QString &coursePath)
{
    return !QFile::exists(coursePath + QLatin1Char('/') + getFileName(type));
}

bool LMSManagement::isWizardFilePresent()
{
    return QFile::exists(QString::fromLatin1(lmsWizardFilePath));
}
