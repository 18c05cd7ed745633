#pragma once

#include <QChar>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

class BallotixVariables;
class IInstructorRegistration;

// The one settings model of the program: the settings of the current course
// (typed value and text form per setting ID), a few named entries and the
// global base firmware version. Lives on the GUI thread; setters neither save
// nor emit: callers save with saveToDisk() and announce with emitSettingsUpdated().
class BallotixSettings : public QObject
{
    Q_OBJECT
public:
    enum SettingId {
        TimerMode = 0,
        Timer = 1,
        InstructorRemote = 2,
        Frequency1 = 3,
        Frequency2 = 4,
        FrequencyAlert = 5,
        SessionPoints = 6,
        PerformanceMaxPoints = 7,
        ParticipationPoints = 8,
        PerformanceAnyChoice = 9,
        PerformanceCorrectChoice = 10,
        ResultsMC = 11,
        ParticipationRequirement = 12,
        basemc = 13,
        BaseMultiple = 14,
        basenum = 15,
        BaseNum2 = 16,
        BaseNum1 = 17,
        basealpha = 18,
        BaseAlpha2 = 19,
        BaseAlpha1 = 20,
        CommandBarTop = 21,
        CommandBarLeft = 22,
        GraphWidth = 23,
        GraphHeight = 24,
        GraphTop = 25,
        GraphLeft = 26,
        WelcomeMessage = 27,
        ResultsNum = 28,
        NumSig = 29,
        NumBins = 30,
        ShowStandardDeviation = 31,
        AlphaSig = 32,
        CMS = 33,
        WebCode = 34,
        OnlyRegistered = 35,
        LMSAdminWizardIndex = 36,
        CLASSREGISTRATIONDetails = 37,
        CLASSREGISTRATIONSeconds = 38,
        CLASSREGISTRATIONStudents = 39,
        BallotixZu = 40,
        BallotixZuFeedbackCorrect = 41,
        BallotixZuFeedbackChart = 42,
        CommandBarSize = 43,
        BaseFirmwareVersion = 44,
        Language = 45,
        ShowLanguageSelection = 46,
        PreventAppNap = 47,
        CheckNetworkInPolling = 48,
        IgnoreRegSslError = 49,
        LmsSelectedCourse = 50,
        LmsSelectedSection = 51,
        LongAnswerPolling = 52,
        mcOnly = 53,
        sppOneMcQuestion = 54,
        mobileTab = 55,
        CourseId = 56,
        checkFreqInUse = 57,
        ShowRegisteredRemoteOnly = 58,
        ResultsNumSort = 59,
        UploadZeroAsZero = 60,
        UploadAbsentAsZero = 61,
        SelfPacedProgressAlertShow = 62,
        SkipNationalSync = 63,
        UnregisteredShow = 64,
        LmsProgressIdentifier = 65,
        ClearPreviousRegistrationsOnSync = 66
    };
    static constexpr int settingCount = 67;

    // Named entries and private keys.
    static inline const QString courseNameEntry = QStringLiteral("COURSENAME");
    static inline const QString sessionNameEntry = QStringLiteral("SESSIONNAME");
    static inline const QString currentCoursePathKey = QStringLiteral("ballotix/session/current_course_path");
    static inline const QString lcdDefaultUpdatePeriodKey =
        QStringLiteral("ballotix/base/lcdscreen/defaultUpdatePeriod");
    static inline const QString lcdVoteUpdatePeriodKey =
        QStringLiteral("ballotix/base/lcdscreen/voteUpdatePeriod");
    static inline const QString mcOnlyName = QStringLiteral("mcOnly");
    static inline const QString mobileTabName = QStringLiteral("mobileTab");
    // Joins several LMS courses or sections in IDs 50 and 51.
    static inline const QString lmsMapSeparator = QStringLiteral("||");
    static inline const QString numberPattern = QStringLiteral("^[-+]?[0-9]*\\.?[0-9]+$");

