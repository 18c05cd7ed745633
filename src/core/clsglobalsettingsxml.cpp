/*
 * Reads the installation's global XML settings, and writes that file when it is absent or stems
 * from another build. A table of elements, each with its section, default and comment, drives the
 * writing, while getters name an element and go through a parsed copy that is renewed when the
 * file's stamp changes. The first getNodeValue() call creates or upgrades the file, and moves the
 * switches of an older poll file into it; the rewriters read through getNodeValueOnly() so as not
 * to enter that step again. The model and constants object must be registered beforehand to be
 * used.
 */
#include "core/clsglobalsettingsxml.h"

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/filestamp.h"
#include "core/guardedxml.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "core/savefilewrite.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSaveFile>

#include <atomic>

namespace {

// Both paths are relative, so they follow the process's working directory. currentFile() makes the
// path absolute before comparing it with the cached one, so a changed working directory leads to a
// fresh read and not to the old folder's values.
const QString globalFilePath = QStringLiteral("./Resources/global_config.xml");
const QString pollFilePath = QStringLiteral("./Resources/poll_config.xml");

// Where an element of the file stands: its section and its name. Each path
// is spelled once, below; the table, the getters and the rewriters name it.
struct ElementPath
{
    const char *section;
    const char *name;
};

// The build number the file was written by, first in the file.
const QString buildElement = QStringLiteral("Build");

namespace section {

// These names are part of the file format. An installed file keeps the old spelling, so after a
// change here its section is not found and the rewriters put the defaults in place of the user's
// values.
constexpr char NIMB[] = "NIMB";
constexpr char SandP[] = "SandP";
constexpr char Poll[] = "Poll";
constexpr char SeedData[] = "SeedData";
constexpr char MessageAlerts[] = "MessageAlerts";
constexpr char LmsIntegration[] = "LmsIntegration";
constexpr char CanvasID[] = "CanvasID";
constexpr char InstructorRegistration[] = "InstructorRegistration";
constexpr char Updates[] = "Updates";

} // namespace section

namespace element {

// A constant here only tells where an element stands. An element that is to be written also needs
// a row in elementSpecs(), which holds its default.
constexpr ElementPath enabled{section::NIMB, "enabled"};
constexpr ElementPath wsSecure{section::NIMB, "wsSecure"};
constexpr ElementPath wsHost{section::NIMB, "wsHost"};
constexpr ElementPath votePollingCycle{section::NIMB, "votePollingCycle"};
constexpr ElementPath searchSecure{section::NIMB, "searchSecure"};
constexpr ElementPath searchHost{section::NIMB, "searchHost"};
constexpr ElementPath institutionRequestHost{section::NIMB, "institutionRequestHost"};
constexpr ElementPath registrationSecure{section::NIMB, "registrationSecure"};
constexpr ElementPath registrationHost{section::NIMB, "registrationHost"};
constexpr ElementPath registrationToken{section::NIMB, "registrationToken"};
constexpr ElementPath instructorRegistrationSecure{section::NIMB, "instructorRegistrationSecure"};
constexpr ElementPath instructorRegistrationHost{section::NIMB, "instructorRegistrationHost"};
constexpr ElementPath eventBeaconSecure{section::NIMB, "eventBeaconSecure"};
constexpr ElementPath eventBeaconHost{section::NIMB, "eventBeaconHost"};
// Read, never written: they stand in the file only where an administrator
// put them.
constexpr ElementPath showBlockedStudent{section::NIMB, "showBlockedStudent"};
// Neither this one nor showBlockedStudent has a row in elementSpecs(). textOf() must therefore not
// be used with them: for a missing element it calls spec(), which would run into Q_UNREACHABLE().
constexpr ElementPath heartbeat{section::NIMB, "heartbeat"};
constexpr ElementPath checkFreqInUse{section::SandP, "checkFreqInUse"};
constexpr ElementPath mcOnly{section::Poll, "mcOnly"};
constexpr ElementPath sppOneMcQuestion{section::Poll, "sppOneMcQuestion"};
constexpr ElementPath mobileTab{section::Poll, "mobileTab"};
constexpr ElementPath useSeedData{section::SeedData, "useSeedData"};
constexpr ElementPath CMS{section::SeedData, "CMS"};
constexpr ElementPath frequencyAlert{section::SeedData, "frequencyAlert"};
constexpr ElementPath webCode{section::SeedData, "webCode"};
constexpr ElementPath disableAllMessageAlerts{section::MessageAlerts, "disableAllMessageAlerts"};
constexpr ElementPath showLMSSyncWarningAlert{section::MessageAlerts, "showLMSSyncWarningAlert"};
constexpr ElementPath showGBRosterNotFoundAlert{section::MessageAlerts, "showGBRosterNotFoundAlert"};
constexpr ElementPath showGBSettingAlert{section::MessageAlerts, "showGBSettingAlert"};
constexpr ElementPath showSettingsRosterNotFoundAlert{section::MessageAlerts,
                                                      "showSettingsRosterNotFoundAlert"};
constexpr ElementPath gradeUploadUseSessionNameOnly{section::LmsIntegration, "gradeUploadUseSessionNameOnly"};
constexpr ElementPath gradeUploadTails{section::LmsIntegration, "gradeUploadTails"};
constexpr ElementPath d2lApplicationId{section::LmsIntegration, "d2lApplicationId"};
constexpr ElementPath d2lApplicationKey{section::LmsIntegration, "d2lApplicationKey"};
constexpr ElementPath fillSISID{section::CanvasID, "fillSISID"};
constexpr ElementPath canvasClientId{section::CanvasID, "canvasClientId"};
constexpr ElementPath canvasClientSecret{section::CanvasID, "canvasClientSecret"};
constexpr ElementPath learnMoreHyperlink{section::InstructorRegistration, "learnMoreHyperlink"};
constexpr ElementPath registrationAccessToken{section::InstructorRegistration, "registrationAccessToken"};
constexpr ElementPath launchAccessToken{section::InstructorRegistration, "launchAccessToken"};
constexpr ElementPath updateHost{section::Updates, "updateHost"};
constexpr ElementPath updatePublicKey{section::Updates, "updatePublicKey"};

} // namespace element

// One written element of the file, in the order of writing. A section row has
// no element name.
struct ElementSpec
{
    ElementPath path;
    QString defaultText;
    QString comment;
    // Used instead of comment when buildFile() rewrites an existing file; empty means that the
    // same comment serves both cases.
    QString rewrittenComment;
};

// Fills one sentence with a server description and its default host. hostComment("update server",
// "h") ends in "connect to h server"; serverWord false leaves out the last word. The
// three-argument arg() replaces all markers in one pass, so a "%" inside the host is not taken for
// a marker.
QString hostComment(const char *server, const QString &host, bool serverWord = true)
{
    return QStringLiteral("Endpoint where Ballotix application should connect to %1, leaving this blank will "
                          "make Ballotix application connect to %2%3")
        .arg(QLatin1String(server), host, serverWord ? QStringLiteral(" server") : QString());
}

const QString secureComment = QStringLiteral("Set true if using https, set false if using http");

const QVector<ElementSpec> &elementSpecs()
{
    // Built on the first call and kept, which C++ guarantees to happen once even with several
    // threads. It also means that secureComment and the other file-level strings are constructed
    // by then, as long as no static initialiser calls this function.
    static const QVector<ElementSpec> specs = [] {
        const QString newUploadComment = QStringLiteral(
            "Use this flag to upload session names as session dates. Note: the forward slash in "
            "session date value will be converted to hyphen '-'");
        // Row order is file order. Each section row must come directly before its elements:
        // buildFile() opens a section only at such a row and does not check an element's own
        // section, so a misplaced element would be written under one section and looked for under
        // another.
        QVector<ElementSpec> s = {
            {{section::NIMB, nullptr}, QString(), QStringLiteral("For nimb only"), QString()},
            {element::enabled, QStringLiteral("true"), QStringLiteral("For NIMB true else false"), QString()},
            {element::wsSecure, QStringLiteral("true"), secureComment, QString()},
            {element::wsHost, clsGlobalSettingsXml::defaultWsHost(),
             hostComment("NIMB server", clsGlobalSettingsXml::defaultWsHost()), QString()},
            {element::votePollingCycle, QStringLiteral("2000"),
             QStringLiteral("How often to send the vote collecting request to NIMB API server, value in "
                            "milliseconds, minimum is 500ms and maximum is 60000ms"),
             QString()},
            {element::searchSecure, QStringLiteral("true"), secureComment, QString()},
            {element::searchHost, clsGlobalSettingsXml::defaultSearchHost(),
             hostComment("NIMB institution search server", clsGlobalSettingsXml::defaultSearchHost()),
             QString()},
            {element::institutionRequestHost, clsGlobalSettingsXml::defaultInstitutionRequestHost(),
             QStringLiteral("Host of the page where an instructor asks for a missing institution"),
             QString()},
            {element::registrationSecure, QStringLiteral("true"), secureComment, QString()},
            {element::registrationHost, clsGlobalSettingsXml::defaultRegistrationHost(),
             hostComment("NIMB registration server", clsGlobalSettingsXml::defaultRegistrationHost()),
             QString()},
            {element::registrationToken, clsGlobalSettingsXml::defaultRegistrationToken(),
             QStringLiteral("Token the registration lookup sends to the NIMB registration server"),
             QString()},
            {element::instructorRegistrationSecure, QStringLiteral("true"), secureComment, QString()},
            {element::instructorRegistrationHost, clsGlobalSettingsXml::defaultRegistrationHost(),
             hostComment("instructor registration server", clsGlobalSettingsXml::defaultRegistrationHost()),
             QString()},
            {element::eventBeaconSecure, QStringLiteral("true"), secureComment, QString()},
            {element::eventBeaconHost, clsGlobalSettingsXml::defaultEventBeaconHost(),
             hostComment("institution analytics server", clsGlobalSettingsXml::defaultEventBeaconHost(),
                         false),
             QString()},
            {{section::SandP, nullptr},
             QString(),
             QStringLiteral("For Ballotix Settings and Preferences"),
             QString()},
            {element::checkFreqInUse, QStringLiteral("true"),
             QStringLiteral(
                 "Option to configure whether Ballotix looks for other bases in close range using the "
                 "same frequency. Set true to do the frequency check, set false to bypass the "
                 "frequency check"),
             QString()},
            {{section::Poll, nullptr}, QString(), QStringLiteral("For Ballotix Polling"), QString()},
            {element::mcOnly, QStringLiteral("false"),
             QStringLiteral(
                 "Set true to enable / force Ballotix to support Multiple Choice polling mode only, set "
                 "false to keep all polling modes"),
             QString()},
            {element::sppOneMcQuestion, QStringLiteral("false"),
             QStringLiteral(
                 "Set true to enable / force Ballotix to self-paced polling mode with only one multiple "
                 "choice question, set false to keep standard self-paced polling mode"),
             QString()},
            {element::mobileTab, QStringLiteral("true"),
             QStringLiteral("Set true to enable / show NIMB polling tab, false to hide NIMB polling tab"),
             QString()},
            {{section::SeedData, nullptr},
             QString(),
             QStringLiteral("For Seed Data Configuration"),
             QString()},
            {element::useSeedData, QStringLiteral("false"),
             QStringLiteral(
                 "Set this property to activate seed data configuration when creating new course folders "
                 "possible values (True/False)"),
             QString()},
            {element::CMS, QStringLiteral("general"),
             QStringLiteral(
                 "Set this property to set the default LMS type when creating a new course possible "
                 "values(General/BB/CANVAS/D2L/MOODLE/SAKAI/ANGEL)"),
             QString()},
            {element::frequencyAlert, QStringLiteral("0"), QString(), QString()},
            {element::webCode, QString(), QString(), QString()},
            {{section::MessageAlerts, nullptr},
             QString(),
             QStringLiteral("Enable or Disable below defined message alerts in ballotix"),
             QString()},
            {element::disableAllMessageAlerts, QStringLiteral("false"),
             QStringLiteral("Use this flag to disable all alert messages in one shot defined below"),
             QString()},
            {element::showLMSSyncWarningAlert, QStringLiteral("false"),
             QStringLiteral(
                 "Use this flag to disable warning alert when the user clicks on the grade upload sync "
                 "button for LMS"),
             QString()},
            {element::showGBRosterNotFoundAlert, QStringLiteral("true"),
             QStringLiteral(
                 "Setting this to false will not display roster not found message in gradebook screen"),
             QString()},
            {element::showGBSettingAlert, QStringLiteral("true"),
             QStringLiteral(
                 "Setting this to false will not display the warning message for missing LMS settings"),
             QString()},
            {element::showSettingsRosterNotFoundAlert, QStringLiteral("true"),
             QStringLiteral("Setting this to false will not display roster not found message on settings and "
                            "preference LMS Tab"),
             QString()},
            {{section::LmsIntegration, nullptr},
             QString(),
             QStringLiteral("To be used for LMS integration (Auto) only"),
             QString()},
            {element::gradeUploadUseSessionNameOnly, QStringLiteral("false"), newUploadComment,
             QStringLiteral("Use this flag to upload session names without including date.")},
            {element::gradeUploadTails, QStringLiteral("false"),
             QStringLiteral("Use this flag to enable old tail in session names uploaded to your LMS"),
             QString()},
            {element::d2lApplicationId, QString(),
             QStringLiteral("Application id of this installation at Brightspace by D2L"), QString()},
            {element::d2lApplicationKey, QString(),
             QStringLiteral("Application key of this installation at Brightspace by D2L"), QString()},
            {{section::CanvasID, nullptr},
             QString(),
             QStringLiteral("To be used for Canvas roster download and export"),
             QString()},
            {element::fillSISID, QStringLiteral("false"),
             QStringLiteral("Use this flag to put SIS ID into the SIS User ID column"), QString()},
            {element::canvasClientId, QString(),
             QStringLiteral("OAuth2 client id of this installation at Canvas"), QString()},
            {element::canvasClientSecret, QString(),
             QStringLiteral("OAuth2 client secret of this installation at Canvas"), QString()},
            {{section::InstructorRegistration, nullptr},
             QString(),
             QStringLiteral("To be used for instructor registration"),
             QString()},
            {element::learnMoreHyperlink, clsGlobalSettingsXml::defaultLearnMoreHyperlink(),
             QStringLiteral("Use this flag to set instructor registration hyperlink"), QString()},
            {element::registrationAccessToken, QString(),
             QStringLiteral("Access token (16 letters and digits) of the instructor registration service"),
             QString()},
            {element::launchAccessToken, QString(),
             QStringLiteral("Access token (16 letters and digits) the launch record is sent with"),
             QString()},
            {{section::Updates, nullptr},
             QString(),
             QStringLiteral("For the software update check"),
             QString()},
            {element::updateHost, clsGlobalSettingsXml::defaultUpdateHost(),
             hostComment("update server", clsGlobalSettingsXml::defaultUpdateHost()), QString()},
            {element::updatePublicKey, QString(),
             QStringLiteral("Base64 Ed25519 public key that update descriptions must be signed with; "
                            "leaving this blank refuses every update"),
             QString()},
        };
        return s;
    }();
    return specs;
}

// Finds the table row of a path; section rows are passed over because their name is null. The path
// must have a row, since reaching the end is undefined behaviour.
const ElementSpec &spec(ElementPath path)
{
    for (const ElementSpec &e : elementSpecs()) {
        if (e.path.name && qstrcmp(e.path.section, path.section) == 0 && qstrcmp(e.path.name, path.name) == 0)
            return e;
    }
    Q_UNREACHABLE();
}

// ---- The parsed file, kept while the file on disk stays the same ----

struct ChildNode
{
    // False for a comment or a text node, which QDom lists among the children just like elements.
    // nodeValue() can thus reject such a node.
    bool isElement = false;
    QString text;
};

struct TopNode
{
    bool isElement = false;
    bool hasChildNodes = false;
    QString text;
    QHash<QString, ChildNode> children; // first child of each name
};

struct ParsedFile
{
    bool exists = false;
    QString documentElement;
    QHash<QString, TopNode> nodes; // first child of the document element of each name
};

ParsedFile parse(const QByteArray &bytes)
{
    ParsedFile parsed;
    parsed.exists = true;
    QDomDocument doc;
    // A file that does not parse, or nests too deep for the parser, counts
    // as empty, not as what parsed of it.
    if (!GuardedXml::setContent(&doc, bytes))
        doc = QDomDocument();
    // The document element of an empty document is null and has no children, so the loop below
    // does not run and every nodeValue() look-up gives "-1".
    const QDomElement root = doc.documentElement();
    parsed.documentElement = root.nodeName();
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        // The first node of a name wins; a repeated section or element further down is ignored,
        // together with everything inside it.
        if (parsed.nodes.contains(n.nodeName()))
            continue;
        TopNode top;
        top.isElement = n.isElement();
        top.hasChildNodes = n.hasChildNodes();
        // toElement() of a comment or text node gives a null element, whose text is empty, so no
        // type check is needed. For a section this is the text of all its descendants joined
        // together.
        top.text = n.toElement().text();
        for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (top.children.contains(c.nodeName()))
                continue;
            top.children.insert(c.nodeName(), ChildNode{c.isElement(), c.toElement().text()});
        }
        parsed.nodes.insert(n.nodeName(), top);
    }
    return parsed;
}

