/*
 * Builds XLSX workbooks by running the shared report steps into a package folder and zipping that
 * folder over the target. createReport makes one workbook on the calling thread; createReports
 * makes several on worker threads, each with a MyExcelReport whose worker member points to its own
 * folder, stop flag and error fields. The calling thread queues job numbers under a mutex, the
 * workers take them, and a condition variable reports each finished job back. The template is
 * extracted before the threads start, because they share its folder while they run.
 */
#include "reports/myexcelreport.h"

#include "core/logs.h"
#include "reports/myzip.h"
#include "reports/progress.h"

#include <QDir>
#include <QFile>

#include <JlCompress.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The order matters, since the first rule contained in the report name wins. A name that matches
// no rule is used as the report type itself.
const QVector<MyReport::NameRule> &MyExcelReport::excelNames()
{
    static const QVector<NameRule> names = {
        {QStringLiteral("sessionSummary.xlsx"), QStringLiteral("sessionSummary.xlsx")},
        {QStringLiteral("Overall_Summary_Report.xlsx"), QStringLiteral("overallSummary.xlsx")},
    };
    return names;
}

MyExcelReport::MyExcelReport(QObject *parent) : MyReport(parent) {}

// The template folder is common to the workers, but the working folder is the worker's own when
// there is one; package and definition file therefore do not collide.
MyReport::Folders MyExcelReport::folders() const
{
    return {parameters.value(QStringLiteral("ResourcePath")),
            worker ? worker->folder : parameters.value(QStringLiteral("ReportPath"))};
}

int MyExcelReport::createReport(QString reportName, QString destinationFolder, QString dataXmlPath,
                                QString outputFileName, QString outputBaseName, Progress *progress)
{
    return runReport(excelNames(), reportName, destinationFolder, dataXmlPath, outputFileName, outputBaseName,
                     QString(), progress);
}

QVector<MyExcelReport::Outcome> MyExcelReport::createReports(const QString &reportName,
                                                             const QVector<Job> &jobs, int workers,
                                                             Progress *progress)
{
    // A job that is skipped after Stop keeps this default outcome, so a status of 0 means no
    // failure rather than a delivered workbook.
    QVector<Outcome> outcomes(jobs.size());
    clearLastError();
    if (jobs.isEmpty() || isStopped(progress))
        return outcomes;
    // Done here, before threads exist, because the library start-up and the reading of the umask
    // belong on one thread.
    initXslt();

    // The template once for the run, as the first report would extract it.
    const int setup = extractTemplate(reportTypeOf(excelNames(), reportName));
    if (setup != 0) {
        appendError(QStringLiteral("Error: setupWorkingArea = %1\n").arg(setup));
        setErrorCode(setup);
        // No job can run without the template, so they share one error.
        for (Outcome &outcome : outcomes)
            outcome = {setup, setup, lastErrorText};
        return outcomes;
    }

    // The main thread hands the jobs out, at most two a worker in hand, so
    // after Stop none starts but those handed out already. Each outcome is
    // written by its one worker and read after the join.
    std::atomic<bool> stop(false);
    std::atomic<int> stepsDone(0);
    std::mutex mutex;
    std::condition_variable handedOut;
    std::condition_variable finished;
    std::deque<int> queue;
    int done = 0;
    bool closed = false;
    Outcome *results = outcomes.data();
    // At least one worker and no more than there are jobs: 8 workers for 3 jobs gives 3, and 0
    // workers gives 1.
    const int count = std::max(1, std::min(workers, int(jobs.size())));
    const QString base = folders().workingFolder + QStringLiteral("_worker");
    // Plain threads: their ends are joined where the sanitizer sees it.
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&] {
            Worker state;
            // Reserved by the thread itself, so each worker has a unique folder; it is removed
            // when the thread leaves its loop.
            state.folder = reserveNameBeside(base, true);
            state.stop = &stop;
            state.stepsDone = &stepsDone;
            MyExcelReport report;
            report.worker = &state;
            for (;;) {
                std::unique_lock<std::mutex> lock(mutex);
                handedOut.wait(lock, [&] { return closed || !queue.empty(); });
                // The wait ends with an empty queue only once closed is set, so this is the way
                // out of the loop.
                if (queue.empty())
                    break;
                const int j = queue.front();
                queue.pop_front();
                // The report runs without the lock; otherwise the workers would wait for one
                // another.
                lock.unlock();
                const Job &job = jobs.at(j);
                Outcome &outcome = results[j];
                // A worker without a folder still takes jobs and counts them as done, or the main
                // loop would wait for them forever.
                if (state.folder.isEmpty()) {
                    outcome = {-1, -1, QStringLiteral("Error: setupWorkingArea = -1\n")};
                } else if (!stop) {
                    outcome.status =
                        report.runReport(excelNames(), reportName, job.destinationFolder, job.dataXmlPath,
                                         job.outputFileName, job.outputBaseName, QString(), nullptr);
                    outcome.code = state.errorCode;
                    outcome.errorText = state.errorText;
                }
                lock.lock();
                // Counted for failed and skipped jobs too, since the main loop compares done with
                // given.
                ++done;
                finished.notify_one();
            }
            if (!state.folder.isEmpty())
                QDir(state.folder).removeRecursively();
        });
    }

    // The dialog lives on this thread: its bar moves and Stop arrives here.
    int shown = 0;
    int given = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // With 3 workers at most 6 jobs are given and not yet done, which keeps a next job ready
        // for each without queueing the whole run.
        while (!stop && given < jobs.size() && given - done < 2 * count) {
            queue.push_back(given++);
            handedOut.notify_one();
        }
        // After Stop the loop still waits for the jobs already given, because their threads write
        // into outcomes.
        if (done == given && (stop || given == jobs.size()))
            break;
        const int before = done;
        if (!progress) {
            finished.wait(lock, [&] { return done != before; });
            continue;
        }
        // The 20 ms limit keeps the bar moving and Stop noticed while no job finishes.
        finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return done != before; });
        // Unlocked while the dialog works, so workers can go on taking and finishing jobs.
        lock.unlock();
        const int steps = stepsDone.load();
        progress->incrementProgress(steps - shown);
        shown = steps;
        if (progress->stopped)
            stop = true;
        lock.lock();
    }
    // Set under the lock, so a worker cannot miss it between testing the condition and going to
    // sleep.
    closed = true;
    handedOut.notify_all();
    lock.unlock();
    for (std::thread &thread : threads)
        thread.join();
    // Steps counted since the last look at the bar.
    if (progress && stepsDone.load() != shown)
        progress->incrementProgress(stepsDone.load() - shown);

    // First in the order of the jobs, not in time, so the reported error does not depend on how
    // the threads were scheduled.
    for (const Outcome &outcome : qAsConst(outcomes)) {
        if (outcome.status != 0) {
            appendError(outcome.errorText);
            setErrorCode(outcome.code);
            break;
        }
    }
    return outcomes;
}