    explicit BallotixSettings(BallotixVariables *variables, QObject *parent = nullptr);
    ~BallotixSettings() override;

    // Set-up.
    void setDefaults();
    void registerSettings();
    void registerSetting(const int &id, const QString &key, const QRegExp &validator);

    // Validation and dump.
    bool validate(const int id, const QString &text);
    void inspect();

    // Registry look-ups: the key of an ID (empty when it has none), the ID of a
    // key (-1 when unknown), and the text form of an ID (empty when unset).
    QString getKey(int id) const;
    int getId(const QString &key) const;
    QString getSettingText(int id) const;
    bool hasValue(int id) const;

    // Named entries and fixed values.
    QString getCourseName() const;
    QString getSessionName() const;
    void setSessionName(QString name);
    void renewSessionName();
    QString getCurrentCoursePath() const;
    unsigned getScanTime() const { return scanTime; }
    unsigned getDefaultCms() const { return defaultCms; }
    bool isLmsWizardPresent() const { return lmsWizardPresent; }

    // ---- Typed accessors, by setting ID ----
    // 0, 1
    unsigned getTimer() const;
    void setTimer(unsigned seconds);
    // 2
    QString getInstructorRemote() const;
    void setInstructorRemote(QString remoteId);
    // 3, 4
    QChar getFrequency(int which) const;
    bool setFrequency1(QChar letter);
    bool setFrequency2(QChar letter);
    void setFrequencies(QChar first, QChar second);
    // 5
    unsigned getFreqAlert() const;
    void setFreqAlert(unsigned value);
    // 6
    bool getSessionPoints() const;
    void setSessionPoints(bool max);
    // 7 to 10
    float getPerformanceMaxPoints() const;
    void setPerformanceMaxPoints(float value);
    float getParticipationPoints() const;
    void setParticipationPoints(float value);
    float getPerformanceAnyChoice() const;
    void setPerformanceAnyChoice(float value);
    float getPerformanceCorrectChoice() const;
    void setPerformanceCorrectChoice(float value);
    // 11
    bool getResultsMC() const;
    void setResultsMC(bool color);
    // 12
    unsigned getParticipationRequirement() const;
    void setParticipationRequirement(unsigned value);
    unsigned getParticipationRequirementLevel() const;
    void setParticipationRequirementLevel(unsigned level);
    // 13
    unsigned getBaseMcMode() const;
    void setBaseMcMode(unsigned mode);
    // 14
    unsigned getBaseMultiple() const;
    void setBaseMultiplePeriod(int seconds);
    void setBaseMultipleIndex(unsigned index);
    // 15 to 20, and the setters they share
    bool getBaseNumMode() const;
    void setBaseNumMode(unsigned mode);
    unsigned getBaseNum2() const;
    unsigned getBaseNum2Index() const;
    void setBaseNum2Index(unsigned index);
    unsigned getBaseNum1() const;
    unsigned getBaseNum1Index() const;
    void setBaseNum1Index(unsigned index);
    bool getBaseAlphaMode() const;
    void setBaseAlphaMode(unsigned mode);
    unsigned getBaseAlpha2() const;
    unsigned getBaseAlpha2Index() const;
    void setBaseAlpha2Index(unsigned index);
    unsigned getBaseAlpha1() const;
    unsigned getBaseAlpha1Index() const;
    void setBaseAlpha1Index(unsigned index);
    void setBaseDisplayMode(const int &id, unsigned mode);
    void setBaseDisplayModeText(const int &id, const QString &text);
    void setBaseDisplayPeriodIndex(const int &id, unsigned index);
    void setBaseDisplayPeriod(const int &id, int seconds);
    void setBaseDisplayTopIndex(const int &id, unsigned index);
    void setBaseDisplayTop(const int &id, unsigned count);
    // 21 to 26
    int getCommandBarTop() const;
    void setCommandBarTop(int value);
    int getCommandBarLeft() const;
    void setCommandBarLeft(int value);
    void setGraphWidth(int value);
    void setGraphHeight(int value);
    void setGraphTop(int value);
    void setGraphLeft(int value);
    // 27
    QString getWelcomeMessage() const;
    void setWelcomeMessage(QString text);
    // 28 to 32
    bool getResultsNum() const;
    void setResultsNum(bool categorized);
    unsigned getNumSig() const;
    void setNumSig(unsigned value);
    unsigned getNumBins() const;
    void setNumBins(unsigned value);
    bool getShowStandardDeviation() const;
    void setShowStandardDeviation(bool value);
    unsigned getAlphaSig() const;
    void setAlphaSig(unsigned value);
    // 33, 34
    unsigned getCms() const;
    void setCms(unsigned type);
    QString getWebCode() const;
    void setWebCode(QString code);
    // 35, 36
    bool getOnlyRegistered() const;
    void setOnlyRegistered(bool value);
    unsigned getLmsAdminWizardIndex() const;
    void setLmsAdminWizardIndex(unsigned value);
    // 37 to 39
    int getClassRegistrationDetails() const;
    void setClassRegistrationDetails(int value);
    int getClassRegistrationSeconds() const;
    void setClassRegistrationSeconds(int value);
    bool getClassRegistrationStudents() const;
    void setClassRegistrationStudents(bool drop);
    // 40 to 43
    void setBallotixZu(bool value);
    void setBallotixZuFeedbackCorrect(bool value);
    void setBallotixZuFeedbackChart(bool value);
    bool getCommandBarSize() const;
    void setCommandBarSize(bool normal);
    // 44 (global)
    unsigned getBaseFirmwareVersion() const;
    void setBaseFirmwareVersion(unsigned version);
    // 45 to 49
    QString getLanguage() const;
    void setLanguage(QString language);
    bool getShowLanguageSelection() const;
    void setShowLanguageSelection(bool value);
    bool getPreventAppNap() const;
    void setPreventAppNap(bool value);
    bool getCheckNetworkInPolling() const;
    void setCheckNetworkInPolling(bool value);
    // Always false: certificate checks are never switched off, whatever is stored.
    bool getIgnoreRegSslError() const;
    void setIgnoreRegSslError(bool value);
    // 50, 51
    QString getSelectedCourseMapForLms() const;
    void setSelectedCourseMapForLms(QString map);
    QString getSelectedSectionMapForLms() const;
    void setSelectedSectionMapForLms(QString map);
    // 52
    bool getLongAnswerPolling() const;
    void setLongAnswerPolling(bool value);
    // 53 to 57
    bool getMcOnly() const;
    void setMcOnly(bool value);
    bool getSppOneMcQuestion() const;
    void setSppOneMcQuestion(bool value);
    bool getMobileTab() const;
    void setMobileTab(bool value);
    QString getCourseId() const;
    void setCourseId(QString id);
    bool getCheckFreqInUse() const;
    void setCheckFreqInUse(bool value);
    // 58 to 66
    bool getShowRegisteredRemoteOnly() const;
    void setShowRegisteredRemoteOnly(bool value);
    unsigned getResultsNumSort() const;
    bool isResultsNumSortByPopular() const;
    void setResultsNumSort(unsigned value);
    bool getUploadZeroAsZero() const;
    void setUploadZeroAsZero(bool value);
    bool getUploadAbsentAsZero() const;
    void setUploadAbsentAsZero(bool value);
    bool getSelfPacedProgressAlertShow() const;
    void setSelfPacedProgressAlertShow(bool value);
    bool getSkipNationalSync() const;
    void setSkipNationalSync(bool value);
    bool getUnregisteredShow() const;
    void setUnregisteredShow(bool top);
    QString getLmsProgressIdentifier() const;
    void setLmsProgressIdentifier(QString id);
    bool getClearPreviousRegistrationsOnSync() const;
    void setClearPreviousRegistrationsOnSync(bool value);

