#pragma once

#include <QFileDevice>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

class Progress;

// A report run: a template archive (a definition stylesheet, part
// stylesheets, fixed files) turned into one report by running the steps the
// definition stylesheet writes over the data file. The state is class-wide
// and the working folders are fixed, so one report runs at a time on the
// main thread; the workbooks of one run can go side by side on workers
// (MyExcelReport::createReports), each worker its own object and folder.
class MyReport : public QObject
{
    Q_OBJECT
public:
    explicit MyReport(QObject *parent = nullptr);

    static QMap<QString, QString> parameters;
    static int lastErrorCode;
    static QString lastErrorText;
    static void initParameters();

    virtual QString getLastError(int &code);
    virtual int setReportArguments(QString reportName, QString destinationFolder, QString dataXmlPath,
                                   QString unused);
    // 0 when the report was delivered or the run was stopped during its
    // steps (then nothing is delivered), else the code of the failure, with
    // its lines in lastErrorText.
    virtual int createReport(QString reportName, QString destinationFolder, QString dataXmlPath,
                             QString outputFileName, QString outputBaseName, Progress *progress) = 0;
    virtual void clearLastError();
    // 0 when every line ran or a stop ended them, else the failed step's status.
    virtual int performSteps(QStringList steps, QString text, Progress *progress);
    virtual int executeSteps(QStringList steps, QString text, Progress *progress);
    virtual QStringList readReportDef(QString path);
    virtual void copyFolder(QString source, QString destination);
    virtual int setupWorkingArea(QString reportType) = 0;
    virtual int createReportDefinitionFile(Progress *progress) = 0;
    virtual int processDefault(QString line, QString text, Progress *progress) = 0;
    virtual int processCOPY_CMD(QString line, Progress *progress) = 0;
    virtual int zipResult(QString outputFileName) = 0;
    virtual int moveFolder(QString outputFileName, QString outputBaseName) = 0;
    virtual int processNumberOfQuestions(QString line, QString text, Progress *progress) = 0;

    // One transform of dataXmlPath by stylesheet into outputPath, with the
    // parameter text "param-name-value" (value an XPath expression), several
    // such a line, or none.
    // 0 when the result was written, else the status xsltproc exits with for
    // the same failure.
    static int runXslt(QString stylesheet, QString parameterText, QString dataXmlPath, QString outputPath);

    enum LineKind { CopyLine, PerQuestionLine, DefaultLine };
    static LineKind classifyLine(const QString &line);
    static QStringList splitFields(const QString &line);
    // The percent-decoded texts in parentheses of a copy line.
    static QStringList copyOperands(const QString &line);

    // Prepares libxml2 and libxslt on the main thread, once: before any
    // worker transforms, as their thread rules ask.
    static void initXslt();

    // A step line too short for its kind.
    static constexpr int malformedStep = -4;
    // Delivery failed; the old report is untouched.
    static constexpr int deliveryFailed = -40;

protected:
    struct Folders
    {
        QString templateFolder;
        QString workingFolder;
    };
    struct NameRule
    {
        QString contains;
        QString reportType;
    };

    // The report type of the first rule whose text reportName contains, or
    // reportName itself.
    static QString reportTypeOf(const QVector<NameRule> &names, const QString &reportName);
    // The run shared by both formats; the formats give their name table and
    // the text handed to the steps.
    int runReport(const QVector<NameRule> &names, QString reportName, QString destinationFolder,
                  QString dataXmlPath, QString outputFileName, QString outputBaseName, QString stepText,
                  Progress *progress);
    virtual int deliver(QString outputFileName, QString outputBaseName) = 0;
    virtual Folders folders() const = 0;

    // Permissions a new file or folder gets under the process's umask.
    static QFileDevice::Permissions defaultPermissions(bool folder);
    // A free name beside path, for a file or folder made there and renamed over path.
    static QString reserveNameBeside(const QString &path, bool folder);

    // Copies the template of reportType to archiveCopy and extracts it into
    // the template folder; 0, -1, -20 or -21.
    int copyTemplate(const QString &reportType, const QString &archiveCopy, const Folders &folders,
                     const QString &logTitle);
    int definitionTransform(const Folders &folders, Progress *progress);
    int defaultStep(const Folders &folders, const QString &line, const QString &parameterText,
                    Progress *progress);
    // extraParameter: one more parameter of every run, as runXslt takes it.
    int perQuestionStep(const Folders &folders, const QString &line, Progress *progress,
                        const QString &extraParameter = QString());
    // sourceFolder: where a bare file name is looked for, or empty when the
    // source is taken as it stands.
    int copyStep(const Folders &folders, const QString &line, const QString &sourceFolder,
                 Progress *progress);

    bool isStopped(const Progress *progress) const;
    void advance(Progress *progress, int steps);
    void appendError(const QString &text);
    void setErrorCode(int code);
    QString dataXmlPath() const;
    QString destinationFolder() const;

    // A worker of a run of several reports: its own package folder, the
    // template already extracted for it, the run's files and errors in this
    // object rather than in the class-wide state, Stop and the steps done
    // shared with the main thread, which alone touches the dialog.
    struct Worker
    {
        QString folder;
        const std::atomic<bool> *stop = nullptr;
        std::atomic<int> *stepsDone = nullptr;
        QString dataXmlPath;
        QString destinationFolder;
        QString errorText;
        int errorCode = 0;
    };
    Worker *worker = nullptr;
};
