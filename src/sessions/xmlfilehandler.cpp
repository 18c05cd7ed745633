/*
 * Applies XSLT stylesheets to session XML and supplies the stylesheets that edit it. Both apply
 * functions go through run, which hands the work to StylesheetRunner and turns its outcome into a
 * Result code. The built-in stylesheets copy the document and override only what they change. Some
 * hold %1 and %2, which must be filled in before the text is run, while the removal of a remote
 * takes its IDs as variables.
 */
#include "sessions/xmlfilehandler.h"

#include "core/logs.h"
#include "sessions/xslt/stylesheetrunner.h"

#include <QException>
#include <QFile>
#include <QTextStream>

// A file that can't be opened gives a null string. So does an exception, because text is set only
// after the whole file has been read. isEmpty therefore can't tell a failure from an empty file.
QString XmlFileHandler::ReadFileToString(const QString &path)
{
    QString text;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        QTextStream stream(&file);
        // Session files are written as UTF-8 whatever the locale.
        stream.setCodec("UTF-8");
        text = stream.readAll();
    } catch (int number) {
        BXDEBUG << "FM Exception with the number:  " << number;
    } catch (const QException &e) {
        BXDEBUG << "FM" << e.what();
    } catch (...) {
        BXDEBUG << "FM Unhandled exception";
    }
    return text;
}

int XmlFileHandler::applyTemplate_xsl_xml_FromStringFile(const QString stylesheet, QString xmlPath,
                                                         QString &result, const Variables &variables)
{
    return run(stylesheet, &xmlPath, nullptr, result, variables);
}

int XmlFileHandler::applyTemplate_xsl_xml_FromStrings(const QString stylesheet, QString xml, QString &result,
                                                      const Variables &variables)
{
    return run(stylesheet, nullptr, &xml, result, variables);
}

// The public functions each pass one of xmlPath and xml and leave the other null. An invalid
// stylesheet leaves result untouched, but a failed evaluation overwrites it, so the return code
// has to be checked before result is used.
int XmlFileHandler::run(const QString &stylesheet, const QString *xmlPath, const QString *xml,
                        QString &result, const Variables &variables)
{
    BXDEBUG << "XmlFileHandler: stylesheet" << stylesheet;
    QString messages;
    const StylesheetRunner::Outcome outcome =
        StylesheetRunner::run(stylesheet.toUtf8(), xmlPath ? *xmlPath : QString(),
                              xml ? xml->toUtf8() : QByteArray(), variables, result, messages);
    switch (outcome) {
    case StylesheetRunner::Done:
        return Success;
    case StylesheetRunner::InvalidStylesheet:
        BXDEBUG << "XmlFileHandler: invalid stylesheet:" << messages;
        return InvalidQuery;
    case StylesheetRunner::EvaluationFailed:
        break;
    }
    BXDEBUG << "XmlFileHandler: evaluation failed:" << messages;
    return EvaluationFailed;
}

namespace {

// Copies whatever no other template claims. Its patterns have the low default priority of -0.5,
// while a path or predicate has 0.5, so the edits win wherever they stand in the stylesheet.
const char *const identityTemplate = "<xsl:template match=\"@*|node()\">"
                                     "<xsl:copy><xsl:apply-templates select=\"@*|node()\"/></xsl:copy>"
                                     "</xsl:template>\n";

// Leaves the stylesheet element open: the user appends its templates and then footer.
// Whitespace-only text is stripped on input, so indenting the output doesn't add to the old
// layout.
QString header()
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
               "<xsl:output method=\"xml\" indent=\"yes\"/>\n"
               "<xsl:strip-space elements=\"*\"/>\n") +
           QLatin1String(identityTemplate);
}

const char *const footer = "</xsl:stylesheet>\n";

} // namespace

QString XmlFileHandler::getBuiltInStylesheet(QString name)
{
    // Names match without regard to case, and an unknown one gives a null string.
    if (name.compare(QLatin1String("XSLT_For_RecalcMinrep"), Qt::CaseInsensitive) == 0)
        return getRecalcMinrepStylesheet();
    if (name.compare(QLatin1String("XSLT_For_SignificantCharacters"), Qt::CaseInsensitive) == 0)
        return getSignificantCharactersStylesheet();
    if (name.compare(QLatin1String("RemoveClickerQuestion.xslt"), Qt::CaseInsensitive) == 0)
        return getRemoveClickerStylesheet();
    return QString();
}

// With 3 and Y filled in, the question whose idx is 3 loses any old isDel and gets a new one of Y.
// The attribute is written ahead of the children because XSLT allows no attribute after child
// nodes. Without header, whitespace is kept.
QString XmlFileHandler::getMarkQuestionStylesheet()
{
    // The question is rebuilt rather than its isDel attribute matched, so a
    // question written without the mark gets one.
    return QStringLiteral(
               "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n") +
           QLatin1String(identityTemplate) +
           QStringLiteral("<xsl:template match=\"ssn/p[number(@idx) = %1]\">"
                          "<xsl:copy>"
                          "<xsl:apply-templates select=\"@*[name() != 'isDel']\"/>"
                          "<xsl:attribute name=\"isDel\">%2</xsl:attribute>"
                          "<xsl:apply-templates select=\"node()\"/>"
                          "</xsl:copy>"
                          "</xsl:template>\n") +
           QLatin1String(footer);
}

