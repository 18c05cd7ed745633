/*
 * Deals each roster student a code and turns the keys of the remotes into registrations. A roll
 * call runs clear, initialize, loadRegisteredStudents, insertStudent per student and
 * notifyRegisteredStudents, in that order; then insertVote collects keys per remote until they
 * spell a code, and writeOutData merges the result into the remembered lines of the file.
 * registrations leads from remote to student, codeOwners and studentCodes link code and student
 * both ways. The mutex is recursive because methods holding it call one another.
 */
#include "remotes/rollcall/rollcallmodel.h"

#include "core/logs.h"
#include "engine/vote/ivoteevents.h"
#include "remotes/remoteidfilehandler.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <cmath>

namespace {

const QString unregisterLetter = QStringLiteral("D");

// A quoted "#" and eight upper-case hexadecimal digits, a comma and a quoted
// non-empty student field.
const QRegularExpression &takenLine()
{
    static const QRegularExpression re(QStringLiteral("^\"#[0-9A-F]{8,8}\",\".+\"$"));
    return re;
}

} // namespace

RollCallModel::RollCallModel(IVoteEvents *voteEvents, QObject *parent)
    : QObject(parent), voteEvents(voteEvents), random(QRandomGenerator::securelySeeded())
{
}

void RollCallModel::setShuffleSeed(quint32 seed)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    random.seed(seed);
}

// Finds the smallest length with enough codes: five choices for the first letter and four for each
// later one give 5, 20, 80 and so on. For 21 students 20 is too few, so three letters; five or
// fewer students still get two.
unsigned RollCallModel::codeLengthFor(unsigned numberOfStudents)
{
    unsigned n = 1;
    while (unsigned(5.0 * std::pow(4.0, double(n - 1))) < numberOfStudents)
        ++n;
    return n < 2 ? 2 : n;
}

void RollCallModel::initialize(unsigned numberOfStudents)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    codeLength = codeLengthFor(numberOfStudents);
    codes.clear();
    createCodes(codeLength);
    shuffle();
    nextCode = 0;
    BXDEBUG << "roll call of" << numberOfStudents << "students, codes of" << codeLength << "letters";
}

// Reads each number below 5^length as base-5 digits, lowest first, with A to E for 0 to 4. For
// length 2, 7 gives 2 and then 1, so "CB"; of the 25 candidates 20 pass.
void RollCallModel::createCodes(unsigned length)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const unsigned total = unsigned(std::pow(5.0, double(length)));
    unsigned valid = 0;
    for (unsigned i = 0; i < total; ++i) {
        QString code(int(length), QLatin1Char('A'));
        unsigned rest = i;
        for (unsigned k = 0; k < length; ++k) {
            code[int(k)] = QChar(char16_t(u'A' + rest % 5));
            rest /= 5;
        }
        valid += validateCode(code, length);
    }
    BXDEBUG << valid << "codes of" << length << "letters";
}

// Appends the code as well as judging it. No letter may follow itself, which also keeps the "DD"
// of an unregistration out of the codes.
unsigned RollCallModel::validateCode(const QString &code, unsigned length)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (unsigned(code.size()) != length)
        return 0;
    for (int k = 1; k < code.size(); ++k) {
        if (code.at(k) == code.at(k - 1))
            return 0;
    }
    codes.append(code);
    return 1;
}

void RollCallModel::shuffle()
{
    // Fisher-Yates from the front.
    for (int i = 1; i < codes.size(); ++i) {
        const int j = int(random.bounded(quint32(i + 1)));
        if (j != i)
            codes.swapItemsAt(i, j);
    }
}

