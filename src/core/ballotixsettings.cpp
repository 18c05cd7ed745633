/*
 * Keeps the settings of the open course in memory and reads and writes them as lines of quoted key
 * and value. A setting's number ties together its typed value, its text for the file, its key and
 * its validator. Opening a course goes through setCurrentCoursePath(), which resets to defaults,
 * lays the course file over them and then reads the global file; saveToDisk() writes the texts
 * back. The base firmware version lives in maps of its own and stays out of the course file.
 * Further methods read the poll file, forward questions to the instructor registration and emit
 * change signals.
 */
#include "core/ballotixsettings.h"

#include "core/clsglobalsettingsxml.h"
#include "core/coursefolder.h"
#include "core/guardedxml.h"
#include "core/iinstructorregistration.h"
#include "core/lmsconfig.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "core/savefilewrite.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>

#include <limits>

namespace {

// One row of the table that registerSettings() turns into the look-up maps. A null pattern stands
// for numberPattern, except for CMS, whose pattern is built from the list of LMS codes.
struct SettingSpec
{
    int id;
    const char *key;
    const char *pattern;
    bool caseInsensitive;
};

// Keys and validators of the 63 keyed settings. IDs 7 to 10 use the number
// pattern; the character-list validators are given already escaped.
const SettingSpec settingSpecs[] = {
    {BallotixSettings::TimerMode, "TimerMode", "Up|Down", false},
    // Two or more minute digits: a timer of 100 minutes or more must survive a save.
    {BallotixSettings::Timer, "Timer", "\\d{2,}:\\d\\d", false},
    {BallotixSettings::InstructorRemote, "InstructorRemote", "[0-9A-Fa-f]{8,8}", false},
    {BallotixSettings::Frequency1, "Frequency1", "[a-dA-D]", false},
    {BallotixSettings::Frequency2, "Frequency2", "[a-dA-D]", false},
    {BallotixSettings::FrequencyAlert, "FrequencyAlert", "-?\\d", false},
    {BallotixSettings::SessionPoints, "SessionPoints", "(Max|Sum)", true},
    {BallotixSettings::PerformanceMaxPoints, "PerformanceMaxPoints", nullptr, false},
    {BallotixSettings::ParticipationPoints, "ParticipationPoints", nullptr, false},
    {BallotixSettings::PerformanceAnyChoice, "PerformanceAnyChoice", nullptr, false},
    {BallotixSettings::PerformanceCorrectChoice, "PerformanceCorrectChoice", nullptr, false},
    {BallotixSettings::ResultsMC, "ResultsMC", "(Color|MonoChrome)", true},
    {BallotixSettings::ParticipationRequirement, "ParticipationRequirement", "\\d", false},
    {BallotixSettings::basemc, "basemc", "(num|perc|numandperc)", false},
    {BallotixSettings::BaseMultiple, "BaseMultiple", "[0-2]", false},
    {BallotixSettings::basenum, "basenum", "(num|perc)", false},
    {BallotixSettings::BaseNum2, "BaseNum2", "[0-2]", false},
    {BallotixSettings::BaseNum1, "BaseNum1", "[0-4]", false},
    {BallotixSettings::basealpha, "basealpha", "(num|perc)", false},
    {BallotixSettings::BaseAlpha2, "BaseAlpha2", "[0-2]", false},
    {BallotixSettings::BaseAlpha1, "BaseAlpha1", "[0-4]", false},
    // Positions are negative on a monitor left of or above the main one.
    {BallotixSettings::CommandBarTop, "CommandBarTop", "-?\\d+", false},
    {BallotixSettings::CommandBarLeft, "CommandBarLeft", "-?\\d+", false},
    {BallotixSettings::GraphWidth, "GraphWidth", "\\d+", false},
    {BallotixSettings::GraphHeight, "GraphHeight", "\\d+", false},
    {BallotixSettings::GraphTop, "GraphTop", "-?\\d+", false},
    {BallotixSettings::GraphLeft, "GraphLeft", "-?\\d+", false},
    {BallotixSettings::WelcomeMessage, "WelcomeMessage", "[0-9A-Z \\+=\\?_-]{0,8}", false},
    {BallotixSettings::ResultsNum, "ResultsNum", "(distributed|categorized)", true},
    {BallotixSettings::NumSig, "NumSig", "[0-7]", false},
    {BallotixSettings::NumBins, "NumBins", "([0-7])", false},
    {BallotixSettings::ShowStandardDeviation, "ShowStandardDeviation", "(true|false)", false},
    {BallotixSettings::AlphaSig, "AlphaSig", "\\d+", false},
    // The codes of lmsTypeNames and the older Blackboard ones (cmsPattern).
    {BallotixSettings::CMS, "CMS", nullptr, false},
    {BallotixSettings::WebCode, "WebCode", ".+", false},
    {BallotixSettings::OnlyRegistered, "OnlyRegistered", "(true|false)", false},
    {BallotixSettings::LMSAdminWizardIndex, "LMSAdminWizardIndex", "\\d+", false},
    {BallotixSettings::CLASSREGISTRATIONDetails, "CLASSREGISTRATIONDetails", "(Name|ID|NameAndID)", false},
    {BallotixSettings::CLASSREGISTRATIONSeconds, "CLASSREGISTRATIONSeconds", "\\d{1,3}", false},
    {BallotixSettings::CLASSREGISTRATIONStudents, "CLASSREGISTRATIONStudents", "(Hold|Drop)", false},
    {BallotixSettings::BallotixZu, "BallotixZu", "(true|false)", false},
    {BallotixSettings::BallotixZuFeedbackCorrect, "BallotixZuFeedbackCorrect", "(true|false)", false},
    {BallotixSettings::BallotixZuFeedbackChart, "BallotixZuFeedbackChart", "(true|false)", false},
    {BallotixSettings::CommandBarSize, "CommandBarSize", "(normal|small)", false},
    {BallotixSettings::BaseFirmwareVersion, "BaseFirmwareVersion", "\\d+", false},
    {BallotixSettings::Language, "Language", "(English|Portuguese)", false},
    {BallotixSettings::ShowLanguageSelection, "ShowLanguageSelection", "(true|false)", false},
    {BallotixSettings::PreventAppNap, "PreventAppNap", "(true|false)", false},
    {BallotixSettings::CheckNetworkInPolling, "CheckNetworkInPolling", "(true|false)", false},
    {BallotixSettings::IgnoreRegSslError, "IgnoreRegSslError", "(true|false)", false},
    {BallotixSettings::LmsSelectedCourse, "SelectedCourseMapForLMS", "[0-9A-Z \\+= \\?_-\\|&:\\(\\)]{0,8}",
     false},
    {BallotixSettings::LmsSelectedSection, "SelectedSectionMapForLMS", "[0-9A-Z \\+= \\?_-\\|&:\\(\\)]{0,8}",
     false},
    {BallotixSettings::LongAnswerPolling, "LongAnswerPolling", "(true|false)", false},
    {BallotixSettings::CourseId, "CourseId", ".+", false},
    {BallotixSettings::ShowRegisteredRemoteOnly, "ShowRegisteredRemoteOnly", "(true|false)", false},
    {BallotixSettings::ResultsNumSort, "ResultsNumSort", "(SortByPopular|SortInNumeric)", true},
    {BallotixSettings::UploadZeroAsZero, "UploadZeroAsZero", "(true|false)", false},
    {BallotixSettings::UploadAbsentAsZero, "UploadAbsentAsZero", "(true|false)", false},
    {BallotixSettings::SelfPacedProgressAlertShow, "SelfPacedProgressAlertShow", "(true|false)", false},
    {BallotixSettings::SkipNationalSync, "SkipNationalSync", "(true|false)", false},
    {BallotixSettings::UnregisteredShow, "UnregisteredShow", "(Top|Bottom)", true},
    {BallotixSettings::LmsProgressIdentifier, "LmsProgressIdentifier", "", true},
    {BallotixSettings::ClearPreviousRegistrationsOnSync, "ClearPreviousRegistrationsOnSync", "(true|false)",
     false},
};

// These spellings must match the on/off patterns of the table, which are case-sensitive.
const QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString newSessionName()
{
    // The hours run from 00 to 23 and there are no seconds, so two calls within the same minute
    // give the same name.
    return QStringLiteral("L") + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmm"));
}

// A line of the settings files: "key","value". The value is written with the
// few characters that would break the line escaped as %XX, so that what is
// written reads back unchanged; files without escapes read as they always did.
QString escapeValue(const QString &value)
{
    // The percent sign has to be escaped as well, or a value that holds the characters %2C would
    // come back as a comma. Example: 50%,a is written as 50%25%2Ca.
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '%':
            out += QLatin1String("%25");
            break;
        case '"':
            out += QLatin1String("%22");
            break;
        case ',':
            out += QLatin1String("%2C");
            break;
        case '\r':
            out += QLatin1String("%0D");
            break;
        case '\n':
            out += QLatin1String("%0A");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses escapeValue() in a single pass, so decoded characters are not looked at again: %252C
// gives %2C and not a comma. Only the five codes that escapeValue() writes are decoded, in either
// letter case; any other percent sign stays, as in 50% or %41.
QString unescapeValue(const QString &value)
{
    if (!value.contains(QLatin1Char('%')))
        return value;
    QString out;
    out.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        // Both code characters must exist. In a text of six characters a percent sign at index 3
        // still qualifies, as 3 + 2 is below 6; at index 4 it is copied as it stands.
        if (value.at(i) == QLatin1Char('%') && i + 2 < value.size()) {
            const QString code = value.mid(i + 1, 2).toUpper();
            QChar decoded;
            if (code == QLatin1String("25"))
                decoded = QLatin1Char('%');
            else if (code == QLatin1String("22"))
                decoded = QLatin1Char('"');
            else if (code == QLatin1String("2C"))
                decoded = QLatin1Char(',');
            else if (code == QLatin1String("0D"))
                decoded = QLatin1Char('\r');
            else if (code == QLatin1String("0A"))
                decoded = QLatin1Char('\n');
            // A null character marks a code that is not one of the five. The loop's own step
            // passes the percent sign, so i moves by two more for the code.
            if (!decoded.isNull()) {
                out += decoded;
                i += 2;
                continue;
            }
        }
        out += value.at(i);
    }
    return out;
}

// The key is written as it is, so it must consist of word characters, which parseSettingsLine()
// demands on reading. The line ends in LF alone; writeTextFile() turns that into CR LF.
QString csvLine(const QString &key, const QString &value)
{
    return QLatin1Char('"') + key + QLatin1String("\",\"") + escapeValue(value) + QLatin1String("\"\n");
}

// Settings files are UTF-8; files of older installations in the Windows 8-bit
// encoding, and files an editor saved as UTF-16 or UTF-8 with a byte-order
// mark, still read correctly.
QString decodeSettingsText(const QByteArray &bytes)
{
    // Without a byte-order mark codecForUtfText() returns the default passed in, here null, and
    // the guessing below starts.
    if (QTextCodec *marked = QTextCodec::codecForUtfText(bytes, nullptr))
        return marked->toUnicode(bytes);
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    // Older 8-bit text gives itself away by bytes that are not valid UTF-8, for example E9
    // followed by an ASCII letter. Pure ASCII passes here and reads the same in both encodings.
    if (state.invalidChars == 0)
        return text;
    if (QTextCodec *legacy = QTextCodec::codecForName("Windows-1252"))
        return legacy->toUnicode(bytes);
    // Latin-1 gives a character for each byte, so this last resort always yields some text.
    return QString::fromLatin1(bytes);
}

// Needs a file that is already open and reads it to the end. Blank lines between others stay in
// the list; they fail the line form in parseSettingsLine() and are passed over there.
QStringList readSettingsLines(QFile &file)
{
    const QString text = decodeSettingsText(file.readAll());
    // CR LF, LF and CR alone (CR CR LF yields an empty line, skipped like any).
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    // A text that ends in a line break splits into one extra empty piece, which is not a line of
    // the file.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// UnknownKey is a well-formed line whose key has no number. loadConfig() keeps such a line,
// whereas NotMatched and Invalid lines are dropped.
enum class LineResult { NotMatched, UnknownKey, Invalid, Valid };

// Logged settings texts may hold a URL (the web code): without its user info,
// query and fragment, which can carry credentials or tokens.
QString withoutUrlSecrets(const QString &text)
{
    static const QRegularExpression url(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)(?:[^/?#@\\s\"]*@)?([^?#\\s\"]*)(?:[?#][^\\s\"]*)?"));
    QString out = text;
    return out.replace(url, QStringLiteral("\\1\\2"));
}

// Works on its own copy of the map, so the live settings stay as they are. Only string values are
// rewritten; numbers, switches and letters pass unchanged.
QMap<int, QVariant> withoutUrlSecrets(QMap<int, QVariant> values)
{
    for (QVariant &value : values) {
        if (value.type() == QVariant::String)
            value = withoutUrlSecrets(value.toString());
    }
    return values;
}

// Settings that may be empty although their pattern asks for at least one character. The timer and
// the instructor remote, for instance, have empty text by default, and a saved default must be
// accepted again on the next load.
bool isOptionalText(int id)
{
    return id == BallotixSettings::Timer || id == BallotixSettings::InstructorRemote ||
           id == BallotixSettings::WebCode || id == BallotixSettings::Language;
}

} // namespace

BallotixSettings::BallotixSettings(BallotixVariables *variables, QObject *parent)
    : QObject(parent), variables(variables)
{
    courseFileName = QLatin1String(CourseFolder::settingsFile);
    globalFileName = QStringLiteral("global_config.csv");
    pollFileName = QStringLiteral("poll_config.xml");
    sessionFolderName = QLatin1String(CourseFolder::sessionData);
    scanTime = 3;
    refreshGradebook = false;
    lmsWizardPresent = false;
    publicSettings.insert(sessionNameEntry, newSessionName());
    setDefaults();
    registerSettings();
    // This read has to follow setDefaults(), because attributes in the poll file replace switches
    // set there. The path is relative to the working directory.
    QFile pollFile(QStringLiteral("./Resources/") + pollFileName);
    loadPollConfig(pollFile);
}

BallotixSettings::~BallotixSettings()
{
    // Another object may have registered itself in the meantime, so only our own registration is
    // withdrawn. Without this the global settings would keep pointing at a destroyed object.
    if (clsGlobalSettingsXml::registeredSettings() == this)
        clsGlobalSettingsXml::setSettings(nullptr);
}

// Runs at construction and again at each course switch. It gives no value to GraphTop, GraphLeft,
// LmsSelectedSection and LmsProgressIdentifier, so resetForCourseSwitch() has to clear those
// itself; a new setting without a default here belongs in that list too.
void BallotixSettings::setDefaults()
{
    // The four global switches get their built-in defaults once, before the
    // first read of the global file, which may then replace them.
    if (!clsGlobalSettingsXml::isFirstReadDone() || !storeSettings2.contains(mcOnly)) {
        // Once the first read is done and mcOnly is stored, a course switch skips this block and
        // the four switches keep their current values.
        setMcOnly(clsGlobalSettingsXml::getDefaultMcOnly());
        setSppOneMcQuestion(clsGlobalSettingsXml::getDefaultSppOneMcQuestion());
        setMobileTab(clsGlobalSettingsXml::getDefaultMobileTab());
        setCheckFreqInUse(clsGlobalSettingsXml::getDefaultCheckFreqInUse());
    }
    // After the first read, an object that is already registered stays registered; a further one
    // does not take its place.
    if (!clsGlobalSettingsXml::isFirstReadDone() || !clsGlobalSettingsXml::registeredSettings()) {
        clsGlobalSettingsXml::setSettings(this);
        clsGlobalSettingsXml::setVariables(variables);
    }

    // Seed data replaces built-in defaults for three settings only: the CMS type, the frequency
    // alert and the web code.
    const bool useSeed = clsGlobalSettingsXml::getUseSeedData();
    unsigned seedCms = 1;
    unsigned seedAlert = 0;
    QString seedWebCode;
    if (useSeed) {
        seedCms = clsGlobalSettingsXml::getSeedCms();
        seedAlert = clsGlobalSettingsXml::getSeedFrequencyAlert();
        seedWebCode = clsGlobalSettingsXml::getSeedWebCode();
    }

    setTimer(0);
    setInstructorRemote(QString());
    setFrequency1(QLatin1Char('A'));
    setFrequency2(QLatin1Char('A'));
    setFreqAlert(useSeed ? seedAlert : 0);
    setSessionPoints(false);
    setPerformanceMaxPoints(1.0f);
    setParticipationPoints(1.0f);
    setPerformanceAnyChoice(0.0f);
    setPerformanceCorrectChoice(1.0f);
    setResultsMC(true);
    setParticipationRequirement(1);
    setBaseMcMode(0);
    setBaseMultiplePeriod(2);
    setBaseNumMode(0);
    setBaseDisplayPeriod(BaseNum2, 2);
    setBaseDisplayTop(BaseNum1, 2);
    setBaseAlphaMode(0);
    setBaseDisplayPeriod(BaseAlpha2, 2);
    setBaseDisplayTop(BaseAlpha1, 2);
    setCommandBarTop(100);
    setCommandBarLeft(200);
    setGraphWidth(700);
    setGraphHeight(400);
    setWelcomeMessage(QString());
    setResultsNum(true);
    // This setter and the two for bins and letters take the real number and write a smaller one to
    // the file: 8 becomes the text 7, 5 bins become 2, and 16 becomes 15.
    setNumSig(8);
    setNumBins(5);
    setShowStandardDeviation(false);
    setAlphaSig(16);
    setWebCode(useSeed ? seedWebCode : QString());
    setOnlyRegistered(false);
    setLmsAdminWizardIndex(0);
    setClassRegistrationDetails(3);
    setClassRegistrationSeconds(30);
    setClassRegistrationStudents(false);
    setBallotixZu(false);
    setBallotixZuFeedbackCorrect(false);
    setBallotixZuFeedbackChart(false);
    setCommandBarSize(true);
    setLanguage(QString());
    setShowLanguageSelection(false);
    setPreventAppNap(true);
    setCheckNetworkInPolling(false);
    setIgnoreRegSslError(false);
    setSelectedCourseMapForLms(QString());
    setLongAnswerPolling(false);
    setCourseId(QString());
    setShowRegisteredRemoteOnly(false);
    setResultsNumSort(0);
    setUploadZeroAsZero(false);
    setUploadAbsentAsZero(false);
    setSelfPacedProgressAlertShow(true);
    setSkipNationalSync(false);
    setUnregisteredShow(true);
    setClearPreviousRegistrationsOnSync(false);

    LMSConfig lmsConfig(QStringLiteral("./"), this);
    unsigned cms;
    // An LMS wizard file outranks the seed, and the seed outranks the built-in type 1.
    // lmsWizardPresent also decides whether getSkipNationalSync() can be true.
    if (lmsConfig.wizardFileExists()) {
        lmsWizardPresent = true;
        cms = cmsTypeFromText(lmsConfig.getLMSType());
    } else {
        lmsWizardPresent = false;
        cms = useSeed ? seedCms : 1;
    }
    setCms(cms);
    // Kept apart from the CMS setting, because getCourseSettings() reports this default for
    // courses whose file names no CMS, even while the open course uses another one.
    defaultCms = cms;
    inspect();
}

namespace {

// Older Blackboard set-ups name their building block's version.
const char *const olderBlackboardCodes[] = {"BB80", "BB73"};

// The codes a course's "CMS" line may hold, as stored (case-sensitive).
QString cmsPattern()
{
    // The codes go into the pattern unescaped, so none may contain a character with a special
    // meaning in a regular expression.
    QStringList codes;
    for (const char *code : olderBlackboardCodes)
        codes << QLatin1String(code);
    for (const LMSTypeName &entry : lmsTypeNames)
        codes << QLatin1String(entry.code);
    return QLatin1Char('(') + codes.join(QLatin1Char('|')) + QLatin1Char(')');
}

} // namespace

void BallotixSettings::registerSettings()
{
    privateSettings.insert(lcdDefaultUpdatePeriodKey, 3000);
    privateSettings.insert(lcdVoteUpdatePeriodKey, 500);
    for (const SettingSpec &spec : settingSpecs) {
        // CMS is tested first because its table row also has a null pattern and would otherwise be
        // checked as a number.
        const QString pattern = spec.id == CMS ? cmsPattern()
                                : spec.pattern ? QString::fromLatin1(spec.pattern)
                                               : numberPattern;
        registerSetting(spec.id, QString::fromLatin1(spec.key),
                        QRegExp(pattern, spec.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive));
    }
}

// Fills the three maps that must agree: reading needs the key's number and its validator, writing
// needs the number's key. An insert replaces an existing entry without notice, so numbers and keys
// must both be unique.
void BallotixSettings::registerSetting(const int &id, const QString &key, const QRegExp &validator)
{
    validators.insert(id, validator);
    keyToId.insert(key, id);
    idToKey.insert(id, key);
}

// Only answers whether a text fits a setting and changes nothing. A number without a validator is
// refused.
bool BallotixSettings::validate(const int id, const QString &text)
{
    BXDEBUG << "validate" << id << withoutUrlSecrets(text);
    const auto it = validators.constFind(id);
    if (it == validators.constEnd())
        return false;
    QRegExp validator = it.value();
    // The whole text has to match: Upper fails for TimerMode although it begins with Up.
    const bool matched = validator.exactMatch(text);
    // These three hold free text, so they are accepted whatever the pattern says, including when
    // they are empty.
    if (id == LmsSelectedCourse || id == CourseId || id == LmsProgressIdentifier)
        return true;
    return matched;
}

void BallotixSettings::inspect()
{
    BXDEBUG << "****** Settings dump ******************";
    BXDEBUG << "#### PUBLIC ####";
    BXDEBUG << publicSettings.keys();
    // The public entries can include lines with unknown keys taken over from a file, so their text
    // is filtered before it is logged.
    for (auto it = publicSettings.constBegin(); it != publicSettings.constEnd(); ++it)
        BXDEBUG << it.key() + QStringLiteral(": ") + withoutUrlSecrets(it.value());
    BXDEBUG << "#### PRIVATE ####";
    BXDEBUG << privateSettings.keys();
    for (auto it = privateSettings.constBegin(); it != privateSettings.constEnd(); ++it)
        BXDEBUG << it.key() + QStringLiteral(": ") << it.value();
    BXDEBUG << "***************************************";
}

QString BallotixSettings::getKey(int id) const
{
    return idToKey.value(id);
}

// An unknown key gives -1, which parseSettingsLine() recognises by its sign, so setting numbers
// must not be negative. The look-up is case-sensitive.
int BallotixSettings::getId(const QString &key) const
{
    return keyToId.value(key, -1);
}

// The firmware version is looked up in the global maps and all else in the course maps; hasValue()
// makes the same split. A setting without a text gives a null string.
QString BallotixSettings::getSettingText(int id) const
{
    if (id == BaseFirmwareVersion)
        return globalTexts.value(id);
    return settingTexts.value(id);
}

bool BallotixSettings::hasValue(int id) const
{
    if (id == BaseFirmwareVersion)
        return globalValues.contains(id);
    return storeSettings2.contains(id);
}

// ---- Named entries ----

QString BallotixSettings::getCourseName() const
{
    return publicSettings.value(courseNameEntry);
}

QString BallotixSettings::getSessionName() const
{
    return publicSettings.value(sessionNameEntry);
}

void BallotixSettings::setSessionName(QString name)
{
    publicSettings.insert(sessionNameEntry, name);
}

void BallotixSettings::renewSessionName()
{
    publicSettings.insert(sessionNameEntry, newSessionName());
}

// Empty until a course has been opened successfully; saveToDisk() takes an empty path to mean that
// no course is open.
QString BallotixSettings::getCurrentCoursePath() const
{
    return privateSettings.value(currentCoursePathKey).toString();
}

// ---- Storage ----

void BallotixSettings::store(int id, const QVariant &value, const QString &text)
{
    // The value is for the program and the text for the file, and the two can differ: a period of
    // 5 has the value 5 and the text 1. They must change together, or the next save writes an
    // outdated text.
    storeSettings2.insert(id, value);
    settingTexts.insert(id, text);
}

void BallotixSettings::storeGlobal(int id, const QVariant &value, const QString &text)
{
    globalValues.insert(id, value);
    globalTexts.insert(id, text);
}

QString BallotixSettings::valueText(int id) const
{
    return storeSettings2.value(id).toString();
}

// ---- Typed accessors ----

void BallotixSettings::setSetting(int id, bool value)
{
    store(id, value, boolText(value));
}

void BallotixSettings::setSetting(int id, int value)
{
    store(id, value, QString::number(value));
}

void BallotixSettings::setSetting(int id, unsigned value)
{
    store(id, value, QString::number(value));
}

static QString twoDecimals(float value)
{
    // Always uses a dot, whatever the locale, so 1 is written as 1.00. Further decimals stay in
    // the value in memory but are not in the file.
    return QString::number(double(value), 'f', 2);
}

void BallotixSettings::setSetting(int id, float value)
{
    store(id, value, twoDecimals(value));
}

void BallotixSettings::setSetting(int id, const QString &value)
{
    store(id, value, value);
}

void BallotixSettings::setSetting(int id, bool value, const char *whenTrue, const char *whenFalse)
{
    store(id, value, QString::fromLatin1(value ? whenTrue : whenFalse));
}

// Sets mode and time together so that they cannot disagree. Zero means counting up and leaves the
// time text empty; any other number is a countdown.
void BallotixSettings::setTimer(unsigned seconds)
{
    if (seconds == 0) {
        store(TimerMode, QStringLiteral("Up"), QStringLiteral("Up"));
        store(Timer, 0u, QString());
        return;
    }
    store(TimerMode, QStringLiteral("Down"), QStringLiteral("Down"));
    // The width of two is a minimum, not a limit: 90 seconds give 01:30 and 6000 seconds give
    // 100:00, both of which the Timer pattern accepts.
    const QString text = QStringLiteral("%1:%2")
                             .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    store(Timer, seconds, text);
}

QString BallotixSettings::getInstructorRemote() const
{
    return valueText(InstructorRemote).toUpper();
}

void BallotixSettings::setInstructorRemote(QString remoteId)
{
    const QString upper = remoteId.toUpper();
    store(InstructorRemote, upper, upper);
}

// Counts from 1. Any number other than 1 or 2 gives a null character.
QChar BallotixSettings::getFrequency(int which) const
{
    if (which == 1)
        return storeSettings2.value(Frequency1).toChar().toUpper();
    if (which == 2)
        return storeSettings2.value(Frequency2).toChar().toUpper();
    return QChar();
}

static bool isFrequencyLetter(QChar letter)
{
    return (letter >= QLatin1Char('a') && letter <= QLatin1Char('d')) ||
           (letter >= QLatin1Char('A') && letter <= QLatin1Char('D'));
}

bool BallotixSettings::setFrequency1(QChar letter)
{
    // A refused letter leaves the earlier frequency in place, and the caller learns of it only
    // from the result.
    if (!isFrequencyLetter(letter))
        return false;
    const QChar upper = letter.toUpper();
    store(Frequency1, upper, QString(upper));
    return true;
}

bool BallotixSettings::setFrequency2(QChar letter)
{
    if (!isFrequencyLetter(letter))
        return false;
    const QChar upper = letter.toUpper();
    store(Frequency2, upper, QString(upper));
    return true;
}

void BallotixSettings::setFrequencies(QChar first, QChar second)
{
    // Each letter is checked on its own, so a refused first letter does not keep the second from
    // being set.
    setFrequency1(first);
    setFrequency2(second);
}

void BallotixSettings::setFreqAlert(unsigned value)
{
    // The position is the value and the entry is the file's text: value 1 is written as 3 and
    // value 4 as -1. applyCourseValue() holds the reverse mapping, so the two must be changed
    // together.
    static const char *const texts[] = {"0", "3", "2", "1", "-1"};
    if (value > 4) {
        storeSettings2.insert(FrequencyAlert, value);
        BXDEBUG << "Should never go here. BallotixSettings setFreqAlert" << value;
        return;
    }
    store(FrequencyAlert, value, QString::fromLatin1(texts[value]));
}

// Stored 0, 1 and 2 are the levels 1, 2 and 3, stored 4 is level 4, and anything else is level 0.
// The setter goes the other way and stores 3 for level 0, so the levels 0 to 4 all survive a round
// trip.
unsigned BallotixSettings::getParticipationRequirementLevel() const
{
    const unsigned stored = getParticipationRequirement();
    if (stored <= 2)
        return stored + 1;
    if (stored == 4)
        return 4;
    return 0;
}

void BallotixSettings::setParticipationRequirementLevel(unsigned level)
{
    // Covers level 0 and any level above 4; both read back as level 0.
    unsigned stored = 3;
    if (level >= 1 && level <= 3)
        stored = level - 1;
    else if (level == 4)
        stored = 4;
    setParticipationRequirement(stored);
}

void BallotixSettings::setBaseMcMode(unsigned mode)
{
    QString text = QStringLiteral("num");
    if (mode == 1)
        text = QStringLiteral("perc");
    else if (mode == 2)
        text = QStringLiteral("numandperc");
    store(basemc, mode, text);
}

void BallotixSettings::setBaseMultiplePeriod(int seconds)
{
    setBaseDisplayPeriod(BaseMultiple, seconds);
}

void BallotixSettings::setBaseMultipleIndex(unsigned index)
{
    setBaseDisplayPeriodIndex(BaseMultiple, index);
}

bool BallotixSettings::getBaseNumMode() const
{
    return storeSettings2.value(basenum).toUInt() != 0;
}

void BallotixSettings::setBaseNumMode(unsigned mode)
{
    setBaseDisplayMode(basenum, mode);
}

unsigned BallotixSettings::getBaseNum2Index() const
{
    // The index is taken from the text, because the value holds the period itself: index 2 belongs
    // to the value 10.
    return settingTexts.value(BaseNum2).toUInt();
}

void BallotixSettings::setBaseNum2Index(unsigned index)
{
    setBaseDisplayPeriodIndex(BaseNum2, index);
}

unsigned BallotixSettings::getBaseNum1Index() const
{
    // Here too the text is the index, while the value is the count, which is one higher.
    return settingTexts.value(BaseNum1).toUInt();
}

void BallotixSettings::setBaseNum1Index(unsigned index)
{
    setBaseDisplayTopIndex(BaseNum1, index);
}

bool BallotixSettings::getBaseAlphaMode() const
{
    return storeSettings2.value(basealpha).toUInt() != 0;
}

void BallotixSettings::setBaseAlphaMode(unsigned mode)
{
    setBaseDisplayMode(basealpha, mode);
}

unsigned BallotixSettings::getBaseAlpha2Index() const
{
    return settingTexts.value(BaseAlpha2).toUInt();
}

void BallotixSettings::setBaseAlpha2Index(unsigned index)
{
    setBaseDisplayPeriodIndex(BaseAlpha2, index);
}

unsigned BallotixSettings::getBaseAlpha1Index() const
{
    return settingTexts.value(BaseAlpha1).toUInt();
}

void BallotixSettings::setBaseAlpha1Index(unsigned index)
{
    setBaseDisplayTopIndex(BaseAlpha1, index);
}

void BallotixSettings::setBaseDisplayMode(const int &id, unsigned mode)
{
    store(id, mode, mode == 1 ? QStringLiteral("perc") : QStringLiteral("num"));
}

// Reads the mode without regard to case; any word other than perc selects num.
void BallotixSettings::setBaseDisplayModeText(const int &id, const QString &text)
{
    const QString lower = text.toLower();
    setBaseDisplayMode(id, lower == QLatin1String("perc") ? 1u : 0u);
}

void BallotixSettings::setBaseDisplayPeriodIndex(const int &id, unsigned index)
{
    // The index goes to the file and the period is kept as the value: index 1 stores the value 5
    // and the text 1. An index above 2 falls back to the first period.
    static const unsigned periods[] = {2, 5, 10};
    if (index > 2) {
        store(id, 2u, QStringLiteral("0"));
        return;
    }
    store(id, periods[index], QString::number(index));
}

void BallotixSettings::setBaseDisplayPeriod(const int &id, int seconds)
{
    // The same pairs as in setBaseDisplayPeriodIndex(), approached from the period; both places
    // must agree or a reload changes the value. A period outside the list, such as 7, becomes 2
    // with the index 0.
    switch (seconds) {
    case 2:
        store(id, 2u, QStringLiteral("0"));
        break;
    case 5:
        store(id, 5u, QStringLiteral("1"));
        break;
    case 10:
        store(id, 10u, QStringLiteral("2"));
        break;
    default:
        store(id, 2u, QStringLiteral("0"));
        break;
    }
}

void BallotixSettings::setBaseDisplayTopIndex(const int &id, unsigned index)
{
    if (index > 4) {
        // Only the list's indexes 0 to 4 exist; anything else takes the default count.
        setBaseDisplayTop(id, 2);
        return;
    }
    // Index 3 stores the count 4 and the text 3, the same pair that setBaseDisplayTop() makes from
    // the count 4.
    store(id, index + 1, QString::number(index));
}

void BallotixSettings::setBaseDisplayTop(const int &id, unsigned count)
{
    // Only counts from 1 to 5 have an index. A count of 0 or 6 becomes 2, which is written as 1.
    const unsigned stored = (count >= 1 && count <= 5) ? count : 2;
    store(id, stored, QString::number(stored - 1));
}

void BallotixSettings::setNumSig(unsigned value)
{
    // Subtracting in 64 bits keeps a value of 0 from wrapping round to a huge unsigned number; it
    // gives -1. The same holds for the two setters below.
    store(NumSig, value, QString::number(qint64(value) - 1));
}

void BallotixSettings::setNumBins(unsigned value)
{
    // The file holds the number of bins less three, and its pattern allows 0 to 7, so counts from
    // 3 to 10 survive a reload.
    store(NumBins, value, QString::number(qint64(value) - 3));
}

void BallotixSettings::setAlphaSig(unsigned value)
{
    // One less than the value is written. applyCourseValue() takes texts from 0 to 15 back as 1 to
    // 16.
    store(AlphaSig, value, QString::number(qint64(value) - 1));
}

void BallotixSettings::setCms(unsigned type)
{
    // The text comes from the type and not from what a file said, so an older Blackboard code is
    // saved again under the code that the type table has.
    store(CMS, type, cmsTextFromType(type));
}

void BallotixSettings::setClassRegistrationDetails(int value)
{
    // Values other than 1 and 2 are written as NameAndID, which a load turns back into 3.
    QString text = QStringLiteral("NameAndID");
    if (value == 1)
        text = QStringLiteral("Name");
    else if (value == 2)
        text = QStringLiteral("ID");
    store(CLASSREGISTRATIONDetails, value, text);
}

unsigned BallotixSettings::getBaseFirmwareVersion() const
{
    return globalValues.value(BaseFirmwareVersion).toUInt();
}

void BallotixSettings::setBaseFirmwareVersion(unsigned version)
{
    // Goes into the global maps, which exportCSVglobalConfigFile() writes, so the version never
    // reaches a course file.
    storeGlobal(BaseFirmwareVersion, version, QString::number(version));
}

bool BallotixSettings::getIgnoreRegSslError() const
{
    // The stored switch is kept for the file's sake only: certificate errors
    // always fail a request.
    if (storeSettings2.value(IgnoreRegSslError).toBool())
        BXWARNING << "IgnoreRegSslError is set for this course; certificate checks stay on";
    return false;
}

QString BallotixSettings::getSelectedCourseMapForLms() const
{
    BXDEBUG << withoutUrlSecrets(storeSettings2);
    const QString map = valueText(LmsSelectedCourse).trimmed();
    BXDEBUG << map;
    return map;
}

QString BallotixSettings::getSelectedSectionMapForLms() const
{
    BXDEBUG << withoutUrlSecrets(storeSettings2);
    const QString map = valueText(LmsSelectedSection).trimmed();
    BXDEBUG << map;
    return map;
}

bool BallotixSettings::isResultsNumSortByPopular() const
{
    return getResultsNumSort() == 0;
}

void BallotixSettings::setResultsNumSort(unsigned value)
{
    store(ResultsNumSort, value,
          value == 1 ? QStringLiteral("SortInNumeric") : QStringLiteral("SortByPopular"));
}

bool BallotixSettings::getSkipNationalSync() const
{
    // The stored switch counts only when the last setDefaults() found an LMS wizard file; without
    // one the answer is false whatever the course file says.
    return lmsWizardPresent && storeSettings2.value(SkipNationalSync).toBool();
}

// Tries three sources in turn: the older Blackboard codes, the table of known codes, and
// LMSManagement::computeType() for anything left. A type of 0 from the table look-up means that
// the code was not found.
unsigned BallotixSettings::cmsTypeFromText(const QString &code)
{
    const QString upper = code.trimmed().toUpper();
    for (const char *older : olderBlackboardCodes) {
        if (upper == QLatin1String(older))
            return LMSBlackboard;
    }
    if (const unsigned type = lmsTypeOfCode(code))
        return type;
    return LMSManagement::computeType(code);
}

QString BallotixSettings::cmsTextFromType(unsigned type)
{
    // A type outside the table has no entry and gives a null text.
    const LMSTypeName *entry = lmsTypeName(type);
    return entry ? QString::fromLatin1(entry->code) : QString();
}

// ---- Course settings file ----

QString BallotixSettings::exportLines(const QMap<int, QString> &texts) const
{
    // The map iterates by setting number, so lines are written in that order, and a later load
    // applies them in the same order.
    QString out;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        out += csvLine(idToKey.value(it.key()), it.value());
    return out;
}

QString BallotixSettings::exportCSVconfigFile()
{
    QString out = exportLines(settingTexts);
    // Besides the course and session names, these entries include the lines with unknown keys that
    // loadConfig() kept. Writing them back lets a setting that has no number here survive a load
    // and a save.
    for (auto it = publicSettings.constBegin(); it != publicSettings.constEnd(); ++it)
        out += csvLine(it.key(), it.value());
    BXDEBUG << withoutUrlSecrets(out);
    return out;
}

bool BallotixSettings::writeTextFile(const QString &path, const QString &text) const
{
    // An existing file that is marked read-only is refused before anything is written; a file that
    // does not exist yet passes.
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        return false;
    // Written aside and renamed into place, so a failed write never leaves a
    // half-written settings file behind. Lines end CR LF like the other
    // installations' files.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = text.toUtf8();
    // csvLine() has escaped the line breaks inside values, so each LF found here ends a line.
    bytes.replace("\n", "\r\n");
    return writeAndCommit(file, bytes);
}

// Expects the path without a closing slash. The session folder must already exist, since QSaveFile
// creates files but no folders.
bool BallotixSettings::writeCourseConfig(QString coursePath)
{
    if (coursePath.isEmpty())
        return false;
    return writeTextFile(coursePath + QLatin1Char('/') + sessionFolderName + QLatin1Char('/') +
                             courseFileName,
                         exportCSVconfigFile());
}

// False covers both cases, no open course and a failed write; only the log tells them apart.
bool BallotixSettings::saveToDisk()
{
    const QString coursePath = getCurrentCoursePath();
    if (coursePath.isEmpty()) {
        BXWARNING << "no current course: settings not saved";
        return false;
    }
    const bool written = writeCourseConfig(coursePath);
    if (!written)
        BXWARNING << "course settings could not be written to" << coursePath;
    return written;
}

namespace {

// Splits and checks one line without changing a setting, which is why getCourseSettings() can use
// it on files of courses that are not open. After NotMatched the three outputs are untouched;
// after UnknownKey the number is -1, but key and value are filled.
LineResult parseSettingsLine(BallotixSettings *settings, const QString &line, int &id, QString &key,
                             QString &value)
{
    BXDEBUG << withoutUrlSecrets(line);
    // The quotes round the value are optional. An empty quoted value still matches, because the
    // dot can take a quote character.
    static const QRegExp lineForm(QStringLiteral("\"\\w+\",\"?.+\"?"));
    // QRegExp keeps the result of its last match inside the object, so the match runs on a copy of
    // the shared pattern.
    QRegExp form = lineForm;
    if (!form.exactMatch(line)) {
        BXDEBUG << "line not matched";
        return LineResult::NotMatched;
    }
    BXDEBUG << "MATCHED!";
    const int keyEnd = line.indexOf(QLatin1Char('"'), 1);
    key = line.mid(1, keyEnd - 1);
    // Skips the quote after the key and the comma. In the line "Timer","01:30" keyEnd is 6, so the
    // rest starts at index 8, at the opening quote of the value.
    QString raw = line.mid(keyEnd + 2);
    if (raw.startsWith(QLatin1Char('"')))
        raw.remove(0, 1);
    if (raw.endsWith(QLatin1Char('"')))
        raw.chop(1);
    // Quotes never appear unescaped in what we write; older files may hold
    // them around words, and those are dropped as they always were.
    raw.remove(QLatin1Char('"'));
    // Decoding has to come after the quotes are removed. The other way round, a %22 would first
    // become a quote and then be deleted with the rest.
    value = unescapeValue(raw);

    id = settings->getId(key);
    if (id < 0) {
        BXDEBUG << "setting not recognized";
        BXDEBUG << "setting" << key << "not in parse";
        return LineResult::UnknownKey;
    }
    // Has to come before the validator, whose pattern refuses an empty text for these settings.
    if (value.isEmpty() && isOptionalText(id))
        return LineResult::Valid;
    // The second try in lower case accepts True or FALSE where the pattern is case-sensitive. The
    // value itself is returned as it was read, so applyCourseValue() lowers it where the case
    // matters.
    if (!settings->validate(id, value) && !settings->validate(id, value.toLower())) {
        BXDEBUG << "Validation KO";
        return LineResult::Invalid;
    }
    return LineResult::Valid;
}

} // namespace

// Turns the text of the file into the argument of the matching setter. It relies on
// parseSettingsLine() having accepted the text first: the frequency cases, for example, read the
// first character without testing the length.
void BallotixSettings::applyCourseValue(int id, const QString &value)
{
    const QString lower = value.toLower();
    const int number = value.toInt();
    switch (id) {
    case TimerMode:
        // Down needs no action, because the Timer line carries the time and setTimer() sets the
        // mode along with it.
        if (value == QLatin1String("Up"))
            setTimer(0);
        break;
    case Timer: {
        if (value.isEmpty()) {
            setTimer(0);
            break;
        }
        const QStringList parts = value.split(QLatin1Char(':'));
        bool minutesOk = false;
        const qulonglong minutes = parts.value(0).toULongLong(&minutesOk);
        const qulonglong seconds = parts.value(1).toULongLong();
        const qulonglong total = minutes * 60 + seconds;
        // The first limit keeps minutes times 60 within an unsigned number, the second covers the
        // added seconds. A time that is too long leaves the timer as it was. Seconds above 59 are
        // carried over: 01:75 gives 135, which is saved as 02:15.
        if (!minutesOk || minutes > std::numeric_limits<unsigned>::max() / 60 ||
            total > std::numeric_limits<unsigned>::max()) {
            BXDEBUG << "Validation KO" << value;
            break;
        }
        setTimer(unsigned(total));
        break;
    }
    case InstructorRemote:
        setInstructorRemote(value);
        break;
    case WelcomeMessage:
        setWelcomeMessage(value);
        break;
    case WebCode:
        setWebCode(value);
        break;
    case Language:
        setLanguage(value);
        break;
    case CourseId:
        setCourseId(value);
        break;
    case Frequency1:
        setFrequency1(value.at(0));
        break;
    case Frequency2:
        setFrequency2(value.at(0));
        break;
    case FrequencyAlert:
        // The reverse of the table in setFreqAlert(): the text 3 gives the value 1 and -1 gives 4.
        // The pattern lets through any single digit, so texts such as 7 end in the default branch
        // and change nothing.
        switch (number) {
        case -1:
            setFreqAlert(4);
            break;
        case 0:
            setFreqAlert(0);
            break;
        case 1:
            setFreqAlert(3);
            break;
        case 2:
            setFreqAlert(2);
            break;
        case 3:
            setFreqAlert(1);
            break;
        default:
            BXDEBUG << "convertion to int not successfully";
            break;
        }
        break;
    case SessionPoints:
        setSessionPoints(lower == QLatin1String("max"));
        break;
    case PerformanceMaxPoints:
        setPerformanceMaxPoints(value.toFloat());
        break;
    case ParticipationPoints:
        setParticipationPoints(value.toFloat());
        break;
    case PerformanceAnyChoice:
        setPerformanceAnyChoice(value.toFloat());
        break;
    case PerformanceCorrectChoice:
        setPerformanceCorrectChoice(value.toFloat());
        break;
    case ResultsMC:
        setResultsMC(lower == QLatin1String("color"));
        break;
    case ParticipationRequirement:
        setParticipationRequirement(value.toUInt());
        break;
    case LMSAdminWizardIndex:
        setLmsAdminWizardIndex(value.toUInt());
        break;
    case basemc:
        if (lower == QLatin1String("num"))
            setBaseMcMode(0);
        else if (lower == QLatin1String("perc"))
            setBaseMcMode(1);
        else
            setBaseMcMode(2);
        break;
    case BaseMultiple:
        setBaseMultipleIndex(value.toUInt());
        break;
    case basenum:
    case basealpha:
        setBaseDisplayModeText(id, value);
        break;
    case BaseNum2:
    case BaseAlpha2:
        // The file holds the index and not the period: the text 2 selects a period of 10.
        setBaseDisplayPeriodIndex(id, value.toUInt());
        break;
    case BaseNum1:
    case BaseAlpha1:
        // The file holds the index, one less than the count: the text 4 selects a count of 5.
        setBaseDisplayTopIndex(id, value.toUInt());
        break;
    case CommandBarTop:
        setCommandBarTop(number);
        break;
    case CommandBarLeft:
        setCommandBarLeft(number);
        break;
    case GraphWidth:
        setGraphWidth(number);
        break;
    case GraphHeight:
        setGraphHeight(number);
        break;
    case GraphTop:
        setGraphTop(number);
        break;
    case GraphLeft:
        setGraphLeft(number);
        break;
    case ResultsNum:
        setResultsNum(lower == QLatin1String("categorized"));
        break;
    case NumSig:
        // Undoes the subtraction in setNumSig(): the text 7 gives 8.
        setNumSig(unsigned(number + 1));
        break;
    case NumBins:
        // Undoes the subtraction in setNumBins(): the text 2 gives 5 bins, and 5 is also the
        // fallback.
        setNumBins(number >= 0 && number <= 7 ? unsigned(number + 3) : 5u);
        break;
    case AlphaSig:
        // The pattern allows any digits, so the range is tested here: 15 gives 16, while 20 falls
        // back to 8.
        setAlphaSig(number >= 0 && number <= 15 ? unsigned(number + 1) : 8u);
        break;
    case ShowStandardDeviation:
    case OnlyRegistered:
    case BallotixZu:
    case BallotixZuFeedbackCorrect:
    case BallotixZuFeedbackChart:
    case ShowLanguageSelection:
    case PreventAppNap:
    case CheckNetworkInPolling:
    case IgnoreRegSslError:
    case LongAnswerPolling:
    case ShowRegisteredRemoteOnly:
    case UploadZeroAsZero:
    case UploadAbsentAsZero:
    case SelfPacedProgressAlertShow:
    case SkipNationalSync:
    case ClearPreviousRegistrationsOnSync: {
        // These switches share one value and text form, so one branch stores them all. A new
        // on/off setting needs its case label here, or its line ends in the default branch and is
        // ignored.
        const bool on = lower == QLatin1String("true");
        const QString text = boolText(on);
        store(id, on, text);
        break;
    }
    case CMS:
        setCms(cmsTypeFromText(value));
        break;
    case CLASSREGISTRATIONDetails:
        if (lower == QLatin1String("name"))
            setClassRegistrationDetails(1);
        else if (lower == QLatin1String("id"))
            setClassRegistrationDetails(2);
        else
            setClassRegistrationDetails(3);
        break;
    case CLASSREGISTRATIONSeconds:
        setClassRegistrationSeconds(number);
        break;
    case CLASSREGISTRATIONStudents:
        // The pattern admits only Hold and Drop, so true stands for Drop.
        setClassRegistrationStudents(lower != QLatin1String("hold"));
        break;
    case CommandBarSize:
        setCommandBarSize(lower != QLatin1String("small"));
        break;
    case LmsSelectedCourse:
        setSelectedCourseMapForLms(value.trimmed());
        break;
    case LmsSelectedSection:
        setSelectedSectionMapForLms(value.trimmed());
        break;
    case ResultsNumSort:
        setResultsNumSort(lower == QLatin1String("sortinnumeric") ? 1u : 0u);
        break;
    case UnregisteredShow:
        setUnregisteredShow(lower == QLatin1String("top"));
        break;
    case LmsProgressIdentifier:
        // The identifier is kept in lower case, and since its pattern is not enforced, any text
        // can arrive here, even an empty one.
        setLmsProgressIdentifier(lower);
        break;
    default:
        BXDEBUG << "Setting 2.0 not in enum";
        break;
    }
}

namespace {

// Keeps an unreadable settings file under another name beside the original. If the move fails, the
// file stays where it is and the error log says so.
void moveUnreadFileAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = QStringLiteral("%1.unread-%2").arg(path, stamp);
    // Two moves within one second would get the same name, so a number is added, starting with 2.
    // QFile::rename() does not overwrite an existing file, so the name has to be free.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = QStringLiteral("%1.unread-%2-%3").arg(path, stamp).arg(n);
    if (QFile::rename(path, aside)) {
        writeErrorLog(QtWarningMsg,
                      QStringLiteral("BallotixSettings::loadConfig(): no line of %1 could be read; the file "
                                     "was moved to %2 and the course uses default settings")
                          .arg(path, aside));
        BXWARNING << "no line of" << path << "could be read; moved to" << aside;
    } else {
        writeErrorLog(QtCriticalMsg,
                      QStringLiteral("BallotixSettings::loadConfig(): no line of %1 could be read, and it "
                                     "could not be moved aside")
                          .arg(path));
        BXCRITICAL << "no line of" << path << "could be read, and it could not be moved aside";
    }
}

} // namespace

// Lays the file over the values already present: a setting without a valid line keeps what it has,
// so the caller must reset first. Bad lines are skipped one by one, and false is returned only
// when the file cannot be opened.
bool BallotixSettings::loadConfig(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An empty file has nothing worth keeping, so it is told apart from one whose lines could not
    // be read.
    const bool empty = file.size() == 0;
    const QStringList lines = readSettingsLines(file);
    int loaded = 0;
    for (const QString &line : lines) {
        int id = -1;
        QString key;
        QString value;
        const LineResult result = parseSettingsLine(this, line, id, key, value);
        if (result == LineResult::UnknownKey) {
            // A line with an unknown key counts as loaded, so a file holding only such lines is
            // not taken for unreadable and moved aside.
            ++loaded;
            // The names in the file are ignored. The course name follows the folder, so a renamed
            // or copied course folder shows its new name, and the session name stays the current
            // one.
            if (key != courseNameEntry && key != sessionNameEntry)
                publicSettings.insert(key, value);
            continue;
        }
        if (result != LineResult::Valid)
            continue;
        ++loaded;
        applyCourseValue(id, value);
    }
    BXDEBUG << "END PARSING CONFIG.CSV FILE";
    // Closed before a possible move, since Windows does not rename a file that is held open.
    file.close();
    // The next save would replace what the instructor wrote with defaults:
    // keep the file under a dated name beside it first.
    if (loaded == 0 && !empty)
        moveUnreadFileAside(file.fileName());
    // Sent once, after the last line, so that listeners see the complete set and not a half-loaded
    // one.
    emitSettingsUpdated(true, false);
    return true;
}

void BallotixSettings::resetForCourseSwitch()
{
    // Nothing of the previous course may reach the next one: settings without
    // a default are cleared, and so are the previous file's unknown lines.
    for (int id : {int(GraphTop), int(GraphLeft), int(LmsSelectedSection), int(LmsProgressIdentifier)}) {
        storeSettings2.remove(id);
        settingTexts.remove(id);
    }
    // The old firmware version goes as well; setCurrentCoursePath() then reads it from the global
    // file, or sets 0 when there is no such file.
    globalValues.remove(BaseFirmwareVersion);
    globalTexts.remove(BaseFirmwareVersion);
    // Both names are saved across the clear, which removes all other public entries, including
    // kept lines of unknown keys.
    const QString courseName = publicSettings.value(courseNameEntry);
    const QString sessionName = publicSettings.value(sessionNameEntry);
    publicSettings.clear();
    if (!courseName.isEmpty())
        publicSettings.insert(courseNameEntry, courseName);
    publicSettings.insert(sessionNameEntry, sessionName);
    // Runs after the clearing and looks for the LMS wizard file again, so a set-up changed since
    // the last course takes effect with the switch.
    setDefaults();
}

bool BallotixSettings::setCurrentCoursePath(const QString &coursePath)
{
    BXDEBUG << "course path:" << coursePath;
    // Tested before anything is changed, so a missing folder leaves the open course and its
    // settings as they were.
    if (!QFileInfo(coursePath).isDir()) {
        BXDEBUG << "Ops: it seems that the selected folder doesn't exist!";
        writeErrorLog(
            QtCriticalMsg,
            QStringLiteral("BallotixSettings::setCurrentCoursePath(): Ops: it seems that the selected "
                           "folder %1 doesn't exist!")
                .arg(coursePath));
        // Widgets need a QApplication. Under a plain QCoreApplication the cast gives null and only
        // the logs report the problem.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            auto *box = new QMessageBox(QMessageBox::Warning, tr("Course not found"),
                                        tr("The folder of this course can no longer be found:\n%1\n\n"
                                           "The course was not opened and nothing was saved.")
                                            .arg(QDir::toNativeSeparators(coursePath)));
            box->setObjectName(QStringLiteral("courseFolderMissingMessage"));
            box->setAttribute(Qt::WA_DeleteOnClose);
            // open() returns at once, so the caller gets its false without waiting for the user.
            // The box has no parent and frees itself on closing through the attribute set above.
            box->open();
        }
        return false;
    }

