/*
 * Builds the general settings form and moves its values between the widgets and the settings
 * model. retrieveSettings fills the form and save writes it back, but two fields act at once:
 * finishing the course name renames the course, and picking a language stores and applies it.
 * Frequency clicks go to the dialog, which is asked for a scan; setScanStatus shows a scan's state
 * here. Two flags link the methods: m_invalidRemoteId, set by validateRemote, blocks save, and
 * m_refreshing keeps a refill from counting as a language choice.
 */
#include "shell/settings/generalpage.h"

#include "core/ballotixsettings.h"
#include "core/beepregexpvalidator.h"
#include "core/logs.h"
#include "engine/qt/ballotixidvalidator.h"
#include "shell/settings/settingswidget.h"
#include "shell/startwindow/icourserenamer.h"
#include "shell/startwindow/selectlanguage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Takes one point off, so 9 becomes 8. Qt reports a point size of -1 for a font sized in pixels;
// such a font, like one of 1 point or less, comes back unchanged.
QFont smallerFont(const QFont &font)
{
    QFont smaller = font;
    if (smaller.pointSizeF() > 1.0)
        smaller.setPointSizeF(smaller.pointSizeF() - 1.0);
    return smaller;
}

// Makes four exclusive radio buttons, A to D, and adds them to the row. The owner is the parent of
// the group and the buttons; the caller still has to place the row in a layout.
QButtonGroup *frequencyGroup(QWidget *owner, const QString &prefix, QHBoxLayout *row)
{
    auto *group = new QButtonGroup(owner);
    for (char letter = 'A'; letter <= 'D'; ++letter) {
        auto *button = new QRadioButton(QString(QLatin1Char(letter)), owner);
        button->setObjectName(prefix + QLatin1Char(letter));
        // The button's ID is its letter's character code, 65 for A to 68 for D. Loading, saving
        // and the click handlers rely on this to turn a letter into a button and back without a
        // table.
        group->addButton(button, letter);
        row->addWidget(button);
    }
    row->addStretch();
    return group;
}
} // namespace

