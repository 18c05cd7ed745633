/*
 * Runs a report as a chain of XSLT transforms. runReport unpacks the template, applies a
 * definition stylesheet to the data file to get a text list of steps, performs the steps and lets
 * the subclass deliver the result; the subclass overrides mostly call back into the shared step
 * methods with their own folders. Arguments and errors live in static members, or in the Worker
 * when one is set, so that instances can run side by side. The transforms share a process-wide
 * table of compiled stylesheets and, during a report, one parsed data document per thread.
 */
#include "reports/myreport.h"

#include "core/logs.h"
#include "reports/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>
#include <QUrl>

#include <JlCompress.h>
#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxslt/extensions.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// While a report runs, its steps share one parse of its data file.
void startSharedData(bool *wasActive);
void endSharedData(bool wasActive);

// Ties the shared parse to the scope of runReport, so that each of its return paths frees the
// document. It is not copyable because a second destructor would end the sharing twice.
class DataParsedOnce
{
public:
    DataParsedOnce() { startSharedData(&wasActive); }
    ~DataParsedOnce() { endSharedData(wasActive); }
    DataParsedOnce(const DataParsedOnce &) = delete;
    DataParsedOnce &operator=(const DataParsedOnce &) = delete;

private:
    // True when sharing was already on for this thread; the outer scope then keeps the document
    // and frees it.
    bool wasActive = false;
};

} // namespace

// Common to all reports and not locked. Workers read it at the same time, so nothing may write to
// it while they run.
QMap<QString, QString> MyReport::parameters;
int MyReport::lastErrorCode = 0;
QString MyReport::lastErrorText;

MyReport::MyReport(QObject *parent) : QObject(parent)
{
    initParameters();
}

void MyReport::initParameters()
{
    // The first instance fills the map and later ones leave changed values alone. Worker instances
    // are made after their parent, so they find the flag set and do not write.
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    parameters.insert(QStringLiteral("ReportPath"), QStringLiteral("./Resources/Excel"));
    parameters.insert(QStringLiteral("ResourcePath"), QStringLiteral("./Resources/Excel"));
    parameters.insert(QStringLiteral("HtmlReportPath"), QStringLiteral("./Resources/Html"));
    parameters.insert(QStringLiteral("HtmlResourcePath"), QStringLiteral("./Resources/Html"));
    parameters.insert(QStringLiteral("ReportDef"), QStringLiteral("Report.xsl"));
    parameters.insert(QStringLiteral("ReportDefOutFile"), QStringLiteral("report__.def.txt"));
    parameters.insert(QStringLiteral("sessionSummary.xlsx"),
                      QStringLiteral(":/Reports/Excel/rpt_SessionSummary_xslt.zip"));
    parameters.insert(QStringLiteral("studentSummary.xlsx"),
                      QStringLiteral(":/Reports/Excel/rpt_StudentSummary_xslt.zip"));
    parameters.insert(QStringLiteral("overallSummary.xlsx"),
                      QStringLiteral(":/Reports/Excel/rpt_OverallSummary_xslt.zip"));
    parameters.insert(QStringLiteral("sessionSummary.htm"),
                      QStringLiteral(":/Reports/Html/htmRpt_SessionSummary_xslt.zip"));
    parameters.insert(QStringLiteral("studentSummary.htm"),
                      QStringLiteral(":/Reports/Html/htmRpt_StudentSummary_xslt.zip"));
    parameters.insert(QStringLiteral("overallSummary.htm"),
                      QStringLiteral(":/Reports/Html/htmRpt_OverallSummary_xslt.zip"));
    parameters.insert(QStringLiteral("tbd01"), QStringLiteral("tbd"));
    parameters.insert(QStringLiteral("TemWhereToPutTheReport"), QString());
    parameters.insert(QStringLiteral("DataXmlPath"), QString());
}

QString MyReport::getLastError(int &code)
{
    code = lastErrorCode;
    return lastErrorText;
}

// Clears the class-wide error only; a worker's fields are cleared in runReport.
void MyReport::clearLastError()
{
    lastErrorCode = 0;
    lastErrorText.clear();
}

// Text accumulates, inner cause first: a failed template copy leaves the QFile message followed by
// "Error: setupWorkingArea = -20".
void MyReport::appendError(const QString &text)
{
    (worker ? worker->errorText : lastErrorText) += text;
}

