/*
 * Declares the model that keeps each course setting under a number and offers it to the program as
 * a typed property. Reads go through setting(), which turns the QVariant stored in storeSettings2
 * into the getter's type; the inline setters go through the setSetting() overloads, where the C++
 * type of the argument selects the text form for the files. An ID without a stored value therefore
 * reads as false, 0 or an empty string, so defaults must be set before a getter means anything.
 * Loading, saving and announcing are separate calls that the caller makes around the setters.
 */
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
    // The numbers run from 0 to 66 without a gap and serve as keys of the int-keyed maps below.
    // The enum is unscoped, so an ID converts to int by itself; with an enum class each
    // setSetting() call would need a cast. A new ID goes to the end, with settingCount raised.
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
    // One more than the highest ID: 66 + 1 = 67. A new enum entry must raise it; valid IDs run
    // from 0 to settingCount - 1.
    static constexpr int settingCount = 67;

    // Named entries and private keys.
    static inline const QString courseNameEntry = QStringLiteral("COURSENAME");
    // Inline static members are defined right here, which takes C++17. They are built at program
    // start, so a static initialiser in another source file cannot count on them being ready yet.
    static inline const QString sessionNameEntry = QStringLiteral("SESSIONNAME");
    static inline const QString currentCoursePathKey = QStringLiteral("ballotix/session/current_course_path");
    static inline const QString lcdDefaultUpdatePeriodKey =
        QStringLiteral("ballotix/base/lcdscreen/defaultUpdatePeriod");
    static inline const QString lcdVoteUpdatePeriodKey =
        QStringLiteral("ballotix/base/lcdscreen/voteUpdatePeriod");
    // takeOverPollFile() in clsglobalsettingsxml.cpp looks for these two names as attributes of
    // the root element of the older poll file, so a changed spelling would stop those switches
    // from being taken over.
    static inline const QString mcOnlyName = QStringLiteral("mcOnly");
    static inline const QString mobileTabName = QStringLiteral("mobileTab");
    // Joins several LMS courses or sections in IDs 50 and 51.
    static inline const QString lmsMapSeparator = QStringLiteral("||");
    // An optional sign, optional digits, an optional point and at least one closing digit: "7",
    // "-3", ".5" and "+2.75" match, while "5.", "1,5", "1e3" and an empty text do not.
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
    // An unknown key must give -1 and not 0, because 0 is TimerMode, a real ID. QMap::value()
    // without a second argument would give that 0.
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
    unsigned getTimer() const { return setting<unsigned>(Timer); }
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
    unsigned getFreqAlert() const { return setting<unsigned>(FrequencyAlert); }
    void setFreqAlert(unsigned value);
    // 6
    bool getSessionPoints() const { return setting<bool>(SessionPoints); }
    // True is stored with the text "Max" and false with "Sum", so a true from getSessionPoints()
    // means "Max". The words belong to the file format: another spelling here would differ from
    // files already written.
    void setSessionPoints(bool max) { setSetting(SessionPoints, max, "Max", "Sum"); }
    // 7 to 10
    float getPerformanceMaxPoints() const { return setting<float>(PerformanceMaxPoints); }
    // The files hold floats with two decimals, so a finer value does not survive a save and a
    // reload: 0.125 comes back as a value with two decimals.
    void setPerformanceMaxPoints(float value) { setSetting(PerformanceMaxPoints, value); }
    float getParticipationPoints() const { return setting<float>(ParticipationPoints); }
    void setParticipationPoints(float value) { setSetting(ParticipationPoints, value); }
    float getPerformanceAnyChoice() const { return setting<float>(PerformanceAnyChoice); }
    void setPerformanceAnyChoice(float value) { setSetting(PerformanceAnyChoice, value); }
    float getPerformanceCorrectChoice() const { return setting<float>(PerformanceCorrectChoice); }
    void setPerformanceCorrectChoice(float value) { setSetting(PerformanceCorrectChoice, value); }
    // 11
    bool getResultsMC() const { return setting<bool>(ResultsMC); }
    void setResultsMC(bool color) { setSetting(ResultsMC, color, "Color", "MonoChrome"); }
    // 12
    unsigned getParticipationRequirement() const { return setting<unsigned>(ParticipationRequirement); }
    void setParticipationRequirement(unsigned value) { setSetting(ParticipationRequirement, value); }
    unsigned getParticipationRequirementLevel() const;
    void setParticipationRequirementLevel(unsigned level);
    // 13
    unsigned getBaseMcMode() const { return setting<unsigned>(basemc); }
    void setBaseMcMode(unsigned mode);
    // 14
    unsigned getBaseMultiple() const { return setting<unsigned>(BaseMultiple); }
    void setBaseMultiplePeriod(int seconds);
    // Both setters change the one setting BaseMultiple, one from seconds and one from an index.
    // int and unsigned convert into each other without an error, so an index passed to the seconds
    // setter, or the reverse, still compiles.
    void setBaseMultipleIndex(unsigned index);
    // 15 to 20, and the setters they share
    bool getBaseNumMode() const;
    void setBaseNumMode(unsigned mode);
    unsigned getBaseNum2() const { return setting<unsigned>(BaseNum2); }
    unsigned getBaseNum2Index() const;
    void setBaseNum2Index(unsigned index);
    unsigned getBaseNum1() const { return setting<unsigned>(BaseNum1); }
    unsigned getBaseNum1Index() const;
    void setBaseNum1Index(unsigned index);
    bool getBaseAlphaMode() const;
    void setBaseAlphaMode(unsigned mode);
    unsigned getBaseAlpha2() const { return setting<unsigned>(BaseAlpha2); }
    unsigned getBaseAlpha2Index() const;
    void setBaseAlpha2Index(unsigned index);
    unsigned getBaseAlpha1() const { return setting<unsigned>(BaseAlpha1); }
    unsigned getBaseAlpha1Index() const;
    void setBaseAlpha1Index(unsigned index);
    // The shared setters take the ID first and, but for the text one, a number second. Both are
    // integers, so swapped arguments compile and would address another setting; pass the SettingId
    // constant, such as BaseNum2 or BaseAlpha1, and not a bare number.
    void setBaseDisplayMode(const int &id, unsigned mode);
    void setBaseDisplayModeText(const int &id, const QString &text);
    void setBaseDisplayPeriodIndex(const int &id, unsigned index);
    void setBaseDisplayPeriod(const int &id, int seconds);
    void setBaseDisplayTopIndex(const int &id, unsigned index);
    void setBaseDisplayTop(const int &id, unsigned count);
    // 21 to 26
    int getCommandBarTop() const { return setting<int>(CommandBarTop); }
    // Signed, because a window on a monitor left of or above the main one has negative
    // coordinates; a 32-bit unsigned type would turn -20 into 4294967276.
    void setCommandBarTop(int value) { setSetting(CommandBarTop, value); }
    int getCommandBarLeft() const { return setting<int>(CommandBarLeft); }
    void setCommandBarLeft(int value) { setSetting(CommandBarLeft, value); }
    // These four sizes and positions have a setter each but no typed getter in this class; their
    // text form is reached through getSettingText() with the ID.
    void setGraphWidth(int value) { setSetting(GraphWidth, value); }
    void setGraphHeight(int value) { setSetting(GraphHeight, value); }
    void setGraphTop(int value) { setSetting(GraphTop, value); }
    void setGraphLeft(int value) { setSetting(GraphLeft, value); }
    // 27
    QString getWelcomeMessage() const { return setting<QString>(WelcomeMessage); }
    void setWelcomeMessage(QString text) { setSetting(WelcomeMessage, text); }
    // 28 to 32
    bool getResultsNum() const { return setting<bool>(ResultsNum); }
    void setResultsNum(bool categorized)
    {
        setSetting(ResultsNum, categorized, "categorized", "distributed");
    }
    unsigned getNumSig() const { return setting<unsigned>(NumSig); }
    void setNumSig(unsigned value);
    unsigned getNumBins() const { return setting<unsigned>(NumBins); }
    void setNumBins(unsigned value);
    bool getShowStandardDeviation() const { return setting<bool>(ShowStandardDeviation); }
    void setShowStandardDeviation(bool value) { setSetting(ShowStandardDeviation, value); }
    unsigned getAlphaSig() const { return setting<unsigned>(AlphaSig); }
    void setAlphaSig(unsigned value);
    // 33, 34
    unsigned getCms() const { return setting<unsigned>(CMS); }
    void setCms(unsigned type);
    QString getWebCode() const { return setting<QString>(WebCode); }
    void setWebCode(QString code) { setSetting(WebCode, code); }
    // 35, 36
    bool getOnlyRegistered() const { return setting<bool>(OnlyRegistered); }
    void setOnlyRegistered(bool value) { setSetting(OnlyRegistered, value); }
    unsigned getLmsAdminWizardIndex() const { return setting<unsigned>(LMSAdminWizardIndex); }
    void setLmsAdminWizardIndex(unsigned value) { setSetting(LMSAdminWizardIndex, value); }
    // 37 to 39
    int getClassRegistrationDetails() const { return setting<int>(CLASSREGISTRATIONDetails); }
    void setClassRegistrationDetails(int value);
    int getClassRegistrationSeconds() const { return setting<int>(CLASSREGISTRATIONSeconds); }
    void setClassRegistrationSeconds(int value) { setSetting(CLASSREGISTRATIONSeconds, value); }
    bool getClassRegistrationStudents() const { return setting<bool>(CLASSREGISTRATIONStudents); }
    void setClassRegistrationStudents(bool drop)
    {
        // A true here means "Drop". With the two words exchanged the typed getter would stay right
        // while the file said the opposite.
        setSetting(CLASSREGISTRATIONStudents, drop, "Drop", "Hold");
    }
    // 40 to 43
    void setBallotixZu(bool value) { setSetting(BallotixZu, value); }
    void setBallotixZuFeedbackCorrect(bool value) { setSetting(BallotixZuFeedbackCorrect, value); }
    void setBallotixZuFeedbackChart(bool value) { setSetting(BallotixZuFeedbackChart, value); }
    bool getCommandBarSize() const { return setting<bool>(CommandBarSize); }
    void setCommandBarSize(bool normal) { setSetting(CommandBarSize, normal, "normal", "small"); }
    // 44 (global)
    unsigned getBaseFirmwareVersion() const;
    void setBaseFirmwareVersion(unsigned version);
    // 45 to 49
    QString getLanguage() const { return setting<QString>(Language); }
    void setLanguage(QString language) { setSetting(Language, language); }
    bool getShowLanguageSelection() const { return setting<bool>(ShowLanguageSelection); }
    void setShowLanguageSelection(bool value) { setSetting(ShowLanguageSelection, value); }
    bool getPreventAppNap() const { return setting<bool>(PreventAppNap); }
    void setPreventAppNap(bool value) { setSetting(PreventAppNap, value); }
    bool getCheckNetworkInPolling() const { return setting<bool>(CheckNetworkInPolling); }
    void setCheckNetworkInPolling(bool value) { setSetting(CheckNetworkInPolling, value); }
    // Always false: certificate checks are never switched off, whatever is stored.
    bool getIgnoreRegSslError() const;
    void setIgnoreRegSslError(bool value) { setSetting(IgnoreRegSslError, value); }
    // 50, 51
    QString getSelectedCourseMapForLms() const;
    // The caller joins several courses with lmsMapSeparator, as in "101||102"; the text is passed
    // on as it stands, so a part must not contain "||" itself.
    void setSelectedCourseMapForLms(QString map) { setSetting(LmsSelectedCourse, map); }
    QString getSelectedSectionMapForLms() const;
    void setSelectedSectionMapForLms(QString map) { setSetting(LmsSelectedSection, map); }
    // 52
    bool getLongAnswerPolling() const { return setting<bool>(LongAnswerPolling); }
    void setLongAnswerPolling(bool value) { setSetting(LongAnswerPolling, value); }
    // 53 to 57
    bool getMcOnly() const { return setting<bool>(mcOnly); }
    // clsGlobalSettingsXml calls this setter, setSppOneMcQuestion() and setMobileTab() when it
    // takes the switches over from its global file or the older poll file, so values set before
    // that moment are replaced.
    void setMcOnly(bool value) { setSetting(mcOnly, value); }
    bool getSppOneMcQuestion() const { return setting<bool>(sppOneMcQuestion); }
    void setSppOneMcQuestion(bool value) { setSetting(sppOneMcQuestion, value); }
    bool getMobileTab() const { return setting<bool>(mobileTab); }
    void setMobileTab(bool value) { setSetting(mobileTab, value); }
    QString getCourseId() const { return setting<QString>(CourseId); }
    void setCourseId(QString id) { setSetting(CourseId, id); }
    bool getCheckFreqInUse() const { return setting<bool>(checkFreqInUse); }
    void setCheckFreqInUse(bool value) { setSetting(checkFreqInUse, value); }
    // 58 to 66
    bool getShowRegisteredRemoteOnly() const { return setting<bool>(ShowRegisteredRemoteOnly); }
    void setShowRegisteredRemoteOnly(bool value) { setSetting(ShowRegisteredRemoteOnly, value); }
    unsigned getResultsNumSort() const { return setting<unsigned>(ResultsNumSort); }
    bool isResultsNumSortByPopular() const;
    void setResultsNumSort(unsigned value);
    bool getUploadZeroAsZero() const { return setting<bool>(UploadZeroAsZero); }
    void setUploadZeroAsZero(bool value) { setSetting(UploadZeroAsZero, value); }
    bool getUploadAbsentAsZero() const { return setting<bool>(UploadAbsentAsZero); }
    void setUploadAbsentAsZero(bool value) { setSetting(UploadAbsentAsZero, value); }
    bool getSelfPacedProgressAlertShow() const { return setting<bool>(SelfPacedProgressAlertShow); }
    void setSelfPacedProgressAlertShow(bool value) { setSetting(SelfPacedProgressAlertShow, value); }
    bool getSkipNationalSync() const;
    void setSkipNationalSync(bool value) { setSetting(SkipNationalSync, value); }
    bool getUnregisteredShow() const { return setting<bool>(UnregisteredShow); }
    void setUnregisteredShow(bool top) { setSetting(UnregisteredShow, top, "Top", "Bottom"); }
    QString getLmsProgressIdentifier() const { return setting<QString>(LmsProgressIdentifier); }
    void setLmsProgressIdentifier(QString id) { setSetting(LmsProgressIdentifier, id); }
    bool getClearPreviousRegistrationsOnSync() const
    {
        return setting<bool>(ClearPreviousRegistrationsOnSync);
    }
    void setClearPreviousRegistrationsOnSync(bool value)
    {
        setSetting(ClearPreviousRegistrationsOnSync, value);
    }

    // LMS type of a short code as the course file holds it (a code of
    // lmsTypeNames in any case, or "BB80", "BB73"), and the code written for
    // a type (unknown types give "").
    static unsigned cmsTypeFromText(const QString &code);
    // Not an exact inverse of cmsTypeFromText(): several spellings lead to one type, but a type
    // leads to one text, so a code read from a file can be written back in another spelling.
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
    // The result can be null, because the member starts as nullptr, so callers test it first. It
    // is a bare pointer to an object owned elsewhere; fetch it anew for each use rather than
    // keeping it.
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
    // QPointer works only for QObject types, and the interface is merely forward-declared here, so
    // the registration is held twice: this pointer turns null when the object is destroyed, the
    // next one carries the interface calls. They must be set together, and the interface pointer
    // may be used only while this one is not null.
    QPointer<QObject> instructorRegistrationObject;
    IInstructorRegistration *instructorRegistration = nullptr;
    // Value and text travel together: typed getters read the value, the files and getSettingText()
    // need the text. Updating one without the other would make the program and its saved file
    // disagree.
    void store(int id, const QVariant &value, const QString &text);
    // The one typed accessor of the settings: a setting's value as the type
    // its getter returns, and the setters that store a value with the text
    // the settings files hold for it ("true"/"false", the number, floats
    // with two decimals, the text itself, or one of two words).
    template <typename T> T setting(int id) const { return storeSettings2.value(id).value<T>(); }
    // Overload resolution decides the text form. A string literal passed as the value would land
    // here, since the built-in conversion from pointer to bool beats the one to QString; wrap it
    // in a QString first.
    void setSetting(int id, bool value);
    void setSetting(int id, int value);
    void setSetting(int id, unsigned value);
    // A double argument does not compile, as its conversions to bool, int, unsigned and float rank
    // equal; write 0.5f or cast to float.
    void setSetting(int id, float value);
    void setSetting(int id, const QString &value);
    // The number of arguments selects this one. With the two words left out the call still
    // compiles, but picks the plain bool overload and stores "true" or "false" where a word such
    // as "Max" belongs.
    void setSetting(int id, bool value, const char *whenTrue, const char *whenFalse);
    void storeGlobal(int id, const QVariant &value, const QString &text);
    void resetForCourseSwitch();
    void applyCourseValue(int id, const QString &value);
    QString valueText(int id) const;
    QString exportLines(const QMap<int, QString> &texts) const;
    bool writeTextFile(const QString &path, const QString &text) const;

    // A plain pointer that does not notice when the object is destroyed, so the constants object
    // must live as long as anything can still call getVariables().
    BallotixVariables *variables = nullptr;
    QMap<QString, QString> publicSettings;
    // Read by setting() with value() and not operator[], so asking for an unset ID adds no entry.
    // QVariant::value() also gives a default result when the stored type cannot be converted,
    // which lets a wrong type at a getter go unnoticed.
    QMap<int, QVariant> storeSettings2;
    QMap<int, QRegExp> validators;
    QMap<int, QString> settingTexts;
    QMap<int, QString> idToKey;
    // idToKey and keyToId hold one relation in both directions; an entry put into one needs its
    // counterpart in the other, or getKey() and getId() stop agreeing.
    QMap<QString, int> keyToId;
    // Value and text of global entries, kept apart from storeSettings2. setting() does not look in
    // here, so a getter for a global value has to read this map itself.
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
