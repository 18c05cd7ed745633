#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class clsLectures;
class CourseGradebook;
class QSaveFile;

// What the data builders share: the data files' number forms, the reading of
// the gradebook's cell texts, the course's sessions and the one way a data
// file reaches the disk.
namespace ReportData {

// The builders' "now"; local time unless a test hands in its own.
using Clock = std::function<QDateTime()>;
QDateTime now(const Clock &clock);

// English (United States) forms, whatever the user's locale: two decimals
// with a grouping comma (1,234.50), a whole number with one (1,235), that
// followed by "%", and two decimals without grouping (1234.50).
QString twoDecimals(double value);
QString whole(double value);
QString wholePercent(double value);
QString plainTwoDecimals(double value);

// A new data document: the XML declaration, then one comment per text.
QDomDocument dataDocument(const QStringList &comments);
// Its bytes in UTF-8, indented by indent blanks a level.
QByteArray documentBytes(const QDomDocument &document, int indent);

// A gradebook cell is a text in the default locale ("12,50" in German, "75%"
// for a percentage). ok is false, and 0 returned, when it is no number.
double cellNumber(const QString &text, bool *ok = nullptr);

// The window's loaded sessions or, when it has none, the course's sessions
// loaded now into owned, which keeps them.
clsLectures *courseLectures(CourseGradebook *gradebook, std::unique_ptr<clsLectures> &owned);

// A data file is written beside its place and renamed over it only once
// complete, so a stopped or failed run leaves no part of one.
struct WriteError
{
    QString text;
    int code = 0;
};
bool openDataFile(QSaveFile &file, WriteError *error = nullptr);
bool commitDataFile(QSaveFile &file, const QByteArray &bytes, WriteError *error = nullptr);
bool writeDataFile(const QString &path, const QByteArray &bytes, WriteError *error = nullptr);

// Letters, digits, "_" and "-" only, every other character "_": the text
// is part of a file name that any file system, shared folders included,
// takes.
QString fileNamePart(QString text);

} // namespace ReportData
