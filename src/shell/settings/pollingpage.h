#pragma once

#include <QWidget>

class IPollingToolbar;
class BallotixSettings;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QRegExpValidator;

// The "Toolbar" tab: the floating toolbar's size and location, and the
// polling timer (count up, or count down from a duration).
class PollingPage : public QWidget
{
    Q_OBJECT
public:
    PollingPage(BallotixSettings *settings, IPollingToolbar *toolbar, QWidget *parent = nullptr);

    void retrieveSettings();
    void save();

    // "mm:ss", each part at least two digits (6000 s give "100:00").
    static QString durationText(unsigned seconds);
    // The duration a text of the field stands for; never 0.
    static unsigned durationSeconds(const QString &text);

    static inline const QString durationPattern =
        QStringLiteral("(?:^\\d\\d?:[0-5]?[1-9]$|^\\d\\d?:[1-5]\\d$|^[1-9]\\d?:[0-5]?\\d$)");

public slots:
    void resetClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    BallotixSettings *m_settings;
    IPollingToolbar *m_toolbar;
    QGroupBox *m_groupBox;
    QLabel *m_toolbarSizeLabel;
    QComboBox *m_toolbarSize;
    QLabel *m_label2;
    QPushButton *m_reset;
    QGroupBox *m_groupBox2;
    QLabel *m_pollingNotEndLabel;
    QRadioButton *m_countUp;
    QRadioButton *m_countDown;
    QComboBox *m_timerComboBox;
    QLabel *m_minSecLabel;
    QLabel *m_pollingEndLabel;
    QRegExpValidator *m_durationValidator;
};