// Belongs after clear and before insertStudent: it adds to registrations without emptying them,
// and its blank cards would overwrite roster cards already there.
bool RollCallModel::loadRegisteredStudents(const QString &coursePath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    fileLines.clear();
    takenLineRemotes.clear();
    const QString path = RemoteIDFileHandler::filePath(coursePath);
    QFile file(path);
    if (!file.exists()) {
        // No file yet counts as loaded, so that writeOutData will create it; an unreadable one
        // does not, so that it is left alone.
        loaded = true;
        return true;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        BXWARNING << "roll call cannot read" << path << file.errorString();
        loaded = false;
        return false;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString line;
    while (in.readLineInto(&line)) {
        // A CR left here would keep the pattern from matching and be written back in front of the
        // new line end.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        fileLines << line;
        if (!takenLine().match(line).hasMatch())
            continue;
        QStringList parts = line.split(QLatin1Char(','));
        for (QString &part : parts)
            part.remove(QLatin1Char('"'));
        const QString remote = parts.at(0).right(8);
        const QString student = parts.at(1).toLower();
        // The pattern lets the student field start with a comma: "#0000000A",",x" splits into an
        // empty student. Such a line is kept as text but registers nobody.
        if (student.isEmpty())
            continue;
        takenLineRemotes.insert(fileLines.size() - 1, remote);
        cards.insert(student, CardData());
        registrations.insert(remote, student);
    }
    loaded = true;
    return true;
}

QString RollCallModel::insertStudent(CardData &card, bool &alreadyRegistered)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const QString code = nextCode < unsigned(codes.size()) ? codes.at(int(nextCode)) : QString();
    if (code.isEmpty())
        BXWARNING << "no code left for" << card.getStudentID();
    card.setCode(code);
    ++nextCode;
    const QString student = card.getStudentID();
    if (!code.isEmpty()) {
        codeOwners.insert(code, student);
        studentCodes.insert(student, code);
    }
    // Asked before the insert, which would make the answer true for everybody.
    alreadyRegistered = cards.contains(student);
    cards.insert(student, card);
    return code;
}

// Students missing from the roster have no code and are skipped here, but they stay in
// registrations and so in the file.
void RollCallModel::notifyRegisteredStudents()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (auto it = registrations.constBegin(); it != registrations.constEnd(); ++it) {
        const QString code = studentCodes.value(it.value());
        if (code.isEmpty())
            continue;
        // The code stands as the remote's sequence only during the event; left there, it would run
        // into the remote's next keys.
        keyedSequences.insert(it.key(), code);
        if (voteEvents)
            voteEvents->registerRemote(code, it.key());
        keyedSequences.remove(it.key());
    }
}

bool RollCallModel::checkForDeletion(const QString &sequence, const QString &key) const
{
    return sequence.endsWith(unregisterLetter) && key.startsWith(unregisterLetter);
}

// Keeps the last codeLength letters per remote, so a wrong key needs no reset: with two letters,
// A, A, B gives "A", "AA" and then "AAB" cut to "AB", which is a code. A D after a D unregisters
// before the letters are joined.
void RollCallModel::insertVote(const QString &clickerID, const QString &key)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    QString sequence;
    const auto found = keyedSequences.constFind(clickerID);
    if (found != keyedSequences.constEnd()) {
        if (checkForDeletion(found.value(), key)) {
            unregister(clickerID);
            return;
        }
        sequence = found.value() + key;
        if (unsigned(sequence.size()) > codeLength)
            sequence = sequence.right(int(codeLength));
    } else {
        sequence = key;
    }
    keyedSequences.insert(clickerID, sequence);
    if (codes.contains(sequence))
        registerCode(sequence, clickerID);
}

// A remote holds one student, and a student moves from an earlier remote to this one. Old links
// are dropped first, so unregisterRemote is raised before registerRemote.
void RollCallModel::registerCode(const QString &code, const QString &clickerID)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const auto owner = codeOwners.constFind(code);
    if (owner == codeOwners.constEnd())
        return;
    const QString student = owner.value();
    if (registrations.contains(clickerID))
        unregister(clickerID);
    for (auto it = registrations.constBegin(); it != registrations.constEnd(); ++it) {
        if (it.value() == student && it.key() != clickerID) {
            // Copied, since unregister erases the entry; that also invalidates the iterator, hence
            // the break.
            const QString previous = it.key();
            takeovers.append({student, previous, clickerID});
            BXDEBUG << "remote" << clickerID << "takes" << student << "over from" << previous;
            unregister(previous);
            break;
        }
    }
    registrations.insert(clickerID, student);
    if (voteEvents)
        voteEvents->registerRemote(code, clickerID);
    keyedSequences.remove(clickerID);
}

