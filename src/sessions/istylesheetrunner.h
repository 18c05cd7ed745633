#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QtPlugin>

// Runs an XSLT stylesheet. The processor is large to load and only the
// session edits need it, so it lives in a module of its own that is loaded
// on the first run. Every virtual is defined in the module; the program
// shares no symbol with it. A run keeps nothing: runs on different threads
// share no state.
class IStylesheetRunner
{
public:
    enum Outcome { Done, InvalidStylesheet, EvaluationFailed };
    using Parameters = QHash<QString, QString>;

    virtual ~IStylesheetRunner() = default;

    // Runs stylesheet (UTF-8) over the document at path, or over the text
    // xml (UTF-8) when path is empty; parameters are bound by name
    // (xsl:param). result gets the output, also of a failed evaluation;
    // messages the processor's messages.
    virtual Outcome run(const QByteArray &stylesheet, const QString &path, const QByteArray &xml,
                        const Parameters &parameters, QString &result, QString &messages) = 0;
};

#define IStylesheetRunner_iid "org.orvelle.ballotix.StylesheetRunner/1"
Q_DECLARE_INTERFACE(IStylesheetRunner, IStylesheetRunner_iid)
