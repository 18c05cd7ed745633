#pragma once

#include "polling/screenshot/iscreenshot.h"

#include <QImage>
#include <QPointer>
#include <QThreadPool>

class QMessageBox;
class QScreen;

// Takes every capture on the GUI thread and writes each file on a worker of
// its own pool, so a capture returns at once. The pool is drained before the
// taker goes away, so no file is left half written at exit. A file that
// cannot be written only warns: the class goes on.
class Screenshot : public IScreenshot
{
    Q_OBJECT
public:
    Screenshot(BallotixSettings *settings, VoteSessionStack *stack, QObject *parent = nullptr);
    ~Screenshot() override;

    // The file of one picture, or empty when the names would leave the
    // course's "Images" folder. A demographic question's identifier keeps
    // only [A-Za-z0-9_-].
    static QString fileName(const QString &coursePath, const QString &sessionName, ShotType type,
                            unsigned int questionNumber, int whichDemographics,
                            const DemographicsQuestion &question);
    // Writes one picture; runs on a worker. False when it could not be
    // written (an empty course path writes nothing and is no failure).
    static bool saveScreenshot(const QString &coursePath, const QString &sessionName, const QImage &picture,
                               ShotType type, unsigned int questionNumber, int whichDemographics,
                               const DemographicsQuestion &question, QString *writtenName = nullptr);
    // The screen number of the window among the application's screens, -1
    // when it is on none.
    static int screenNumberOf(QWidget *window);

    // Blocks until every started write has ended (tests, exit).
    void waitForWrites();
    QMessageBox *failureBox() const { return box; }

public slots:
    bool takeScreenshotOnStart(QWidget *window, bool freqAlertShown, int &screenNumber) override;
    void takeScreenshotOnStartFromStoredData(QWidget *window) override;
    void takeScreenshotChartWindow(QWidget *window) override;
    void takeScreenshotChartWindowAndCopyPredefinedSppScreenshot(QMap<int, QWidget *> chartMap) override;
    void takeScreenshotChartWindowAfterApplyDemographics(QWidget *window, VoteSessionID sessionId,
                                                         int whichDemographics,
                                                         DemographicsQuestion demographicsQuestion) override;

signals:
    // From a worker, delivered queued to the GUI thread.
    void saveFailed(QString fileName);
    // Each file written, for whoever waits on one.
    void saved(QString fileName);

private slots:
    void warnSaveFailed(QString fileName);

private:
    QScreen *chooseScreen(QWidget *window, int *number) const;
    QPixmap captureScreen(QWidget *window);
    QImage grabChart(QWidget *window) const;
    // The question number a chart of the given session is filed under, 0
    // when it has none (demographic, self-paced or no session).
    unsigned int chartNumber(unsigned int sessionId) const;
    void startWrite(const QString &course, const QString &session, const QImage &picture, ShotType type,
                    unsigned int number, int whichDemographics = 0,
                    const DemographicsQuestion &question = DemographicsQuestion());

    QThreadPool pool;
    QPointer<QMessageBox> box;
};
