/*
 * Runs up to three passes over one lookup's registrations, each looser than the one before, and
 * stops at the first pass that settles on a registration. A certain match goes straight to the
 * write callback, while an uncertain one goes through askInstructor, which writes only what the
 * dialog accepted. A pass that returns true has therefore ended the lookup, but has not
 * necessarily written anything.
 */
#include "gradebook/registrationmatcher.h"

#include "remotes/sync/clsregistrationdownload.h"
#include "remotes/sync/webregistration.h"

// Keeps the roster and dialog pointers without owning them, so both must outlive the matcher.
RegistrationMatcher::RegistrationMatcher(const RosterLookups *roster, WebRegistration *dialog, Write write)
    : roster(roster), dialog(dialog), write(std::move(write))
{
}

void RegistrationMatcher::match(const ClsRegistrationDownload *download)
{
    // The lists run in parallel: entry i of each belongs to one registration, and the remotes set
    // the count. The passes read the others with value(i), which gives an empty string where a
    // list is shorter.
    const QStringList remotes = download->getClickerIds();
    const QStringList students = download->getStudentIds();
    const QStringList lasts = download->getLastNames();
    const QStringList firsts = download->getFirstNames();
    if (matchByStudentId(remotes, students))
        return;
    if (matchByFullName(remotes, students, lasts, firsts))
        return;
    matchByAnyName(remotes, students, lasts, firsts);
}

bool RegistrationMatcher::matchByStudentId(const QStringList &remotes, const QStringList &students)
{
    for (int i = 0; i < remotes.size(); ++i) {
        const QString student = students.value(i);
        if (student.trimmed().isEmpty() || !roster->students.contains(student.toLower()))
            continue;
        // Looked up and written in lower case: a registration for S12 is found and written as s12.
        write(Found::ByStudentId, remotes.at(i), student.toLower());
        return true;
    }
    return false;
}

bool RegistrationMatcher::matchByFullName(const QStringList &remotes, const QStringList &students,
                                          const QStringList &lasts, const QStringList &firsts)
{
    for (int i = 0; i < remotes.size(); ++i) {
        // Ann and Lee give the key "ann lee"; with both names empty only the space is left, and
        // the entry is skipped.
        const QString name = firsts.value(i) + QLatin1Char(' ') + lasts.value(i);
        if (name.trimmed().isEmpty())
            continue;
        const auto namesakes = roster->names.constFind(name.toLower());
        if (namesakes == roster->names.constEnd())
            continue;
        // A name held by one student is written without asking; namesakes cannot be told apart by
        // name, so the instructor decides.
        if (namesakes->size() == 1)
            write(Found::ByFullName, remotes.at(i), namesakes->first());
        else
            askInstructor(Found::ChosenByFullName, remotes.at(i), students.value(i), lasts.value(i),
                          firsts.value(i));
        return true;
    }
    return false;
}

bool RegistrationMatcher::matchByAnyName(const QStringList &remotes, const QStringList &students,
                                         const QStringList &lasts, const QStringList &firsts)
{
    for (int i = 0; i < remotes.size(); ++i) {
        const QString first = firsts.value(i);
        const QString last = lasts.value(i);
        if (QString(first + QLatin1Char(' ') + last).trimmed().isEmpty())
            continue;
        // One matching part is enough: Ann Smith is asked about when the roster has an Ann but no
        // Smith.
        if (!roster->firstNames.contains(first.toLower()) && !roster->lastNames.contains(last.toLower()))
            continue;
        askInstructor(Found::ChosenByAnyName, remotes.at(i), students.value(i), last, first);
        // True even when the instructor declined or was not asked, so a lookup raises at most one
        // question.
        return true;
    }
    return false;
}

void RegistrationMatcher::askInstructor(Found how, const QString &remoteId, const QString &studentId,
                                        const QString &lastName, const QString &firstName)
{
    // "Ignore all" stops the asking for the rest of the run.
    if (dialog->m_ignoreAll)
        return;
    dialog->showUnmatchedRegistration(remoteId, studentId, lastName, firstName);
    // The IDs are taken from the dialog, not from the arguments, so what is written is what it
    // held when accepted.
    if (dialog->m_accepted)
        write(how, dialog->m_registrationId, dialog->m_matchedStudentId.toLower());
}