// The last call wins, so a QFile error code set in copyTemplate is replaced by the status
// runReport sees.
void MyReport::setErrorCode(int code)
{
    (worker ? worker->errorCode : lastErrorCode) = code;
}

// Stop comes from the dialog on its own thread, or through the run's atomic flag for a worker,
// which has no dialog.
bool MyReport::isStopped(const Progress *progress) const
{
    return (progress && progress->stopped) || (worker && worker->stop && worker->stop->load());
}

// A worker only adds to the shared counter; the thread that owns the dialog turns the count into
// bar movement.
void MyReport::advance(Progress *progress, int steps)
{
    if (progress)
        progress->incrementProgress(steps);
    else if (worker && worker->stepsDone)
        worker->stepsDone->fetch_add(steps);
}

QString MyReport::dataXmlPath() const
{
    return worker ? worker->dataXmlPath : parameters.value(QStringLiteral("DataXmlPath"));
}

QString MyReport::destinationFolder() const
{
    return worker ? worker->destinationFolder : parameters.value(QStringLiteral("TemWhereToPutTheReport"));
}

// Stores the arguments and returns a step count for the progress: the lines of the definition file
// in the resource folder plus 2. Without that file the count is 2.
int MyReport::setReportArguments(QString reportName, QString destinationFolder, QString dataXmlPath, QString)
{
    parameters[QStringLiteral("TemWhereToPutTheReport")] = destinationFolder;
    parameters[QStringLiteral("DataXmlPath")] = dataXmlPath;
    if (reportName.contains(QLatin1String("sessionSummary.xlsx"), Qt::CaseInsensitive))
        reportName = QStringLiteral("sessionSummary.xlsx");
    const QStringList steps =
        readReportDef(parameters.value(QStringLiteral("ResourcePath")) + QLatin1Char('/') +
                      parameters.value(QStringLiteral("ReportDefOutFile")));
    return steps.size() + 2;
}

// Runs a whole report in a fixed order: arguments, working area, definition, steps, delivery. It
// returns 0 or the first failing status, and 0 also for a run stopped during its steps.
int MyReport::runReport(const QVector<NameRule> &names, QString reportName, QString destinationFolder,
                        QString dataXmlPath, QString outputFileName, QString outputBaseName, QString stepText,
                        Progress *progress)
{
    // A worker object is reused for many jobs, so its error fields are reset here for each one.
    if (worker) {
        worker->destinationFolder = destinationFolder;
        worker->dataXmlPath = dataXmlPath;
        worker->errorText.clear();
        worker->errorCode = 0;
    } else {
        parameters[QStringLiteral("TemWhereToPutTheReport")] = destinationFolder;
        parameters[QStringLiteral("DataXmlPath")] = dataXmlPath;
        clearLastError();
    }
    // Must be alive before the definition transform, which parses the data file that the steps
    // then reuse.
    const DataParsedOnce dataParsedOnce;

    int code = setupWorkingArea(reportTypeOf(names, reportName));
    if (code != 0) {
        appendError(QStringLiteral("Error: setupWorkingArea = %1\n").arg(code));
        setErrorCode(code);
        return code;
    }
    advance(progress, 1);

    code = createReportDefinitionFile(progress);
    if (code != 0) {
        appendError(QStringLiteral("Error: createReportDefinitionFile = %1\n").arg(code));
        setErrorCode(code);
        return code;
    }

    // Written a moment ago by createReportDefinitionFile, so the steps fit this report's data.
    const QStringList steps = readReportDef(folders().workingFolder + QLatin1Char('/') +
                                            parameters.value(QStringLiteral("ReportDefOutFile")));
    code = performSteps(steps, stepText, progress);
    if (code != 0) {
        // No text is added here, as executeSteps has already named the failing step.
        setErrorCode(code);
        return code;
    }
    // A stopped run delivers nothing: a half-built report must not replace a good one.
    if (isStopped(progress)) {
        BXDEBUG << "report stopped, nothing delivered:" << outputFileName;
        return 0;
    }
    code = deliver(outputFileName, outputBaseName);
    if (code != 0) {
        setErrorCode(code);
        return code;
    }
    return 0;
}

// Maps a report name to the key of its template. A name without a matching rule is returned
// unchanged: studentSummary.xlsx has no Excel rule but is itself a key in parameters.
QString MyReport::reportTypeOf(const QVector<NameRule> &names, const QString &reportName)
{
    for (const NameRule &rule : names) {
        if (reportName.contains(rule.contains, Qt::CaseInsensitive))
            return rule.reportType;
    }
    return reportName;
}

