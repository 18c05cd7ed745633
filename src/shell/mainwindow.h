#pragma once

#include "core/ballotixoptions.h"

#include <QDir>
#include <QMainWindow>
#include <QStringList>

#include <functional>

class ActionList;
class BallotixSettings;
class BallotixVariables;
class Controller;
class CourseModel;
class CreateCourseDialog;
class ICourseServiceManager;
class IDesignStyle;
class IPreviousRegistrations;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSettings;
class QSplashScreen;

// The start window: lists the courses of the "Classes" folder, holds the
// selection of the current course (which the rest of the program reads
// through the settings model) and offers to convert an older version's
// session logs when a course is selected. GUI thread only.
class MainWindow : public QMainWindow
{
    Q_OBJECT
    Q_PROPERTY(unsigned scanStatus READ getScanStatus WRITE setScanStatus)
public:
    // Converts one old session log (folder ending in "/", file name); false
    // on failure.
    using CsvConverter = std::function<bool(const QString &folder, const QString &fileName)>;
    // The pause after a course selection, in ms.
    using Pause = std::function<void(int milliseconds)>;

    static constexpr int courseChangePause = 2000;
    static inline const QString lastCourseKey = QStringLiteral("lastCourseUsed");

    MainWindow(CourseModel *courseModel, Controller *controller, ICourseServiceManager *zuManager,
               ICourseServiceManager *nimbManager, BallotixSettings *settings, QSettings *appSettings,
               ActionList *actions, IDesignStyle *design, BallotixVariables *variables, QSplashScreen *splash,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // Hooks for tests; the converter defaults to the session-file
    // conversion, the pause to a sleep of the GUI thread.
    void setCsvConverter(CsvConverter converter);
    void setPause(Pause pause);
    void setPreviousRegistrations(IPreviousRegistrations *registrations);

    unsigned getScanStatus() const { return scanStatus; }
    void setScanStatus(unsigned status) { scanStatus = status; }
    bool isCourseSelected() const { return courseSelected; }
    bool isBlankList() const { return blankList; }

    void courseChanged(const QString &name);
    void setCourseSelected(bool selected);
    void setCourseSelectedForCourseChangedPhase1(bool selected);

    // The window's parts, for the layout and for tests.
    QListWidget *courseList() const { return courses; }
    QAction *deleteCourseAction() const { return deleteCourse; }
    QAction *startSessionAction() const { return startSession; }
    QAction *resumeSessionAction() const { return resumeSession; }
    QAction *startSelfPacedAction() const { return startSelfPaced; }
    QAction *openGradebookAction() const { return openGradebook; }
    QAction *statisticsAction() const { return statistics; }
    QMenu *selfPacedMenu() const { return selfPaced; }
    QPushButton *createCourseButton() const { return createButton; }
    QPushButton *deleteCourseButton() const { return deleteButton; }
    QPushButton *courseSettingsButton() const { return courseSettingsButtonWidget; }
    CreateCourseDialog *createCourseDialog() const { return createDialog; }
    // The seven rows shown while there is no course.
    static QStringList blankListRows();

public slots:
    void courseChanged(QListWidgetItem *current, QListWidgetItem *previous);

private:
    void buildInterface();
    void selectInitialCourse();
    QString coursePath(const QString &name) const;
    void applyCourseSelected(bool selected, bool touchCourseSettings);
    void offerConversion();
    void webRefresh();
    void cloudRefresh();
    void updateZuEnabledIndicator(bool enabled);
    void updateNimbEnabledIndicator(bool enabled);

    CourseModel *courseModel;
    Controller *controller;
    ICourseServiceManager *zuManager;
    ICourseServiceManager *nimbManager;
    BallotixSettings *settings;
    QSettings *appSettings;
    ActionList *actions;
    IDesignStyle *design;
    BallotixVariables *variables;
    QSplashScreen *splash;
    IPreviousRegistrations *previousRegistrations = nullptr;
    CsvConverter csvConverter;
    Pause pause;

    BallotixOptions options;
    QDir classesDir;
    QStringList courseNames;
    const QStringList blankRows = blankListRows();
    CreateCourseDialog *createDialog = nullptr;

    unsigned scanStatus = 0;
    bool courseSelected = false;
    bool suppressCourseChange = false;
    bool blankList = false;
    QListWidgetItem *currentItem = nullptr;
    bool remotesEnabled = false;
    bool webCourse = false;
    bool cloudCourse = false;
    bool cloudReady = false;
    bool firstShow = true;

    QListWidget *courses = nullptr;
    QPushButton *createButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *courseSettingsButtonWidget = nullptr;
    QLabel *baseIndicatorLabel = nullptr;
    QPushButton *baseIndicatorButton = nullptr;
    QLabel *webIndicatorLabel = nullptr;
    QPushButton *webIndicatorButton = nullptr;
    QAction *deleteCourse = nullptr;
    QAction *startSession = nullptr;
    QAction *resumeSession = nullptr;
    QAction *startSelfPaced = nullptr;
    QAction *openGradebook = nullptr;
    QAction *statistics = nullptr;
    QMenu *selfPaced = nullptr;
};