    // LMS type of a short code as the course file holds it ("General", "BB",
    // "BB80", "BB73", "D2L", "CANVAS", "MOODLE", "SAKAI", "ANGEL"), and the
    // code written for a type (7 is "ANGEL"; unknown types give "").
    static unsigned cmsTypeFromText(const QString &code);
    static QString cmsTextFromType(unsigned type);

    // ---- Course settings file "config.csv" ----
    QString exportCSVconfigFile();
    bool writeCourseConfig(QString coursePath);
    bool loadConfig(QFile &file);
    bool getCourseSettings(QFile &file, QString &cms, QString &instructorRemote);
    void getCoursesSettings(QString classesPath, QStringList courseNames, QStringList &cmsList,
                            QStringList &instructorRemotes);

    // ---- Older global files "global_config.csv", "poll_config.xml" ----
    QString exportCSVglobalConfigFile();
    // folder must end with "/"; the file is folder + "Resources/global_config.csv".
    bool writeGlobalConfig(QString folder);
    bool loadGlobalConfig(QFile &file);
    bool loadPollConfig(QFile &file);

    // ---- Forwards to the instructor registration (empty until one attaches) ----
    QString getApplicationId() const;
    QString getUserId() const;
    QString getInstitutionId() const;
    QString getOs() const;
    QString getOsVersion() const;
    QString getProductVersion() const;
    void updateInstructorRegistration(QString courseName);
    void refreshInstructorRegistration();

