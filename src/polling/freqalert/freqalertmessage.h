#pragma once

#include "polling/states/stateservices.h"

#include <QChar>
#include <QString>
#include <QTimer>
#include <QWidget>

class BallotixSettings;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTextEdit;

// The "Base Frequency" reminder shown before a question: the two-letter
// frequency code in large letters with the two steps that set a remote to
// it, a "Warn again on next question" box, a Close button and an optional
// countdown. It never hides itself: closing (by the user or the countdown)
// emits messageReceived() and the frequency-alert state hides it.
class FreqAlertMessage : public QWidget, public IFrequencyAlert
{
    Q_OBJECT
public:
    FreqAlertMessage(BallotixSettings *settings, QWidget *parent = nullptr);
    ~FreqAlertMessage() override;

    QObject *alertObject() override { return this; }
    void startCountdown(unsigned int seconds) override;
    bool getShowOnNext() const override { return showOnNext; }
    void clearShowOnNext() override;
    bool isAlertVisible() override { return isVisible(); }
    // "Auto-closes in N."
    static QString countdownText(int seconds);

    QTextEdit *mainText() const { return m_mainText; }
    QLabel *timeLabel() const { return m_time; }
    QCheckBox *nextBox() const { return m_nextQ; }
    QPushButton *closeButton() const { return m_close; }
    QTimer *countdownTimer() { return &timer; }

signals:
    void messageReceived();

public slots:
    void showWindow() override;
    void hideWindow() override;
    bool getShownBeforeTakingScreenshot() const override { return shownBeforeTakingScreenshot; }
    void clearShownBeforeTakingScreenshot() override;
    void resetShowOnNext();
    void closeClicked();
    void checkedNext(bool check);
    void cb();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm();
    void setTexts(const QString &html);
    void fillMessage();
    void fitToText();
    void placeOnParentScreen();
    static QString messageTemplate();

    QGridLayout *gridLayout = nullptr;
    QTextEdit *m_mainText = nullptr;
    QLabel *m_time = nullptr;
    QCheckBox *m_nextQ = nullptr;
    QPushButton *m_close = nullptr;
    BallotixSettings *settings;
    unsigned int freqAlert = 0;
    QChar frequency1;
    QChar frequency2;
    int totalSeconds = 0;
    int elapsedSeconds = 0;
    bool showOnNext = false;
    bool shownBeforeTakingScreenshot = false;
    QString messageTemplateText;
    QTimer timer;
    bool nativeStyleSet = false;
};
