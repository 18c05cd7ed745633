#pragma once

#include "remotes/carddata.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class ClsRegistrationDownload;
class WebRegistration;

// The roster a run of registration lookups matches against, as it stood
// when the run began.
struct RosterLookups
{
    QMap<QString, CardData> students;
    QMap<QString, QStringList> names;
    QSet<QString> firstNames;
    QSet<QString> lastNames;
};

// Matches the registrations one lookup found to a roster student: first by
// student ID, then by a full name only one student has, then by a first or
// last name any student has. The first registration that matches ends the
// lookup; an uncertain match asks the instructor through the registration
// dialog. The caller decides what is written over a remote's owner.
class RegistrationMatcher
{
public:
    enum class Found {
        ByStudentId,      // the registration's student ID is on the roster
        ByFullName,       // only one roster student has the registration's name
        ChosenByFullName, // the instructor chose among namesakes
        ChosenByAnyName,  // the instructor chose for a partly matching name
    };
    using Write = std::function<void(Found how, const QString &remoteId, const QString &studentId)>;

    RegistrationMatcher(const RosterLookups *roster, WebRegistration *dialog, Write write);

    void match(const ClsRegistrationDownload *download);

private:
    bool matchByStudentId(const QStringList &remotes, const QStringList &students);
    bool matchByFullName(const QStringList &remotes, const QStringList &students, const QStringList &lasts,
                         const QStringList &firsts);
    bool matchByAnyName(const QStringList &remotes, const QStringList &students, const QStringList &lasts,
                        const QStringList &firsts);
    void askInstructor(Found how, const QString &remoteId, const QString &studentId, const QString &lastName,
                       const QString &firstName);

    const RosterLookups *roster;
    WebRegistration *dialog;
    Write write;
};
