/*
 * Edits three roll-call choices: what is shown for a student, how many seconds a group stays up,
 * and whether a student is still shown after registering. The constructor sets usable defaults,
 * retrieveSettings() replaces them with the stored values and save() writes all three back. The
 * display choice is stored as the id of its button, so the ids given in the constructor are part
 * of the stored format. On a language change the texts are set again and the stored values
 * reloaded.
 */
#include "shell/settings/rollcallregistrationpage.h"

#include "core/ballotixsettings.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

RollCallRegistrationPage::RollCallRegistrationPage(BallotixSettings *settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    m_groupBox2 = new QGroupBox(this);
    m_groupBox2->setObjectName(QStringLiteral("groupBox_2"));
    m_label3 = new QLabel(m_groupBox2);
    m_label3->setObjectName(QStringLiteral("label_3"));
    m_name = new QRadioButton(m_groupBox2);
    m_name->setObjectName(QStringLiteral("name"));
    m_studentId = new QRadioButton(m_groupBox2);
    m_studentId->setObjectName(QStringLiteral("studentID"));
    m_nameAndId = new QRadioButton(m_groupBox2);
    m_nameAndId->setObjectName(QStringLiteral("nameAndID"));
    m_display = new QButtonGroup(this);
    // The ids are the values kept in the settings: 1 for name, 2 for student ID, 3 for both.
    // Renumbering them would change the meaning of values already stored.
    m_display->addButton(m_name, 1);
    m_display->addButton(m_studentId, 2);
    m_display->addButton(m_nameAndId, 3);
    m_label4 = new QLabel(m_groupBox2);
    m_label4->setObjectName(QStringLiteral("label_4"));
    m_seconds = new QLineEdit(m_groupBox2);
    m_seconds->setObjectName(QStringLiteral("seconds"));
    // Takes one to three digits, so 0 to 999, with no sign or decimals. The field owns the
    // validator.
    m_seconds->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]{1,3}")), m_seconds));
    m_secondsLabel = new QLabel(m_groupBox2);
    m_secondsLabel->setObjectName(QStringLiteral("secondsLabel"));
    QFont smaller = font();
    // A font sized in pixels reports a point size of -1; it is left alone, as is one too small to
    // shrink.
    if (smaller.pointSizeF() > 1.0)
        smaller.setPointSizeF(smaller.pointSizeF() - 1.0);
    m_secondsLabel->setFont(smaller);
    m_label6 = new QLabel(m_groupBox2);
    m_label6->setObjectName(QStringLiteral("label_6"));
    m_holdStudent = new QRadioButton(m_groupBox2);
    m_holdStudent->setObjectName(QStringLiteral("holdStudent"));
    m_dropStudent = new QRadioButton(m_groupBox2);
    m_dropStudent->setObjectName(QStringLiteral("dropStudent"));
    // Its own group: the display choice and the hold choice are exclusive only
    // within themselves.
    auto *holdGroup = new QButtonGroup(this);
    holdGroup->addButton(m_holdStudent);
    holdGroup->addButton(m_dropStudent);

    auto *grid = new QGridLayout(m_groupBox2);
    grid->addWidget(m_label3, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_studentId, 1, 1);
    grid->addWidget(m_nameAndId, 2, 1);
    auto *secondsRow = new QHBoxLayout;
    secondsRow->addWidget(m_seconds);
    secondsRow->addWidget(m_secondsLabel);
    secondsRow->addStretch();
    grid->addWidget(m_label4, 3, 0);
    grid->addLayout(secondsRow, 3, 1);
    grid->addWidget(m_label6, 4, 0);
    grid->addWidget(m_holdStudent, 4, 1);
    grid->addWidget(m_dropStudent, 5, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_groupBox2);
    layout->addStretch();

    // One button of each group is checked from the start. The groups are exclusive, so from then
    // on there is a checked display button, and save() gets an id from 1 to 3.
    m_name->setChecked(true);
    m_seconds->setText(QStringLiteral("30"));
    m_holdStudent->setChecked(true);
    retranslate();
}

void RollCallRegistrationPage::retranslate()
{
    m_groupBox2->setTitle(tr("In-class (roll call) registration"));
    m_label3->setText(tr("Display student:"));
    m_name->setText(tr("Name (Last name, First name)"));
    m_studentId->setText(tr("Student ID"));
    m_nameAndId->setText(tr("Both Name and Student ID"));
    m_label4->setText(tr("Display next group of students every:"));
    m_secondsLabel->setText(tr("seconds"));
    m_label6->setText(tr("Once a student registers in roll call:"));
    m_holdStudent->setText(tr("Student continues to be displayed"));
    m_dropStudent->setText(tr("Student is no longer displayed"));
}

void RollCallRegistrationPage::retrieveSettings()
{
    if (!m_settings)
        return;
    // button() returns null for an id that no button has, for example 0; the choice already on the
    // form then stays.
    if (QAbstractButton *button = m_display->button(m_settings->getClassRegistrationDetails()))
        button->setChecked(true);
    // QString::number() writes plain digits without group separators, which is the form that the
    // validator and toInt() in save() accept.
    m_seconds->setText(QString::number(m_settings->getClassRegistrationSeconds()));
    // The stored flag is true when a registered student is dropped from the display, and false
    // when the student stays.
    if (m_settings->getClassRegistrationStudents())
        m_dropStudent->setChecked(true);
    else
        m_holdStudent->setChecked(true);
}

// Returns true on both paths, also when there is no settings object to write to.
bool RollCallRegistrationPage::save()
{
    if (!m_settings)
        return true;
    m_settings->setClassRegistrationDetails(m_display->checkedId());
    // toInt() gives 0 for an empty field.
    m_settings->setClassRegistrationSeconds(m_seconds->text().toInt(nullptr, 10));
    m_settings->setClassRegistrationStudents(m_dropStudent->isChecked());
    return true;
}

void RollCallRegistrationPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The widgets show the stored values again after this, in place of edits not yet saved.
        retrieveSettings();
    }
    QWidget::changeEvent(event);
}
