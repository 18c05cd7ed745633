#pragma once

#include "polling/idemographicssettings.h"
#include "polling/states/stateservices.h"

#include <QDialog>

class QPlainTextEdit;
class QShowEvent;
class QVBoxLayout;

// The form of the viewer, built in code.
struct Ui_PollingQuestionViewer
{
    QVBoxLayout *verticalLayout = nullptr;
    QPlainTextEdit *plainTextEdit = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// The "Question Viewer": the demographic question being polled, its text
// and answer captions in large bold type, above the presentation. It has no
// close button; the polling state shows and hides it.
class PollingQuestionViewer : public QDialog, public IQuestionViewer
{
    Q_OBJECT
public:
    explicit PollingQuestionViewer(QWidget *parent = nullptr);

    // Keeps the question's texts and shows its description and captions.
    void setQuestion(const DemographicsQuestion &question);
    DemographicsQuestion question() const { return m_question; }

    // The viewer's text for a question: the description, an empty line,
    // then one "X)\t" line per caption that is not empty.
    static QString questionText(const DemographicsQuestion &question);

    void showQuestion(const DemographicsQuestion &question) override;
    void hideViewer() override;
    bool isViewerVisible() override;

    Ui_PollingQuestionViewer &form() { return ui; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Ui_PollingQuestionViewer ui;
    DemographicsQuestion m_question;
    bool m_windowStyleSet = false;
};
