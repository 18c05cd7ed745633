#pragma once

#include "polling/idemographicssettings.h"

#include <QDialog>
#include <QStringList>

class LineEditWithFocus;
class PlainTextEditWithCharLimit;
class QAbstractButton;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

// The form of the question editor, built in code.
struct Ui_CreateQuestion
{
    QLabel *headingLabel = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLineEdit *title = nullptr;
    QLabel *titleCountDown = nullptr;
    PlainTextEditWithCharLimit *qPlainTextEdit = nullptr;
    QLabel *qCountDown = nullptr;
    LineEditWithFocus *a = nullptr;
    LineEditWithFocus *b = nullptr;
    LineEditWithFocus *c = nullptr;
    LineEditWithFocus *d = nullptr;
    LineEditWithFocus *e = nullptr;
    QLabel *answerCountDown = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// "Create New Question": a bank question's title (30 characters), question
// text (300) and answers A to E (80 each). It changes no database; the
// settings page reads the record and which save button closed it.
class CreateQuestion : public QDialog
{
    Q_OBJECT
public:
    static constexpr int titleLimit = 30;
    static constexpr int questionLimit = 300;
    static constexpr int answerLimit = 80;

    CreateQuestion(const QStringList &titles, const QStringList &deletedTitles, bool connectButtonBox,
                   QWidget *parent = nullptr);
    ~CreateQuestion() override;

    DemographicsQuestion getQuestion() const { return m_question; }
    virtual bool isSaveOnly() const { return m_saveOnly; }
    virtual bool isSaveAndAdd() const { return m_saveAndAdd; }
    Ui_CreateQuestion &form() { return ui; }
    QMessageBox *cancelBox() const { return m_cancelBox; }

public slots:
    virtual void titleTextChanged(const QString &text);
    virtual void qTextChanged();
    virtual void aTextChanged();
    virtual void bTextChanged();
    virtual void cTextChanged();
    virtual void dTextChanged();
    virtual void eTextChanged();
    virtual void buttonBoxClicked(QAbstractButton *button);

protected:
    virtual void storeQuestion();
    virtual bool hasInput() const;
    virtual bool isComplete() const;

    // Sets the two flags from the clicked button; true for a save button.
    bool takeSaveButton(QAbstractButton *button);
    // The title is taken by another known question (its own old title
    // counts unless deleted this visit); asks whether to save anyway.
    bool duplicateAllowed(const QString &title);
    void answerChanged(QLineEdit *answer);
    void updateSaveButtons();
    static void showCount(QLabel *label, int left);
    static void prepareBox(QMessageBox *box);

    Ui_CreateQuestion ui;
    QMessageBox *m_cancelBox = nullptr;
    QPushButton *m_dontCancelButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QStringList m_titles;
    QStringList m_deletedTitles;
    QString m_lastQuestionText;
    DemographicsQuestion m_question;
    bool m_saveOnly = false;
    bool m_saveAndAdd = false;
};

// "Demographics Question Editor": the same form filled with a bank
// question; asks before it overwrites one that was changed.
class EditQuestion : public CreateQuestion
{
    Q_OBJECT
public:
    EditQuestion(const DemographicsQuestion &question, const QStringList &titles,
                 const QStringList &deletedTitles, QWidget *parent = nullptr);

    bool hasChanges() const;

public slots:
    void buttonBoxClicked(QAbstractButton *button) override;

private:
    void confirmSave();
    void confirmSaveAndAdd();
    void confirm(const QString &text, const QString &button);

    QStringList m_loaded; // title, description, captions A to E
};
