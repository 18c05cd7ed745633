// A 5,000-line roster file of each LMS type read through LMSManagement's
// factory, against reading the same file and cutting it into lines and cells
// with QString::split.
#include "core/lmsmanagement.h"
#include "support/besttime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Generates one roster per layout in a temporary folder, then times two readers over that same
// file: the LMSManagement object made by the factory, and splitCells, which only cuts text.
// rosterText fills the layout's row pattern, so the layouts share the same students and differ in
// column order, quoting and separator. The two readers take turns within a run, and the lowest
// time of each side goes into the printed ratio.
constexpr int students = 5000;
constexpr int runs = 15;

struct Layout
{
    unsigned type;
    const char *name;
    char separator;
    QByteArray header;
    // The line of student i: %1 last name, %2 first name, %3 student ID, %4 number.
    QString row;
};

QByteArray rosterText(const Layout &layout)
{
    QByteArray text = layout.header;
    for (int i = 0; i < students; ++i) {
        const QString n = QString::number(i);
        // The four-argument arg() replaces the markers in one pass, so inserted text is not
        // scanned again and a marker may occur twice, as %4 does for canvas. For d2l, student 7
        // becomes "ID7,Lastname7,Firstname7,100007,#".
        text += layout.row
                    .arg(QStringLiteral("Lastname") + n, QStringLiteral("Firstname") + n,
                         QStringLiteral("ID") + n, QString::number(100000 + i))
                    .toUtf8();
        text += "\r\n";
    }
    return text;
}

// The baseline: the whole file into lines and each line into cells.
int splitCells(const QString &path, char separator)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromUtf8(file.readAll());
    int cells = 0;
    // The text ends in a line feed, so without SkipEmptyParts an empty last line would add a cell.
    // The carriage return stays on the last cell of a line, which leaves the count unchanged.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        cells += line.split(QLatin1Char(separator)).size();
    return cells;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    // The type number selects both the file name and the reader, so it must match the layout
    // beside it. splitCells ignores quotes: a canvas row has five quoted-aware columns but gives
    // seven pieces at its commas.
    const QList<Layout> layouts{
        {1, "general", ',', "! Lastname, Firstname, StudentID\r\n", QStringLiteral("%1, %2, %3, u%4")},
        {2, "blackboard", ',', "\"Last Name\",\"First Name\",\"Username\",\"Total\"\r\n",
         QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\"")},
        {3, "d2l", ',', "Username,Last Name,First Name,Identifier,End-of-Line Indicator\r\n",
         QStringLiteral("%3,%1,%2,%4,#")},
        {4, "canvas", ',',
         "Student,ID,SIS User ID,SIS Login ID,Section \r\n \tPoints Possible,\"\",\"\",\"\",\"\",\"\" \r\n",
         QStringLiteral("\"%1, %2\",%4,sis%4,%3,\"Section A, B\"")},
        {5, "moodle", '\t', "First name \t Surname \t Email address \t Internal ID\r\n",
         QStringLiteral("%2\t %1\t %3\t%4")},
        {6, "sakai", ',', "Student ID,Student Name,Internal ID\r\n", QStringLiteral("%3,\"%1,%2\",\"%4\"")},
    };

    for (const Layout &layout : layouts) {
        const QString course = dir.filePath(QString::fromLatin1(layout.name));
        QDir().mkpath(course);
        const QString path = course + QLatin1Char('/') + LMSManagement::getFileName(layout.type);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(rosterText(layout));
        // Flushes the buffered bytes before the readers open the path themselves; this object
        // lives until the end of the iteration.
        file.close();

        int entries = 0;
        int cells = 0;
        // Interleaved, so a loaded machine slows both sides alike.
        double factoryMs = 1e300, splitMs = 1e300;
        for (int run = 0; run < runs; ++run) {
            factoryMs = std::min(factoryMs, bestMillisOf(1, [&] {
                                     // The caller owns the returned object, so its deletion is
                                     // part of the timed work.
                                     LMSManagement *roster = LMSManagement::factory(layout.type, course);
                                     entries = roster->getStudentList().size();
                                     delete roster;
                                 }));
            splitMs = std::min(splitMs, bestMillisOf(1, [&] { cells = splitCells(path, layout.separator); }));
        }
        // Header lines must not count as students: canvas has two of them, yet 5,000 entries are
        // expected.
        if (entries != students || cells == 0) {
            std::fprintf(stderr, "%s: %d entries of %d\n", layout.name, entries, students);
            return 1;
        }
        std::printf("%s_factory_ms: %.2f\n", layout.name, factoryMs);
        std::printf("%s_split_ms: %.2f\n", layout.name, splitMs);
        std::printf("ratio: %.2f (%s factory over QString::split, ms per %d-line file)\n",
                    factoryMs / splitMs, layout.name, students);
    }
    return 0;
}
