/*
 * Shows a small window with the two-letter base frequency code and the steps for setting it,
 * optionally closing after a countdown. The constructor builds and sizes the form, and every show
 * fills in the frequencies again from the settings and refits the window. The Close button,
 * Escape, the window's close box and the end of the countdown all stop the timer and emit
 * messageReceived; none of them hides the window, which is left to hideWindow(). The check box
 * state is kept in showOnNext.
 */
#include "polling/freqalert/freqalertmessage.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "core/windowplacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <cmath>
#include <memory>

namespace {

// Takes the font by value, so the caller's font stays as it is and family and weight carry over.
QFont sized(QFont font, int points)
{
    font.setPointSize(points);
    return font;
}

} // namespace

FreqAlertMessage::FreqAlertMessage(BallotixSettings *settings, QWidget *parent)
    : QWidget(parent), settings(settings)
{
    // The window flags before the children: changing them later re-parents
    // the window, which restyles every child.
    setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("FreqAlertMessage"));
    setWindowTitle(tr("Base Frequency"));

    // Settings may be null: the alert value is then 0 and both frequencies are null characters,
    // and fillMessage keeps them.
    freqAlert = settings ? settings->getFreqAlert() : 0;
    frequency1 = settings ? settings->getFrequency(1).toUpper() : QChar();
    frequency2 = settings ? settings->getFrequency(2).toUpper() : QChar();

    messageTemplateText = messageTemplate();
    messageTemplateText.replace(QLatin1String("11"), QLatin1String("14"));
    messageTemplateText.replace(QLatin1String("48"), QLatin1String("72"));

    // The timer repeats, so cb runs on each tick until something stops it.
    connect(&timer, &QTimer::timeout, this, &FreqAlertMessage::cb);
    if (settings)
        connect(settings, &BallotixSettings::settingsUpdatedSignal, this, &FreqAlertMessage::resetShowOnNext);

    buildForm();
    // Measured with the large type and the countdown line, then made small.
    setTexts(messageTemplate());
    setFixedSize(sizeHint());
    const QFont small = sized(m_nextQ->font(), 8);
    m_nextQ->setFont(small);
    m_close->setFont(small);
    m_time->setFont(small);

    // Zero seconds stops the timer and hides the countdown line, so a new window does not close by
    // itself until startCountdown gets a positive time.
    startCountdown(0);
    fillMessage();

    connect(m_close, &QPushButton::clicked, this, &FreqAlertMessage::closeClicked);
    connect(m_nextQ, &QCheckBox::toggled, this, &FreqAlertMessage::checkedNext);
    m_nextQ->setChecked(false);
    m_close->setDefault(true);
    placeOnParentScreen();
}

FreqAlertMessage::~FreqAlertMessage() = default;

// Creates the widgets and their layout without any texts, which setTexts adds. The fonts set here
// are the large ones used for the first measurement.
void FreqAlertMessage::buildForm()
{
    resize(364, 315);
    setFont(sized(font(), 8));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_mainText = new QTextEdit(this);
    m_mainText->setObjectName(QStringLiteral("mainText"));
    m_mainText->setFont(sized(m_mainText->font(), 15));
    m_mainText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The text is for reading only, and without focus it does not take key presses away from the
    // window.
    m_mainText->setFocusPolicy(Qt::NoFocus);
    m_mainText->setReadOnly(true);
    gridLayout->addWidget(m_mainText, 1, 0, 1, 3);

    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("time"));
    QFont timeFont = sized(m_time->font(), 13);
    timeFont.setBold(false);
    m_time->setFont(timeFont);
    m_time->setMinimumWidth(300);
    m_time->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_time->setTextFormat(Qt::PlainText);
    gridLayout->addWidget(m_time, 3, 0, 1, 3);

    m_nextQ = new QCheckBox(this);
    m_nextQ->setObjectName(QStringLiteral("nextQ"));
    m_nextQ->setFont(sized(m_nextQ->font(), 13));
    m_nextQ->setFocusPolicy(Qt::StrongFocus);
    gridLayout->addWidget(m_nextQ, 4, 0, 1, 2);

    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setFont(sized(m_close->font(), 13));
    m_close->setFocusPolicy(Qt::StrongFocus);
    m_close->setDefault(true);
    gridLayout->addWidget(m_close, 4, 2, 1, 1);

    setTabOrder(m_close, m_nextQ);
    setTabOrder(m_nextQ, m_mainText);
}

