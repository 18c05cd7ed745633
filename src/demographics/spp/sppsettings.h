#pragma once

#include <QDialog>
#include <QString>
#include <QTime>

#include <functional>

class BallotixSettings;
class QButtonGroup;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// "Self-Paced Polling Settings": how long a self-paced run stays open and
// what the test is (an answer key, or only a number of questions). The
// caller reads the four results after the dialog closed; they mean
// something only when startConfirmed is set.
class SppSettings : public QDialog
{
    Q_OBJECT
public:
    // The time of day; tests hand in their own.
    using Clock = std::function<QTime()>;

    SppSettings(BallotixSettings *settings, QWidget *parent = nullptr, Clock clock = {});

    // 0 when every check passed, else the first failed check's code (-1 to
    // -6); sets secondsToStop and, for a key that exists, answerKeyFile.
    int validateSettings();
    static QString errorMessage(int code);

    bool startConfirmed = false;
    int numOfQuestions = 0;
    // Absolute path; empty without a key.
    QString answerKeyFile;
    // 0: no time limit.
    int durationSeconds = 60;
    int secondsToStop = 0;

public slots:
    void openPollingForRadioClicked(bool checked);
    void stopPollingAtRadioClicked(bool checked);
    void noTimeLimitRadioClicked(bool checked);
    void noAnswerKeyRadioClicked(bool checked);
    void answerKeyRadioClicked(bool checked);
    void browseButtonClicked();
    void startPollingClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QString resolvedKeyPath() const;

    BallotixSettings *settings;
    Clock clock;

    QGroupBox *pollingSettingsBox = nullptr;
    QButtonGroup *buttonGroup_2 = nullptr;
    QRadioButton *openPollingForRadio = nullptr;
    QLineEdit *hoursLineEdit = nullptr;
    QLabel *hoursLabel = nullptr;
    QLineEdit *minutesLineEdit = nullptr;
    QLabel *minutesLabel = nullptr;
    QRadioButton *stopPollingAtRadio = nullptr;
    QTimeEdit *timeEdit = nullptr;
    QRadioButton *noTimeLimitRadio = nullptr;
    QGroupBox *answerKeyBox = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    QRadioButton *noAnswerKeyRadio = nullptr;
    QLabel *qNumLabel = nullptr;
    QLineEdit *qNumLineEdit = nullptr;
    QLabel *qNumNote = nullptr;
    QRadioButton *answerKeyRadio = nullptr;
    QLineEdit *answerKeyFilenameLineEdit = nullptr;
    QPushButton *browseButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
