/*
 * Keeps the results table of a self-paced run and derives the class averages from it. A run starts
 * with resetProgress(), which empties the table and reloads the roster and key; after that
 * updateRemote() files one remote's record at a time, adding a row on its first answer and
 * rewriting that row later. The row map, the table and the two score vectors share one row
 * numbering, so they must be cleared and extended together.
 */
#include "demographics/spp/sppprogress.h"

#include "core/lmsmanagement.h"
#include "core/logs.h"
#include "demographics/dbconnection.h"
#include "engine/vote/totalanswers.h"

#include <QStandardItem>

#include <cmath>

namespace {

// An empty list gives 0 and avoids dividing by zero.
double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.empty() ? 0 : sum / double(values.size());
}

} // namespace

SppProgress::SppProgress(QObject *parent) : QObject(parent)
{
    rows.setColumnCount(4);
}

QMap<int, QStringList> SppProgress::getAnswerKey() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return answerKey;
}

void SppProgress::setAnswerKey(const QMap<int, QStringList> &key)
{
    std::lock_guard<std::mutex> guard(mutex);
    answerKey = key;
}

bool SppProgress::hasAnswerKey() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return !answerKey.isEmpty();
}

QString SppProgress::getAverageCompletion() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return averageCompleteText;
}

void SppProgress::setAverageCompletion(double percent)
{
    // An infinite or NaN percent leaves the text empty. This branch must come before the lock
    // below, because resetAverageCompletion() takes the same mutex and std::mutex cannot be locked
    // twice by one thread.
    if (!std::isfinite(percent)) {
        resetAverageCompletion();
        return;
    }
    const QString text = percentText(percent);
    std::lock_guard<std::mutex> guard(mutex);
    averageCompleteText = text;
}

void SppProgress::resetAverageCompletion()
{
    std::lock_guard<std::mutex> guard(mutex);
    averageCompleteText.clear();
}

QString SppProgress::percentText(double percent)
{
    // std::round rounds halves away from zero.
    return QStringLiteral("%1%").arg(std::round(percent), 0, 'f', 0);
}

void SppProgress::resetProgress(const QString &keyPath, const QString &coursePath, unsigned rosterType)
{
    rowOfRemote.clear();
    rows.setRowCount(0);
    rows.setColumnCount(4);
    loadRosterAndRegistration(coursePath, rosterType);
    scoreOfRow.clear();
    completeOfRow.clear();

    // The key is built in a local map and handed over in one step, so a reader on another thread
    // sees either the old key or the complete new one. When the named file can't be read, the run
    // goes on with whatever the load left in the map, and scoresShown() turns false.
    QMap<int, QStringList> key;
    keyNamed = !keyPath.isEmpty();
    keyUnreadable = false;
    if (keyNamed) {
        dbConnection::KeyMap map;
        bool opened = false;
        dbConnection::loadAnswerKey(keyPath, true, &map, &opened);
        keyUnreadable = !opened;
        if (keyUnreadable)
            BXWARNING << "SppProgress: the answer key could not be read";
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            key.insert(it.key(), it.value().first);
    }
    setAnswerKey(key);
    BXDEBUG << "SppProgress: answer key of" << key.size() << "questions";
    classAverage.clear();
    resetAverageCompletion();
}

void SppProgress::loadRosterAndRegistration(const QString &coursePath, unsigned rosterType)
{
    remoteToStudent.clear();
    studentToName.clear();
    registrations.clear();
    registrations.loadRegisteredStudents(coursePath);
    const QMap<QString, QString> &registered = registrations.getRegisteredStudents();
    // Remote IDs are stored in upper case and student IDs in lower case. updateRemote() depends on
    // this: it looks up the upper-cased remote ID, then uses the resulting student ID unchanged as
    // the key for the name.
    for (auto it = registered.constBegin(); it != registered.constEnd(); ++it)
        remoteToStudent.insert(it.key().toUpper(), it.value().toLower());
    LMSManagement::updateLoanClickerStudentList(coursePath, rosterType);
    for (const LMSEntry &entry : LMSManagement::getLoanClickerStudentList())
        studentToName.insert(entry.studentId.toLower(),
                             entry.lastName + QStringLiteral(", ") + entry.firstName);
    BXDEBUG << "SppProgress:" << remoteToStudent.size() << "registrations," << studentToName.size()
            << "roster students";
}

bool SppProgress::updateRemote(const QString &clickerID, const SppRecord &record)
{
    // Written as a negated comparison so that a NaN completion is refused as well as zero and
    // negative ones.
    if (clickerID.isEmpty() || !(record.completionPercent > 0))
        return false;
    const double score = scoresShown() ? record.scorePercent : 0;
    QString studentID;
    QString name;
    const auto student = remoteToStudent.constFind(clickerID.toUpper());
    if (student != remoteToStudent.constEnd()) {
        studentID = student.value();
        name = studentToName.value(studentID);
    } else {
        // A remote without a registration still gets a row, shown as "#" plus its ID with an empty
        // name.
        studentID = QLatin1Char('#') + clickerID;
    }
    const QString scoreText = scoresShown() ? percentText(score) : QStringLiteral("NA");

    auto row = rowOfRemote.constFind(clickerID);
    if (row == rowOfRemote.constEnd()) {
        QList<QStandardItem *> cells;
        for (int column = 0; column < 4; ++column) {
            auto *cell = new QStandardItem;
            cell->setEditable(false);
            cells << cell;
        }
        // The row count is read before the append, so it is the index the new row is about to get.
        // The two vectors grow by one in the same branch, which keeps index r below valid for all
        // three.
        row = rowOfRemote.insert(clickerID, unsigned(rows.rowCount()));
        rows.appendRow(cells);
        scoreOfRow.push_back(0);
        completeOfRow.push_back(0);
    }
    const int r = int(row.value());
    const QString texts[] = {studentID, name, scoreText, percentText(record.completionPercent)};
    for (int column = 0; column < 4; ++column) {
        QStandardItem *cell = rows.item(r, column);
        if (cell->text() != texts[column])
            cell->setText(texts[column]);
    }

    scoreOfRow[size_t(r)] = score;
    completeOfRow[size_t(r)] = record.completionPercent;
    // Both averages use the unrounded values and cover only remotes that have a row, not the whole
    // roster. With scores of 80 and 65 the mean is 72.5 and the text is "73%".
    classAverage = scoresShown() ? percentText(mean(scoreOfRow)) : QStringLiteral("NA");
    setAverageCompletion(mean(completeOfRow));
    return true;
}