// Returns the trimmed lines, without blank ones and those starting with "#". A file that cannot be
// opened gives an empty list, the same as a definition without steps.
QStringList MyReport::readReportDef(QString path)
{
    QStringList steps;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return steps;
    QTextStream stream(&file);
    // Without this Qt 5 would decode by the locale, and non-ASCII names in the steps would depend
    // on the machine.
    stream.setCodec("UTF-8");
    int number = 0;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        ++number;
        BXDEBUG << number << line;
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            steps.append(line);
    }
    return steps;
}

// Returns 0 when stopped; runReport asks isStopped itself before it delivers.
int MyReport::performSteps(QStringList steps, QString text, Progress *progress)
{
    if (isStopped(progress))
        return 0;
    BXDEBUG << "performSteps" << steps.size() << "steps";
    return executeSteps(steps, text, progress);
}

// Performs the steps in file order and ends at the first failure, whose line and status go into
// the error text.
int MyReport::executeSteps(QStringList steps, QString text, Progress *progress)
{
    for (const QString &line : steps) {
        if (isStopped(progress))
            break;
        int status = 0;
        switch (classifyLine(line)) {
        case CopyLine:
            status = processCOPY_CMD(line, progress);
            break;
        case PerQuestionLine:
            status = processNumberOfQuestions(line, text, progress);
            break;
        case DefaultLine:
            status = processDefault(line, text, progress);
            break;
        }
        // A copy step interrupted by Stop is no failure; the loop ends at the flag.
        if (status != 0 && !(status == -3 && isStopped(progress))) {
            appendError(QStringLiteral("Error: step %1 = %2\n").arg(line, QString::number(status)));
            return status;
        }
    }
    return 0;
}

// The copy test comes first, so a line that also mentions NumberOfQuestions is still a copy. The
// blank after COPY_CMD is part of the match, and NumberOfQuestions needs digits in its
// parentheses.
MyReport::LineKind MyReport::classifyLine(const QString &line)
{
    if (line.contains(QLatin1String("COPY_CMD "), Qt::CaseInsensitive))
        return CopyLine;
    static const QRegularExpression perQuestion(QStringLiteral("NumberOfQuestions\\(\\d+\\)"),
                                                QRegularExpression::CaseInsensitiveOption);
    if (perQuestion.match(line).hasMatch())
        return PerQuestionLine;
    return DefaultLine;
}

// Blanks around a comma are dropped: "a.xsl , x ,b.xml" gives "a.xsl", "x" and "b.xml".
QStringList MyReport::splitFields(const QString &line)
{
    static const QRegularExpression comma(QStringLiteral("\\s*,\\s*"));
    return line.split(comma);
}

// Returns the decoded contents of each pair of parentheses in order: "COPY_CMD (a%29.png)
// (media/1.png)" gives "a).png" and "media/1.png". Empty parentheses give an empty operand, which
// copyStep relies on.
QStringList MyReport::copyOperands(const QString &line)
{
    // The templates percent-encode the operands, so a ")" inside a path never
    // ends one.
    static const QRegularExpression operand(QStringLiteral("\\(([^)]*)\\)"));
    QStringList operands;
    auto it = operand.globalMatch(line);
    while (it.hasNext())
        operands.append(QUrl::fromPercentEncoding(it.next().captured(1).toUtf8()));
    return operands;
}

// Copies the archive of the report type to archiveCopy and unpacks that into the template folder.
// It returns -1 for an unknown type, -21 when the archive cannot be opened and -20 when the copy
// cannot be written.
int MyReport::copyTemplate(const QString &reportType, const QString &archiveCopy, const Folders &folders,
                           const QString &logTitle)
{
    if (!parameters.contains(reportType)) {
        BXDEBUG << QString(QStringLiteral("report(") + reportType + QStringLiteral(") is invalid name."));
        return -1;
    }
    QFile archive(parameters.value(reportType));
    if (!archive.open(QIODevice::ReadOnly))
        return -21;
    const QByteArray bytes = archive.readAll();
    QFile copy(archiveCopy);
    // A short write counts as a failure too, or a cut archive would be unpacked.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || copy.write(bytes) != bytes.size()) {
        setErrorCode(copy.error());
        appendError(QStringLiteral("QFile ") + copy.errorString());
        return -20;
    }
    // Flushes the buffered bytes before the archive is opened again by name.
    copy.close();
    QDir().mkpath(folders.templateFolder);
    const QStringList files = JlCompress::extractDir(archiveCopy, folders.templateFolder);
    BXDEBUG << logTitle << files;
    return 0;
}

