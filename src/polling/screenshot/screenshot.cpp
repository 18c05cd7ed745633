/*
 * Captures a screen or a chart widget and leaves the naming and JPEG writing to a thread pool.
 * Every picture goes through startWrite(), whose job calls saveScreenshot() and reports back by
 * signal; a failure ends in warnSaveFailed(). takeScreenshotOnStart() stores the question number,
 * course path and session name that takeScreenshotOnStartFromStoredData() writes under, so it has
 * to run first. The chart methods read course and session afresh. Widgets and pixmaps are handled
 * before the job starts, so the capture methods belong on the GUI thread.
 */
#include "polling/screenshot/screenshot.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/vote/ivotesession.h"
#include "sessions/votesessionstack.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QRunnable>
#include <QScreen>
#include <QWidget>

namespace {

QString shotLetter(IScreenshot::ShotType type)
{
    return type == IScreenshot::Question ? QStringLiteral("Q") : QStringLiteral("C");
}

// Names come from settings and from the course's demographics database:
// nothing in them may reach another folder.
bool isPlainName(const QString &name)
{
    // At least one character is required, so an empty name fails, as does one with a dot or a
    // slash.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(name).hasMatch();
}

} // namespace

Screenshot::Screenshot(BallotixSettings *settings, VoteSessionStack *stack, QObject *parent)
    : IScreenshot(settings, stack, parent)
{
    // Queued because saveFailed is emitted on a pool thread, while the message box has to be
    // created and shown on the GUI thread.
    connect(this, &Screenshot::saveFailed, this, &Screenshot::warnSaveFailed, Qt::QueuedConnection);
}

Screenshot::~Screenshot()
{
    // Jobs hold this pointer and emit its signals, so they must finish before the members are
    // destroyed.
    pool.waitForDone();
    delete box.data();
}

void Screenshot::waitForWrites()
{
    // Blocks until the jobs are done. Their failure warnings are queued and appear only once the
    // event loop runs again.
    pool.waitForDone();
}

// Session S1 and number 4 give Images/S1_Q4.jpg for a question and S1_C4.jpg for a chart. A chart
// split by demographic 2 with seed id {ab-12} gives S1_C4_D2_IDab-12.jpg. An empty result means
// the name was refused.
QString Screenshot::fileName(const QString &course, const QString &session, ShotType type,
                             unsigned int number, int whichDemographics, const DemographicsQuestion &question)
{
    if (!isPlainName(session)) {
        BXWARNING << "Screenshot: session name" << session << "is no plain file name";
        return QString();
    }
    QString name;
    if (type == ChartDemographics) {
        QString id = question.seedId;
        // Unlike the session name, an id with other characters is stripped, not refused.
        id.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
        name = QStringLiteral("%1_%2%3_D%4_ID%5.%6")
                   .arg(session, QStringLiteral("C"))
                   .arg(number)
                   .arg(whichDemographics)
                   .arg(id, QStringLiteral("jpg"));
    } else {
        name = QStringLiteral("%1_%2%3.%4")
                   .arg(session, shotLetter(type))
                   .arg(number)
                   .arg(QStringLiteral("jpg"));
    }
    const QString images = QDir::cleanPath(course + QStringLiteral("/Images"));
    const QString path = QDir::cleanPath(images + QLatin1Char('/') + name);
    // Checked again on the cleaned path, where ".." parts are resolved: the file must lie directly
    // in Images. The trailing slash keeps a sibling folder such as Images2 from matching the
    // prefix.
    if (!path.startsWith(images + QLatin1Char('/')) ||
        path.mid(images.size() + 1).contains(QLatin1Char('/'))) {
        BXWARNING << "Screenshot: refused a picture name outside the Images folder";
        return QString();
    }
    return path;
}

bool Screenshot::saveScreenshot(const QString &course, const QString &session, const QImage &picture,
                                ShotType type, unsigned int number, int whichDemographics,
                                const DemographicsQuestion &question, QString *writtenName)
{
    // Without a course there is nowhere to write, which counts as success. writtenName is then
    // left untouched.
    if (course.isEmpty()) {
        BXDEBUG << "Session Mode";
        return true;
    }
    const QString name = fileName(course, session, type, number, whichDemographics, question);
    // Set before the write, so that a failure can be reported with its path.
    if (writtenName)
        *writtenName = name;
    BXDEBUG << "saveScreenshot() fileName=" << name;
    // The Images folder must already exist, since QImage::save() creates no folders.
    if (!name.isEmpty() && picture.save(name, "jpg")) {
        BXDEBUG << "saveScreenshot() succeeded to save screen shot picture";
        return true;
    }
    BXDEBUG << "saveScreenshot() failed to save screen shot picture";
    return false;
}