// Recomputes an existing minrep from the number of questions marked N; one without isDel isn't
// counted. For 7 such questions the 75% rule gives floor(21 / 4) = 5, the 50% rule floor(7 / 2) =
// 3 and all but one gives 6. An unknown rule keeps the old value.
QString XmlFileHandler::getRecalcMinrepStylesheet()
{
    return header() +
           QStringLiteral(
               "<xsl:template match=\"ssn/@minrep\">"
               "<xsl:variable name=\"n\" select=\"count(../p[@isDel = 'N'])\"/>"
               "<xsl:variable name=\"rule\" select=\"string(../@MinPart_S)\"/>"
               "<xsl:attribute name=\"minrep\">"
               "<xsl:choose>"
               "<xsl:when test=\"$rule = 'at least 75% of the questions'\">"
               "<xsl:value-of select=\"floor(3 * $n div 4)\"/></xsl:when>"
               "<xsl:when test=\"$rule = 'at least 50% of the questions'\">"
               "<xsl:value-of select=\"floor($n div 2)\"/></xsl:when>"
               "<xsl:when test=\"$rule = '100% of questions'\"><xsl:value-of select=\"$n\"/></xsl:when>"
               "<xsl:when test=\"$rule = 'all but one question'\"><xsl:value-of select=\"$n - "
               "1\"/></xsl:when>"
               "<xsl:when test=\"$rule = 'at least one question'\">1</xsl:when>"
               "<xsl:otherwise><xsl:value-of select=\".\"/></xsl:otherwise>"
               "</xsl:choose>"
               "</xsl:attribute>"
               "</xsl:template>\n") +
           QLatin1String(footer);
}

// Changes a question only if its sig differs from the new count. With 2 characters, the answers
// abcd and ABx both have the key AB: their ans becomes ab and AB, ansO keeps the full answer, and
// respLs gets one respR for AB with respCP 2,0.00. As ansO is preferred over ans, a later run with
// 3 can bring back abc.
QString XmlFileHandler::getSignificantCharactersStylesheet()
{
    // A vote's key: its received answer cut to N characters, upper-cased.
    // Written out in full at every use: the engine mishandles variables in
    // these predicates.
    const QString key = QStringLiteral("upper-case(substring(string((@ansO, @ans)[1]), 1, %2))");
    // Inside a predicate @ans belongs to the vote being tested, so current() is needed to reach
    // the vote the template is working on.
    const QString currentKey =
        QStringLiteral("upper-case(substring(string((current()/@ansO, current()/@ans)[1]), 1, %2))");
    // In group mode only the first vote with a given key writes a respR, since a later one finds
    // an equal preceding sibling. The placeholders are replaced in this middle part alone, before
    // header and footer are joined on.
    return header() +
           QStringLiteral(
               "<xsl:template match=\"ssn/p[number(@idx) = %1 and @sig and number(@sig) != %2]\">"
               "<xsl:copy>"
               "<xsl:for-each select=\"@*\">"
               "<xsl:choose>"
               "<xsl:when test=\"name() = 'sig'\"><xsl:attribute name=\"sig\">%2</xsl:attribute></xsl:when>"
               "<xsl:otherwise><xsl:copy/></xsl:otherwise>"
               "</xsl:choose>"
               "</xsl:for-each>"
               "<xsl:apply-templates select=\"*[not(self::v) and not(self::respLs)]\"/>"
               "<xsl:apply-templates select=\"v\" mode=\"cut\"/>"
               // Remotes that gave no answer form no response.
               "<respLs><xsl:apply-templates select=\"v[KEY != '']\" mode=\"group\">"
               "<xsl:sort select=\"KEY\"/></xsl:apply-templates></respLs>"
               "</xsl:copy>"
               "</xsl:template>\n"
               "<xsl:template match=\"v\" mode=\"cut\">"
               "<xsl:copy>"
               "<xsl:copy-of select=\"@*[not(name() = 'ans' or name() = 'ansO' or name() = 'sig_ans')]\"/>"
               "<xsl:attribute name=\"ansO\"><xsl:value-of select=\"(@ansO, @ans)[1]\"/></xsl:attribute>"
               "<xsl:attribute name=\"ans\"><xsl:value-of select=\"substring(string((@ansO, @ans)[1]), 1, "
               "%2)\"/>"
               "</xsl:attribute>"
               "</xsl:copy>"
               "</xsl:template>\n"
               "<xsl:template match=\"v\" mode=\"group\">"
               "<xsl:if test=\"not(preceding-sibling::v[KEY = CURRENT])\">"
               "<respR respS=\"{KEY}\" respLS=\"{lower-case(KEY)}\" respCP=\"{count(../v[KEY = "
               "CURRENT])},0.00\"/>"
               "</xsl:if>"
               "</xsl:template>\n")
               .replace(QLatin1String("CURRENT"), currentKey)
               .replace(QLatin1String("KEY"), key) +
           QLatin1String(footer);
}

// The empty template writes nothing for a matching vote, in whichever question it stands. The
// parameters are declared at the top level so that the match pattern can see them.
QString XmlFileHandler::getRemoveClickerStylesheet()
{
    QString text = header();
    // Parameters, not spliced text: a remote ID can hold anything.
    text.replace(QLatin1String("<xsl:output"),
                 QLatin1String("<xsl:param name=\"firstId\"/>\n<xsl:param name=\"secondId\"/>\n<xsl:output"));
    return text + QStringLiteral("<xsl:template match=\"ssn/p/v[@id = $firstId or @id = $secondId]\"/>\n") +
           QLatin1String(footer);
}
