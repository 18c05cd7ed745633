#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

// What polling control and the charts read of a course's demographics store.
// The store itself is built higher up (src/demographics) and passed in at
// start-up; the lower subsystems see only this interface and its value types.

// One demographic question: seed id, title, description and the captions of
// the answers A to E (an empty caption means the letter is not offered).
struct DemographicsQuestion
{
    QString seedId;
    QString title;
    QString description;
    QStringList captions; // A to E

    QString caption(int letterIndex) const { return captions.value(letterIndex); }
};
Q_DECLARE_METATYPE(DemographicsQuestion)

// One remote's stored answer to a demographic question.
struct DemographicsResponse
{
    QString questionId;
    QString remoteId;
    QString vote; // the remote's answer letter
    QString firstVote;
    int attempts = 0;
    double score = 0.0;
    double totalScore = 0.0;
    QString voteTime;
    QString firstVoteTime;
    QString title;
    QString description;
    QStringList captions; // A to E
};

class IDemographicsSettings
{
public:
    virtual ~IDemographicsSettings();

    // The selected questions; every key of settings gets the course's stored
    // value of that name (trimmed), or an empty text when none is stored.
    virtual QList<DemographicsQuestion> getSelectedQuestions(QMap<QString, QString> &settings) = 0;

    // The course's questions that are not deleted, in the store's order;
    // their 1-based positions are the demographic question numbers.
    virtual QList<DemographicsQuestion> getAllQuestions() = 0;
    // The stored responses to the question with this seed id; empty when
    // nobody has answered.
    virtual QList<DemographicsResponse> getResponses(const QString &seedId) = 0;

    // Imports the course's older demographics file once (an empty folder
    // means the current course); a store without such a file keeps this default.
    virtual void portFromXmlToDatabase(const QString &courseFolder);
};