int MyReport::definitionTransform(const Folders &folders, Progress *progress)
{
    if (isStopped(progress))
        return -1;
    // Beside the package: a worker's definition is its own.
    const QString definition =
        folders.workingFolder + QLatin1Char('/') + parameters.value(QStringLiteral("ReportDefOutFile"));
    // A definition that writes nothing leaves no file; an old one must not run instead.
    QFile::remove(definition);
    return runXslt(folders.templateFolder + QLatin1Char('/') + parameters.value(QStringLiteral("ReportDef")),
                   QString(), dataXmlPath(), definition);
}

// One transform for one output. Field 0 is the stylesheet in the template folder and field 2 the
// output in the working folder; field 1 is not read, because the data file is the report's own.
int MyReport::defaultStep(const Folders &folders, const QString &line, const QString &parameterText,
                          Progress *progress)
{
    if (isStopped(progress))
        return 0;
    const QStringList fields = splitFields(line);
    if (fields.size() < 3)
        return malformedStep;
    const QString stylesheet = folders.templateFolder + QLatin1Char('/') + fields.at(0);
    const QString output = folders.workingFolder + QLatin1Char('/') + fields.at(2);
    const QString data = dataXmlPath();
    BXDEBUG << "MyXslt::main " << stylesheet << data << output;
    return runXslt(stylesheet, parameterText, data, output);
}

// Runs one stylesheet once per listed question. With beginwithsheet(3) and QuestionList(q2.q5),
// "%1" in the output name becomes 3 and then 4, while "%1" in the parameter becomes "2" and then
// "5".
int MyReport::perQuestionStep(const Folders &folders, const QString &line, Progress *progress,
                              const QString &extraParameter)
{
    if (isStopped(progress))
        return 0;
    const QStringList fields = splitFields(line);
    if (fields.size() < 7)
        return malformedStep;
    static const QRegularExpression beginWith(QStringLiteral("beginwithsheet\\((\\d+)\\)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression questionList(QStringLiteral("QuestionList\\((.+)\\)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch first = beginWith.match(fields.at(4));
    if (!first.hasMatch())
        return malformedStep;
    const int firstPart = first.captured(1).toInt();
    const QRegularExpressionMatch list = questionList.match(fields.at(6));
    // Questions are parted by dots, since a comma would already have split the field. Without a
    // list there are no items, and the step does nothing.
    const QStringList items = list.hasMatch() ? list.captured(1).split(QLatin1Char('.')) : QStringList();

    const QString stylesheet = folders.templateFolder + QLatin1Char('/') + fields.at(0);
    const QString data = dataXmlPath();
    // This stylesheet is told the position, 1, 2 and so on, instead of the question number. For
    // q2.q5 it gets "1" and "2".
    const bool numberedByPosition =
        fields.at(0).contains(QLatin1String("root_xl_worksheets__rels_sheetN.xml.rels.xsl"));
    int i = 0;
    for (const QString &item : items) {
        if (!item.contains(QLatin1Char('q')))
            continue;
        bool isNumber = false;
        const int n = item.mid(1).toInt(&isNumber);
        if (!isNumber || n <= 0)
            continue;
        // The quotes are part of the value, so that XPath sees a string literal.
        const QString value =
            QLatin1Char('"') + QString::number(numberedByPosition ? i + 1 : n) + QLatin1Char('"');
        QString parameterText = QString(fields.at(3)).replace(QLatin1String("%1"), value);
        // A newline separates parameters, as runXslt expects one a line.
        if (!extraParameter.isEmpty())
            parameterText += QLatin1Char('\n') + extraParameter;
        const QString output =
            folders.workingFolder + QLatin1Char('/') +
            QString(fields.at(2)).replace(QLatin1String("%1"), QString::number(firstPart + i));
        // Checked before each question, so Stop does not wait for a long list.
        if (isStopped(progress))
            return 0;
        const int status = runXslt(stylesheet, parameterText, data, output);
        if (status != 0)
            return status;
        // Counts the pages written, so skipped items leave no gap in the numbering.
        ++i;
    }
    return 0;
}

// Copies operand 0 to operand 1 below the working folder. It returns -3 when stopped, which
// executeSteps does not treat as an error while the stop holds, -1 for a line that is no copy step
// and -2 when the copy fails.
int MyReport::copyStep(const Folders &folders, const QString &line, const QString &sourceFolder,
                       Progress *progress)
{
    if (isStopped(progress))
        return -3;
    if (!line.contains(QLatin1String("COPY_CMD "), Qt::CaseInsensitive))
        return -1;
    const QStringList operands = copyOperands(line);
    if (operands.size() < 2)
        return malformedStep;
    QString source = operands.at(0);
    const QString destination = folders.workingFolder + QLatin1Char('/') + operands.at(1);
    // A question without an image writes empty parentheses: nothing to copy.
    if (source.isEmpty()) {
        BXDEBUG << "copy: no source for" << destination;
        return 0;
    }
    // A bare name is looked up in sourceFolder; a source with a slash is used as it stands. With
    // an empty sourceFolder a bare name is relative to the current directory.
    if (!sourceFolder.isEmpty() && !source.contains(QLatin1Char('/')))
        source = sourceFolder + QLatin1Char('/') + source;
    // QFile::copy does not overwrite, so a destination that already exists makes the step fail
    // with -2.
    const bool copied = QFile::copy(source, destination);
    BXDEBUG
        << QStringLiteral("copy (%1,  %2) = %3").arg(source, destination, QString::number(copied ? 1 : 0));
    // Counted whether or not the copy worked; a step without a source returns earlier and is not
    // counted.
    advance(progress, 1);
    return copied ? 0 : -2;
}

// Copies the tree below source, hidden entries included. A missing source does nothing, files
// already present at the destination stay as they are, and failed copies are not reported.
void MyReport::copyFolder(QString source, QString destination)
{
    QDir sourceDir(source);
    if (!sourceDir.exists())
        return;
    const QStringList folders = sourceDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : folders) {
        const QString target = destination + QDir::separator() + name;
        QDir().mkpath(target);
        copyFolder(source + QDir::separator() + name, target);
    }
    const QStringList files = sourceDir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files)
        QFile::copy(source + QDir::separator() + name, destination + QDir::separator() + name);
}

