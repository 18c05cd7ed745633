#pragma once

#include <QWidget>

class BallotixNimbManager;
class BallotixSettings;
class QLabel;
class QPushButton;

// The "Mobile" tab as the settings dialog sees it: the course's cloud course
// and the Enable button, which is offered only with the cloud vote source.
// Its actions take effect at once: it has no save step.
class NimbPollingPage : public QWidget
{
    Q_OBJECT
public:
    NimbPollingPage(BallotixSettings *settings, BallotixNimbManager *nimbManager, QWidget *parent = nullptr);

    virtual void retrieveSettings();
    QPushButton *enableButton() const { return m_enable; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    BallotixSettings *m_settings;
    QLabel *m_info;
    QLabel *m_course;
    QPushButton *m_enable;
};
