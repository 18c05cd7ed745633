/*
 * Turns the bytes of an update description into fields in a single pass, done wholly in the
 * constructor. Its loop hands each start element to parseElement, which may pull more tokens from
 * the same reader through readText, so both move one shared position. Once the loop ends, the text
 * is decoded and an offer without a proper hash is made invalid. The version comparisons at the
 * end use no parsed state.
 */
#include "updater/updatexmlparser.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>
#include <optional>

UpdateXmlParser::UpdateXmlParser(const QByteArray *data, BallotixVariables *variables, QObject *parent)
    : QObject(parent), variables(variables)
{
    bytes = data ? *data : QByteArray();
    reader.addData(bytes);
    reader.setNamespaceProcessing(false);
    // Leaving at the end of "build" keeps whatever follows it from setting a field or raising an
    // error.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            parseElement();
        else if (reader.isEndElement() && reader.name() == QLatin1String("build"))
            break;
    }
    valid = !reader.hasError();
    // The reader found the encoding (declaration or byte-order mark); the
    // text follows it.
    QTextCodec *codec = QTextCodec::codecForName(reader.documentEncoding().toLatin1());
    // Without an encoding name known to Qt, a byte-order mark decides, and UTF-8 when there is
    // none.
    if (!codec)
        codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"));
    text = codec->toUnicode(bytes);
    // An offer must say what the package's bytes are; without it nothing
    // downloaded could be checked.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    // The hash is demanded only of an offer; a description that offers nothing stays valid without
    // one.
    if (valid && available && !hex.match(sha256).hasMatch()) {
        BXDEBUG << "update description refused: no package hash for this operating system";
        valid = false;
    }
    // fileSha256 gives lower-case digits, so the two can be compared as plain text.
    sha256 = sha256.toLower();
}

QString UpdateXmlParser::readText()
{
    // Each text token replaces the one before, and the end element is consumed too. An empty
    // element gives an empty string.
    QString value;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters())
            value = reader.text().toString();
        else if (reader.isEndElement())
            break;
    }
    return value;
}

void UpdateXmlParser::parseElement()
{
    // This refers into the reader's own storage and holds only until the next token, so no branch
    // may use it after readText.
    const QStringRef name = reader.name();
    if (name == QLatin1String("framework")) {
        framework = readText();
        BXDEBUG << "Framework element" << framework;
    } else if (name == QLatin1String("version")) {
        version = readText();
        BXDEBUG << "Version element" << version;
    } else if (name == QLatin1String("date")) {
        date = readText();
        BXDEBUG << "Date element" << date;
    } else if (name == QLatin1String("preamble")) {
        preamble = readText();
        BXDEBUG << "Preamble element" << preamble;
    } else if (name == QLatin1String("download")) {
        BXDEBUG << "Download element";
        // Nothing nested in "download" reaches the fields, not even a "url".
        reader.skipCurrentElement();
    } else if (name == QLatin1String("url")) {
        BXDEBUG << "Url element";
        const QXmlStreamAttributes attributes = reader.attributes();
        // Tested before the system is compared, so an entry for another system also marks the
        // update as available. That entry sets no hash, and the constructor then refuses the
        // description unless this system has its own entry.
        if (attributes.value(QLatin1String("available")) == QLatin1String("1"))
            available = true;
        const QString os = attributes.value(QLatin1String("os")).toString();
        if (!variables || os != variables->osId)
            return;
        BXDEBUG << "operating system:" << os;
        sizekB = attributes.value(QLatin1String("sizekB")).toString();
        packageSizekB = attributes.value(QLatin1String("packageSizekB")).toString();
        sha256 = attributes.value(QLatin1String("sha256")).toString();
        url = readText();
        // The query is cut first so that a slash in it does not count: "a/pkg.zip?x=1/2" gives
        // "a/pkg.zip", then "pkg.zip".
        packageFileName = url.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
    } else if (name == QLatin1String("noUpdate")) {
        // Withdraws an offer made by an earlier "url"; one that comes later would set it again.
        available = false;
    }
}

int UpdateXmlParser::getSizekB() const
{
    // Missing, non-numeric or overflowing text gives 0.
    return sizekB.toInt(nullptr, 10);
}

int UpdateXmlParser::getPackageSizekB() const
{
    return packageSizekB.toInt(nullptr, 10);
}

QString UpdateXmlParser::getSizeMB() const
{
    // Counts 1000 kB to the MB: "12340" gives "12.34".
    return QString::number(sizekB.toInt(nullptr, 10) / 1000.0, 'f', 2);
}

QString UpdateXmlParser::getDate() const
{
    const QStringList parts = date.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return date;
    // Year-month-day is turned round into day, month and year digits without separators; text that
    // yields no valid day is returned as it came.
    const QDate day = QLocale().toDate(parts[2] + parts[1] + parts[0], QStringLiteral("ddMMyyyy"));
    return day.isValid() ? QLocale().toString(day, QLocale::ShortFormat) : date;
}

namespace {

// The numbers of a version text, missing parts counting as 0; false when a
// part is not a number.
bool versionNumbers(const QString &version, QList<qulonglong> *parts)
{
    bool ok = !version.trimmed().isEmpty();
    for (const QString &part : version.trimmed().split(QLatin1Char('.'))) {
        // An empty part, as in "7..1", or one too large for 64 bits is no number and spoils the
        // whole version.
        bool isNumber = false;
        *parts << part.toULongLong(&isNumber, 10);
        ok = ok && isNumber;
    }
    return ok;
}

// -1, 0 or 1 as a is before, equal to or after b; nullopt when either is no
// version.
std::optional<int> compareVersions(const QString &a, const QString &b)
{
    QList<qulonglong> x, y;
    if (!versionNumbers(a, &x) || !versionNumbers(b, &y))
        return std::nullopt;
    // The first difference decides: for "3.1" and "3.0.9" it is 1 against 0 at index 1, so the 9
    // is not looked at.
    for (int i = 0; i < std::max(x.size(), y.size()); ++i)
        if (x.value(i, 0) != y.value(i, 0))
            return x.value(i, 0) > y.value(i, 0) ? 1 : -1;
    return 0;
}

} // namespace

bool UpdateXmlParser::isNewerVersion(const QString &offered, const QString &running)
{
    return compareVersions(offered, running).value_or(0) > 0;
}

bool UpdateXmlParser::isSameVersion(const QString &a, const QString &b)
{
    // An empty optional never equals 0, so two unreadable versions are not the same, even with
    // identical text.
    return compareVersions(a, b) == 0;
}
