#pragma once

#include "engine/vote/ivoteconstants.h"
#include "polling/lcd/ilcdscreenmessage.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <utility>
#include <vector>

class BallotixSettings;
class Controller;
class IVoteSessionStack;
class QTimer;
class VoteTimer;

// The base station's two 16-character lines while a question is polled: the
// timer and the vote count on line 1, the running results on line 2, worked
// out once a second from the current session's tally and sent to every vote
// source. GUI thread only.
class LCDScreenMessage : public QObject, public ILCDScreenMessage
{
    Q_OBJECT
public:
    // None is owned.
    LCDScreenMessage(BallotixSettings *settings, Controller *controller, IVoteSessionStack *stack,
                     VoteTimer *voteTimer);
    ~LCDScreenMessage() override;

    // One tick a second until stop().
    void start() override;
    void stop() override;

    void callbackMC(QString &line1, QString &line2);
    void callbackNUAN(QString &line1, QString &line2, IVoteConstants::VoteMode mode, bool refresh);
    void callbackQUIZ(QString &line1, QString &line2, IVoteConstants::VoteMode mode, bool refresh);
    void orderVoteSummary(const QMap<QString, int> &counts, std::vector<std::pair<int, QString>> &summary);

    bool isActive() const;

public slots:
    void callback();

private:
    BallotixSettings *settings;
    Controller *controller;
    IVoteSessionStack *stack;
    VoteTimer *voteTimer;
    QTimer *timer;
    bool votingActive = false;
    bool showing = false;
    bool wasActive = false;
    QString idleTimeText = QStringLiteral("--:--");
    int displayCounter = 0;
    bool showNumbers = false;
    int tickCounter = 0;
    // The tally of the tick in progress.
    class TotalAnswers *tally = nullptr;

    static const QString avgCompletionText;
};