namespace {

// The messages of the transform running on this thread, or null.
thread_local QString *threadMessages = nullptr;

// libxml2 and libxslt report through a printf-like callback. libxml2 keeps
// its handler per thread; libxslt's is one for the process, installed once,
// so each thread's messages go to that thread's transform, or to standard
// error as by default when none runs there.
void collectMessage(void *, const char *format, ...)
{
    // Longer messages are cut to 1023 bytes. The libraries may send one message in several calls,
    // so the pieces are appended without separators.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (threadMessages)
        *threadMessages += QString::fromUtf8(buffer);
    else
        std::fputs(buffer, stderr);
}

// The exit statuses of xsltproc for the same failures.
enum XsltStatus {
    XsltOk = 0,
    XsltUnknownOption = 3,
    XsltStylesheetUnreadable = 4,
    XsltStylesheetError = 5,
    XsltDataUnreadable = 6,
    XsltBothQuotes = 8,
    // Also returned when no transform context can be made or the result cannot be saved.
    XsltRunFailed = 11,
};

// The read flag tells an empty file from one that cannot be opened, as both give empty bytes.
QByteArray fileBytes(const QByteArray &path, bool *read)
{
    QFile file(QFile::decodeName(path));
    *read = file.open(QIODevice::ReadOnly);
    return *read ? file.readAll() : QByteArray();
}

// Compiled stylesheets, kept for the process: the same template runs for
// every question of a report and again for every report of a run, and its
// compilation costs more than many a transform. An entry is used only while
// every file it was compiled from (its includes and imports too) still has
// the bytes it had then; the working folders are rewritten at every report.
// Workers share the entries: a compiled stylesheet is only read by a
// transform, and the template folder stays as it is while workers run, so
// no entry is replaced under one of them; the table itself is locked.
class CompiledStylesheets
{
public:
    ~CompiledStylesheets()
    {
        for (const Entry &entry : qAsConst(entries))
            xsltFreeStylesheet(entry.style);
    }