int Screenshot::screenNumberOf(QWidget *window)
{
    if (!window)
        return -1;
    // The centre decides, so a window lying across two screens belongs to the one that holds its
    // middle. A centre outside every screen gives -1.
    const QPoint centre = window->frameGeometry().center();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        if (screens.at(i)->geometry().contains(centre))
            return i;
    }
    return -1;
}

QScreen *Screenshot::chooseScreen(QWidget *window, int *number) const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int index = screenNumberOf(window);
    // The caller gets -1 even when a fallback screen is returned below, and can so tell a match
    // from a guess.
    if (number)
        *number = index;
    if (screens.isEmpty())
        return nullptr;
    if (index >= 0)
        return screens.at(index);
    // With several screens and no match the second one is taken; the index is valid because the
    // list holds at least two here.
    return screens.size() == 1 ? screens.first() : screens.at(1);
}

QPixmap Screenshot::captureScreen(QWidget *window)
{
    int number = -1;
    QScreen *screen = chooseScreen(window, &number);
    if (!screen)
        return QPixmap();
    const QRect area = screen->geometry();
    QPixmap grab = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!grab.isNull())
        return grab;
    // A platform without screen grabs (offscreen, some compositors): the
    // application's own windows on that screen, drawn in place.
    QPixmap composed(area.size());
    // A new pixmap has undefined content; parts of the screen without a window of the application
    // stay black.
    composed.fill(Qt::black);
    QPainter painter(&composed);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || !top->frameGeometry().intersects(area))
            continue;
        // Moves desktop coordinates to picture coordinates: a window at x 2020 on a screen that
        // starts at 1920 is drawn at x 100.
        top->render(&painter, top->geometry().topLeft() - area.topLeft(), QRegion(),
                    QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return composed;
}

bool Screenshot::takeScreenshotOnStart(QWidget *window, bool freqAlertShown, int &screenNumber)
{
    chooseScreen(window, &screenNumber);
    // Captured and stored even when false is returned below, so getLastCapture() has a picture and
    // the stored values are ready for takeScreenshotOnStartFromStoredData().
    lastCapture = captureScreen(window);
    // The number the question's vote session is about to get as its
    // question number, the idx the session file knows it by.
    questionNumber = stack ? int(stack->getLastQuestionNumber()) + 1 : 0;
    coursePath = settings ? settings->getCurrentCoursePath() : QString();
    sessionName = settings ? settings->getSessionName() : QString();
    // Nothing is written while the frequency alert was shown or when the window is on no known
    // screen.
    if (freqAlertShown || screenNumber < 0)
        return false;
    startWrite(coursePath, sessionName, lastCapture.toImage(), Question, unsigned(questionNumber));
    return true;
}

void Screenshot::takeScreenshotOnStartFromStoredData(QWidget *window)
{
    // The picture is taken anew, but number, course and session stay those stored at the
    // question's start. The capture is kept even if no file follows.
    lastCapture = captureScreen(window);
    // A demographic question has no number in the session file, so no
    // picture; a later question of that number must not be overwritten.
    IVoteSession *current = stack ? stack->currentSession : nullptr;
    if (current && current->isDemographics())
        return;
    startWrite(coursePath, sessionName, lastCapture.toImage(), Question, unsigned(questionNumber));
}

// Returns 0 for "no chart picture": no stack, an unknown session, a demographic question or a
// quiz. Quiz charts are written by question number in
// takeScreenshotChartWindowAndCopyPredefinedSppScreenshot().
unsigned int Screenshot::chartNumber(unsigned int sessionId) const
{
    if (!stack || sessionId == 0)
        return 0;
    IVoteSession *session = stack->getVoteSessionById(sessionId);
    if (!session || session->isDemographics() || session->getVoteMode() == IVoteConstants::AN_QUIZ)
        return 0;
    return session->getQuestionNumber();
}