    // ---- Emitters ----
    void emitSettingsUpdated(bool bUpdateWebEnabled, bool bSaveButtonClicked);
    void emitResetLocation();
    void emitCourseNameEdited(QString name);

    BallotixVariables *getVariables() const { return variables; }

    // Set by the gradebook window while it is shown.
    bool refreshGradebook = false;
    // The instructor registration needs an update: the roster source,
    // respectively the instructor remote ID, changed during the last Save.
    bool cmsChanged = false;
    bool instructorRemoteChanged = false;
    // Called by the instructor registration's constructor; not owned. The
    // object is the registration's QObject, so that a destroyed registration
    // is never called.
    void setInstructorRegistration(IInstructorRegistration *registration, QObject *object);
    IInstructorRegistration *getInstructorRegistration() const;

signals:
    void settingsUpdatedSignal(bool bUpdateWebEnabled, bool bSaveButtonClicked);
    void resetLocationSignal();
    void onCourseNameEditedSignal(QString);
    void onForceRefreshGradeBookWindow(bool pVarSaveButtonClicked);

public slots:
    // Makes coursePath the current course: every setting back to its default,
    // then the course's "config.csv", then "global_config.csv". A course folder
    // that no longer exists changes nothing, tells the user and returns false.
    bool setCurrentCoursePath(const QString &coursePath);
    // Writes the current course's file; false (and a warning) when no course is
    // current or the file cannot be written.
    bool saveToDisk();

private:
    QPointer<QObject> instructorRegistrationObject;
    IInstructorRegistration *instructorRegistration = nullptr;
    void store(int id, const QVariant &value, const QString &text);
    void storeGlobal(int id, const QVariant &value, const QString &text);
    void resetForCourseSwitch();
    void applyCourseValue(int id, const QString &value);
    QString valueText(int id) const;
    QString exportLines(const QMap<int, QString> &texts) const;
    bool writeTextFile(const QString &path, const QString &text) const;

    BallotixVariables *variables = nullptr;
    QMap<QString, QString> publicSettings;
    QMap<int, QVariant> storeSettings2;
    QMap<int, QRegExp> validators;
    QMap<int, QString> settingTexts;
    QMap<int, QString> idToKey;
    QMap<QString, int> keyToId;
    QMap<int, QVariant> globalValues;
    QMap<int, QString> globalTexts;
    QMap<QString, QVariant> privateSettings;
    QString courseFileName;
    QString globalFileName;
    QString pollFileName;
    QString sessionFolderName;
    std::uint32_t scanTime = 3;
    std::uint32_t defaultCms = 1;
    bool lmsWizardPresent = false;
};
