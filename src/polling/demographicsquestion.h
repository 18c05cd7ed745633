#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// One demographic question as the course's demographics store holds it.
struct DemographicsQuestion
{
    QString seedId;
    QString title;
    QString description;
    QString captionA;
    QString captionB;
    QString captionC;
    QString captionD;
    QString captionE;
};
Q_DECLARE_METATYPE(DemographicsQuestion)

// What polling control reads of the course's demographics store, which
// lives in a higher subsystem and implements this.
class IDemographicsSettings
{
public:
    virtual ~IDemographicsSettings();
    // The selected questions; every key of settings gets the course's stored
    // value of that name (trimmed), or an empty text when none is stored.
    virtual QList<DemographicsQuestion> getSelectedQuestions(QMap<QString, QString> &settings) = 0;
};