// Returns the instructions as HTML with three placeholders: %1 for the whole code, %2 and %3 for
// its single letters. With frequencies A and B they become AB, A and B.
QString FreqAlertMessage::messageTemplate()
{
    // Built by concatenation: the placeholders %1 to %3 stay for fillMessage.
    const QString face = QStringLiteral("font-family:'MS Shell Dlg 2';");
    const QString open14 = QStringLiteral("<p style=\"margin:0px; ") + face +
                           QStringLiteral(" font-size:14pt; color:#000000;\">");
    const QString close = QStringLiteral("</p>");
    const QString empty = QStringLiteral("<p style=\"margin:0px;\"><br /></p>");
    return QStringLiteral("<html><body style=\"font-family:'Lucida Grande'; font-size:15pt;\">") +
           QStringLiteral("<p style=\"margin:0px; ") + face +
           QStringLiteral(" font-size:14pt;\">&nbsp;&nbsp;") + tr("Base frequency code is:") + close +
           QStringLiteral("<p align=\"center\" style=\"margin:0px; ") + face +
           QStringLiteral(" font-size:72pt; font-weight:600; color:#00aaff;\">%1") + close + empty + open14 +
           QStringLiteral("&nbsp;&nbsp;") + tr("1. Press and hold your ") + QStringLiteral("<b>POWER</b>") +
           tr(" button") + close + open14 + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;") +
           tr("down for 2 seconds.") + close + empty + open14 + QStringLiteral("&nbsp;&nbsp;") +
           tr("2. Press ") + QStringLiteral("<b>%2</b>") + tr(", then ") + QStringLiteral("<b>%3.</b>") +
           close + QStringLiteral("</body></html>");
}

// Sets the html as given, so placeholders in it stay visible until fillMessage replaces the text.
// The countdown line likewise holds a plain word until the next countdown text.
void FreqAlertMessage::setTexts(const QString &html)
{
    setWindowTitle(tr("Base Frequency"));
    m_mainText->setHtml(html);
    m_nextQ->setText(tr("Warn again on next question"));
    m_close->setText(tr("Close"));
    m_time->setText(tr("timer"));
}

void FreqAlertMessage::fillMessage()
{
    // Read again on every call, so a frequency changed since the last show appears in the text.
    if (settings) {
        frequency1 = settings->getFrequency(1).toUpper();
        frequency2 = settings->getFrequency(2).toUpper();
    }
    // Escaped because the letters go into HTML, where a character such as < would otherwise be
    // read as markup.
    const QString first = QString(frequency1).toHtmlEscaped();
    const QString second = QString(frequency2).toHtmlEscaped();
    // The whole template serves as the lookup key; when no translation matches, translate()
    // returns the template itself and the placeholders are still there to replace.
    QString text = QCoreApplication::translate("FreqAlertMessage", messageTemplateText.toUtf8().constData());
    text.replace(QLatin1String("%1"), first + second);
    text.replace(QLatin1String("%2"), first);
    text.replace(QLatin1String("%3"), second);
    m_mainText->setHtml(text);
    fitToText();
}

void FreqAlertMessage::fitToText()
{
    // The instructions show whole, at the size their fonts take on this
    // screen: the text box takes the laid-out text's size and the window
    // its layout's, so nothing is cut or needs scrolling.
    std::unique_ptr<QTextDocument> probe(m_mainText->document()->clone());
    probe->setDefaultFont(m_mainText->font());
    // A width of -1 turns wrapping off, so idealWidth() gives the width of the longest line.
    probe->setTextWidth(-1);
    // Rounded up, since a width cut by a fraction could wrap the longest line. An ideal width of
    // 300.2 becomes 301, and with a frame of 1 on each side the box gets 301 + 2 + 2 = 305.
    const int width = int(std::ceil(probe->idealWidth()));
    probe->setTextWidth(width);
    const int height = int(std::ceil(probe->size().height()));
    const int frame = 2 * m_mainText->frameWidth();
    m_mainText->setMinimumSize(width + frame + 2, height + frame + 2);
    // Lifts the limits left by the previous setFixedSize before the new size is taken, so the
    // window can grow as well as shrink.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(sizeHint());
}