    // Must come before the new path and name are stored, because the reset puts the previous
    // course name back.
    resetForCourseSwitch();
    privateSettings.insert(currentCoursePathKey, coursePath);
    // Takes what follows the last forward slash: Classes/Math gives Math. A path without a slash
    // is used whole, and one that ends in a slash would give an empty name.
    const QString courseName = coursePath.mid(coursePath.lastIndexOf(QLatin1Char('/')) + 1);
    BXDEBUG << "course name:" << courseName;
    publicSettings.insert(courseNameEntry, courseName);

    QFile courseFile(coursePath + QLatin1Char('/') + sessionFolderName + QLatin1Char('/') + courseFileName);
    // A course without a settings file simply keeps the defaults from the reset.
    if (courseFile.exists()) {
        BXDEBUG << "Configuration file found!";
        loadConfig(courseFile);
    }

    QFile globalFile(QStringLiteral("./Resources/") + globalFileName);
    if (globalFile.exists()) {
        BXDEBUG << "Global Configuration file found!";
        loadGlobalConfig(globalFile);
    } else {
        setBaseFirmwareVersion(0);
    }
    return true;
}

// Reads just the CMS code and the instructor remote of a course that need not be open. The parser
// is used only for this object's keys and validators; the settings in memory do not change.
bool BallotixSettings::getCourseSettings(QFile &file, QString &cms, QString &instructorRemote)
{
    cms = cmsTextFromType(defaultCms);
    instructorRemote.clear();
    // A file that is missing or cannot be opened is no error: the caller gets the default CMS and
    // no remote. The result is true in each case.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QStringList lines = readSettingsLines(file);
    for (const QString &line : lines) {
        int id = -1;
        QString key;
        QString value;
        if (parseSettingsLine(this, line, id, key, value) != LineResult::Valid)
            continue;
        if (id == InstructorRemote)
            instructorRemote = value;
        else if (id == CMS)
            cms = value;
        else
            BXDEBUG << "Setting 2.0 not in enum";
    }
    file.close();
    return true;
}

