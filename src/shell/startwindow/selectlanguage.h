#pragma once

#include <QString>
#include <QTranslator>
#include <QWidget>

class BallotixSettings;
class BallotixVariables;
class QApplication;
class QComboBox;
class QPushButton;
class QSettings;
class Splash;

// The first window of a run: lets the instructor pick the interface language
// once per build and installs the matching translations and default locale.
// The General settings page changes the language later through
// setupLocaleFromSettings().
class SelectLanguage : public QWidget
{
    Q_OBJECT
public:
    // appSettings: the user-scope settings (key "language" holds the build
    // marker of the build in which a language was last confirmed).
    SelectLanguage(QApplication *application, QSettings *appSettings, BallotixSettings *settings,
                   BallotixVariables *variables, Splash *splash, QWidget *parent = nullptr);
    ~SelectLanguage() override;

    void setVisible(bool visible) override;

    // "English" for "en_US", "Portuguese" for "pt_BR", else "English".
    static QString systemLanguageFor(const QString &localeName);
    QString systemLanguage() const { return m_systemLanguage; }
    QString buildMarker() const { return m_buildMarker; }
    QComboBox *languageBox() const { return m_selectLanguage; }
    QPushButton *okButton() const { return m_okButton; }

    static inline const QString translationFolder = QStringLiteral(":/translations/");
    static inline const QString userKey = QStringLiteral("language");

signals:
    void closed();

public slots:
    bool clickOkButton();
    bool setupLocaleFromUI();
    bool setupLocaleFromSettings();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Return and Enter press OK, as the default button of a dialog would.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyLanguage();

    QApplication *m_application;
    QSettings *m_appSettings;
    BallotixSettings *m_settings;
    BallotixVariables *m_variables;
    Splash *m_splash;
    QTranslator m_qtTranslator;
    QTranslator m_appTranslator;
    QString m_language;
    QString m_localeName;
    QString m_localeFileName;
    QString m_systemLanguage;
    QString m_buildMarker;
    QComboBox *m_selectLanguage;
    QPushButton *m_okButton;
};
