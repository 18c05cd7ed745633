#pragma once

#include "remotes/carddata.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <mutex>

class IVoteEvents;

// Roll call's codes and registrations: every roster student is handed a code
// of the letters A to E without two equal neighbours; a remote that keys a
// handed-out code is registered to its student, "DD" gives it up again.
//
// Key presses arrive on the voting engine's parser thread while the window
// fills, saves and clears the model on the GUI thread, so every operation
// holds the one mutex: a key never meets a half-built model.
class RollCallModel : public QObject
{
    Q_OBJECT
public:
    // A student whose remote was replaced by another remote's keyed code.
    struct Takeover
    {
        QString studentId;
        QString previousRemote;
        QString newRemote;
        bool operator==(const Takeover &o) const
        {
            return studentId == o.studentId && previousRemote == o.previousRemote && newRemote == o.newRemote;
        }
    };

    explicit RollCallModel(IVoteEvents *voteEvents, QObject *parent = nullptr);

    // Fixes the order of the shuffle (the system seeds it otherwise).
    void setShuffleSeed(quint32 seed);

    void initialize(unsigned numberOfStudents);
    void createCodes(unsigned codeLength);
    unsigned validateCode(const QString &code, unsigned codeLength);
    // Takes in the lines of "RemoteID.csv" of an 8-digit upper-case remote
    // and a student; the other lines are kept for the rewrite. False when the
    // file exists but cannot be read: then nothing may be written back.
    bool loadRegisteredStudents(const QString &coursePath);
    QString insertStudent(CardData &card, bool &alreadyRegistered);
    void notifyRegisteredStudents();
    void insertVote(const QString &clickerID, const QString &key);
    void registerCode(const QString &code, const QString &clickerID);
    void unregister(const QString &clickerID);
    // Rewrites "RemoteID.csv" in one go: the lines roll call did not take in
    // stay in order, lines of remotes it changed are replaced, unregistered
    // ones dropped, new registrations appended. Does nothing (and succeeds)
    // when the registrations were never loaded. False when the file could
    // not be written; the model is then kept for another try.
    bool writeOutData(const QString &coursePath);
    int getStudentCount() const;
    unsigned getCodeLength() const;
    void clear();

    // The number of roster students holding a code, and of those the ones
    // holding a registration.
    int getRosterCount() const;
    int getRegisteredRosterCount() const;
    QList<Takeover> getTakeovers() const;
    bool registrationsLoaded() const;

    // For tests and diagnostics.
    QStringList getCodes() const;
    QMap<QString, QString> getRegistrations() const;
    QString getKeyedSequence(const QString &clickerID) const;
    QString getCodeOfStudent(const QString &studentId) const;
    CardData getCard(const QString &studentId) const;

    static unsigned codeLengthFor(unsigned numberOfStudents);

private:
    bool checkForDeletion(const QString &sequence, const QString &key) const;
    void shuffle();

    IVoteEvents *voteEvents;
    // A std mutex: the sanitizer sees it, and Qt's is not instrumented.
    mutable std::recursive_mutex mutex;
    QRandomGenerator random;

    QMap<QString, CardData> cards;
    QStringList codes;
    QMap<QString, QString> keyedSequences;
    QMap<QString, QString> codeOwners;
    QMap<QString, QString> studentCodes;
    QMap<QString, QString> registrations;
    unsigned nextCode = 0;
    unsigned codeLength = 0;

    // What the file held when it was taken in.
    bool loaded = false;
    QStringList fileLines;
    QMap<int, QString> takenLineRemotes; // line index -> remote ID
    QList<Takeover> takeovers;
};
