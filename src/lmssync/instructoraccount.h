#pragma once

#include "engine/qt/errresp.h"

#include <QJsonObject>
#include <QMap>
#include <QPair>
#include <QRegExp>
#include <QString>
#include <QUuid>

class IInstitutionSearch;
class QAbstractItemModel;
class QCompleter;
class QLineEdit;
class QStringListModel;

// What every instructor-account form shares: the result of the last
// institution search, the completer that offers its names, and the password
// rule. A plain class mixed in beside the form's QWidget or QDialog; the
// form is destroyed through its own type.
class InstructorAccount
{
public:
    // Institution name -> (id, the institution asks for its own privacy terms).
    using InstitutionMap = QMap<QString, QPair<QUuid, bool>>;

    // search: not owned; may be null (no search is made then).
    explicit InstructorAccount(IInstitutionSearch *search);
    ~InstructorAccount();
    InstructorAccount(const InstructorAccount &) = delete;
    InstructorAccount &operator=(const InstructorAccount &) = delete;

    // One search for text; refills m_institutions. Always 0.
    virtual int getInstitutionsFromNimb(const QString &text, ErrResp &error);
    // A completion model of the file's lines ("countries.txt": name and
    // two-letter code in two columns); an empty model when it cannot be read.
    // The completer is the model's parent.
    virtual QAbstractItemModel *loadModelFromFile(const QString &fileName);
    // Searches and returns a new model of the names found, the completer its
    // parent, so that installing the next one releases it. empty: nothing found.
    virtual QStringListModel *institutionsModel(const QString &text, bool &empty, ErrResp &error);
    // The id of name in the last search result, compared ignoring case. A
    // match rewrites name to the stored spelling and sets customPolicy; no
    // match gives the null id and leaves both as they were.
    virtual QUuid helperLookupInstitutionId(QString &name, bool &customPolicy);
    // Fills names from a search reply; the number of array elements read.
    virtual int parseInstitutions(InstitutionMap &names, QJsonObject reply);
    // 0 inline, 1 filtered popup, anything else unfiltered popup.
    virtual void setCompletionMode(int index);
    virtual void setCaseSensitivity(int sensitive);
    // At least 8 characters with an upper-case and a lower-case ASCII letter
    // and a character that is no ASCII letter; taken as typed.
    virtual bool isPasswordValid(const QString &password);

protected:
    // The completion modes of the institution field.
    static constexpr int institutionSearchMode = 34;
    static constexpr int wordListMode = 3;
    // Gives field the completer with the names of mode: the institutions a
    // search for text finds, or the word list; empty: the search found
    // nothing (left as it was for the word list).
    void changeCompletions(int mode, const QString &text, QLineEdit *field, bool &empty);
    // The same, the search's outcome in error.
    void changeCompletions(int mode, const QString &text, QLineEdit *field, bool &empty, ErrResp &error);

    IInstitutionSearch *m_nimbManager;
    QCompleter *m_completer;
    // The trimmed text of the last search, written by the deriving form.
    QString m_lastSearch;
    InstitutionMap m_institutions;

private:
    QRegExp m_upperCase;
    QRegExp m_lowerCase;
    QRegExp m_nonLetter;
};