GeneralPage::GeneralPage(BallotixSettings *settings, ICourseRenamer *mainWindow,
                         SelectLanguage *selectLanguage, SettingsWidget *dialog)
    : QWidget(dialog), m_settings(settings), m_mainWindow(mainWindow), m_selectLanguage(selectLanguage),
      m_dialog(dialog)
{
    m_general = new QGroupBox(this);
    m_general->setObjectName(QStringLiteral("general"));
    m_freqGroupBox = new QGroupBox(this);
    m_freqGroupBox->setObjectName(QStringLiteral("freqGroupBox"));
    m_regional = new QGroupBox(this);
    m_regional->setObjectName(QStringLiteral("Regional"));

    m_courseLabel = new QLabel(m_general);
    m_courseName = new QLineEdit(m_general);
    m_courseName->setObjectName(QStringLiteral("courseName"));
    m_courseName->setMaxLength(255);
    m_warningCourse = new QLabel(m_general);
    m_warningCourse->setObjectName(QStringLiteral("warningCourse"));
    m_remoteLabel = new QLabel(m_general);
    m_remoteId = new QLineEdit(m_general);
    m_remoteId->setObjectName(QStringLiteral("InstructorRemoteIDInputText"));
    m_label8chars = new QLabel(m_general);
    m_label8chars->setObjectName(QStringLiteral("label8chars"));
    m_warningLabel = new QLabel(m_general);
    m_warningLabel->setObjectName(QStringLiteral("warningLabel"));
    m_welcomeTitle = new QLabel(m_general);
    m_welcome = new QLineEdit(m_general);
    m_welcome->setObjectName(QStringLiteral("welcome"));
    m_welcomeLabel = new QLabel(m_general);
    m_welcomeLabel->setObjectName(QStringLiteral("welcomeLabel"));

    auto *generalLayout = new QGridLayout(m_general);
    generalLayout->addWidget(m_courseLabel, 0, 0);
    generalLayout->addWidget(m_courseName, 0, 1);
    generalLayout->addWidget(m_warningCourse, 1, 1);
    generalLayout->addWidget(m_remoteLabel, 2, 0);
    generalLayout->addWidget(m_remoteId, 2, 1);
    generalLayout->addWidget(m_label8chars, 3, 1);
    generalLayout->addWidget(m_warningLabel, 4, 1);
    generalLayout->addWidget(m_welcomeTitle, 5, 0);
    generalLayout->addWidget(m_welcome, 5, 1);
    generalLayout->addWidget(m_welcomeLabel, 6, 1);

    m_freq1Label = new QLabel(m_freqGroupBox);
    m_freq2Label = new QLabel(m_freqGroupBox);
    auto *row1 = new QHBoxLayout;
    auto *row2 = new QHBoxLayout;
    m_frequency1 = frequencyGroup(m_freqGroupBox, QStringLiteral("f1"), row1);
    m_frequency1->setObjectName(QStringLiteral("frequency1"));
    m_frequency2 = frequencyGroup(m_freqGroupBox, QStringLiteral("f2"), row2);
    m_frequency2->setObjectName(QStringLiteral("frequency2"));
    m_scanFreq = new QLabel(m_freqGroupBox);
    m_scanFreq->setObjectName(QStringLiteral("scanFreq"));
    m_freqAlertLabel = new QLabel(m_freqGroupBox);
    m_freqAlert = new QComboBox(m_freqGroupBox);
    m_freqAlert->setObjectName(QStringLiteral("freqAlert"));
    auto *freqLayout = new QGridLayout(m_freqGroupBox);
    freqLayout->addWidget(m_freq1Label, 0, 0);
    freqLayout->addLayout(row1, 0, 1);
    freqLayout->addWidget(m_freq2Label, 1, 0);
    freqLayout->addLayout(row2, 1, 1);
    freqLayout->addWidget(m_scanFreq, 2, 0, 1, 2);
    freqLayout->addWidget(m_freqAlertLabel, 3, 0);
    freqLayout->addWidget(m_freqAlert, 3, 1);

    m_languageLabel = new QLabel(m_regional);
    m_languageBox = new QComboBox(m_regional);
    m_languageBox->setObjectName(QStringLiteral("selectLanguage"));
    m_languageBox->addItem(QLocale::languageToString(QLocale::English));
    m_languageBox->addItem(QLocale::languageToString(QLocale::Portuguese));
    m_showLanguageSelection = new QCheckBox(m_regional);
    m_showLanguageSelection->setObjectName(QStringLiteral("showLanguageSelection"));
    m_preventAppNap = new QCheckBox(m_regional);
    m_preventAppNap->setObjectName(QStringLiteral("preventAppNap"));
    auto *regionalLayout = new QGridLayout(m_regional);
    regionalLayout->addWidget(m_languageLabel, 0, 0);
    regionalLayout->addWidget(m_languageBox, 0, 1);
    regionalLayout->addWidget(m_showLanguageSelection, 1, 0, 1, 2);
    regionalLayout->addWidget(m_preventAppNap, 2, 0, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_general);
    layout->addWidget(m_freqGroupBox);
    layout->addWidget(m_regional);
    layout->addStretch();

    // The hints and warnings are set one point smaller than the page's own font.
    const QFont hintFont = smallerFont(font());
    for (QLabel *label : {m_label8chars, m_warningCourse, m_welcomeLabel, m_warningLabel, m_scanFreq})
        label->setFont(hintFont);
    m_warningCourse->hide();
    m_warningLabel->hide();

    // Characters a folder name on the other installations cannot hold.
    m_courseValidator = new BeepRegExpValidator(
        QRegExp(QStringLiteral("[^%/!{.}#=:+\\]^\\[()&\"'*$@]{0,255}")), m_courseName, nullptr, false);
    m_courseName->setValidator(m_courseValidator);
    m_remoteValidator = new BallotixIdValidator(this, m_remoteId, m_label8chars);
    m_remoteId->setValidator(m_remoteValidator);
    // The text goes inside square brackets to form a character class. QRegExp::escape puts a
    // backslash before + and ? but leaves hyphens alone, so 0-9, a-z and A-Z still work as ranges
    // and the last hyphen stands for itself. "Hi 2024" fits with its seven characters; a ninth
    // character would not.
    m_welcomeValidator = new BeepRegExpValidator(QRegExp(QStringLiteral("[") +
                                                         QRegExp::escape(QStringLiteral("0-9a-zA-Z +=?_-")) +
                                                         QStringLiteral("]{0,8}")),
                                                 m_welcome, m_welcomeLabel, false);
    m_welcome->setValidator(m_welcomeValidator);

    setTabOrder(m_courseName, m_remoteId);
    setTabOrder(m_remoteId, m_welcome);
    // Chains the tab order from the welcome text through A to D of the first group, then A to D of
    // the second. After the loop, previous is the second group's D, from which the alert box
    // follows.
    QWidget *previous = m_welcome;
    for (QButtonGroup *group : {m_frequency1, m_frequency2}) {
        for (int id = 'A'; id <= 'D'; ++id) {
            setTabOrder(previous, group->button(id));
            previous = group->button(id);
        }
    }
    setTabOrder(previous, m_freqAlert);

    // Fills in the texts made with tr(), including the entries of the alert box, which is empty
    // until now.
    retranslate();

    // Signals are connected last, so adding the language entries above did not run
    // changedLanguage. QLineEdit emits editingFinished on Return or when the field loses focus, so
    // a rename does not wait for Save.
    connect(m_courseName, &QLineEdit::editingFinished, this, &GeneralPage::editCourseName);
    // textEdited reports the user's typing but not setText, which is why retrieveSettings calls
    // validateRemote itself.
    connect(m_remoteId, &QLineEdit::textEdited, this, &GeneralPage::validateRemote);
    // buttonClicked is overloaded, hence QOverload. It follows a click and not setChecked, so
    // loading the stored frequencies asks for no scan.
    connect(m_frequency1, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            &GeneralPage::changedFrequency1);
    connect(m_frequency2, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            &GeneralPage::changedFrequency2);
    connect(m_languageBox, &QComboBox::currentTextChanged, this, &GeneralPage::changedLanguage);
}