// Guards the three cache variables below. An empty cachedPath means that nothing usable is cached,
// since an absolute path is not empty.
QMutex cacheMutex;
QString cachedPath;
FileStamp cachedStamp;
ParsedFile cachedFile;

// What a fresh read of the file would give, parsing again only when the file
// changed since the last read.
ParsedFile currentFile()
{
    const QString path = QFileInfo(globalFilePath).absoluteFilePath();
    QMutexLocker lock(&cacheMutex);
    // The stamp is taken before reading: a change during the read then shows
    // as a new stamp on the next call.
    const FileStamp stamp = FileStamp::of(path);
    if (!stamp.exists)
        return ParsedFile();
    if (path == cachedPath && stamp == cachedStamp)
        return cachedFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The file exists but cannot be read at the moment; with the path cleared the next call
        // tries again instead of relying on the older copy.
        cachedPath.clear();
        return ParsedFile();
    }
    cachedFile = parse(file.readAll());
    cachedPath = path;
    cachedStamp = stamp;
    return cachedFile;
}

void forgetCachedFile()
{
    QMutexLocker lock(&cacheMutex);
    cachedPath.clear();
    cachedFile = ParsedFile();
}

// True once the file has been checked in this run. Atomic, because getNodeValue() tests it first
// without taking firstReadMutex.
std::atomic<bool> firstRead{false};
QMutex firstReadMutex;
// Guarded pointers: a model or constants object that goes away is never used.
QPointer<BallotixSettings> registeredModel;
QPointer<BallotixVariables> registeredVariables;

