/*
 * Formats numbers for the data files, reads gradebook cell texts back into numbers, finds the
 * course's sessions and writes finished documents to disk. The output forms use a fixed locale
 * while cellNumber reads in the default one, so a text made by the first need not be readable by
 * the second. Writing goes from open to commit, and a failure at either step passes through
 * failed(), which fills the caller's WriteError.
 */
#include "reports/datalayer/reportdata.h"

#include "core/savefilewrite.h"
#include "gradebook/model/coursegradebook.h"
#include "sessions/clslectures.h"

#include <QLocale>
#include <QSaveFile>

namespace ReportData {

namespace {
const QLocale &us()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}
} // namespace

QDateTime now(const Clock &clock)
{
    return clock ? clock() : QDateTime::currentDateTime();
}

QString fileNamePart(QString text)
{
    // The test is Unicode's, so "Müller, A." becomes "Müller__A_": accented letters stay, while
    // comma, blank and full stop each turn into one underscore.
    for (QChar &c : text)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return text;
}

QString twoDecimals(double value)
{
    return us().toString(value, 'f', 2);
}

QString whole(double value)
{
    return us().toString(value, 'f', 0);
}

QString wholePercent(double value)
{
    return whole(value) + QLatin1Char('%');
}

QString plainTwoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

QDomDocument dataDocument(const QStringList &comments)
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    for (const QString &comment : comments)
        document.appendChild(document.createComment(comment));
    return document;
}

QByteArray documentBytes(const QDomDocument &document, int indent)
{
    return document.toByteArray(indent);
}

double cellNumber(const QString &text, bool *ok)
{
    QString number = text.trimmed();
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    bool read = false;
    // The second trim serves "75 %", where chopping the sign leaves a trailing blank.
    const double value = QLocale().toDouble(number.trimmed(), &read);
    if (ok)
        *ok = read;
    return read ? value : 0;
}

clsLectures *courseLectures(CourseGradebook *gradebook, std::unique_ptr<clsLectures> &owned)
{
    if (clsLectures *loaded = gradebook->loadedLectures())
        return loaded;
    // A later call with the same owned reuses the sessions already loaded; the pointer returned is
    // valid only as long as owned keeps them.
    if (!owned) {
        owned = std::make_unique<clsLectures>(gradebook->getCurrentCoursePath());
        owned->loadSessions(nullptr);
    }
    return owned.get();
}

namespace {
// Returns false in every case, so that callers can chain it behind || and still report the
// failure.
bool failed(const QSaveFile &file, WriteError *error)
{
    if (error) {
        error->text = file.errorString();
        error->code = int(file.error());
    }
    return false;
}
} // namespace

bool openDataFile(QSaveFile &file, WriteError *error)
{
    return file.open(QIODevice::WriteOnly) || failed(file, error);
}

bool commitDataFile(QSaveFile &file, const QByteArray &bytes, WriteError *error)
{
    return writeAndCommit(file, bytes) || failed(file, error);
}

bool writeDataFile(const QString &path, const QByteArray &bytes, WriteError *error)
{
    QSaveFile file(path);
    return openDataFile(file, error) && commitDataFile(file, bytes, error);
}

} // namespace ReportData