void GeneralPage::retranslate()
{
    m_general->setTitle(tr("General"));
    m_freqGroupBox->setTitle(tr("Frequency code"));
    m_regional->setTitle(tr("Preferences"));
    m_courseLabel->setText(tr("Course Name:"));
    m_courseName->setAccessibleName(tr("Course name"));
    m_remoteLabel->setText(tr("Instructor Remote ID:"));
    m_label8chars->setText(tr("Eight character code on the back of remote"));
    m_warningLabel->setText(tr("This is not a valid remote ID"));
    m_welcomeTitle->setText(tr("Welcome Message:"));
    m_welcomeLabel->setText(
        tr("<html><head/><body><p>Displayed on student Ballotix remotes on power up</p></body></html>"));
    m_freq1Label->setText(tr("Subfrequency Code 1:"));
    m_freq2Label->setText(tr("Subfrequency Code 2:"));
    // The placeholder goes only into an empty label, so a message from setScanStatus stays through
    // a language change.
    if (m_scanFreq->text().isEmpty())
        m_scanFreq->setText(tr("frequency related label"));
    m_freqAlertLabel->setText(tr("Show frequency alert message:"));
    // clear() drops the selection, so the index is remembered and set again: with 2 chosen, "for
    // 15 seconds" is selected in the new language too. On the first call the box is empty, the
    // index is -1, and the first entry is taken.
    const int alert = m_freqAlert->currentIndex();
    m_freqAlert->clear();
    m_freqAlert->addItems({tr("until manually closed"), tr("for 30 seconds"), tr("for 15 seconds"),
                           tr("for 5 seconds"), tr("not at all")});
    m_freqAlert->setCurrentIndex(alert < 0 ? 0 : alert);
    m_languageLabel->setText(tr("Choose Language:"));
    m_showLanguageSelection->setText(tr("Show language selection at start-up"));
    m_preventAppNap->setText(tr("Prevent idle throttling"));
}

// Fills every field from the settings model, replacing what was typed, and resets the course
// name's border and warning. Without a model the page stays as it is.
void GeneralPage::retrieveSettings()
{
    if (!m_settings)
        return;
    // While this is set, changedLanguage ignores the signal that setCurrentText may raise further
    // down. It must be cleared again at the end, or later choices by the user would be ignored as
    // well.
    m_refreshing = true;
    m_welcome->setText(m_settings->getWelcomeMessage());
    m_courseName->setText(m_settings->getCourseName());
    m_courseName->setStyleSheet(QString());
    m_remoteId->setText(m_settings->getInstructorRemote());
    validateRemote(m_remoteId->text());
    // Button IDs are capital letter codes, so a stored "b" has to become "B", ID 66, to be found.
    // For a letter outside A to D, button() returns null and the group keeps its present state.
    const QChar first = m_settings->getFrequency(1).toUpper();
    const QChar second = m_settings->getFrequency(2).toUpper();
    if (QAbstractButton *button = m_frequency1->button(first.unicode()))
        button->setChecked(true);
    if (QAbstractButton *button = m_frequency2->button(second.unicode()))
        button->setChecked(true);
    // The dialog keeps its own record of the pair and is brought into step here, without a scan
    // request.
    if (m_dialog) {
        m_dialog->setSelectedFrequency(1, first);
        m_dialog->setSelectedFrequency(2, second);
    }
    // The stored number is the entry's position in the box, from 0, "until manually closed", to 4,
    // "not at all". Reordering the entries in retranslate would change the meaning of stored
    // values.
    m_freqAlert->setCurrentIndex(static_cast<int>(m_settings->getFreqAlert()));
    m_languageBox->setCurrentText(m_settings->getLanguage());
    m_showLanguageSelection->setChecked(m_settings->getShowLanguageSelection());
    m_preventAppNap->setChecked(m_settings->getPreventAppNap());
    m_warningCourse->hide();
    m_refreshing = false;
}

