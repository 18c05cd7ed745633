#pragma once

#include "engine/vote/webservercourse.h"
#include "shell/settings/nimbpollingpagebase.h"

class BallotixNimbManager;
class BallotixSettings;
class CourseDetails;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;

// The Mobile page's form, built in code.
struct Ui_NimbPollingPage
{
    QGroupBox *nimbGroupBox = nullptr;
    QLabel *nimbLogoLabel = nullptr;
    QLabel *nimbPollingInfoLabel = nullptr;
    QPushButton *enableNimbPolling = nullptr;
    QLabel *learnNimbHyperlink = nullptr;
    QGroupBox *nimbCourseDetailsGroupBox = nullptr;
    QLabel *nimbLogoLabel2 = nullptr;
    QLabel *profileHyperlink = nullptr;
    QLabel *courseDetailsLabel = nullptr;
    QPushButton *editPushButton = nullptr;
    QPushButton *deletePushButton = nullptr;
    QPushButton *archivePushButton = nullptr;
    QScrollArea *scrollAreaCourseDetails = nullptr;

    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);
};

// The "Mobile" page: links the open course to a cloud course. Not linked, it
// offers Enable (only with the cloud sources on) and "Learn more"; linked,
// the instructor's name with "Edit Account", the course's details and Edit,
// Delete and Archive. Its face is worked out anew on every refresh.
class NimbPollingPage : public NimbPollingPageBase
{
    Q_OBJECT
public:
    // enableShown: the web and cloud vote-source switch.
    NimbPollingPage(BallotixSettings *settings, BallotixNimbManager *manager, bool enableShown,
                    QWidget *parent = nullptr);
    ~NimbPollingPage() override;

    void retrieveSettings() override;
    WebServerCourse verifyNimbCourseDetails();
    const Ui_NimbPollingPage *form() const { return ui; }

public slots:
    void editInstructorClicked();
    void editButtonClicked();
    void enableNimbPollingClicked();
    void focusChanged(QWidget *old, QWidget *now);
    void archivePushButtonClicked();
    void deletePushButtonClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void openNewCourseForm();
    void disable(bool deleteMode);
    void setLogos();

    Ui_NimbPollingPage *ui;
    BallotixSettings *m_settings;
    BallotixNimbManager *m_manager;
    CourseDetails *m_coursePanel;
};