// Case and surrounding blanks do not matter: " True " counts. Anything else is no, including "1",
// "yes", an empty text and the "-1" of a missing element.
bool isTrueText(const QString &text)
{
    return text.trimmed().toUpper() == QLatin1String("TRUE");
}

// The counterpart for switches that are on unless refused: just "false" turns them off, so "0", an
// empty text and the "-1" of a missing element all mean on.
bool isNotFalseText(const QString &text)
{
    return text.trimmed().toUpper() != QLatin1String("FALSE");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Without a registered constants object a temporary one supplies the number, so the comparison in
// upgradeGlobalSettingsXmlFile() works before setVariables() was called.
QString buildNumber()
{
    if (registeredVariables)
        return registeredVariables->buildNumber;
    return BallotixVariables().buildNumber;
}

// Gives the rewriters an element's text, with the table default for a missing one. An element that
// is present but empty keeps its empty text, so a user's blank survives a rewrite. A literal "-1"
// in the file cannot be told from a missing element.
QString textOf(ElementPath path)
{
    const QString value =
        clsGlobalSettingsXml::getNodeValueOnly(QLatin1String(path.section), QLatin1String(path.name));
    if (value == QLatin1String("-1"))
        return spec(path).defaultText;
    return value;
}

// Key of the map built by fileTexts(), for instance "Poll/mcOnly"; the section is needed to keep
// equal element names in two sections apart.
QString pathOf(ElementPath path)
{
    return QLatin1String(path.section) + QLatin1Char('/') + QLatin1String(path.name);
}

// The texts of every written element, a missing one giving its default.
QHash<QString, QString> fileTexts()
{
    QHash<QString, QString> texts;
    for (const ElementSpec &e : elementSpecs()) {
        if (e.path.name)
            texts.insert(pathOf(e.path), textOf(e.path));
    }
    // Replaces the entry made in the loop: unlike textOf(), this getter also puts the default
    // "false" in place of an empty text.
    texts.insert(pathOf(element::showLMSSyncWarningAlert),
                 clsGlobalSettingsXml::getShowLMSSyncWarningAlertText());
    return texts;
}

// The file's text, built line by line with four spaces per level.
class XmlText
{
public:
    XmlText() { text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n"); }
    void element(const QString &name, const QString &value, const QString &comment)
    {
        // The value is escaped, so an ampersand or angle bracket typed by a user cannot break the
        // document. The name is not, as it comes from the constants above.
        line(QLatin1Char('<') + name + QLatin1Char('>') + value.toHtmlEscaped() + QLatin1String("</") + name +
             QLatin1Char('>') + commentText(comment));
    }
    void openSection(const QString &name, const QString &comment)
    {
        line(QLatin1Char('<') + name + QLatin1Char('>') + commentText(comment));
        ++level;
    }
    void closeSection(const QString &name)
    {
        // Lowered before the line is added, so that the closing tag stands in the same column as
        // the opening one.
        --level;
        line(QLatin1String("</") + name + QLatin1Char('>'));
    }
    QString finish() { return text + QLatin1String("</Settings>\n"); }

private:
    static QString commentText(const QString &comment)
    {
        if (comment.isEmpty())
            return QString();
        QString safe = comment;
        // XML does not allow two hyphens in a row inside a comment, so "a--b" is written as "a-
        // -b".
        safe.replace(QLatin1String("--"), QLatin1String("- -"));
        return QLatin1String("<!--") + safe + QLatin1String("-->");
    }
    void line(const QString &content)
    {
        text += QString(4 * level, QLatin1Char(' ')) + content + QLatin1Char('\n');
    }
    QString text;
    int level = 1;
};

// Writes the whole tree: value(section, name) gives each element's text.
template <typename ValueOf> QString buildFile(bool rewritten, ValueOf value)
{
    XmlText xml;
    // Build stands directly under the root and not in a section; getBuild() looks for it there to
    // decide whether the file needs a rewrite.
    xml.element(buildElement, buildNumber(),
                QStringLiteral("For internal use only, do not modify or delete"));
    QString openSection;
    for (const ElementSpec &e : elementSpecs()) {
        const QString section = QLatin1String(e.path.section);
        // A row without a name starts a section, which first closes the one before. At the first
        // row there is none to close.
        if (!e.path.name) {
            if (!openSection.isEmpty())
                xml.closeSection(openSection);
            xml.openSection(section, e.comment);
            openSection = section;
            continue;
        }
        const QString comment = rewritten && !e.rewrittenComment.isEmpty() ? e.rewrittenComment : e.comment;
        xml.element(QLatin1String(e.path.name), value(e), comment);
    }
    xml.closeSection(openSection);
    return xml.finish();
}

struct PollSwitches
{
    bool mcOnly = false;
    bool sppOneMcQuestion = false;
    bool mobileTab = true;
};

PollSwitches modelSwitches()
{
    PollSwitches s;
    if (registeredModel) {
        s.mcOnly = registeredModel->getMcOnly();
        s.sppOneMcQuestion = registeredModel->getSppOneMcQuestion();
        s.mobileTab = registeredModel->getMobileTab();
    } else {
        s.mcOnly = clsGlobalSettingsXml::getDefaultMcOnly();
        s.sppOneMcQuestion = clsGlobalSettingsXml::getDefaultSppOneMcQuestion();
        s.mobileTab = clsGlobalSettingsXml::getDefaultMobileTab();
    }
    return s;
}

void applySwitches(PollSwitches &s)
{
    // Does nothing without a model, so a model registered after the first read does not receive
    // the switches from here.
    if (!registeredModel)
        return;
    registeredModel->setMcOnly(s.mcOnly);
    registeredModel->setSppOneMcQuestion(s.sppOneMcQuestion);
    registeredModel->setMobileTab(s.mobileTab);
}

// The "Poll" section's switches of the file's texts; a missing one is on.
PollSwitches switchesOf(const QHash<QString, QString> &texts)
{
    PollSwitches s;
    // fileTexts() has already filled in the table defaults, so an absent mcOnly arrives as "false"
    // and stays off; a present but blank one counts as on.
    s.mcOnly = isNotFalseText(texts.value(pathOf(element::mcOnly)));
    s.sppOneMcQuestion = isNotFalseText(texts.value(pathOf(element::sppOneMcQuestion)));
    s.mobileTab = isNotFalseText(texts.value(pathOf(element::mobileTab)));
    return s;
}

bool isPollElement(const ElementSpec &e)
{
    return qstrcmp(e.path.section, section::Poll) == 0;
}

// Expects an element of the Poll section. Whatever is neither of the first two names gets the
// value of mobileTab, so a fourth Poll element needs its own branch here as well as its field in
// PollSwitches.
QString pollText(const PollSwitches &s, const ElementSpec &e)
{
    if (qstrcmp(e.path.name, element::mcOnly.name) == 0)
        return boolText(s.mcOnly);
    if (qstrcmp(e.path.name, element::sppOneMcQuestion.name) == 0)
        return boolText(s.sppOneMcQuestion);
    return boolText(s.mobileTab);
}

// Takes mcOnly and mobileTab over from an older poll file, then retires it.
void takeOverPollFile(PollSwitches &s)
{
    QFile pollFile(pollFilePath);
    if (!pollFile.open(QIODevice::ReadOnly))
        return;
    QDomDocument doc;
    const bool parsed = GuardedXml::setContent(&doc, pollFile.readAll());
    // An unparsed document is replaced by an empty one, which has no root attributes: neither
    // switch changes, yet the file is still retired below.
    if (!parsed)
        doc = QDomDocument();
    const QString entry =
        QStringLiteral(
            "clsGlobalSettingsXml::createDefaultGlobalSettingsXmlFile() bDocRet=%1, xDoc.toString()=%2")
            .arg(parsed ? 1 : 0)
            .arg(doc.toString(1));
    writeErrorLog(QtDebugMsg, entry);
    BXDEBUG << entry;
    const QDomElement root = doc.documentElement();
    // The older file keeps its switches as attributes of the root element. Each is taken over on
    // its own, so a file with just mobileTab leaves mcOnly untouched.
    if (root.hasAttribute(BallotixSettings::mcOnlyName))
        s.mcOnly = isNotFalseText(root.attribute(BallotixSettings::mcOnlyName));
    if (root.hasAttribute(BallotixSettings::mobileTabName))
        s.mobileTab = isNotFalseText(root.attribute(BallotixSettings::mobileTabName));
    applySwitches(s);
    // Closed before it is renamed, because Windows refuses to rename a file that is still open.
    pollFile.close();
    clsGlobalSettingsXml::retirePollConfigFile(pollFilePath);
}

// QSaveFile does not create folders, so the writers call this before opening one.
void ensureResourcesFolder()
{
    const QString resources = QDir::current().absolutePath() + QStringLiteral("/Resources");
    if (!QDir(resources).exists())
        clsGlobalSettingsXml::createResourcesFolderStructure(QDir::current(), QDir(resources));
}

void logCannotCreate()
{
    writeErrorLog(QtDebugMsg,
                  QStringLiteral("clsGlobalSettingsXml::createDefaultGlobalSettingsXmlFile() Can not "
                                 "create %1")
                      .arg(globalFilePath));
}

// Written aside and renamed into place: a failed write keeps the old file.
bool commitFile(QSaveFile &file, const QString &text)
{
    // The text is built with bare line feeds and converted once, as bytes, to Windows line ends.
    QByteArray bytes = text.toUtf8();
    bytes.replace("\n", "\r\n");
    const bool ok = writeAndCommit(file, bytes);
    if (!ok)
        logCannotCreate();
    // Done after a failure too: the next read then parses what is really on disk and does not
    // depend on the stamp having changed.
    forgetCachedFile();
    return ok;
}

// A missing section, or one without children, gives "-1" in both modes. For a missing key in an
// existing section elementsOnly decides: true gives "-1", false gives an empty string. Callers
// that distinguish absent from blank therefore need true.
QString nodeValue(const QString &section, const QString &key, bool elementsOnly)
{
    const ParsedFile parsed = currentFile();
    const auto top = parsed.nodes.constFind(section);
    if (top == parsed.nodes.constEnd() || !top->hasChildNodes)
        return QStringLiteral("-1");
    const auto child = top->children.constFind(key);
    if (child == top->children.constEnd())
        return elementsOnly ? QStringLiteral("-1") : QString();
    if (elementsOnly && !child->isElement)
        return QStringLiteral("-1");
    return child->text;
}

// An element's text as read; "-1" when the file lacks it.
QString nodeText(ElementPath path)
{
    // Goes through getNodeValue(), so the first call of a getter built on this creates or upgrades
    // the file before reading.
    return clsGlobalSettingsXml::getNodeValue(QLatin1String(path.section), QLatin1String(path.name));
}

// Https is the result for "true", a blank, a misspelling or a missing element; plain http takes
// the explicit word "false", in upper or lower case, and is logged at each call.
bool secureValue(ElementPath path)
{
    const QString text = nodeText(path);
    if (text.trimmed().toUpper() == QLatin1String("FALSE")) {
        BXWARNING << "global_config.xml: NIMB" << path.name
                  << "is false, the service is reached over plain http";
        return false;
    }
    return true;
}

// A text setting; empty when the file lacks it.
QString textValue(ElementPath path)
{
    const QString text = nodeText(path);
    // Both signs of absence end alike: "-1" is turned into an empty string, and a key missing from
    // an existing section is empty already. Other text is returned with its blanks, so callers
    // that need it without them trim it themselves.
    return text.trimmed() == QLatin1String("-1") ? QString() : text;
}

bool trueValue(ElementPath path)
{
    return isTrueText(nodeText(path));
}

// The common switch is asked first and overrules the single ones; when it is off an alert shows
// unless its own element says "false".
bool alertValue(ElementPath path)
{
    if (clsGlobalSettingsXml::getDisableAllMessageAlerts())
        return false;
    return isNotFalseText(nodeText(path));
}

} // namespace

clsGlobalSettingsXml::clsGlobalSettingsXml(QObject *parent) : QObject(parent) {}

QString clsGlobalSettingsXml::displayName()
{
    return QStringLiteral("Ballotix Vintaro");
}

QString clsGlobalSettingsXml::defaultWsHost()
{
    return QStringLiteral("api.nimb.orvelle.example");
}

QString clsGlobalSettingsXml::defaultSearchHost()
{
    return QStringLiteral("search.nimb.orvelle.example");
}

QString clsGlobalSettingsXml::defaultRegistrationHost()
{
    return QStringLiteral("registration.orvelle.example");
}

QString clsGlobalSettingsXml::defaultRegistrationToken()
{
    return QStringLiteral("B7x2Vn4Qk9Lm3Rt8");
}

QString clsGlobalSettingsXml::defaultEventBeaconHost()
{
    return QStringLiteral("analytics.orvelle.example");
}

QString clsGlobalSettingsXml::defaultInstitutionRequestHost()
{
    return QStringLiteral("www.orvelle.example");
}

QString clsGlobalSettingsXml::defaultUpdateHost()
{
    return QStringLiteral("updates.orvelle.example");
}

QString clsGlobalSettingsXml::defaultLearnMoreHyperlink()
{
    return QStringLiteral("https://www.orvelle.example/instructor-registration");
}

// ---- Reading ----

QString clsGlobalSettingsXml::getNodeValue(QString section, QString key)
{
    // Checked once without the lock and once with it: later reads stay cheap, and a thread that
    // waited for the lock finds the work done and does not repeat it.
    if (!firstRead.load()) {
        QMutexLocker lock(&firstReadMutex);
        if (!firstRead.load()) {
            if (QFile::exists(globalFilePath)) {
                // The older poll file's presence comes before the build number: it forces a
                // rewrite even when the global file is of this build, as its switches have to be
                // moved.
                if (QFile::exists(pollFilePath))
                    upgradeFromPollConfig();
                else
                    upgradeGlobalSettingsXmlFile();
            } else {
                createDefaultGlobalSettingsXmlFile();
            }
            // Set last, so other threads wait at the mutex until the file is in order. It is also
            // set when writing failed, so a read-only folder is not tried again at every read.
            firstRead.store(true);
        }
    }
    return nodeValue(section, key, false);
}

// Leaves out the first-read step, and must do so: the rewriters call it while getNodeValue() holds
// firstReadMutex, and taking that mutex a second time in the same thread would hang.
QString clsGlobalSettingsXml::getNodeValueOnly(QString section, QString key)
{
    const QString value = nodeValue(section, key, true);
    BXDEBUG << currentFile().documentElement << section << key;
    return value;
}

QString clsGlobalSettingsXml::getBuild()
{
    const ParsedFile parsed = currentFile();
    const auto build = parsed.nodes.constFind(buildElement);
    // A file without the element counts as build "0". That differs from the running build, "133",
    // so upgradeGlobalSettingsXmlFile() rewrites it.
    if (build == parsed.nodes.constEnd() || !build->isElement)
        return QStringLiteral("0");
    return build->text;
}

bool clsGlobalSettingsXml::getNimbEnabled()
{
    return trueValue(element::enabled);
}

bool clsGlobalSettingsXml::getWsSecure()
{
    return secureValue(element::wsSecure);
}

bool clsGlobalSettingsXml::getSearchSecure()
{
    return secureValue(element::searchSecure);
}

bool clsGlobalSettingsXml::getRegistrationSecure()
{
    return secureValue(element::registrationSecure);
}

bool clsGlobalSettingsXml::getInstructorRegistrationSecure()
{
    return secureValue(element::instructorRegistrationSecure);
}

bool clsGlobalSettingsXml::getEventBeaconSecure()
{
    return secureValue(element::eventBeaconSecure);
}

QString clsGlobalSettingsXml::getWsHost()
{
    return textValue(element::wsHost);
}

QString clsGlobalSettingsXml::getSearchHost()
{
    return textValue(element::searchHost);
}

QString clsGlobalSettingsXml::getRegistrationHost()
{
    return textValue(element::registrationHost);
}

QString clsGlobalSettingsXml::getInstructorRegistrationHost()
{
    return textValue(element::instructorRegistrationHost);
}

QString clsGlobalSettingsXml::getEventBeaconHost()
{
    return textValue(element::eventBeaconHost);
}

// Values outside 500 to 60000 ms are not moved to the nearest limit but replaced by 2000: "499"
// and "60001" give 2000, "60000" stays. toUInt() also fails on "-1" and on blank text, which leads
// to the same default.
int clsGlobalSettingsXml::getVotePollingCycle()
{
    bool ok = false;
    const uint cycle = nodeText(element::votePollingCycle).toUInt(&ok);
    if (ok && cycle >= 500 && cycle <= 60000)
        return int(cycle);
    return 2000;
}

bool clsGlobalSettingsXml::getShowBlockedStudent()
{
    return isNotFalseText(nodeText(element::showBlockedStudent));
}

bool clsGlobalSettingsXml::getHeartbeat()
{
    return !trueValue(element::heartbeat);
}

bool clsGlobalSettingsXml::getCheckFreqInUse()
{
    return trueValue(element::checkFreqInUse);
}

bool clsGlobalSettingsXml::getMcOnly()
{
    return trueValue(element::mcOnly);
}

bool clsGlobalSettingsXml::getMobileTab()
{
    return trueValue(element::mobileTab);
}

bool clsGlobalSettingsXml::getSppOneMcQuestion()
{
    return trueValue(element::sppOneMcQuestion);
}

bool clsGlobalSettingsXml::getUseSeedData()
{
    return trueValue(element::useSeedData);
}

unsigned clsGlobalSettingsXml::getSeedCms()
{
    const unsigned type = lmsTypeOfCode(nodeText(element::CMS));
    return type ? type : unsigned(LMSGeneral);
}

// Accepts a number from 1 to 4 or one of four words, in upper or lower case: "enmFor15Seconds"
// gives 2, "3" gives 3. Blank, missing, unknown or out of range, such as "5", gives 0.
unsigned clsGlobalSettingsXml::getSeedFrequencyAlert()
{
    const QString text = nodeText(element::frequencyAlert).trimmed();
    if (text.isEmpty())
        return 0;
    if (text.startsWith(QLatin1String("enm"), Qt::CaseInsensitive)) {
        const QString upper = text.toUpper();
        if (upper == QLatin1String("ENMNOTATALL"))
            return 4;
        if (upper == QLatin1String("ENMFOR5SECONDS"))
            return 3;
        if (upper == QLatin1String("ENMFOR15SECONDS"))
            return 2;
        if (upper == QLatin1String("ENMFOR30SECONDS"))
            return 1;
        return 0;
    }
    if (text == QLatin1String("1") || text == QLatin1String("2") || text == QLatin1String("3") ||
        text == QLatin1String("4"))
        return text.toUInt();
    return 0;
}

QString clsGlobalSettingsXml::getSeedWebCode()
{
    const QString text = nodeText(element::webCode);
    return text.trimmed().isEmpty() ? QString() : text;
}

bool clsGlobalSettingsXml::getDisableAllMessageAlerts()
{
    return trueValue(element::disableAllMessageAlerts);
}

bool clsGlobalSettingsXml::getShowLMSSyncWarningAlert()
{
    return alertValue(element::showLMSSyncWarningAlert);
}

bool clsGlobalSettingsXml::getShowGBRosterNotFoundAlert()
{
    return alertValue(element::showGBRosterNotFoundAlert);
}

bool clsGlobalSettingsXml::getShowGBSettingAlert()
{
    return alertValue(element::showGBSettingAlert);
}

bool clsGlobalSettingsXml::getShowSettingsRosterNotFoundAlert()
{
    return alertValue(element::showSettingsRosterNotFoundAlert);
}

bool clsGlobalSettingsXml::getGradeUploadUseSessionNameOnly()
{
    return trueValue(element::gradeUploadUseSessionNameOnly);
}

bool clsGlobalSettingsXml::getGradeUploadTails()
{
    return trueValue(element::gradeUploadTails);
}

QString clsGlobalSettingsXml::getD2LApplicationId()
{
    // Trimmed, so that blanks or line breaks left around the value in the file do not become part
    // of the identifier.
    return textValue(element::d2lApplicationId).trimmed();
}

QString clsGlobalSettingsXml::getD2LApplicationKey()
{
    return textValue(element::d2lApplicationKey).trimmed();
}

bool clsGlobalSettingsXml::getFillSISID()
{
    return trueValue(element::fillSISID);
}

QString clsGlobalSettingsXml::getInstitutionRequestHost()
{
    const QString host = textValue(element::institutionRequestHost).trimmed();
    // A blank or missing host is replaced here, so callers get a name that is not empty.
    return host.isEmpty() ? defaultInstitutionRequestHost() : host;
}

QString clsGlobalSettingsXml::getUpdateHost()
{
    const QString host = textValue(element::updateHost).trimmed();
    return host.isEmpty() ? defaultUpdateHost() : host;
}

QString clsGlobalSettingsXml::getUpdatePublicKey()
{
    // Empty when none is set, and not replaced by a default: there is no built-in key, and by the
    // comment written into the file a blank refuses every update.
    return textValue(element::updatePublicKey).trimmed();
}

QString clsGlobalSettingsXml::getCanvasClientId()
{
    return textValue(element::canvasClientId).trimmed();
}

QString clsGlobalSettingsXml::getCanvasClientSecret()
{
    return textValue(element::canvasClientSecret).trimmed();
}

// Reads through textOf() and so past the first-read step: this call does not create or upgrade the
// file. A link set to blank in the file stays blank.
QString clsGlobalSettingsXml::getLearnMoreHyperlink()
{
    // A missing element gives its default, defaultLearnMoreHyperlink().
    return textOf(element::learnMoreHyperlink);
}

QString clsGlobalSettingsXml::getRegistrationAccessToken()
{
    return textValue(element::registrationAccessToken).trimmed();
}

QString clsGlobalSettingsXml::getLaunchAccessToken()
{
    return textValue(element::launchAccessToken).trimmed();
}

// ---- Text getters of the rewriters ----

QString clsGlobalSettingsXml::getNimbEnabledText()
{
    // The text getters from here on return what the file holds, or the table default, without
    // interpreting it. They must keep to textOf() and not nodeText(), since they may run inside
    // the first-read step, where the mutex is held.
    return textOf(element::enabled);
}
QString clsGlobalSettingsXml::getWsSecureText()
{
    return textOf(element::wsSecure);
}
QString clsGlobalSettingsXml::getWsHostText()
{
    return textOf(element::wsHost);
}
QString clsGlobalSettingsXml::getVotePollingCycleText()
{
    return textOf(element::votePollingCycle);
}
QString clsGlobalSettingsXml::getSearchSecureText()
{
    return textOf(element::searchSecure);
}
QString clsGlobalSettingsXml::getSearchHostText()
{
    return textOf(element::searchHost);
}
QString clsGlobalSettingsXml::getRegistrationSecureText()
{
    return textOf(element::registrationSecure);
}
QString clsGlobalSettingsXml::getRegistrationHostText()
{
    return textOf(element::registrationHost);
}
QString clsGlobalSettingsXml::getInstructorRegistrationSecureText()
{
    return textOf(element::instructorRegistrationSecure);
}
QString clsGlobalSettingsXml::getInstructorRegistrationHostText()
{
    return textOf(element::instructorRegistrationHost);
}
QString clsGlobalSettingsXml::getEventBeaconSecureText()
{
    return textOf(element::eventBeaconSecure);
}
QString clsGlobalSettingsXml::getEventBeaconHostText()
{
    return textOf(element::eventBeaconHost);
}
QString clsGlobalSettingsXml::getCheckFreqInUseText()
{
    return textOf(element::checkFreqInUse);
}
QString clsGlobalSettingsXml::getMcOnlyText()
{
    return textOf(element::mcOnly);
}
QString clsGlobalSettingsXml::getSppOneMcQuestionText()
{
    return textOf(element::sppOneMcQuestion);
}
QString clsGlobalSettingsXml::getMobileTabText()
{
    return textOf(element::mobileTab);
}
QString clsGlobalSettingsXml::getUseSeedDataText()
{
    return textOf(element::useSeedData);
}
QString clsGlobalSettingsXml::getSeedCmsText()
{
    return textOf(element::CMS);
}
QString clsGlobalSettingsXml::getSeedFrequencyAlertText()
{
    return textOf(element::frequencyAlert);
}
QString clsGlobalSettingsXml::getSeedWebCodeText()
{
    return textOf(element::webCode);
}
QString clsGlobalSettingsXml::getDisableAllMessageAlertsText()
{
    return textOf(element::disableAllMessageAlerts);
}
QString clsGlobalSettingsXml::getShowLMSSyncWarningAlertText()
{
    const QString text = textOf(element::showLMSSyncWarningAlert);
    // The one text getter that also replaces a blank: an empty element is rewritten as "false".
    return text.isEmpty() ? spec(element::showLMSSyncWarningAlert).defaultText : text;
}
QString clsGlobalSettingsXml::getShowGBRosterNotFoundAlertText()
{
    return textOf(element::showGBRosterNotFoundAlert);
}
QString clsGlobalSettingsXml::getShowGBSettingAlertText()
{
    return textOf(element::showGBSettingAlert);
}
QString clsGlobalSettingsXml::getShowSettingsRosterNotFoundAlertText()
{
    return textOf(element::showSettingsRosterNotFoundAlert);
}
QString clsGlobalSettingsXml::getGradeUploadUseSessionNameOnlyText()
{
    return textOf(element::gradeUploadUseSessionNameOnly);
}
QString clsGlobalSettingsXml::getGradeUploadTailsText()
{
    return textOf(element::gradeUploadTails);
}
QString clsGlobalSettingsXml::getFillSISIDText()
{
    return textOf(element::fillSISID);
}

// ---- Writing ----

bool clsGlobalSettingsXml::createDefaultGlobalSettingsXmlFile()
{
    ensureResourcesFolder();
    QSaveFile file(globalFilePath);
    // Opened before the poll file is touched: takeOverPollFile() retires that file, so with no way
    // to write the new one its switches must stay where they are.
    if (!file.open(QIODevice::WriteOnly)) {
        logCannotCreate();
        return true;
    }
    PollSwitches switches = modelSwitches();
    takeOverPollFile(switches);
    const QString text = buildFile(false, [&](const ElementSpec &e) -> QString {
        if (isPollElement(e))
            return pollText(switches, e);
        return e.defaultText;
    });
    commitFile(file, text);
    return true;
}

// Every value of the file is kept; the older poll file's switches, where it
// sets them, replace those of the "Poll" section.
void clsGlobalSettingsXml::upgradeFromPollConfig()
{
    ensureResourcesFolder();
    const QHash<QString, QString> texts = fileTexts();
    PollSwitches switches = switchesOf(texts);

    QSaveFile file(globalFilePath);
    if (!file.open(QIODevice::WriteOnly)) {
        logCannotCreate();
        return;
    }
    // Applied once here for the case that the poll file cannot be opened; if it can,
    // takeOverPollFile() applies the merged switches again.
    applySwitches(switches);
    takeOverPollFile(switches);
    const QString text = buildFile(true, [&](const ElementSpec &e) -> QString {
        // These are written anew as "true" or "false", so a "True" or a blank in the old file is
        // normalised; other elements get their text from fileTexts().
        if (isPollElement(e))
            return pollText(switches, e);
        return texts.value(pathOf(e.path));
    });
    commitFile(file, text);
}

bool clsGlobalSettingsXml::upgradeGlobalSettingsXmlFile()
{
    ensureResourcesFolder();
    // Same build: nothing is rewritten, and the model keeps its switches as they are.
    if (getBuild() == buildNumber())
        return true;
    const QHash<QString, QString> texts = fileTexts();
    PollSwitches switches = switchesOf(texts);
    applySwitches(switches);

    QSaveFile file(globalFilePath);
    if (!file.open(QIODevice::WriteOnly)) {
        logCannotCreate();
        return false;
    }
    const QString text =
        buildFile(true, [&](const ElementSpec &e) -> QString { return texts.value(pathOf(e.path)); });
    return commitFile(file, text);
}

// Renames the file in its folder by putting an "x" in front: "poll_config.xml" becomes
// "xpoll_config.xml". With the old name gone, the next start takes the
// upgradeGlobalSettingsXmlFile() branch in getNodeValue().
void clsGlobalSettingsXml::retirePollConfigFile(QString path)
{
    const QFileInfo info(path);
    const QString target = info.absolutePath() + QStringLiteral("/x") + info.fileName();
    // QFile::rename() does not overwrite, so an earlier retired file has to go first.
    if (QFile::exists(target))
        QFile::remove(target);
    QFile::rename(path, target);
}

bool clsGlobalSettingsXml::createResourcesFolderStructure(QDir parent, QDir resources)
{
    if (resources.exists())
        return true;
    // Creates the folder by its fixed name inside parent; resources is used for the test above
    // only, so the two arguments have to describe the same place.
    if (!parent.mkdir(QStringLiteral("Resources"))) {
        writeErrorLog(
            QtFatalMsg,
            QStringLiteral("clsGlobalSettingsXml::createResourcesFolderStructure(): Ops: failed to create "
                           "Resource folder"));
        return false;
    }
    return true;
}

// Call it before the first read. Creating the default file takes the model's switches, and an
// upgrade writes the file's switches into the model; with none registered, a new file gets the
// class defaults and an upgrade changes the file alone.
void clsGlobalSettingsXml::setSettings(BallotixSettings *settings)
{
    registeredModel = settings;
}

// Registered before the first read, its build number is the one written and compared; the pointer
// is guarded and not owned.
void clsGlobalSettingsXml::setVariables(BallotixVariables *variables)
{
    registeredVariables = variables;
}

BallotixSettings *clsGlobalSettingsXml::registeredSettings()
{
    return registeredModel;
}

bool clsGlobalSettingsXml::isFirstReadDone()
{
    return firstRead.load();
}

void clsGlobalSettingsXml::resetFirstRead()
{
    // The same lock as in getNodeValue(), so the flag is not reset in the middle of a running
    // check. The next read checks the file anew, including its build and the older poll file.
    QMutexLocker lock(&firstReadMutex);
    firstRead.store(false);
    forgetCachedFile();
}
