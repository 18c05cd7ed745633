/*
 * Lets the user tick which received answers of a question are correct. The constructor reads the
 * session's marks once and fills the list with histogram intervals or with the answers themselves.
 * Apply reads the marks again, compares them with the ticks and passes each difference to the
 * ChartContainer that opened the dialog; nothing is written to the session directly from here.
 * Clear and Cancel leave the marks as they are.
 */
#include "charts/correctanswersdialog.h"

#include "charts/chartcontainer.h"
#include "core/logs.h"
#include "engine/vote/histogramdata.h"
#include "engine/vote/ivoteconstants.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/totalanswers.h"
#include "platform/window_nofocus.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

const QString CorrectAnswersDialog::otherAnswer = QStringLiteral("Other");
const QString CorrectAnswersDialog::otherResponse = QStringLiteral("[ Other Response ]");

// Called once from the constructor. The widgets become children of the dialog, so Qt deletes them
// with it, and the label has to exist before retranslateUi() sets its text.
void Ui_CorrectAnswersDialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("CorrectAnswersDialog"));
    dialog->resize(278, 309);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    verticalLayout->addWidget(label);
    answersList = new QListWidget(dialog);
    answersList->setObjectName(QStringLiteral("answersList"));
    verticalLayout->addWidget(answersList);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::NoButton);
    verticalLayout->addWidget(buttonBox);
    retranslateUi(dialog);
}

void Ui_CorrectAnswersDialog::retranslateUi(QDialog *dialog)
{
    Q_UNUSED(dialog)
    label->setText(QCoreApplication::translate("CorrectAnswersDialog",
                                               "Select all the student responses that are correct."));
}