QImage Screenshot::grabChart(QWidget *window) const
{
    if (!window->isVisible()) {
        // Must be set before show(): the widget then counts as shown and gets its layout without
        // appearing on the screen.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
    }
    window->repaint();
    QPixmap grab = window->grab(QRect(QPoint(0, 0), QSize(-1, -1)));
    // On a display with ratio 2 an 800 x 600 chart is grabbed as 1600 x 1200; scaling back makes
    // the file's size independent of the display.
    const qreal ratio = grab.devicePixelRatio();
    if (ratio != 1.0) {
        grab = grab.scaled(grab.size() / ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        grab.setDevicePixelRatio(1.0);
    }
    return grab.toImage();
}

void Screenshot::takeScreenshotChartWindow(QWidget *window)
{
    if (!window || !stack)
        return;
    // Uses the last vote session; the demographics variant takes the session id from its caller
    // and so can serve an earlier question.
    const unsigned int number = chartNumber(stack->getLastVoteSessionID());
    if (number == 0)
        return;
    const QString course = settings ? settings->getCurrentCoursePath() : QString();
    const QString session = settings ? settings->getSessionName() : QString();
    startWrite(course, session, grabChart(window), Chart, number);
}

void Screenshot::takeScreenshotChartWindowAfterApplyDemographics(QWidget *window, VoteSessionID sessionId,
                                                                 int whichDemographics,
                                                                 DemographicsQuestion demographicsQuestion)
{
    if (!window)
        return;
    const unsigned int number = chartNumber(sessionId);
    if (number == 0)
        return;
    const QString course = settings ? settings->getCurrentCoursePath() : QString();
    const QString session = settings ? settings->getSessionName() : QString();
    // The demographic's number and id become part of the name, so the split chart does not
    // overwrite the plain one.
    startWrite(course, session, grabChart(window), ChartDemographics, number, whichDemographics,
               demographicsQuestion);
}

void Screenshot::takeScreenshotChartWindowAndCopyPredefinedSppScreenshot(QMap<int, QWidget *> chartMap)
{
    if (!stack || stack->getLastVoteSessionID() == 0)
        return;
    const QString course = settings ? settings->getCurrentCoursePath() : QString();
    const QString session = settings ? settings->getSessionName() : QString();
    QImage placeholder(QStringLiteral(":/resources/Icons/no_screenshot.svg"));
    if (placeholder.isNull()) {
        // Without the picture plug-in: still one picture per question.
        placeholder = QImage(640, 480, QImage::Format_RGB32);
        placeholder.fill(QColor(0xf2, 0xf2, 0xf2));
    }
    for (auto it = chartMap.constBegin(); it != chartMap.constEnd(); ++it) {
        // The key is the question number in the file name; a negative one would turn into a huge
        // value in the unsigned cast.
        if (it.key() <= 0 || !it.value())
            continue;
        startWrite(course, session, grabChart(it.value()), Chart, unsigned(it.key()));
        // Key 3 yields two files, the chart as C3 and the placeholder as Q3.
        startWrite(course, session, placeholder, Question, unsigned(it.key()));
    }
}

void Screenshot::startWrite(const QString &course, const QString &session, const QImage &picture,
                            ShotType type, unsigned int number, int whichDemographics,
                            const DemographicsQuestion &question)
{
    // The worker gets copies only and touches no widget.
    QRunnable *job =
        QRunnable::create([this, course, session, picture, type, number, whichDemographics, question] {
            QString name;
            if (saveScreenshot(course, session, picture, type, number, whichDemographics, question, &name)) {
                // An empty course reports success without a file, so there is no name to announce.
                if (!course.isEmpty())
                    emit saved(name);
            } else {
                emit saveFailed(name);
            }
        });
    // The pool takes ownership of the job and deletes it after it has run.
    pool.start(job);
}

void Screenshot::warnSaveFailed(QString fileName)
{
    BXWARNING << "Screenshot: could not write" << fileName;
    // One box serves all failures: a later one replaces the path in it instead of stacking up
    // windows.
    if (!box) {
        box = new QMessageBox(QMessageBox::Warning, tr("Error writing to disk"),
                              tr("Unable to save screenshot."), QMessageBox::Ok);
        box->setWindowFlags(box->windowFlags() | Qt::WindowStaysOnTopHint);
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::NonModal);
    }
    // An empty path means fileName() refused the name. The text must be set before the lookup
    // below, as the box creates that label only when it gets an informative text.
    box->setInformativeText(fileName.isEmpty() ? tr("The picture's name was refused.") : fileName);
    // A path is shown as it is, never read as markup.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    // Not modal: the question and the class go on.
    box->show();
}
