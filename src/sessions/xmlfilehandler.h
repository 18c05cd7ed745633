#pragma once

#include <QHash>
#include <QString>

// Runs XSLT stylesheets held as text over session files or session XML
// text, and holds the built-in stylesheets of the session edits.
class XmlFileHandler
{
public:
    enum Result { Success = 0, InvalidQuery = -100, EvaluationFailed = -101 };

    // Stylesheet parameters bound by name (xsl:param); values never become
    // part of the stylesheet's text.
    using Variables = QHash<QString, QString>;

    static QString ReadFileToString(const QString &path);
    static int applyTemplate_xsl_xml_FromStringFile(const QString stylesheet, QString xmlPath,
                                                    QString &result,
                                                    const Variables &variables = Variables());
    static int applyTemplate_xsl_xml_FromStrings(const QString stylesheet, QString xml, QString &result,
                                                 const Variables &variables = Variables());

    static QString getBuiltInStylesheet(QString name);
    // %1 the question's idx, %2 the mark "Y" or "N".
    static QString getMarkQuestionStylesheet();
    static QString getRecalcMinrepStylesheet();
    // %1 the question's idx, %2 the number of characters kept.
    static QString getSignificantCharactersStylesheet();
    // Parameters "firstId" and "secondId": two forms of the remote's ID.
    static QString getRemoveClickerStylesheet();

private:
    static int run(const QString &stylesheet, const QString *xmlPath, const QString *xml, QString &result,
                   const Variables &variables);
};