void BallotixSettings::getCoursesSettings(QString classesPath, QStringList courseNames, QStringList &cmsList,
                                          QStringList &instructorRemotes)
{
    cmsList.clear();
    instructorRemotes.clear();
    for (const QString &name : courseNames) {
        QFile file(classesPath + QLatin1Char('/') + name + QLatin1Char('/') + sessionFolderName +
                   QLatin1Char('/') + courseFileName);
        QString cms;
        QString remote;
        getCourseSettings(file, cms, remote);
        // Both lists hold distinct values, so their positions do not correspond to those of
        // courseNames. Each course adds or confirms a CMS, even without a file, while an empty
        // remote is left out.
        if (!cmsList.contains(cms))
            cmsList.append(cms);
        if (!remote.isEmpty() && !instructorRemotes.contains(remote))
            instructorRemotes.append(remote);
    }
}

// ---- Older global files ----

QString BallotixSettings::exportCSVglobalConfigFile()
{
    return exportLines(globalTexts);
}

bool BallotixSettings::writeGlobalConfig(QString folder)
{
    // The folder is put directly before Resources, so it must end in a slash, or be empty for the
    // working directory.
    return writeTextFile(folder + QStringLiteral("Resources") + QLatin1Char('/') + globalFileName,
                         exportCSVglobalConfigFile());
}

