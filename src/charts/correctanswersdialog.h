#pragma once

#include <QDialog>
#include <QStringList>

class ChartContainer;
class IVoteSession;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;
class QVBoxLayout;

// The form of the dialog, built in code.
struct Ui_CorrectAnswersDialog
{
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QListWidget *answersList = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// "Correct Answer": the received answers of one question (for a histogram
// its intervals) as a list to tick; Apply marks and unmarks them through
// the results window that opened it, one change at a time. Shows the marks
// as they were when it was built.
class CorrectAnswersDialog : public QDialog
{
    Q_OBJECT
public:
    // The extra entry of every list, and its form for long answers.
    static const QString otherAnswer;
    static const QString otherResponse;

    CorrectAnswersDialog(IVoteSession *session, QWidget *parent);

    // Marks the ticked answers and unmarks the others, through the opener.
    void setCorrectAnswers();

    Ui_CorrectAnswersDialog &form() { return ui; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    void applySlot();
    void clearSlot();
    void cancelSlot();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fillHistogram(const QStringList &marks);
    void fillAnswers(const QStringList &marks);
    void addItem(const QString &text, bool ticked);
    QStringList selected() const;

    Ui_CorrectAnswersDialog ui;
    IVoteSession *m_session;
    ChartContainer *m_opener;
    bool m_histogram = false;
    QStringList m_intervals;
    QStringList m_keys;
    QPushButton *m_clear = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_windowStyleSet = false;
};
