#pragma once

#include "demographics/ianswerkeyreader.h"

#include <QObject>

// The module's entry: reads answer-key files with Qt's SQLite driver.
class AnswerKeyReader : public QObject, public IAnswerKeyReader
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IAnswerKeyReader_iid)
    Q_INTERFACES(IAnswerKeyReader)
public:
    Outcome read(const QString &path, QList<Row> &rows) override;
};
