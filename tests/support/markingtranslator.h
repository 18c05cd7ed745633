// A translator that marks every text it translates with "T:", so a test
// sees which texts a language change reached.
#pragma once

#include <QString>
#include <QTranslator>

class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *source, const char * = nullptr, int = -1) const override
    {
        return QStringLiteral("T:") + QString::fromUtf8(source);
    }
};