// The parent doubles as the receiver of the changes: if it is not a ChartContainer, m_opener is
// null and Apply closes the dialog without marking anything. A null session leaves the list empty.
CorrectAnswersDialog::CorrectAnswersDialog(IVoteSession *session, QWidget *parent)
    : QDialog(parent), m_session(session), m_opener(qobject_cast<ChartContainer *>(parent))
{
    // Replaces the default dialog flags with those of the parent. Without a parent this is
    // skipped, and the later setWindowFlags() call still puts the dialog on top.
    if (parent)
        setWindowFlags(parent->windowFlags() | Qt::WindowStaysOnTopHint);
    ui.setupUi(this);
    // Window-modal: the results window goes on counting votes meanwhile.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Correct Answer"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    m_clear = new QPushButton(tr("Clear"), this);
    m_apply = new QPushButton(tr("Apply"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    // The roles only settle how the box arranges the buttons. The actions hang on each button's
    // own clicked signal, connected below.
    ui.buttonBox->addButton(m_clear, QDialogButtonBox::ResetRole);
    ui.buttonBox->addButton(m_apply, QDialogButtonBox::ApplyRole);
    ui.buttonBox->addButton(m_cancel, QDialogButtonBox::RejectRole);
    m_apply->setDefault(true);

    if (m_session) {
        const QStringList marks = m_session->getCorrectAnswers();
        // A numeric question is listed by intervals only while getResultsNum() is zero; otherwise
        // its single values are listed.
        const bool histogram = m_session->getVoteMode() == IVoteConstants::NU && !m_session->getResultsNum();
        if (histogram)
            fillHistogram(marks);
        else
            fillAnswers(marks);
    }

    connect(m_apply, &QPushButton::clicked, this, &CorrectAnswersDialog::applySlot);
    connect(m_clear, &QPushButton::clicked, this, &CorrectAnswersDialog::clearSlot);
    connect(m_cancel, &QPushButton::clicked, this, &CorrectAnswersDialog::cancelSlot);
}

// Constructing the item with the list as its parent appends it, so rows stand in the order of the
// calls.
void CorrectAnswersDialog::addItem(const QString &text, bool ticked)
{
    auto *item = new QListWidgetItem(text, ui.answersList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Fills two parallel lists: row i shows m_intervals[i], while m_keys[i] is the text the session's
// marks use. Without a tally or histogram data the list holds just the extra entry.
void CorrectAnswersDialog::fillHistogram(const QStringList &marks)
{
    m_histogram = true;
    TotalAnswers *tally = m_session->getTotalAnswers();
    HistogramData *histogram = tally ? tally->getHistogramData() : nullptr;
    if (histogram)
        histogram->getIntervals(m_intervals, m_keys);
    // Sorting would move rows away from their index in m_keys, which selected() uses to find the
    // key of a ticked row.
    ui.answersList->setSortingEnabled(false);
    BXDEBUG << "dial correctAnswers" << marks;
    // The extra entry is its own key. Both lists grow together, so the indexes stay aligned, and
    // an entry already present is not added twice.
    if (!m_intervals.contains(otherAnswer)) {
        m_intervals << otherAnswer;
        m_keys << otherAnswer;
    }
    for (int i = 0; i < m_intervals.size(); ++i) {
        const bool ticked = marks.contains(m_keys.at(i));
        BXDEBUG << "dial i =" << i << "ticks =" << m_intervals.at(i) << "iscorrAnswer =" << ticked;
        addItem(m_intervals.at(i), ticked);
    }
}

// Lists one row per answer in the key order of the QMap. The extra entry is inserted with a count
// of 0 if nobody gave it, so that it can be ticked anyway.
void CorrectAnswersDialog::fillAnswers(const QStringList &marks)
{
    TotalAnswers *tally = m_session->getTotalAnswers();
    QMap<QString, int> counts = tally ? tally->getVisualizedDataSource(nullptr) : QMap<QString, int>();
    const IVoteConstants::VoteMode mode = m_session->getVoteMode();
    const QString other = mode == IVoteConstants::LA ? otherResponse : otherAnswer;
    if (!counts.contains(other))
        counts.insert(other, 0);
    if (mode == IVoteConstants::NU) {
        QMap<QString, int> numbers = counts;
        // The extra entry is not a number, so it is taken out before the values are grouped and
        // added again as the last row.
        numbers.remove(otherAnswer);
        // The rows the list chart draws: equal values are one row under
        // its label, so a tick marks the bar the chart shows.
        const auto rows = ChartContainer::numericRowsByValue(numbers);
        for (const auto &row : rows)
            addItem(row.first, marks.contains(row.first));
        addItem(otherAnswer, marks.contains(otherAnswer));
        return;
    }
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        addItem(it.key(), marks.contains(it.key()));
}

// Returns the ticked rows in the form the session stores: the interval's key for a histogram,
// otherwise the row's own text.
QStringList CorrectAnswersDialog::selected() const
{
    QStringList out;
    for (int i = 0; i < ui.answersList->count(); ++i) {
        if (ui.answersList->item(i)->checkState() != Qt::Checked)
            continue;
        out << (m_histogram ? m_keys.value(i) : ui.answersList->item(i)->text());
    }
    return out;
}

// Sends only the differences. With marks A and B and ticks on B and C, A is sent first, then C,
// and B is left alone. The same slot with the same argument serves both directions, so an answer
// whose state already fits must be skipped.
void CorrectAnswersDialog::setCorrectAnswers()
{
    if (!m_session || !m_opener)
        return;
    const QStringList ticked = selected();
    // In text order: the session's set has no order of its own.
    QStringList marks = m_session->getCorrectAnswers();
    std::sort(marks.begin(), marks.end());
    // The loop runs over a local copy, so changes the slot makes to the session do not disturb it.
    // A mark that has no row counts as not ticked.
    for (const QString &mark : marks) {
        if (ticked.contains(mark))
            continue;
        BXDEBUG << "deselecting" << mark;
        m_opener->correctAnswerSlot(mark);
    }
    for (const QString &answer : ticked) {
        if (marks.contains(answer))
            continue;
        BXDEBUG << "selecting" << answer;
        m_opener->correctAnswerSlot(answer);
    }
}

void CorrectAnswersDialog::applySlot()
{
    BXDEBUG << "Apply";
    setCorrectAnswers();
    accept();
}

// Unticks the rows and keeps the dialog open; the marks go only when Apply follows.
void CorrectAnswersDialog::clearSlot()
{
    BXDEBUG << "Clear";
    for (int i = 0; i < ui.answersList->count(); ++i)
        ui.answersList->item(i)->setCheckState(Qt::Unchecked);
}

void CorrectAnswersDialog::cancelSlot()
{
    BXDEBUG << "Cancel";
    reject();
}

void CorrectAnswersDialog::showEvent(QShowEvent *event)
{
    // Before the native window is first mapped: on top, without taking the
    // keyboard from the presentation.
    if (!m_windowStyleSet && !event->spontaneous()) {
        // Spontaneous show events come from the window system, for instance when a minimised
        // window is restored. The flag limits the call to the first show by the program.
        PlatformWindow::makeOnTopNoActivate(this);
        m_windowStyleSet = true;
    }
    QDialog::showEvent(event);
}

void CorrectAnswersDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui.retranslateUi(this);
        // The title is not part of retranslateUi(), which sets only the label.
        setWindowTitle(tr("Correct Answer"));
    }
    QDialog::changeEvent(event);
}