    // The stylesheet of path, compiled now or before; null with the status
    // xsltproc exits with when it cannot be read or compiled.
    xsltStylesheetPtr get(const QByteArray &path, int options, int *status)
    {
        // Held during compilation as well, so workers that need the same stylesheet wait for one
        // compilation and then find the entry.
        const std::lock_guard<std::mutex> lock(mutex);
        bool read = false;
        // Read before the parser opens the file: if the file is rewritten in between, the stored
        // bytes no longer match it and the next call compiles again.
        const QByteArray bytes = fileBytes(path, &read);
        const auto known = entries.find(path);
        if (known != entries.end()) {
            if (read && isCurrent(*known, bytes))
                return known->style;
            xsltFreeStylesheet(known->style);
            entries.erase(known);
        }
        xmlDocPtr doc = xmlReadFile(path.constData(), nullptr, options);
        if (!doc) {
            *status = XsltStylesheetUnreadable;
            return nullptr;
        }
        // On success the stylesheet owns doc, and xsltFreeStylesheet frees both; on failure doc
        // still belongs to this method.
        xsltStylesheetPtr style = xsltParseStylesheetDoc(doc);
        if (!style) {
            xmlFreeDoc(doc);
            *status = XsltStylesheetError;
            return nullptr;
        }
        // The compiler can return a stylesheet and still have counted errors in it.
        if (style->errors != 0) {
            xsltFreeStylesheet(style);
            *status = XsltStylesheetError;
            return nullptr;
        }
        // The stylesheet itself must come first in files, because isCurrent compares that item
        // with the bytes already read.
        Entry entry{style, {{path, bytes}}};
        bool complete = read;
        addParts(style, &entry.files, &complete);
        // A file that cannot be read back cannot vouch for the entry.
        if (!complete) {
            // The caller uses it once and hands it back through done(), which finds it in this
            // list.
            owned.push_back(style);
            return style;
        }
        entries.insert(path, entry);
        return style;
    }

    // A stylesheet that was not kept is freed after its transform.
    void done(xsltStylesheetPtr style)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto it = std::find(owned.begin(), owned.end(), style);
        if (it == owned.end())
            return;
        owned.erase(it);
        xsltFreeStylesheet(style);
    }

private:
    struct Entry
    {
        xsltStylesheetPtr style;
        // Path and contents of each file that went into the stylesheet, its own first.
        std::vector<std::pair<QByteArray, QByteArray>> files;
    };

    // Compares contents rather than times, so a template extracted again with the same bytes needs
    // no new compilation. A part that can no longer be read makes the entry stale.
    static bool isCurrent(const Entry &entry, const QByteArray &bytes)
    {
        if (entry.files.front().second != bytes)
            return false;
        for (size_t i = 1; i < entry.files.size(); ++i) {
            bool read = false;
            if (fileBytes(entry.files[i].first, &read) != entry.files[i].second || !read)
                return false;
        }
        return true;
    }

    // The files of the includes and imports, as the compiler read them.
    static void addParts(xsltStylesheetPtr style, std::vector<std::pair<QByteArray, QByteArray>> *files,
                         bool *complete)
    {
        // Without a URL the file cannot be found again for the comparison, so the whole stylesheet
        // counts as incomplete and is not kept.
        auto add = [&](xmlDocPtr doc) {
            if (!doc || !doc->URL) {
                *complete = false;
                return;
            }
            const QByteArray url(reinterpret_cast<const char *>(doc->URL));
            bool read = false;
            const QByteArray bytes = fileBytes(url, &read);
            *complete = *complete && read;
            files->emplace_back(url, bytes);
        };
        // A std::function, because the lambda calls itself for nested includes.
        std::function<void(xsltDocumentPtr)> addDocuments = [&](xsltDocumentPtr list) {
            for (xsltDocumentPtr include = list; include; include = include->next) {
                add(include->doc);
                addDocuments(include->includes);
            }
        };
        addDocuments(style->docList);
        // An import is a stylesheet of its own with its own includes and imports, hence the
        // recursion through addParts.
        for (xsltStylesheetPtr import = style->imports; import; import = import->next) {
            add(import->doc);
            addParts(import, files, complete);
        }
    }

    // Guards both entries and owned, so get() and done() may be called from different threads.
    std::mutex mutex;
    QHash<QByteArray, Entry> entries;
    std::vector<xsltStylesheetPtr> owned;
};

CompiledStylesheets &compiledStylesheets()
{
    // One table for the process; C++ makes the first call initialise it once even when threads
    // race for it.
    static CompiledStylesheets sheets;
    return sheets;
}