void FreqAlertMessage::placeOnParentScreen()
{
    WindowPlacement::place(this);
}

QString FreqAlertMessage::countdownText(int seconds)
{
    return tr("Auto-closes in") + QLatin1Char(' ') + QString::number(seconds) + QLatin1Char('.');
}

// Starts or restarts the countdown; zero means no automatic closing. The window is not refitted
// here: the next show does that through fillMessage, so set the countdown before showing.
void FreqAlertMessage::startCountdown(unsigned int seconds)
{
    totalSeconds = int(seconds);
    elapsedSeconds = 0;
    m_time->setText(countdownText(totalSeconds));
    if (seconds != 0) {
        m_time->show();
        timer.start(1000);
    } else {
        timer.stop();
        m_time->hide();
    }
}

// The flag is cleared directly as well, because toggled is emitted only if the box was checked.
void FreqAlertMessage::clearShowOnNext()
{
    showOnNext = false;
    m_nextQ->setChecked(false);
}

// The flag records that the alert was shown and outlives hideWindow(); only
// clearShownBeforeTakingScreenshot() resets it.
void FreqAlertMessage::showWindow()
{
    show();
    shownBeforeTakingScreenshot = true;
}

void FreqAlertMessage::hideWindow()
{
    hide();
}

void FreqAlertMessage::clearShownBeforeTakingScreenshot()
{
    shownBeforeTakingScreenshot = false;
}

void FreqAlertMessage::resetShowOnNext()
{
    if (!settings)
        return;
    if (settings->getFreqAlert() != freqAlert || settings->getFrequency(1).toUpper() != frequency1 ||
        settings->getFrequency(2).toUpper() != frequency2)
        freqAlert = settings->getFreqAlert();
}

void FreqAlertMessage::closeClicked()
{
    // Stopped first, so that the countdown cannot emit messageReceived a second time.
    timer.stop();
    emit messageReceived();
}

// Runs for changes made by code as well as by the user, since toggled covers both.
void FreqAlertMessage::checkedNext(bool check)
{
    showOnNext = check;
    BXDEBUG << "toggled next question" << check;
}

// One tick per second. Started with 3, the line reads 3, then 2, then 1, and the third tick stops
// the timer and emits messageReceived instead of showing 0.
void FreqAlertMessage::cb()
{
    ++elapsedSeconds;
    if (elapsedSeconds >= totalSeconds) {
        timer.stop();
        emit messageReceived();
    } else {
        m_time->setText(countdownText(totalSeconds - elapsedSeconds));
    }
}

void FreqAlertMessage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setTexts(messageTemplateText);
    }
    QWidget::changeEvent(event);
}

void FreqAlertMessage::showEvent(QShowEvent *event)
{
    // Done before the base class handles the event, so the text and size are current for this show
    // even if the settings changed while the window was hidden.
    fillMessage();
    QWidget::showEvent(event);
    if (!event->spontaneous() && !nativeStyleSet) {
        // Never steal the keyboard from the presentation.
        setAttribute(Qt::WA_ShowWithoutActivating);
        nativeStyleSet = true;
    }
}

void FreqAlertMessage::closeEvent(QCloseEvent *event)
{
    BXDEBUG << "close event!";
    // Ignoring the event keeps Qt from hiding the window; the request is passed on as
    // messageReceived, as with the Close button.
    event->ignore();
    timer.stop();
    emit messageReceived();
}

// A plain window gets no dialog's Escape: it closes the alert as Close does.
void FreqAlertMessage::keyPressEvent(QKeyEvent *event)
{
    // Matches the platform's cancel shortcut, which includes Escape; other keys get QWidget's
    // usual handling.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        closeClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}