bool BallotixSettings::loadGlobalConfig(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = readSettingsLines(file);
    for (const QString &line : lines) {
        int id = -1;
        QString key;
        QString value;
        if (parseSettingsLine(this, line, id, key, value) != LineResult::Valid)
            continue;
        // Only the firmware version is taken from the global file. Valid lines of other settings
        // are logged and ignored, so this file cannot override a value of the course.
        if (id == BaseFirmwareVersion)
            setBaseFirmwareVersion(value.toUInt());
        else
            BXDEBUG << "Setting 2.0 not in enum";
    }
    BXDEBUG << "END PARSING CONFIG.CSV FILE";
    file.close();
    return true;
}

static void logPollEntry(const QString &entry)
{
    writeErrorLog(QtDebugMsg, entry);
    BXDEBUG << entry;
}

// Opens the file twice: first to replace typographic quotes, which XML does not accept round
// attribute values, and then to parse it. The result is true in each case, even without a file.
bool BallotixSettings::loadPollConfig(QFile &file)
{
    logPollEntry(QStringLiteral("BallotixSettings::loadPollConfig() configFile=%1")
                     .arg(QFileInfo(file).absoluteFilePath()));

    if (file.open(QIODevice::ReadOnly)) {
        QString content = QString::fromUtf8(file.readAll());
        file.close();
        const QChar leftQuote(0x201C);
        const QChar rightQuote(0x201D);
        if (content.contains(leftQuote) || content.contains(rightQuote)) {
            const QString entry = QStringLiteral("BallotixSettings::loadPollConfig() fileContent=%1");
            logPollEntry(entry.arg(content));
            content.replace(rightQuote, QLatin1Char('"'));
            content.replace(leftQuote, QLatin1Char('"'));
            // The repaired text replaces the file by a rename. The file object is closed by now
            // and opens the same name again below, so the parser reads the repaired version.
            QSaveFile repaired(file.fileName());
            if (!repaired.open(QIODevice::WriteOnly) || !writeAndCommit(repaired, content.toUtf8()))
                BXWARNING << "cannot rewrite" << file.fileName();
            logPollEntry(entry.arg(content));
        }
    }

    if (file.open(QIODevice::ReadOnly)) {
        QDomDocument doc;
        const bool parsed = GuardedXml::setContent(&doc, file.readAll());
        if (!parsed)
            doc = QDomDocument(); // what a broken file half-parsed is not used
        logPollEntry(QStringLiteral("BallotixSettings::loadPollConfig() bDocRet=%1, xDoc.toString()=%2")
                         .arg(parsed ? 1 : 0)
                         .arg(doc.toString(1)));
        // After a failed parse the document is empty and its root has no attributes, so both
        // switches keep the values they had.
        const QDomElement root = doc.documentElement();
        // Any text other than FALSE, in whatever case, turns the switch on, even an empty one. A
        // missing attribute changes nothing. mobileTabName is treated the same way.
        if (root.hasAttribute(mcOnlyName))
            setMcOnly(root.attribute(mcOnlyName).compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0);
        if (root.hasAttribute(mobileTabName))
            setMobileTab(root.attribute(mobileTabName).compare(QLatin1String("FALSE"), Qt::CaseInsensitive) !=
                         0);
        file.close();
    } else {
        // Without a readable poll file both switches come from the global settings.
        setMcOnly(clsGlobalSettingsXml::getMcOnly());
        setMobileTab(clsGlobalSettingsXml::getMobileTab());
    }

    // This switch is taken from the global settings whether or not there is a poll file.
    setCheckFreqInUse(clsGlobalSettingsXml::getCheckFreqInUse());
    return true;
}

