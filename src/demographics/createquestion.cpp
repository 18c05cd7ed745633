/*
 * Builds the form for a demographics question and runs it as two dialogs, one for a new question
 * and one for an existing one. Text changes update the remaining-character counters, and those in
 * the title and answers also decide whether the save buttons are enabled. A click on a save button
 * is recorded in flags, passes the duplicate-title check and, when editing, a confirmation, before
 * the trimmed input is copied into m_question and the dialog accepted. Other clicks reject the
 * dialog, after a question if input would be lost. EditQuestion reuses the form and its checks but
 * connects its own click handler.
 */
#include "demographics/createquestion.h"

#include "demographics/questionfields.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// The label is made without text; its object name is what retranslateUi later finds it by, so the
// two must agree.
QLabel *rightLabel(QWidget *parent, const char *name, Qt::Alignment vertical = Qt::AlignVCenter)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | vertical);
    return label;
}

// The pattern has to match the whole text, so typing beyond the limit is refused. An empty field
// is merely incomplete to the validator and can still be cleared by the user.
QValidator *limitValidator(int limit, QObject *parent)
{
    return new QRegExpValidator(
        QRegExp(QStringLiteral(".{1,%1}").arg(limit), Qt::CaseSensitive, QRegExp::RegExp), parent);
}

} // namespace

void Ui_CreateQuestion::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("CreateQuestion"));
    dialog->resize(706, 535);
    auto *layout = new QVBoxLayout(dialog);
    headingLabel = new QLabel(dialog);
    headingLabel->setObjectName(QStringLiteral("headingLabel"));
    QFont bold = headingLabel->font();
    bold.setWeight(75);
    headingLabel->setFont(bold);
    layout->addWidget(headingLabel);

    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    title = new QLineEdit(dialog);
    title->setObjectName(QStringLiteral("title"));
    gridLayout->addWidget(rightLabel(dialog, "label"), 0, 0);
    gridLayout->addWidget(title, 0, 1);
    titleCountDown = rightLabel(dialog, "titleCountDown");
    gridLayout->addWidget(titleCountDown, 1, 1);
    qPlainTextEdit = new PlainTextEditWithCharLimit(dialog);
    qPlainTextEdit->setObjectName(QStringLiteral("qPlainTextEdit"));
    gridLayout->addWidget(rightLabel(dialog, "label_3", Qt::AlignTop), 2, 0);
    gridLayout->addWidget(qPlainTextEdit, 2, 1);
    qCountDown = rightLabel(dialog, "qCountDown");
    gridLayout->addWidget(qCountDown, 3, 1);
    // Pointers to the member pointers let one loop create the five answer fields and store each in
    // its own member.
    LineEditWithFocus **answers[] = {&a, &b, &c, &d, &e};
    const char *labels[] = {"label_5", "label_6", "label_7", "label_8", "label_9"};
    const char *names[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) {
        *answers[i] = new LineEditWithFocus(dialog);
        (*answers[i])->setObjectName(QLatin1String(names[i]));
        // Answers take rows 4 to 8 (A at 4 + 0, E at 4 + 4), which leaves row 9 for the one
        // counter they share.
        gridLayout->addWidget(rightLabel(dialog, labels[i]), 4 + i, 0);
        gridLayout->addWidget(*answers[i], 4 + i, 1);
    }
    answerCountDown = rightLabel(dialog, "answerCountDown");
    gridLayout->addWidget(answerCountDown, 9, 1);
    layout->addLayout(gridLayout);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    // Yes stands in for a second save button: the constructors give it its real caption, and the
    // click handlers recognise it by its role as Yes.
    buttonBox->setStandardButtons(QDialogButtonBox::Save | QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
    layout->addWidget(buttonBox);
    // Must stay last, since it looks up the labels created above.
    retranslateUi(dialog);
}

void Ui_CreateQuestion::retranslateUi(QDialog *dialog)
{
    headingLabel->setText(CreateQuestion::tr("Heading"));
    // Paired by index with the names below: a text added here needs its name at the same position
    // and the loop's count of 7 raised.
    const char *texts[] = {QT_TRANSLATE_NOOP("CreateQuestion", "Question Title:"),
                           QT_TRANSLATE_NOOP("CreateQuestion", "Question:"),
                           "A:",
                           "B:",
                           "C:",
                           "D:",
                           "E:"};
    const char *names[] = {"label", "label_3", "label_5", "label_6", "label_7", "label_8", "label_9"};
    // The lookup result is used unchecked, so each name must belong to a label that setupUi has
    // created under this dialog.
    for (int i = 0; i < 7; ++i)
        dialog->findChild<QLabel *>(QLatin1String(names[i]))->setText(CreateQuestion::tr(texts[i]));
}

