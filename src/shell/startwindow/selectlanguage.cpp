/*
 * Runs the language choice at the start of a run. setVisible either shows the picker or, when the
 * marker stored under userKey matches this build, applies the language already chosen and closes
 * unseen. The OK button and that shortcut fill m_language and the file name prefix in different
 * ways, then meet in applyLanguage, which swaps the default locale and the two translators held as
 * members. Both routes end in closeEvent, whose closed() signal tells listeners that the picker is
 * done.
 */
#include "shell/startwindow/selectlanguage.h"

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "shell/startwindow/splash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {
// One flag for the whole run: only the very first show request dismisses the
// splash screen.
bool firstShowRequest = true;

// The English name from Qt serves as the box entry, the stored value and the key applyLanguage
// compares with, so all of them must come from here.
QString languageName(QLocale::Language language)
{
    return QLocale::languageToString(language);
}
} // namespace

SelectLanguage::SelectLanguage(QApplication *application, QSettings *appSettings, BallotixSettings *settings,
                               BallotixVariables *variables, Splash *splash, QWidget *parent)
    : QWidget(parent), m_application(application), m_appSettings(appSettings), m_settings(settings),
      m_variables(variables), m_splash(splash)
{
    setObjectName(QStringLiteral("Form"));
    // The exclusive or removes the maximise button of this top-level window.
    // Set before the children: changing the flags later re-parents the
    // window, which restyles every child.
    setWindowFlags(windowFlags() ^ (Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));
    resize(303, 127);
    auto *label = new QLabel(tr("Select Language:"), this);
    label->setMinimumWidth(100);
    m_selectLanguage = new QComboBox(this);
    m_selectLanguage->setObjectName(QStringLiteral("selectLanguage"));
    m_selectLanguage->setMinimumWidth(125);
    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_selectLanguage);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_okButton, 0, Qt::AlignRight);

    if (m_variables) {
        setWindowTitle(m_variables->productName + QLatin1Char(' ') + m_variables->versionFull);
        // The marker ties a confirmation to one build: with build number 42 it is "build42", so a
        // stored "build41" makes setVisible show the picker again.
        m_buildMarker = QStringLiteral("build") + m_variables->buildNumber;
    } else {
        m_buildMarker = QStringLiteral("build");
    }

    m_selectLanguage->addItem(languageName(QLocale::English));
    m_selectLanguage->addItem(languageName(QLocale::Portuguese));
    m_selectLanguage->setCurrentIndex(
        m_selectLanguage->findText(m_settings ? m_settings->getLanguage() : QString()));

    m_systemLanguage = systemLanguageFor(QLocale::system().name());
    connect(m_okButton, &QPushButton::clicked, this, &SelectLanguage::clickOkButton);
}

SelectLanguage::~SelectLanguage()
{
    // The application keeps bare pointers to the translators, so both come off before these
    // members are destroyed.
    QCoreApplication::removeTranslator(&m_qtTranslator);
    QCoreApplication::removeTranslator(&m_appTranslator);
}

QString SelectLanguage::systemLanguageFor(const QString &localeName)
{
    // The whole name must match: "pt_PT" is answered with English, as the Portuguese branch of
    // applyLanguage is for Brazil.
    if (localeName == QLatin1String("pt_BR"))
        return languageName(QLocale::Portuguese);
    return languageName(QLocale::English);
}

void SelectLanguage::setVisible(bool visible)
{
    if (!visible) {
        QWidget::setVisible(false);
        return;
    }
    const bool showAlways = m_settings && m_settings->getShowLanguageSelection();
    const bool closesAtOnce = !showAlways && m_appSettings && m_appSettings->contains(userKey) &&
                              m_appSettings->value(userKey).toString() == m_buildMarker;
    if (firstShowRequest) {
        firstShowRequest = false;
        // Finishing against a picker that never shows would hold the splash
        // for the whole bounded wait; the start window follows at once.
        if (m_splash && closesAtOnce)
            m_splash->close();
        else if (m_splash)
            m_splash->QSplashScreen::finish(this);
        writeErrorLog(QtDebugMsg, QStringLiteral("SelectLanguage::showEvent(): first time entered at %1")
                                      .arg(QDateTime::currentDateTime().toString(Qt::TextDate)));
    }
    if (closesAtOnce) {
        // The language goes in before close(), because closeEvent emits closed() and its listeners
        // should already find the locale and translators in place. close() sends its event even to
        // a window that was never shown.
        setupLocaleFromSettings();
        hide();
        close();
        return;
    }
    const QString stored = m_settings ? m_settings->getLanguage() : QString();
    m_selectLanguage->setCurrentIndex(
        m_selectLanguage->findText(stored.isEmpty() ? m_systemLanguage : stored));
    QWidget::setVisible(true);
}