// ---- Instructor registration forwards ----

void BallotixSettings::setInstructorRegistration(IInstructorRegistration *registration, QObject *object)
{
    instructorRegistration = registration;
    instructorRegistrationObject = object;
}

IInstructorRegistration *BallotixSettings::getInstructorRegistration() const
{
    // The object pointer decides whether the interface may be used; while it is null, callers get
    // null even if an interface pointer is still stored. Always go through this method and not
    // through the member.
    return instructorRegistrationObject ? instructorRegistration : nullptr;
}

QString BallotixSettings::getApplicationId() const
{
    // This getter and the five below give a null text while no registration is set, so they can be
    // called before one exists.
    return getInstructorRegistration() ? getInstructorRegistration()->getApplicationId() : QString();
}

QString BallotixSettings::getUserId() const
{
    return getInstructorRegistration() ? getInstructorRegistration()->getId() : QString();
}

QString BallotixSettings::getInstitutionId() const
{
    return getInstructorRegistration() ? getInstructorRegistration()->getInstitutionId() : QString();
}

QString BallotixSettings::getOs() const
{
    return getInstructorRegistration() ? getInstructorRegistration()->getPlatform() : QString();
}

QString BallotixSettings::getOsVersion() const
{
    return getInstructorRegistration() ? getInstructorRegistration()->getPlatformVersion() : QString();
}

QString BallotixSettings::getProductVersion() const
{
    return getInstructorRegistration() ? getInstructorRegistration()->getVersion() : QString();
}

void BallotixSettings::updateInstructorRegistration(QString courseName)
{
    // Does nothing without a registration; the same goes for refreshInstructorRegistration().
    if (IInstructorRegistration *registration = getInstructorRegistration())
        registration->onCourseListChanged(courseName);
}

void BallotixSettings::refreshInstructorRegistration()
{
    if (IInstructorRegistration *registration = getInstructorRegistration())
        registration->updateCourseAndLmsLists(true);
}

// ---- Emitters ----

void BallotixSettings::emitSettingsUpdated(bool bUpdateWebEnabled, bool bSaveButtonClicked)
{
    emit settingsUpdatedSignal(bUpdateWebEnabled, bSaveButtonClicked);
    // The gradebook is asked to refresh only after the general signal, and only when
    // refreshGradebook is set; it starts out false.
    if (refreshGradebook)
        emit onForceRefreshGradeBookWindow(bSaveButtonClicked);
}

void BallotixSettings::emitResetLocation()
{
    emit resetLocationSignal();
}

void BallotixSettings::emitCourseNameEdited(QString name)
{
    emit onCourseNameEditedSignal(name);
}