int MyExcelReport::extractTemplate(const QString &reportType)
{
    // The archive is copied to a fixed path, so two extractions must not run at the same time.
    return copyTemplate(reportType, QStringLiteral("./Resources/ExcelReport_xyz"), folders(),
                        QStringLiteral("the files used to create Excel xml files:"));
}

int MyExcelReport::setupWorkingArea(QString reportType)
{
    const Folders f = folders();
    const QString package = f.workingFolder + QStringLiteral("/outrepaired");
    // A worker's template was extracted for the whole run.
    const int code = worker ? 0 : extractTemplate(reportType);
    if (code != 0)
        return code;
    // Parts left by an earlier report would otherwise be zipped into this one; a worker reuses its
    // folder from job to job.
    QDir(package).removeRecursively();
    QDir().mkpath(package);
    const QStringList parts =
        JlCompress::extractDir(f.templateFolder + QStringLiteral("/Archive.zip.xlsx"), package);
    BXDEBUG << "the files used to create Excel Hive:" << parts;
    return 0;
}

int MyExcelReport::createReportDefinitionFile(Progress *progress)
{
    return definitionTransform(folders(), progress);
}

int MyExcelReport::processDefault(QString line, QString, Progress *progress)
{
    return defaultStep(folders(), line, QString(), progress);
}

int MyExcelReport::processNumberOfQuestions(QString line, QString, Progress *progress)
{
    return perQuestionStep(folders(), line, progress);
}

int MyExcelReport::processCOPY_CMD(QString line, Progress *progress)
{
    return copyStep(folders(), line, QString(), progress);
}

int MyExcelReport::deliver(QString outputFileName, QString)
{
    return zipResult(outputFileName);
}

int MyExcelReport::zipResult(QString outputFileName)
{
    const QString package = folders().workingFolder + QStringLiteral("/outrepaired");
    const QString target = destinationFolder() + QLatin1Char('/') + outputFileName;
    // Removes the reserved file, if there is one, and records the target in the error text.
    auto failed = [this, &target](const QString &partial) {
        if (!partial.isEmpty())
            QFile::remove(partial);
        appendError(QStringLiteral("Error: deliver = %1\n").arg(target));
        return deliveryFailed;
    };
    if (!QDir(package).exists())
        return failed(QString());
    // Beside the target means on the same file system, which rename() needs.
    const QString partial = reserveNameBeside(target, false);
    if (partial.isEmpty())
        return failed(QString());
    const int zipped = MyZip::zipFolder(QString(), partial, QDir(package).absolutePath());
    if (zipped != 0) {
        BXWARNING << "zip of" << package << "failed:" << zipped;
        return failed(partial);
    }
    // rename() replaces the old report in one step; it is never missing.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
        return failed(partial);
    return 0;
}

int MyExcelReport::moveFolder(QString, QString)
{
    // Nothing is left to move, as zipResult has already put the workbook in place.
    return 0;
}