CreateQuestion::CreateQuestion(const QStringList &titles, const QStringList &deletedTitles,
                               bool connectButtonBox, QWidget *parent)
    : QDialog(parent), m_titles(titles), m_deletedTitles(deletedTitles)
{
    setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::CustomizeWindowHint);
    ui.setupUi(this);
    ui.headingLabel->hide();
    // The counters are filled by hand because no textChanged signal has fired for the empty fields
    // yet.
    showCount(ui.titleCountDown, titleLimit);
    showCount(ui.qCountDown, questionLimit);
    showCount(ui.answerCountDown, answerLimit);
    ui.title->setValidator(limitValidator(titleLimit, this));
    for (QLineEdit *answer : {ui.a, ui.b, ui.c, ui.d, ui.e})
        answer->setValidator(limitValidator(answerLimit, this));
    ui.qPlainTextEdit->setCharLimit(questionLimit);

    // Created once and reused for each cancel attempt. EditQuestion uses the same box and compares
    // the clicked button with m_cancelButton too.
    m_cancelBox = new QMessageBox(this);
    m_cancelBox->setObjectName(QStringLiteral("cancelBox"));
    prepareBox(m_cancelBox);
    m_cancelBox->setText(
        tr("Are you sure you want to cancel? Your changes will be lost if you don't save them."));
    // The roles are seen from the box, not the dialog: accepting keeps the editor open, and the
    // reject button is the one that discards the input.
    m_dontCancelButton = m_cancelBox->addButton(tr("Don't Cancel"), QMessageBox::AcceptRole);
    m_cancelButton = m_cancelBox->addButton(tr("Cancel"), QMessageBox::RejectRole);

    ui.buttonBox->button(QDialogButtonBox::Yes)->setText(tr("Save and Add to List"));
    setWindowTitle(tr("Create New Question"));
    // Both start disabled because an empty form is incomplete; the change slots enable them.
    ui.buttonBox->button(QDialogButtonBox::Save)->setEnabled(false);
    ui.buttonBox->button(QDialogButtonBox::Yes)->setEnabled(false);

    connect(ui.title, &QLineEdit::textChanged, this, &CreateQuestion::titleTextChanged);
    connect(ui.qPlainTextEdit, &QPlainTextEdit::textChanged, this, &CreateQuestion::qTextChanged);
    const std::pair<LineEditWithFocus *, void (CreateQuestion::*)()> answers[] = {
        {ui.a, &CreateQuestion::aTextChanged},
        {ui.b, &CreateQuestion::bTextChanged},
        {ui.c, &CreateQuestion::cTextChanged},
        {ui.d, &CreateQuestion::dTextChanged},
        {ui.e, &CreateQuestion::eTextChanged}};
    for (const auto &answer : answers) {
        connect(answer.first, &QLineEdit::textChanged, this, answer.second);
        // All five answers share one counter, so it must also be refreshed when the focus moves to
        // another answer, not just when a text changes.
        connect(answer.first, &LineEditWithFocus::focusInSignal, this, answer.second);
    }
    // EditQuestion passes false and connects its own handler; with both connected, one click would
    // be handled twice.
    if (connectButtonBox)
        connect(ui.buttonBox, &QDialogButtonBox::clicked, this, &CreateQuestion::buttonBoxClicked);
}

CreateQuestion::~CreateQuestion() = default;

void CreateQuestion::prepareBox(QMessageBox *box)
{
    box->setWindowTitle(QStringLiteral("Ballotix Vintaro"));
    box->setIcon(QMessageBox::Question);
    box->setWindowFlags(Qt::WindowFlags(5));
}

