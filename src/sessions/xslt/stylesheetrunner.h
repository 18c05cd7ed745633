#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Runs an XSLT stylesheet with Qt's XSLT 2.0 processor. A run keeps nothing:
// runs on different threads share no state.
class StylesheetRunner
{
public:
    enum Outcome { Done, InvalidStylesheet, EvaluationFailed };
    using Parameters = QHash<QString, QString>;

    // Runs stylesheet (UTF-8) over the document at path, or over the text
    // xml (UTF-8) when path is empty; parameters are bound by name
    // (xsl:param). result gets the output, also of a failed evaluation;
    // messages the processor's messages.
    static Outcome run(const QByteArray &stylesheet, const QString &path, const QByteArray &xml,
                       const Parameters &parameters, QString &result, QString &messages);
};
