#include "core/lmsmanagement.h"

#include "core/clsglobalsettingsxml.h"
#include "core/iroster.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

// Same category name as the application's, without linking the core.
const QLoggingCategory &logCategory()
{
    static const QLoggingCategory category("bx7Category");
    return category;
}

const QString &typeCode(int index)
{
    static const QString table[] = {QStringLiteral("General"),
                                    QStringLiteral("BB"),
                                    QStringLiteral("D2L"),
                                    QStringLiteral("CANVAS"),
                                    QStringLiteral("MOODLE"),
                                    QStringLiteral("SAKAI"),
                                    QString(),
                                    QString(),
                                    QString()};
    return table[index];
}

constexpr int typeCount = 9;
// Brightspace is what an unknown code has always meant.
constexpr unsigned unknownType = 3;

// The parser of a type. The LMS export parsers (types 2 to 7) come with the
// LMS clients; until then those files give no rows.
std::unique_ptr<IRoster> makeParser(unsigned type)
{
    if (type >= 2 && type <= 7)
        return nullptr;
    return std::make_unique<RosterGeneral>();
}

QString trimmedCell(const QStringList &cells, int i)
{
    return i < cells.size() ? cells.at(i).trimmed() : QString();
}

} // namespace

LMSManagement *LMSManagement::instance = nullptr;
QList<LMSEntry> LMSManagement::loanClickerStudentList;

LMSManagement::LMSManagement(unsigned type) : type(type)
{
    qCDebug(logCategory) << "constructor of LMSManagement()";
}

LMSManagement::~LMSManagement()
{
    qCDebug(logCategory) << "destructor of LMSManagement()";
    if (instance == this)
        instance = nullptr;
}

LMSManagement *LMSManagement::factory(unsigned type, const QString &coursePath)
{
    qCDebug(logCategory) << type << "LMSManagement::factory()";
    if (instance) {
        qCDebug(logCategory) << "LMSManagement::factory() returning NULL";
        return nullptr;
    }
    instance = new LMSManagement(type);
    const QList<QStringList> rows = readRows(type, coursePath);
    for (const QStringList &cells : rows)
        instance->entries << LMSEntry(trimmedCell(cells, 1), trimmedCell(cells, 0),
                                      trimmedCell(cells, 2).toLower());
    for (int i = 0; i < instance->entries.size(); ++i) {
        const LMSEntry &e = instance->entries.at(i);
        qCDebug(logCategory) << "i:" << i << "(" << e.firstName << "-" << e.lastName << "-" << e.studentId
                             << ")";
    }
    return instance;
}

LMSManagement *LMSManagement::getInstance()
{
    return instance;
}

void LMSManagement::updateLoanClickerStudentList(const QString &coursePath, unsigned type)
{
    loanClickerStudentList.clear();
    const bool fillSisId = clsGlobalSettingsXml::getFillSISID();
    const QList<QStringList> rows = readRows(type, coursePath);
    for (const QStringList &cells : rows) {
        LMSEntry entry(trimmedCell(cells, 1), trimmedCell(cells, 0), trimmedCell(cells, 2));
        entry.lmsUserId = trimmedCell(cells, 3);
        if (fillSisId)
            entry.sisId = trimmedCell(cells, 4);
        loanClickerStudentList << entry;
    }
    qCDebug(logCategory) << "loan list of" << loanClickerStudentList.size() << "students";
}

const QList<LMSEntry> &LMSManagement::getLoanClickerStudentList()
{
    return loanClickerStudentList;
}

QList<QStringList> LMSManagement::readRows(unsigned type, const QString &coursePath)
{
    QList<QStringList> rows;
    const QString path = coursePath + QLatin1Char('/') + getFileName(type);
    qCDebug(logCategory) << "roster file name" << path;
    std::unique_ptr<IRoster> parser = makeParser(type);
    QFile file(path);
    if (!file.exists()) {
        qCDebug(logCategory) << "roster file not present";
        return rows;
    }
    qCDebug(logCategory) << "file exists >> going to parse";
    if (!parser || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        qCDebug(logCategory) << "error opening roster file";
        return rows;
    }
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression lineEnd(QStringLiteral("[\\r\\n]"));
    const QStringList lines = text.split(lineEnd, Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList cells = parser->parseLine(line);
        if (cells.size() >= 3)
            rows << cells;
    }
    return rows;
}

unsigned LMSManagement::computeType(const QString &code)
{
    qCDebug(logCategory) << "compute type" << code;
    for (int i = 0; i < typeCount; ++i) {
        qCDebug(logCategory) << typeCode(i);
        if (typeCode(i) == code)
            return unsigned(i + 1);
    }
    return unknownType;
}

QString LMSManagement::convertToQString(const unsigned int &type)
{
    QString code;
    if (type >= 1 && type <= unsigned(typeCount))
        code = typeCode(int(type - 1));
    qCDebug(logCategory) << "convert type" << type << code;
    return code;
}

QString LMSManagement::getFileName(unsigned type)
{
    switch (type) {
    case 1:
        return QStringLiteral("roster.txt");
    case 2:
        return QStringLiteral("gb_export.csv");
    case 3:
        return QStringLiteral("gradesexport.csv");
    case 4:
        return QStringLiteral("roster_canvas.csv");
    case 5:
        return QStringLiteral("MoodleRoster.txt");
    case 6:
        return QStringLiteral("sakaigradebook.csv");
    default:
        return QString();
    }
}

bool LMSManagement::isRosterFileMissing(unsigned type, const QString &coursePath)
{
    const QString name = getFileName(type);
    return name.isEmpty() || !QFileInfo(coursePath + QLatin1Char('/') + name).isFile();
}