void CreateQuestion::showCount(QLabel *label, int left)
{
    label->setText(QStringLiteral("%1").arg(left));
    // Black down to 6 characters left, red from 5.
    label->setStyleSheet(left < 6 ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

// A title and at least one answer are needed, and the question text is not. Text of spaces alone
// counts as empty, matching the trimming in storeQuestion.
bool CreateQuestion::isComplete() const
{
    if (ui.title->text().trimmed().isEmpty())
        return false;
    for (const QLineEdit *answer : {ui.a, ui.b, ui.c, ui.d, ui.e})
        if (!answer->text().trimmed().isEmpty())
            return true;
    return false;
}

// Looser than isComplete: text in a single field, the question text included, is enough to make
// cancelling ask first.
bool CreateQuestion::hasInput() const
{
    if (!ui.title->text().trimmed().isEmpty() || !ui.qPlainTextEdit->toPlainText().trimmed().isEmpty())
        return true;
    for (const QLineEdit *answer : {ui.a, ui.b, ui.c, ui.d, ui.e})
        if (!answer->text().trimmed().isEmpty())
            return true;
    return false;
}

void CreateQuestion::storeQuestion()
{
    m_question.title = ui.title->text().trimmed();
    m_question.description = ui.qPlainTextEdit->toPlainText().trimmed();
    // Cleared first, so that storing again replaces the answers and does not append five more.
    m_question.captions.clear();
    // Blank answers are stored too, so there are five captions and each keeps its position: a lone
    // answer in C is still the third.
    for (const QLineEdit *answer : {ui.a, ui.b, ui.c, ui.d, ui.e})
        m_question.captions << answer->text().trimmed();
}

void CreateQuestion::updateSaveButtons()
{
    const bool complete = isComplete();
    ui.buttonBox->button(QDialogButtonBox::Save)->setEnabled(complete);
    ui.buttonBox->button(QDialogButtonBox::Yes)->setEnabled(complete);
}

void CreateQuestion::titleTextChanged(const QString &text)
{
    // Counts the text as typed, outer spaces included, because the validator's limit applies to
    // that and not to the trimmed title.
    showCount(ui.titleCountDown, titleLimit - text.length());
    updateSaveButtons();
}

void CreateQuestion::qTextChanged()
{
    const QString text = ui.qPlainTextEdit->toPlainText();
    if (text.length() <= questionLimit) {
        m_lastQuestionText = text;
    } else {
        // Setting the text fires textChanged again, so this slot runs nested; the restored text is
        // within the limit, which ends it after that one round. The cursor is then moved because
        // setPlainText leaves it at the start.
        ui.qPlainTextEdit->setPlainText(m_lastQuestionText);
        ui.qPlainTextEdit->moveCursor(QTextCursor::End);
    }
    // Read again from the editor, as the text may just have been put back. The save buttons need
    // no update here, since isComplete ignores the question text.
    showCount(ui.qCountDown, questionLimit - ui.qPlainTextEdit->toPlainText().length());
}

// Runs on a text change and on gaining focus, so the shared counter shows the answer last edited
// or entered.
void CreateQuestion::answerChanged(QLineEdit *answer)
{
    showCount(ui.answerCountDown, answerLimit - answer->text().length());
    updateSaveButtons();
}

// The five slots differ only in their field. They take no argument, so that both textChanged,
// whose text is dropped, and focusInSignal can be connected to them.
void CreateQuestion::aTextChanged()
{
    answerChanged(ui.a);
}
void CreateQuestion::bTextChanged()
{
    answerChanged(ui.b);
}
void CreateQuestion::cTextChanged()
{
    answerChanged(ui.c);
}
void CreateQuestion::dTextChanged()
{
    answerChanged(ui.d);
}
void CreateQuestion::eTextChanged()
{
    answerChanged(ui.e);
}

// Sets both flags on each click, so a click on Cancel clears what an earlier, declined save had
// left. True means one of the two save buttons was clicked.
bool CreateQuestion::takeSaveButton(QAbstractButton *button)
{
    m_saveOnly = button == ui.buttonBox->button(QDialogButtonBox::Save);
    m_saveAndAdd = button == ui.buttonBox->button(QDialogButtonBox::Yes);
    return m_saveOnly || m_saveAndAdd;
}

bool CreateQuestion::duplicateAllowed(const QString &title)
{
    QStringList known = m_titles;
    // Takes out one entry per deleted title: with Age listed twice and deleted once, one Age
    // remains and still counts as a duplicate.
    for (const QString &deleted : m_deletedTitles)
        known.removeOne(deleted);
    // Case is ignored here, so age clashes with Age, whereas the removal above needs the exact
    // spelling.
    if (!known.contains(title, Qt::CaseInsensitive))
        return true;
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("duplicateBox"));
    prepareBox(&box);
    box.setText(tr("This question title is already being used. If you choose to save, you will have multiple "
                   "questions with the same title. Are you sure you want to continue?"));
    QPushButton *save = box.addButton(tr("Save"), QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.exec();
    // Anything but the save button counts as a refusal, and the dialog then stays open with its
    // input intact.
    return box.clickedButton() == save;
}

void CreateQuestion::buttonBoxClicked(QAbstractButton *button)
{
    if (takeSaveButton(button)) {
        if (duplicateAllowed(ui.title->text().trimmed())) {
            // Stored before accepting, so m_question is complete by the time the dialog reports
            // its result.
            storeQuestion();
            accept();
        }
        return;
    }
    if (!hasInput()) {
        reject();
        return;
    }
    m_cancelBox->exec();
    if (m_cancelBox->clickedButton() == m_cancelButton)
        reject();
}

EditQuestion::EditQuestion(const DemographicsQuestion &question, const QStringList &titles,
                           const QStringList &deletedTitles, QWidget *parent)
    : CreateQuestion(titles, deletedTitles, false, parent)
{
    // Kept in the order title, question text, answers A to E, which hasChanges relies on when it
    // compares by index.
    m_loaded = QStringList{question.title, question.description};
    for (int i = 0; i < 5; ++i)
        m_loaded << question.caption(i);
    // Copied here because storeQuestion fills in only the title, description and captions; the
    // edited question thus keeps its seedId.
    m_question.seedId = question.seedId;
    ui.headingLabel->hide();
    ui.buttonBox->button(QDialogButtonBox::Yes)->setText(tr("Save and Add to List"));
    setWindowTitle(tr("Demographics Question Editor"));
    // The base constructor has already connected the change slots, so filling the fields also
    // updates the counters and enables the save buttons when the question is complete.
    ui.title->setText(question.title);
    ui.qPlainTextEdit->setPlainText(question.description);
    LineEditWithFocus *answers[] = {ui.a, ui.b, ui.c, ui.d, ui.e};
    for (int i = 0; i < 5; ++i)
        answers[i]->setText(question.caption(i));
    connect(ui.buttonBox, &QDialogButtonBox::clicked, this, &EditQuestion::buttonBoxClicked);
}

bool EditQuestion::hasChanges() const
{
    // Indexes must match m_loaded: 0 is the title, 1 the question text, 2 to 6 the answers.
    const QStringList now{ui.title->text().trimmed(), ui.qPlainTextEdit->toPlainText().trimmed(),
                          ui.a->text().trimmed(),     ui.b->text().trimmed(),
                          ui.c->text().trimmed(),     ui.d->text().trimmed(),
                          ui.e->text().trimmed()};
    for (int i = 0; i < now.size(); ++i)
        if (now.at(i) != m_loaded.value(i))
            return true;
    return false;
}

void EditQuestion::buttonBoxClicked(QAbstractButton *button)
{
    if (takeSaveButton(button)) {
        const QString title = ui.title->text().trimmed();
        // An untouched title skips the check, as it would clash with its own entry if the list
        // holds one. Changing only the case, Age to age, does count as a new title and is checked.
        if (title != m_loaded.value(0) && !duplicateAllowed(title))
            return;
        // takeSaveButton has just returned true, so when m_saveOnly is false the other save button
        // was clicked.
        if (m_saveOnly)
            confirmSave();
        else
            confirmSaveAndAdd();
        return;
    }
    // Compared with the loaded question and not with empty fields as in hasInput, so an editor
    // merely opened closes without asking.
    if (!hasChanges()) {
        reject();
        return;
    }
    m_cancelBox->exec();
    if (m_cancelBox->clickedButton() == m_cancelButton)
        reject();
}

// Shared end of both save paths. Unchanged content overwrites nothing new, so it is stored and
// accepted without asking; declining the box returns to the open editor.
void EditQuestion::confirm(const QString &text, const QString &buttonText)
{
    if (hasChanges()) {
        QMessageBox box(this);
        box.setObjectName(QStringLiteral("confirmSaveBox"));
        prepareBox(&box);
        box.setText(text);
        box.setInformativeText(
            tr("If you have made any changes to this question's content, it will overwrite the "
               "original question and you will not be able to undo."));
        QPushButton *save = box.addButton(buttonText, QMessageBox::AcceptRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() != save)
            return;
    }
    storeQuestion();
    accept();
}

// This and confirmSaveAndAdd differ only in wording; which button was used remains in the flags
// set by takeSaveButton.
void EditQuestion::confirmSave()
{
    confirm(tr("Are you sure you want to save this question?"), tr("Save"));
}

void EditQuestion::confirmSaveAndAdd()
{
    confirm(tr("Are you sure you want to save this question and add to your selected question list?"),
            tr("Save and Add to List"));
}
