/*
 * Turns edits of a line edit into institution searches and hangs the shared completer on that
 * field. institutionTextChanged and timerCallback check the trimmed length, record m_lastSearch
 * and call changeMode, which builds the model and moves the completer to m_lineEdit. parseResponse
 * stands apart and reads the error part of a service reply into the last-error members.
 */
#include "lmssync/institutionid.h"

#include "core/logs.h"

#include <QCompleter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QStringListModel>

namespace {

const int minimumSearchLength = 3;
const int institutionSearchMode = 34;
const int wordListMode = 3;

} // namespace

InstitutionId::InstitutionId(IInstitutionSearch *search) : InstructorAccount(search)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { timerCallback(); });
}

void InstitutionId::institutionTextChanged(QLineEdit *lineEdit, QString text)
{
    // Set before changeMode, which attaches the completer to this member and not to a parameter.
    m_lineEdit = lineEdit;
    // The former state is kept and put back, so a caller's own block outlasts this call.
    const bool wasBlocked = lineEdit->blockSignals(true);
    const QString trimmed = text.trimmed();
    BXDEBUG << "institution field: text length" << trimmed.size() << "last search failed" << m_errResp.bErr;
    // " ab " trims to two characters and starts no search; the completer keeps its earlier model.
    if (trimmed.size() >= minimumSearchLength) {
        m_lastSearch = trimmed;
        // Cleared so that an earlier search's failure is not taken for this one's.
        m_errResp.bErr = false;
        changeMode(institutionSearchMode, m_lastSearch, m_errResp);
    }
    lineEdit->blockSignals(wasBlocked);
}

void InstitutionId::timerCallback()
{
    if (!m_lineEdit)
        return;
    m_lineEdit->setFocus(Qt::OtherFocusReason);
    const bool wasBlocked = m_lineEdit->blockSignals(true);
    m_timer.stop();
    const QString trimmed = m_lineEdit->text().trimmed();
    BXDEBUG << "institution field: delayed search, text length" << trimmed.size();
    if (trimmed.size() >= minimumSearchLength && trimmed.compare(m_lastSearch, Qt::CaseInsensitive) != 0) {
        m_lastSearch = trimmed;
        m_errResp.bErr = false;
        changeMode(institutionSearchMode, m_lastSearch, m_errResp);
    }
    m_lineEdit->blockSignals(wasBlocked);
}

void InstitutionId::changeMode(int mode, QString text, ErrResp &error)
{
    m_completer->setMaxVisibleItems(100);
    if (mode == wordListMode) {
        m_completer->setModel(loadModelFromFile(QStringLiteral("./Resources/wordlist.txt")));
        m_completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    } else if (mode == institutionSearchMode) {
        bool empty = true;
        // The completer is the model's parent: the one it replaces goes.
        m_completer->setModel(institutionsModel(text, empty, error));
    }
    // 3 selects the unfiltered popup, so a found name shows even when it does not begin with the
    // typed text.
    setCompletionMode(3);
    setCaseSensitivity(0);
    m_completer->setWrapAround(true);
    if (!m_lineEdit)
        return;
    m_lineEdit->setFocus(Qt::OtherFocusReason);
    // A line edit takes a completer bound to another widget without binding
    // it to itself: the popup would open under the other field. Unbind it
    // from the field it served first.
    auto *previous = qobject_cast<QLineEdit *>(m_completer->widget());
    // The completer has no parent, so the field that lets it go does not delete it.
    if (previous && previous != m_lineEdit)
        previous->setCompleter(nullptr);
    m_lineEdit->setCompleter(m_completer);
}

bool InstitutionId::parseResponse(QString reply, const ErrResp &error)
{
    m_lastErrorCode = 0;
    m_lastErrorDesc.clear();
    const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
    // The reply itself stays out of the log.
    const QJsonValue errorValue = object.value(QStringLiteral("error"));
    // A reply that is no JSON object has no "error" member and passes here; error alone can then
    // make the result false.
    const bool good = errorValue.isUndefined() || errorValue.isNull();
    if (!good) {
        // An "error" that is a plain string gives an empty object: the code stays 0, yet the reply
        // counts as failed.
        const QJsonObject errorObject = errorValue.toObject();
        if (errorObject.contains(QStringLiteral("code"))) {
            m_lastErrorCode = errorObject.value(QStringLiteral("code")).toInt(0);
            BXDEBUG << "service reply: error code" << m_lastErrorCode;
        }
        if (errorObject.contains(QStringLiteral("desc"))) {
            m_lastErrorDesc = errorObject.value(QStringLiteral("desc")).toString();
            BXDEBUG << "service reply: error description" << m_lastErrorDesc;
        }
    }
    BXDEBUG << "service reply: members" << object.size() << "error object" << !good;
    return good && !error.bErr;
}
