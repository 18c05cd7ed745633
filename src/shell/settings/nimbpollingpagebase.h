#pragma once

#include <QWidget>

class BallotixNimbManager;
class BallotixSettings;
class QLabel;
class QPushButton;

// The "Mobile" tab as the settings dialog sees it. This least form shows
// only whether the course is linked; the cloud UI's page takes its place
// (SettingsWidget::setMobilePage). Its actions take effect at once: it has
// no save step.
class NimbPollingPageBase : public QWidget
{
    Q_OBJECT
public:
    NimbPollingPageBase(BallotixSettings *settings, BallotixNimbManager *nimbManager,
                        QWidget *parent = nullptr);

    virtual void retrieveSettings();

protected:
    void changeEvent(QEvent *event) override;
    // A subclass that lays itself out leaves the least form unbuilt.
    struct NoForm
    {
    };
    NimbPollingPageBase(NoForm, QWidget *parent);

private:
    void retranslate();

    BallotixSettings *m_settings = nullptr;
    QLabel *m_info = nullptr;
    QLabel *m_course = nullptr;
};
