#pragma once

#include "engine/qt/errresp.h"
#include "lmssync/instructoraccount.h"

#include <QString>
#include <QTimer>

class QLineEdit;

// Makes a settings page's line edit an institution-name field: each change
// that leaves three or more characters (trimmed) runs a cloud institution
// search and offers the names found in the completer; on save the page looks
// the field's name up (helperLookupInstitutionId). A page with two such
// fields uses one object: the completer follows the line edit of the last
// change. Mixed in beside the page's QWidget.
class InstitutionId : public InstructorAccount
{
public:
    explicit InstitutionId(IInstitutionSearch *search);

    // Called by the page's handler of the line edit's textChanged. The edit's
    // signals are blocked while the search waits, so keys typed meanwhile
    // start no second search.
    virtual void institutionTextChanged(QLineEdit *lineEdit, QString text);
    // Searches the current line edit's text when it differs, ignoring case,
    // from the last search.
    virtual void timerCallback();
    // Installs the model of a mode on the completer and attaches it to
    // m_lineEdit: 34 the institution search for text, 3 the word list.
    virtual void changeMode(int mode, QString text, ErrResp &error);
    // Keeps the code and description of a reply's "error" object; true when
    // there is none and error reports no failure.
    virtual bool parseResponse(QString reply, const ErrResp &error);

protected:
    QLineEdit *m_lineEdit = nullptr;
    // The delayed search; no page starts it.
    QTimer m_timer;
    int m_lastErrorCode = -1;
    QString m_lastErrorDesc;
    // The outcome of the last search this object started.
    ErrResp m_errResp;
    // Set by the page whenever the user edits an institution field; its save
    // tests and clears it.
    bool m_institutionEdited = false;
};
