/*
 * Runs institution searches and turns their replies into a name map and a completion model; it
 * also loads word lists and holds the password rule. getInstitutionsFromNimb fills m_institutions
 * through parseInstitutions, institutionsModel offers the map's keys, and
 * helperLookupInstitutionId resolves a name against the same map. A lookup therefore sees the last
 * search's names and no earlier ones. The models are children of m_completer, which this object
 * owns.
 */
#include "lmssync/instructoraccount.h"

#include "core/logs.h"
#include "lmssync/iinstitutionsearch.h"

#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStringListModel>

namespace {

// QUuid reads a valid prefix and ignores what follows; an id is the UUID's
// text and nothing else, braced or not.
QUuid strictUuid(const QString &text)
{
    const QUuid id(text);
    if (id.isNull())
        return QUuid();
    // Compares with the text the parsed id would write: a valid id followed by "x" is one
    // character longer than the unbraced form and fails.
    if (text.compare(id.toString(QUuid::WithoutBraces), Qt::CaseInsensitive) == 0 ||
        text.compare(id.toString(QUuid::WithBraces), Qt::CaseInsensitive) == 0)
        return id;
    return QUuid();
}

} // namespace

InstructorAccount::InstructorAccount(IInstitutionSearch *search)
    : m_nimbManager(search), m_completer(new QCompleter), m_upperCase(QStringLiteral("[A-Z]{1,}")),
      m_lowerCase(QStringLiteral("[a-z]{1,}")), m_nonLetter(QStringLiteral("[^a-zA-Z]"))
{
}

InstructorAccount::~InstructorAccount()
{
    // Takes the completion models with it: it is their parent.
    delete m_completer;
}

int InstructorAccount::getInstitutionsFromNimb(const QString &text, ErrResp &error)
{
    QJsonObject reply;
    // Without a search object the reply stays empty, and the steps below leave m_institutions
    // empty too.
    if (m_nimbManager)
        m_nimbManager->searchInstitutions(reply, text, error);
    // Institution names come from a reply body: the log gets the count only.
    BXDEBUG << "institution search: reply members" << reply.size() << "failed" << error.bErr;
    m_institutions.clear();
    parseInstitutions(m_institutions, reply);
    return 0;
}

QAbstractItemModel *InstructorAccount::loadModelFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return new QStringListModel(m_completer);

    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QStringList lines;
    // Trimming takes off the line end; the country split below counts its two code characters from
    // the end.
    while (!file.atEnd())
        lines << QString::fromUtf8(file.readLine()).trimmed();
    QApplication::restoreOverrideCursor();

    if (!fileName.contains(QLatin1String("countries.txt"))) {
        auto *model = new QStringListModel(lines, m_completer);
        return model;
    }
    auto *model = new QStandardItemModel(lines.size(), 2, m_completer);
    for (int row = 0; row < lines.size(); ++row) {
        const QString &line = lines.at(row);
        // "France FR" has 9 characters, so the name is the first 7, trimmed to "France", and the
        // code is "FR". A line shorter than two characters gives an empty name and goes whole into
        // the code column.
        const int nameLength = qMax(0, line.size() - 2);
        model->setItem(row, 0, new QStandardItem(line.left(nameLength).trimmed()));
        model->setItem(row, 1, new QStandardItem(line.mid(nameLength)));
    }
    return model;
}

QStringListModel *InstructorAccount::institutionsModel(const QString &text, bool &empty, ErrResp &error)
{
    auto *model = new QStringListModel(m_completer);
    getInstitutionsFromNimb(text, error);
    // The keys of a QMap come sorted and without duplicates.
    const QStringList names = m_institutions.keys();
    model->setStringList(names);
    empty = names.isEmpty();
    return model;
}

QUuid InstructorAccount::helperLookupInstitutionId(QString &name, bool &customPolicy)
{
    // The map's own lookup is case-sensitive, so the entries are walked. Of two names that differ
    // only in case, the first in key order wins.
    for (auto i = m_institutions.cbegin(); i != m_institutions.cend(); ++i) {
        if (i.key().compare(name, Qt::CaseInsensitive) == 0) {
            name = i.key();
            customPolicy = i.value().second;
            // The null id can come from a match as well, when the reply's id was no valid UUID;
            // name and customPolicy are then set all the same.
            return i.value().first;
        }
        BXDEBUG << "institution lookup: no match with" << i.value().first;
    }
    return QUuid();
}

int InstructorAccount::parseInstitutions(InstitutionMap &names, QJsonObject reply)
{
    names.clear();
    const QJsonValue institutions = reply.value(QStringLiteral("institutions"));
    if (!institutions.isArray())
        return 0;
    int count = 0;
    for (const QJsonValue &element : institutions.toArray()) {
        const QJsonObject entry = element.toObject();
        const QJsonValue id = entry.value(QStringLiteral("id"));
        const QJsonValue name = entry.value(QStringLiteral("name"));
        const QJsonValue policy = entry.value(QStringLiteral("customPolicyRequired"));
        // A missing or null flag asks for the terms; any other non-boolean
        // value does not.
        const bool customPolicy = (policy.isUndefined() || policy.isNull()) ? true : policy.toBool(false);
        // A repeated name replaces the earlier entry, while count still goes up: two elements of
        // one name give a count of 2 and one entry.
        names.insert(name.isNull() ? QString() : name.toString(),
                     qMakePair(strictUuid(id.isNull() ? QString() : id.toString()), customPolicy));
        ++count;
    }
    return count;
}

void InstructorAccount::setCompletionMode(int index)
{
    if (!m_completer)
        return;
    if (index == 0)
        m_completer->setCompletionMode(QCompleter::InlineCompletion);
    else if (index == 1)
        m_completer->setCompletionMode(QCompleter::PopupCompletion);
    else
        m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
}

void InstructorAccount::setCaseSensitivity(int sensitive)
{
    if (!m_completer)
        return;
    m_completer->setCaseSensitivity(sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool InstructorAccount::isPasswordValid(const QString &password)
{
    // "Abcdefg1" passes and "Abcdefgh" fails for want of a non-letter. An accented letter counts
    // as a non-letter, since the patterns know ASCII only.
    return password.size() >= 8 && password.contains(m_upperCase) && password.contains(m_lowerCase) &&
           password.contains(m_nonLetter);
}

void InstructorAccount::changeCompletions(int mode, const QString &text, QLineEdit *field, bool &empty)
{
    // The caller of this form cannot tell a failed search from one that found nothing: empty is
    // true for both.
    ErrResp dropped;
    changeCompletions(mode, text, field, empty, dropped);
}

void InstructorAccount::changeCompletions(int mode, const QString &text, QLineEdit *field, bool &empty,
                                          ErrResp &error)
{
    m_completer->setMaxVisibleItems(100);
    if (mode == institutionSearchMode) {
        m_completer->setModel(institutionsModel(text, empty, error));
    } else if (mode == wordListMode) {
        m_completer->setModel(loadModelFromFile(QStringLiteral("./Resources/wordlist.txt")));
        // This declares an order and sorts nothing: the file's lines must already be in
        // case-insensitive order.
        m_completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    }
    setCompletionMode(3);
    setCaseSensitivity(0);
    m_completer->setWrapAround(true);
    // field is used without a test, so it must not be null.
    field->setFocus(Qt::OtherFocusReason);
    field->setCompleter(m_completer);
}