// Sets m_invalidRemoteId and the marking. An empty field is valid. Four characters set the flag
// but show no red border, and from eight on the validator's checksum decides both. Falling back
// below eight characters removes the marking while the flag stays set.
void GeneralPage::validateRemote(const QString &text)
{
    if (text.size() >= 8) {
        if (!m_remoteValidator->checkSum(text)) {
            m_invalidRemoteId = true;
            m_remoteId->setStyleSheet(redBorder);
            m_warningLabel->setStyleSheet(QStringLiteral("color: red"));
            m_warningLabel->show();
            return;
        }
        m_invalidRemoteId = false;
    } else {
        // A partial ID is no ID: Save refuses it, but it is not marked while typing.
        m_invalidRemoteId = !text.isEmpty();
    }
    m_remoteId->setStyleSheet(QString());
    m_warningLabel->hide();
}

// Writes the page to the settings model. An invalid remote ID brings up a message and returns
// false before anything is written, so a refused save leaves the model as it was. The course name
// is not written here, as editCourseName deals with it.
bool GeneralPage::save()
{
    if (m_invalidRemoteId) {
        QMessageBox box(this);
        box.setIcon(QMessageBox::Information);
        box.setText(QString());
        box.setInformativeText(
            tr("This is an invalid Remote ID.\nPlease enter a valid Remote ID or leave this "
               "field blank."));
        box.exec();
        return false;
    }
    const QString previousRemote = m_settings->getInstructorRemote();
    m_settings->setInstructorRemote(m_remoteId->text());
    // The checked IDs are character codes, so 66 turns straight into "B".
    m_settings->setFrequencies(QChar(m_frequency1->checkedId()), QChar(m_frequency2->checkedId()));
    // The field accepts small letters, but the message is stored in capitals: "Hello" becomes
    // "HELLO".
    m_settings->setWelcomeMessage(m_welcome->text().toUpper());
    // With no current entry the index is -1, which as an unsigned number would be huge; qMax makes
    // it 0.
    m_settings->setFreqAlert(static_cast<unsigned>(qMax(0, m_freqAlert->currentIndex())));
    m_settings->setLanguage(m_languageBox->currentText());
    m_settings->setShowLanguageSelection(m_showLanguageSelection->isChecked());
    m_settings->setPreventAppNap(m_preventAppNap->isChecked());
    // Compares what the model returned before and after the write, so the flag is raised for a
    // real change and not for each save. It is not lowered here.
    if (m_settings->getInstructorRemote() != previousRemote)
        m_settings->instructorRemoteChanged = true;
    return true;
}

bool GeneralPage::hasCourseFocus() const
{
    const bool focused = m_courseName->hasFocus();
    if (focused)
        BXDEBUG << "course has focus";
    return focused;
}

void GeneralPage::showCourseWarning(const QString &text, const QString &style)
{
    m_warningCourse->setText(text);
    m_warningCourse->setStyleSheet(style);
    m_warningCourse->show();
}

