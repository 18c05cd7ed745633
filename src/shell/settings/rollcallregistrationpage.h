#pragma once

#include <QWidget>

class BallotixSettings;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The "Roll Call" tab: what identifies a student on a roll-call card, how
// long a group of cards stays up, and whether registered students stay shown.
class RollCallRegistrationPage : public QWidget
{
    Q_OBJECT
public:
    explicit RollCallRegistrationPage(BallotixSettings *settings, QWidget *parent = nullptr);

    void retrieveSettings();
    bool save();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    BallotixSettings *m_settings;
    QGroupBox *m_groupBox2;
    QLabel *m_label3;
    QRadioButton *m_name;
    QRadioButton *m_studentId;
    QRadioButton *m_nameAndId;
    QButtonGroup *m_display;
    QLabel *m_label4;
    QLineEdit *m_seconds;
    QLabel *m_secondsLabel;
    QLabel *m_label6;
    QRadioButton *m_holdStudent;
    QRadioButton *m_dropStudent;
};