// The data file of the report that runs on this thread: every step of a
// report reads the same file, which nothing writes while the steps run, so
// it is parsed once.
struct RunData
{
    // While true, the document parsed by transform is kept here and freed by clear(); while false,
    // transform frees its document itself.
    bool active = false;
    QByteArray path;
    xmlDocPtr doc = nullptr;

    void clear()
    {
        if (doc)
            xmlFreeDoc(doc);
        doc = nullptr;
        path.clear();
    }
};

RunData &runData()
{
    // One per thread, so workers neither lock nor share a document, and each has its own data
    // file.
    thread_local RunData data;
    return data;
}

// Remembers the earlier state, so that nested scopes on a thread restore it in the right order.
void startSharedData(bool *wasActive)
{
    RunData &data = runData();
    *wasActive = data.active;
    data.active = true;
}

void endSharedData(bool wasActive)
{
    RunData &data = runData();
    // An outer scope still needs the document.
    if (wasActive)
        return;
    data.clear();
    data.active = false;
}

// Applies one stylesheet to one data file and saves the result, returning an XsltStatus. parameter
// holds names and values in turn. Stylesheet and data may be borrowed from the caches, so the two
// are released in different ways at the end.
int transform(const QByteArray &stylesheet, const QByteArray &data, const QByteArray &output,
              const std::vector<QByteArray> &parameter)
{
    // xsltproc's parse options.
    const int options = XSLT_PARSE_OPTIONS;
    int status = XsltOk;
    CompiledStylesheets &sheets = compiledStylesheets();
    xsltStylesheetPtr style = sheets.get(stylesheet, options, &status);
    if (!style)
        return status;
    RunData &run = runData();
    // Reused only for the same path; the first transform of a report parses, later ones take the
    // stored document.
    const bool shared = run.active && run.doc && run.path == data;
    xmlDocPtr doc = shared ? run.doc : xmlReadFile(data.constData(), nullptr, options);
    if (!doc) {
        // The stylesheet was already obtained and has to be handed back on this path too.
        sheets.done(style);
        return XsltDataUnreadable;
    }
    if (run.active && !shared) {
        // Another data path within the same report: the previous document is freed and the new one
        // takes its place.
        run.clear();
        run.path = data;
        run.doc = doc;
    }
    // Outside a report nobody keeps the document, so it is freed below.
    const bool ownDoc = !run.active;
    std::vector<const char *> params;
    for (const QByteArray &piece : parameter)
        params.push_back(piece.constData());
    // libxslt reads name and value pairs up to a null pointer. The pointers refer into parameter,
    // which outlives the call.
    params.push_back(nullptr);

    xsltTransformContextPtr context = xsltNewTransformContext(style, doc);
    xmlDocPtr result = nullptr;
    if (context) {
        // Files that the stylesheet loads through document() are then parsed with the same
        // options.
        xsltSetCtxtParseOptions(context, options);
        xsltSetTransformErrorFunc(context, nullptr, collectMessage);
        result = xsltApplyStylesheetUser(style, doc, params.data(), nullptr, nullptr, context);
        // A transform ended by an error or a terminating xsl:message can still return a document,
        // so the state is checked as well as the result.
        if (context->state != XSLT_STATE_OK || !result)
            status = XsltRunFailed;
        xsltFreeTransformContext(context);
    } else {
        status = XsltRunFailed;
    }
    // Saved through the stylesheet, whose xsl:output decides method and encoding. A failed
    // transform skips this.
    if (status == XsltOk && xsltSaveResultToFilename(output.constData(), result, style, 0) < 0)
        status = XsltRunFailed;
    if (result)
        xmlFreeDoc(result);
    if (ownDoc)
        xmlFreeDoc(doc);
    // After the last use of style, since saving the result still needs it.
    sheets.done(style);
    return status;
}

} // namespace

// Starts the libraries once per process. createReports calls it before starting threads, and
// runXslt calls it again at no cost, so single reports need no call of their own.
void MyReport::initXslt()
{
    static const bool registered = [] {
        xmlInitParser();
        xsltInitGlobals();
        exsltRegisterAll();
        xsltSetGenericErrorFunc(nullptr, collectMessage);
        // The result is not needed; the call makes the umask be read here.
        defaultPermissions(false);
        // What xsltproc's -V prints, once.
        BXDEBUG << "libxml" << xmlParserVersion << "libxslt" << xsltEngineVersion << "libexslt"
                << exsltLibraryVersion;
        return true;
    }();
    Q_UNUSED(registered);
}