// Renames the course to the text in the field and returns true if the name is now in force,
// whether renamed or unchanged. Each branch gives the dialog its error state first, so
// updateSaveButton at the end works from the new one.
bool GeneralPage::editCourseName()
{
    BXDEBUG << "Course Name Edited";
    const QString oldName = m_settings ? m_settings->getCourseName() : QString();
    // Spaces at the ends do not count: " Bio 1 " is compared and renamed as "Bio 1", and a field
    // of spaces counts as empty.
    const QString newName = m_courseName->text().trimmed();
    bool result = false;
    if (newName.isEmpty()) {
        m_dialog->setCourseNameError(true);
        showCourseWarning(tr("Course name cannot be empty"), QStringLiteral("color: red"));
        // The old name is put back, and the red border and warning tell the user why.
        m_courseName->setText(oldName);
        m_courseName->setStyleSheet(redBorder);
    } else if (newName == oldName) {
        m_dialog->setCourseNameError(false);
        BXDEBUG << "No differences founded";
        m_warningCourse->hide();
        result = true;
    } else {
        // 0 means renamed, -2 that the name is taken, and any other value a failure. Without a
        // renamer the result is -1, which ends in the general error branch.
        const int renamed = m_mainWindow ? m_mainWindow->safeRename(oldName, newName) : -1;
        if (renamed == -2) {
            m_dialog->setCourseNameError(true);
            showCourseWarning(tr("The course already exists"), QStringLiteral("color: red"));
            // Unlike the other errors, this one leaves the typed name in the field, so the user
            // can alter it.
            m_courseName->setStyleSheet(redBorder);
        } else if (renamed != 0) {
            m_dialog->setCourseNameError(true);
            showCourseWarning(tr("Error renaming course"), QStringLiteral("color: red"));
            m_courseName->setText(oldName);
            m_courseName->setStyleSheet(redBorder);
        } else {
            m_dialog->setCourseNameError(false);
            showCourseWarning(tr("Course successfully renamed"), QStringLiteral("color: green"));
            m_courseName->setStyleSheet(QString());
            // Reached only after a result of 0, which takes a renamer, so the pointer needs no
            // second check.
            m_mainWindow->renameCourseInCourseList(oldName, newName);
            m_settings->emitCourseNameEdited(newName);
            m_settings->refreshInstructorRegistration();
            result = true;
        }
    }
    m_dialog->updateSaveButton();
    return result;
}

void GeneralPage::changedFrequency1(int id)
{
    // The letter is handed over before the scan is requested, so the dialog already holds the new
    // pair by then.
    m_dialog->setSelectedFrequency(1, QChar(id));
    BXDEBUG << "TOGGLED" << id;
    m_dialog->requestFrequencyScan();
}

void GeneralPage::changedFrequency2(int id)
{
    m_dialog->setSelectedFrequency(2, QChar(id));
    BXDEBUG << "TOGGLED" << id;
    m_dialog->requestFrequencyScan();
}

void GeneralPage::changedLanguage()
{
    // A refresh sets the stored language back into the box; only the user's
    // choice changes the language.
    if (m_refreshing || !m_settings)
        return;
    // Stored at once, without waiting for Save. setupLocaleFromSettings takes no argument, so the
    // choice has to be in the model before the call.
    m_settings->setLanguage(m_languageBox->currentText());
    if (m_selectLanguage)
        m_selectLanguage->setupLocaleFromSettings();
}

// Shows a scan state, from 0 to 5, in the line under the frequency buttons; 1 and 5 hide the line.
void GeneralPage::setScanStatus(unsigned status)
{
    switch (status) {
    case 0:
        m_scanFreq->setText(tr("Plug the base in ..."));
        m_scanFreq->setStyleSheet(QStringLiteral("color: grey"));
        m_scanFreq->show();
        break;
    case 1:
    case 5:
        m_scanFreq->hide();
        break;
    case 2:
        m_scanFreq->setText(tr("Checking for nearby bases ..."));
        m_scanFreq->setStyleSheet(QStringLiteral("color: black"));
        m_scanFreq->show();
        break;
    case 3:
        m_scanFreq->setText(tr("Selected frequency works properly"));
        m_scanFreq->setStyleSheet(QStringLiteral("color: green"));
        m_scanFreq->show();
        break;
    case 4:
        m_scanFreq->setText(
            tr("Warning: this frequency is used by another device.\n Please change sub-frequencies"));
        m_scanFreq->setStyleSheet(QStringLiteral("color: red"));
        m_scanFreq->show();
        break;
    default:
        // Returns instead of breaking, so an unknown status changes neither the line nor the
        // group's enabled state.
        return;
    }
    // The frequency group is locked during the check, status 2, and any other known status unlocks
    // it.
    m_freqGroupBox->setEnabled(status != 2);
}

void GeneralPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The cursor starts in the remote ID field each time the page is shown, not in the course
    // name, where leaving the field would run editCourseName.
    m_remoteId->setFocus();
}

void GeneralPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // retrieveSettings puts the stored value back into this box. On a visible page the user's
        // unsaved tick is restored afterwards; on a hidden page the stored value stands.
        const bool showSelection = m_showLanguageSelection->isChecked();
        retrieveSettings();
        if (isVisible())
            m_showLanguageSelection->setChecked(showSelection);
    }
    QWidget::changeEvent(event);
}