// The event is raised only if an entry was removed; an unregistered remote that keys D twice
// merely loses its sequence.
void RollCallModel::unregister(const QString &clickerID)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    keyedSequences.remove(clickerID);
    if (registrations.remove(clickerID) > 0 && voteEvents)
        voteEvents->unregisterRemote(clickerID);
}

// Rebuilds the file in its old order: lines that are no registration stay, except empty ones,
// cancelled registrations drop out and new ones follow at the end. Returns true also when nothing
// was loaded and so nothing is written.
bool RollCallModel::writeOutData(const QString &coursePath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!loaded) {
        BXDEBUG << "registrations were not loaded: RemoteID.csv stays as it is";
        return true;
    }
    QStringList out;
    QSet<QString> written;
    auto freshLine = [&](const QString &remote, const QString &student) {
        if (!RemoteIDFileHandler::isWritableId(remote) || !RemoteIDFileHandler::isWritableId(student)) {
            BXWARNING << "not written: an ID that breaks the line" << remote;
            return;
        }
        out << RemoteIDFileHandler::registrationLine(remote, student);
    };
    for (int i = 0; i < fileLines.size(); ++i) {
        const QString &line = fileLines.at(i);
        const auto taken = takenLineRemotes.constFind(i);
        if (taken == takenLineRemotes.constEnd()) {
            if (!line.isEmpty())
                out << line;
            continue;
        }
        const QString remote = taken.value();
        if (written.contains(remote) || !registrations.contains(remote))
            continue;
        written.insert(remote);
        const QString student = registrations.value(remote);
        QStringList parts = line.split(QLatin1Char(','));
        const QString lineStudent = parts.value(1).remove(QLatin1Char('"')).toLower();
        if (lineStudent == student)
            out << line;
        else
            freshLine(remote, student);
    }
    for (auto it = registrations.constBegin(); it != registrations.constEnd(); ++it) {
        if (!written.contains(it.key()))
            freshLine(it.key(), it.value());
    }

    const QString path = RemoteIDFileHandler::filePath(coursePath);
    // QSaveFile replaces the old file only at commit, so a failed write leaves the old
    // registrations whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        BXWARNING << "cannot write" << path << file.errorString();
        return false;
    }
    QByteArray bytes;
    for (const QString &line : qAsConst(out))
        bytes += line.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        BXWARNING << "cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

int RollCallModel::getStudentCount() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return cards.size();
}

unsigned RollCallModel::getCodeLength() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return codeLength;
}

int RollCallModel::getRosterCount() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return studentCodes.size();
}

// Counts students, not remotes: two remotes of one student count once, and students off the roster
// not at all, so the result cannot exceed getRosterCount.
int RollCallModel::getRegisteredRosterCount() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    QSet<QString> students;
    for (const QString &student : registrations) {
        if (studentCodes.contains(student))
            students.insert(student);
    }
    return students.size();
}

QList<RollCallModel::Takeover> RollCallModel::getTakeovers() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return takeovers;
}

bool RollCallModel::registrationsLoaded() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return loaded;
}

QStringList RollCallModel::getCodes() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return codes;
}

QMap<QString, QString> RollCallModel::getRegistrations() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return registrations;
}

QString RollCallModel::getKeyedSequence(const QString &clickerID) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return keyedSequences.value(clickerID);
}

QString RollCallModel::getCodeOfStudent(const QString &studentId) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return studentCodes.value(studentId);
}

CardData RollCallModel::getCard(const QString &studentId) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return cards.value(studentId);
}

void RollCallModel::clear()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    cards.clear();
    codes.clear();
    keyedSequences.clear();
    codeOwners.clear();
    studentCodes.clear();
    registrations.clear();
    takeovers.clear();
    fileLines.clear();
    takenLineRemotes.clear();
    // From here writeOutData writes nothing until the next load, so an emptied model cannot wipe
    // the file.
    loaded = false;
}