// Runs one transform with parameters given as text and returns 0 or an XsltStatus. The line
// param-filename-"Quiz" becomes the name filename with the value "Quiz", quotes included; a line
// with fewer than three pieces is skipped.
int MyReport::runXslt(QString stylesheet, QString parameterText, QString dataXmlPath, QString outputPath)
{
    initXslt();

    // One "kind-name-value" a line.
    std::vector<QByteArray> parameter;
    for (const QString &spec : parameterText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList pieces = spec.split(QLatin1Char('-'));
        if (pieces.size() >= 3) {
            const QString option = QStringLiteral("--") + pieces.at(0);
            QByteArray value = pieces.at(2).toUtf8();
            if (option == QLatin1String("--stringparam")) {
                // Quoted into an XPath string literal as xsltproc does.
                if (value.contains('"') && value.contains('\''))
                    return XsltBothQuotes;
                // XPath 1.0 has no escape inside a literal, so the quote the value lacks is put
                // around it: it's becomes "it's". A value with both kinds cannot be written at
                // all.
                const char quote = value.contains('"') ? '\'' : '"';
                value = quote + value + quote;
            } else if (option != QLatin1String("--param")) {
                // A param value needs no change here, as it is an XPath expression already.
                return XsltUnknownOption;
            }
            parameter.push_back(pieces.at(1).toUtf8());
            parameter.push_back(value);
        }
    }

    // Messages go to our log rather than to standard error, and this
    // thread's libxml2 handler is put back so nothing of this call stays behind.
    QString messages;
    // Points at a local string, so it has to be reset before this method returns.
    threadMessages = &messages;
    xmlSetGenericErrorFunc(nullptr, collectMessage);
    const int status = transform(stylesheet.toUtf8(), dataXmlPath.toUtf8(), outputPath.toUtf8(), parameter);
    // A null function restores the library's default handler.
    xmlSetGenericErrorFunc(nullptr, nullptr);
    threadMessages = nullptr;
    if (!messages.isEmpty())
        BXWARNING << "xslt" << stylesheet << messages.trimmed();
    if (status != XsltOk)
        BXWARNING << "xslt" << stylesheet << "over" << dataXmlPath << "to" << outputPath
                  << "failed:" << status;
    return status;
}

// The permissions a newly created file or folder would get under the process umask. With umask
// 022, 0777 becomes 0755 for a folder and 0666 becomes 0644 for a file.
QFileDevice::Permissions MyReport::defaultPermissions(bool folder)
{
    // Read once, on the main thread (initXslt): umask can only be read by
    // setting it, which must not happen while workers make files.
    static const mode_t mask = [] {
        const mode_t old = ::umask(0);
        ::umask(old);
        return old;
    }();
    const mode_t mode = (folder ? 0777 : 0666) & ~mask;
    QFileDevice::Permissions permissions;
    if (mode & 0400)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040)
        permissions |= QFileDevice::ReadGroup;
    if (mode & 0020)
        permissions |= QFileDevice::WriteGroup;
    if (mode & 0010)
        permissions |= QFileDevice::ExeGroup;
    if (mode & 0004)
        permissions |= QFileDevice::ReadOther;
    if (mode & 0002)
        permissions |= QFileDevice::WriteOther;
    if (mode & 0001)
        permissions |= QFileDevice::ExeOther;
    return permissions;
}

// Creates an empty file or folder named after path with a random ending and returns its name, or
// an empty string on failure. Creating it claims the name, so workers asking for the same path get
// different ones. The caller must rename or remove it.
QString MyReport::reserveNameBeside(const QString &path, bool folder)
{
    const QString pattern = path + QStringLiteral(".XXXXXX");
    if (folder) {
        QTemporaryDir dir(pattern);
        if (!dir.isValid())
            return QString();
        // Otherwise the destructor would delete the folder on return.
        dir.setAutoRemove(false);
        // Temporary folders are made for the owner alone; this one may become the delivered
        // folder, so it gets the usual access.
        QFile::setPermissions(dir.path(), defaultPermissions(true));
        return dir.path();
    }
    QTemporaryFile file(pattern);
    if (!file.open())
        return QString();
    file.setAutoRemove(false);
    // The same for files, which are also created for the owner alone.
    file.setPermissions(defaultPermissions(false));
    return file.fileName();
}
