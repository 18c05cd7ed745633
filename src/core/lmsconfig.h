#pragma once

#include <QObject>
#include <QString>

class BallotixSettings;

// Reader of the LMS set-up files of an application folder; so far what the
// settings model asks of it: whether "Resources/LMS_Wizard.xml" exists and the
// LMS code it names.
class LMSConfig : public QObject
{
    Q_OBJECT
public:
    LMSConfig(QString folder, BallotixSettings *settings, QObject *parent = nullptr);

    // The "Type" attribute of the wizard file's first CMS element; a known code
    // ("BB", "CANVAS", "D2L", "MOODLE", "SAKAI") in any case and with blanks
    // comes back as that code, anything else unchanged.
    QString getLMSType();
    // Checked once; later calls give the first answer.
    bool wizardFileExists();
    QString wizardFilePath() const { return wizardFile; }

private:
    QString folder;
    QString wizardFile;
    BallotixSettings *settings = nullptr;
    int wizardExists = -1;
};
