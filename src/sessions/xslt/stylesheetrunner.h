#pragma once

#include "sessions/istylesheetrunner.h"

#include <QObject>

// The module's entry: runs stylesheets with Qt's XSLT 2.0 processor.
class StylesheetRunner : public QObject, public IStylesheetRunner
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IStylesheetRunner_iid)
    Q_INTERFACES(IStylesheetRunner)
public:
    Outcome run(const QByteArray &stylesheet, const QString &path, const QByteArray &xml,
                const Parameters &parameters, QString &result, QString &messages) override;
};
