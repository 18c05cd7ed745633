/*
 * Compiles a stylesheet and evaluates it over one document: the file when path is given, otherwise
 * the xml bytes. Focus and parameters are set before setQuery, because compiling the stylesheet
 * needs them.
 */
#include "sessions/xslt/stylesheetrunner.h"

#include "sessions/xslt/errorhandler.h"

#include <QBuffer>
#include <QUrl>
#include <QXmlNamePool>
#include <QXmlQuery>

StylesheetRunner::Outcome StylesheetRunner::run(const QByteArray &stylesheet, const QString &path,
                                                const QByteArray &xml, const Parameters &parameters,
                                                QString &result, QString &messages)
{
    // Everything is local to the run: runs on several threads share nothing.
    QByteArray stylesheetBytes = stylesheet;
    QBuffer stylesheetBuffer(&stylesheetBytes);
    stylesheetBuffer.open(QIODevice::ReadOnly);

    QXmlNamePool names;
    QXmlQuery query(QXmlQuery::XSLT20, names);
    ErrorHandler handler;
    query.setMessageHandler(&handler);

    // Declared outside the branch because the evaluation below still reads from them.
    QByteArray xmlBytes;
    QBuffer xmlBuffer(&xmlBytes);
    if (!path.isEmpty()) {
        query.setFocus(QUrl::fromLocalFile(path));
    } else {
        xmlBytes = xml;
        xmlBuffer.open(QIODevice::ReadOnly);
        query.setFocus(&xmlBuffer);
    }
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        query.bindVariable(it.key(), QVariant(it.value()));

    query.setQuery(&stylesheetBuffer, QUrl());
    // Returning here leaves result as the caller passed it, while a failed evaluation still
    // overwrites it below.
    if (!query.isValid()) {
        messages = handler.text();
        return InvalidStylesheet;
    }
    QString output;
    const bool evaluated = query.evaluateTo(&output);
    result = output;
    messages = handler.text();
    return evaluated ? Done : EvaluationFailed;
}