void SelectLanguage::keyPressEvent(QKeyEvent *event)
{
    // The picker is a plain window, so no dialog turns Return into a click
    // nor Escape into a close (the title bar's: nothing is chosen); the
    // closed language box passes the keys on to here.
    if (event->matches(QKeySequence::Cancel)) {
        // Closing here stores no marker and applies no language, yet closed() still goes out
        // through closeEvent.
        event->accept();
        close();
        return;
    }
    // Enter on the number pad arrives with KeypadModifier set, so both states are let through;
    // Ctrl+Return and the like go on to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            m_okButton->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool SelectLanguage::clickOkButton()
{
    setupLocaleFromUI();
    hide();
    return close();
}

bool SelectLanguage::setupLocaleFromUI()
{
    m_language = m_selectLanguage->currentText();
    // applyLanguage appends the locale name to this member, so it restarts from the prefix on each
    // call; otherwise a second change would yield "BallotixLite_en_USpt_BR".
    m_localeFileName = QStringLiteral("BallotixLite_");
    BXDEBUG << "selected language =" << m_language;
    if (m_appSettings) {
        m_appSettings->setValue(userKey, m_buildMarker);
        m_appSettings->sync();
    }
    if (m_settings) {
        // Has to be asked before setLanguage below stores a name: an empty language marks the
        // first confirmation, and only then does this method turn the show-always flag off.
        if (m_settings->getLanguage().isEmpty())
            m_settings->setShowLanguageSelection(false);
        m_settings->setLanguage(m_selectLanguage->currentText());
    }
    applyLanguage();
    return true;
}

bool SelectLanguage::setupLocaleFromSettings()
{
    m_localeFileName = QStringLiteral("BallotixLite_");
    const QString stored = m_settings ? m_settings->getLanguage() : QString();
    m_language = stored.isEmpty() ? m_systemLanguage : stored;
    applyLanguage();
    return true;
}

void SelectLanguage::applyLanguage()
{
    // Both come off first because the English branch installs no Qt translator, so the Portuguese
    // one would otherwise stay active after a change to English.
    QCoreApplication::removeTranslator(&m_qtTranslator);
    QCoreApplication::removeTranslator(&m_appTranslator);
    if (m_language == languageName(QLocale::English)) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_localeName = QLocale().name();
        m_localeFileName += m_localeName;
        BXDEBUG << "localeFileName =" << m_localeFileName;
        if (!m_appTranslator.load(m_localeFileName, translationFolder))
            BXDEBUG << "no translation file" << m_localeFileName;
        QCoreApplication::installTranslator(&m_appTranslator);
    } else if (m_language == languageName(QLocale::Portuguese)) {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_localeName = QStringLiteral("pt_BR");
        m_localeFileName += m_localeName;
        BXDEBUG << "localeFileName =" << m_localeFileName;
        if (m_qtTranslator.load(QStringLiteral("qt_pt"), translationFolder))
            QCoreApplication::installTranslator(&m_qtTranslator);
        // Qt asks the translator installed last first, so the program's own texts win over Qt's
        // where both translate the same one.
        if (m_appTranslator.load(m_localeFileName, translationFolder))
            QCoreApplication::installTranslator(&m_appTranslator);
    }
}

void SelectLanguage::closeEvent(QCloseEvent *event)
{
    // Hidden before the signal, so the picker is already off the screen when listeners run.
    hide();
    emit closed();
    QWidget::closeEvent(event);
}
