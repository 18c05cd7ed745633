/*
 * Builds and runs the settings page where an instructor picks a roster source or an LMS course,
 * names the institution and sets the export and registration options. After the widgets are made,
 * loadSettings copies the stored values into them and saveSettings checks the institution, then
 * writes the values back. Selecting a course first tries a log-in with the saved credentials and
 * otherwise opens the log-in dialog for the set-up's type; the result waits in m_courseMap and
 * m_sectionMap until saveSettings stores it. A change of roster source replaces the LMSManagement
 * instance, which is reached through a static getter, so pointers to the old one must not be kept.
 */
#include "lmssync/lmsregistrationpage.h"

#include "core/ballotixsettings.h"
#include "core/clsglobalsettingsxml.h"
#include "core/iinstructorregistration.h"
#include "core/lmsconfig.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "lms/lmsintegrator.h"
#include "lmssync/lmsclientfactory.h"
#include "lmssync/lmslogin.h"
#include "lmssync/lmslogincanvas.h"
#include "lmssync/lmslogind2l.h"
#include "lmssync/lmsselectcourse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>
#include <optional>

// Marks "no course" inside m_courseMap. It is compared with == and so stays untranslated, while
// the label shows tr() of the same words; saveSettings turns it into an empty string before
// storing.
const QString LMSRegistrationPage::noCourseSelected = QStringLiteral("[No Course Selected]");

namespace {

// Counted after trimming, so "  UT " has two characters and is refused by checkInstitution.
const int minimumInstitutionLength = 3;
// An empty rule: setting it replaces the whole style sheet of the field and so takes the red
// border away again.
const QString plainField = QStringLiteral("QLineEdit {}");
const QString fieldInError = QStringLiteral("QLineEdit { padding-left: 3px; border: 2px solid red; }");
// The one piece of markup in a warning; showWarning escapes the message that follows it.
const QString warningIcon = QStringLiteral("<img src=\":/resources/images/nimb_warning.png\"> ");

// The parent given here owns the label, as in the two helpers below, so the widgets go with the
// page and nobody deletes them by hand. Wrapping is off unless asked for.
QLabel *newLabel(QWidget *parent, const char *name, bool wrap = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(wrap);
    return label;
}

QRadioButton *newRadio(QWidget *parent, const char *name)
{
    auto *button = new QRadioButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QGroupBox *newGroup(QWidget *parent, const char *name)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The institution row: caption, field, "Required"; the link below it.
void institutionRow(QGridLayout *grid, int row, QLabel *caption, QLineEdit *field, QLabel *required,
                    QLabel *link)
{
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(required, row, 2);
    // The row below the given one is used too: a call with row 2 fills rows 2 and 3, so the caller
    // must leave both free.
    grid->addWidget(link, row + 1, 1, 1, 2);
}

} // namespace

// Creates the widgets group by group, puts the groups in the first column and sets the texts last,
// through retranslateUi, so that a change of language can run the same code again. Nothing is
// hidden or connected here; the page does that afterwards, according to its flags.
void Ui_LMSRegistrationPage::setupUi(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);

    lmsNoConfigFileBox = newGroup(page, "lmsNoConfigFileBox");
    auto *noConfig = new QGridLayout(lmsNoConfigFileBox);
    label = newLabel(lmsNoConfigFileBox, "label", true);
    label_2 = newLabel(lmsNoConfigFileBox, "label_2");
    LMS = new QComboBox(lmsNoConfigFileBox);
    LMS->setObjectName(QStringLiteral("LMS"));
    LMS->setMinimumWidth(300);
    // The items are added empty, one for each listed type, and get their names from retranslateUi.
    // Both loops must pick the same entries in the same order, or names land on the wrong items.
    for (const LMSTypeName &entry : lmsTypeNames) {
        if (entry.listed)
            LMS->addItem(QString());
    }
    label_7 = newLabel(lmsNoConfigFileBox, "label_7");
    institutionLineEdit = new QLineEdit(lmsNoConfigFileBox);
    institutionLineEdit->setObjectName(QStringLiteral("institutionLineEdit"));
    label_9 = newLabel(lmsNoConfigFileBox, "label_9");
    institutionHyperlinkLabel = newLabel(lmsNoConfigFileBox, "institutionHyperlinkLabel");
    noConfig->addWidget(label, 0, 0, 1, 3);
    noConfig->addWidget(label_2, 1, 0);
    noConfig->addWidget(LMS, 1, 1, 1, 2, Qt::AlignLeft);
    institutionRow(noConfig, 2, label_7, institutionLineEdit, label_9, institutionHyperlinkLabel);
    noConfig->setColumnStretch(1, 1);

    lmsConfigFileBox = newGroup(page, "lmsConfigFileBox");
    auto *config = new QVBoxLayout(lmsConfigFileBox);
    label_10 = newLabel(lmsConfigFileBox, "label_10");
    institutionLineEdit2 = new QLineEdit(lmsConfigFileBox);
    institutionLineEdit2->setObjectName(QStringLiteral("institutionLineEdit2"));
    label_11 = newLabel(lmsConfigFileBox, "label_11");
    institutionHyperlinkLabel2 = newLabel(lmsConfigFileBox, "institutionHyperlinkLabel2");
    label_3 = newLabel(lmsConfigFileBox, "label_3", true);
    selectCourse = new QPushButton(lmsConfigFileBox);
    selectCourse->setObjectName(QStringLiteral("selectCourse"));
    labelLmsName = newLabel(lmsConfigFileBox, "labelLmsName");
    lmsAdminWizardDescription = new QComboBox(lmsConfigFileBox);
    lmsAdminWizardDescription->setObjectName(QStringLiteral("lmsAdminWizardDescription"));
    lmsAdminWizardDescLabel = newLabel(lmsConfigFileBox, "lmsAdminWizardDescLabel", true);
    // The description is taken from the LMS set-up and not from this code, so it is shown as plain
    // text.
    lmsAdminWizardDescLabel->setTextFormat(Qt::PlainText);
    label_6 = newLabel(lmsConfigFileBox, "label_6");
    // Course names come from the LMS: never read as markup.
    lblCourseSelected = newLabel(lmsConfigFileBox, "lblCourseSelected", true);
    lblCourseSelected->setTextFormat(Qt::PlainText);
    syncLms = new QCheckBox(lmsConfigFileBox);
    syncLms->setObjectName(QStringLiteral("syncLms"));
    label1SyncLms = newLabel(lmsConfigFileBox, "label1SyncLms", true);
    // Wrapped texts sit in the column itself: a grid would give them the
    // height of one line.
    auto *institution = new QGridLayout;
    institutionRow(institution, 0, label_10, institutionLineEdit2, label_11, institutionHyperlinkLabel2);
    institution->setColumnStretch(1, 1);
    auto *choice = new QGridLayout;
    choice->addWidget(labelLmsName, 0, 0);
    // The box and the label share one cell because the constructor shows one of them and hides the
    // other: the box for several set-ups, the label for one or none.
    auto *description = new QHBoxLayout;
    description->addWidget(lmsAdminWizardDescription);
    description->addWidget(lmsAdminWizardDescLabel, 1);
    choice->addLayout(description, 0, 1);
    choice->addWidget(label_6, 1, 0);
    choice->addWidget(lblCourseSelected, 1, 1);
    choice->setColumnStretch(1, 1);
    config->addLayout(institution);
    config->addWidget(label_3);
    config->addWidget(selectCourse, 0, Qt::AlignLeft);
    config->addLayout(choice);
    config->addWidget(syncLms);
    config->addWidget(label1SyncLms);

    groupBox_3 = newGroup(page, "groupBox_3");
    auto *server = new QGridLayout(groupBox_3);
    serverLabel = newLabel(groupBox_3, "serverLabel");
    webAddress = new QLineEdit(groupBox_3);
    webAddress->setObjectName(QStringLiteral("webAddress"));
    infoWeb = newLabel(groupBox_3, "infoWeb", true);
    server->addWidget(serverLabel, 0, 0);
    server->addWidget(webAddress, 0, 1);
    server->addWidget(infoWeb, 1, 0, 1, 2);

    exportUploadOptions = newGroup(page, "exportUploadOptions");
    auto *exportLayout = new QVBoxLayout(exportUploadOptions);
    label_5 = newLabel(exportUploadOptions, "label_5", true);
    exportAbsentScoresAsZero = newRadio(exportUploadOptions, "exportAbsentScoresAsZero");
    exportAbsentScoresAsBlank = newRadio(exportUploadOptions, "exportAbsentScoresAsBlank");
    exportLayout->addWidget(label_5);
    exportLayout->addWidget(exportAbsentScoresAsZero);
    exportLayout->addWidget(exportAbsentScoresAsBlank);

    unregisteredOptions = newGroup(page, "unregisteredOptions");
    auto *unregisteredLayout = new QVBoxLayout(unregisteredOptions);
    label_4 = newLabel(unregisteredOptions, "label_4", true);
    topOfGradebook = newRadio(unregisteredOptions, "topOfGradebook");
    bottomOfGradebook = newRadio(unregisteredOptions, "bottomOfGradebook");
    unregisteredLayout->addWidget(label_4);
    unregisteredLayout->addWidget(topOfGradebook);
    unregisteredLayout->addWidget(bottomOfGradebook);

    syncingRegisteredRemotesBox = newGroup(page, "syncingRegisteredRemotesBox");
    auto *syncing = new QVBoxLayout(syncingRegisteredRemotesBox);
    clearPreviousRegistrationsOnSync = new QCheckBox(syncingRegisteredRemotesBox);
    clearPreviousRegistrationsOnSync->setObjectName(QStringLiteral("clearPreviousRegistrationsOnSync"));
    label_8 = newLabel(syncingRegisteredRemotesBox, "label_8", true);
    syncing->addWidget(clearPreviousRegistrationsOnSync);
    syncing->addWidget(label_8);

    warningLabel = newLabel(page, "warningLabel", true);
    // Needed for the warning icon, which is an img tag.
    warningLabel->setTextFormat(Qt::RichText);

    // Two columns: the roster source and the LMS beside the export and
    // registration options; the second stays empty until the page asks.
    columns = new QHBoxLayout;
    firstColumn = new QVBoxLayout;
    secondColumn = new QVBoxLayout;
    columns->addLayout(firstColumn, 1);
    columns->addLayout(secondColumn, 1);
    for (QWidget *part : std::initializer_list<QWidget *>{lmsNoConfigFileBox, lmsConfigFileBox, groupBox_3,
                                                          exportUploadOptions, unregisteredOptions,
                                                          syncingRegisteredRemotesBox})
        firstColumn->addWidget(part);
    // The stretch at the end of each column takes the spare height and keeps the groups at the
    // top. useSecondColumn relies on the one in the second column being there already.
    firstColumn->addStretch();
    secondColumn->addStretch();
    layout->addLayout(columns);
    layout->addWidget(warningLabel);
    layout->addStretch();
    retranslateUi(page);
}

// Moves the four option groups out of the first column and leaves the two LMS groups there. It is
// meant to run once, after setupUi has filled both columns.
void Ui_LMSRegistrationPage::useSecondColumn()
{
    // Stacked, the LMS groups and the options are taller than a 768-pixel
    // screen leaves the settings dialog.
    for (QWidget *part : std::initializer_list<QWidget *>{groupBox_3, exportUploadOptions,
                                                          unregisteredOptions, syncingRegisteredRemotesBox}) {
        firstColumn->removeWidget(part);
        // The last item of the column is its stretch, so count() - 1 inserts just above it: the
        // first group goes to index 0, the next to index 1, and their order is kept.
        secondColumn->insertWidget(secondColumn->count() - 1, part);
    }
}

void Ui_LMSRegistrationPage::retranslateUi(QWidget *)
{
    // The form is a plain struct without a tr() of its own; the page's tr() gives the texts the
    // page's translation context.
    const auto tr = [](const char *text) { return LMSRegistrationPage::tr(text); };
    lmsNoConfigFileBox->setTitle(tr("Learning management system (LMS)"));
    label->setText(tr("If you download your roster from an LMS, select that LMS from the list below. "
                      "Otherwise, select the General (No LMS) option from the list."));
    label_2->setText(tr("Roster Source:"));
    // The listed types in the order of their numbers; item 1 is the
    // separator once the page inserted it.
    QStringList sources;
    for (const LMSTypeName &entry : lmsTypeNames) {
        if (entry.listed)
            sources << (entry.type == LMSGeneral ? tr("General (No LMS)") : tr(entry.name));
    }
    // During setupUi the list has as many items as there are sources; once the page has inserted
    // the separator it has more. Source 1 is therefore written to item 1 on the first run and to
    // item 2 on later ones, while source 0 stays at item 0.
    const bool separated = LMS->count() > sources.size();
    for (int i = 0; i < sources.size(); ++i)
        LMS->setItemText(i == 0 || !separated ? i : i + 1, sources.at(i));
    for (QLabel *caption : {label_7, label_10})
        caption->setText(tr("Primary Institution:"));
    for (QLabel *required : {label_9, label_11})
        required->setText(tr("Required"));
    lmsConfigFileBox->setTitle(tr("Learning management system (LMS)"));
    label_3->setText(tr("Select the course to sync your Ballotix gradebook roster and scores:"));
    selectCourse->setText(tr("Select Course"));
    labelLmsName->setText(tr("LMS Name:"));
    label_6->setText(tr("LMS Course:"));
    syncLms->setText(tr("Only sync remote registrations with students in your LMS"));
    label1SyncLms->setText(tr("Students will not be able to share remotes."));
    groupBox_3->setTitle(tr("Locally-hosted registration database"));
    serverLabel->setText(tr("Server URL:"));
    infoWeb->setText(tr("Leave this field blank unless otherwise directed by your campus administrator."));
    exportUploadOptions->setTitle(tr("Export option"));
    label_5->setText(tr("Choose how null responses should be treated when exporting scores."));
    exportAbsentScoresAsZero->setText(tr("Export absent (Ab) null scores as zero"));
    exportAbsentScoresAsBlank->setText(tr("Export absent (Ab) null scores as blank"));
    unregisteredOptions->setTitle(tr("Unregistered remotes"));
    label_4->setText(tr("Choose where unregistered remotes show up in your gradebook."));
    topOfGradebook->setText(tr("Top of the gradebook"));
    bottomOfGradebook->setText(tr("Bottom of the gradebook"));
    syncingRegisteredRemotesBox->setTitle(tr("Synching registered remotes"));
    clearPreviousRegistrationsOnSync->setText(
        tr("Clear previous Ballotix Vintaro registrations when syncing"));
    label_8->setText(
        tr("When you sync your registrations in the Gradebook, only current registrations will "
           "display. All previous registrations (manual, roll call, loan clicker) will be lost."));
}

// The two flags decide which groups show: courseSelection the LMS set-up and the second column,
// registrationOptions the server address and the clearing of old registrations. Settings and
// registration may be null, which the methods using them check for. The values shown here are only
// a start; loadSettings fills in the rest.
LMSRegistrationPage::LMSRegistrationPage(IInstitutionSearch *search, BallotixSettings *settings,
                                         BallotixVariables *variables, IInstructorRegistration *registration,
                                         bool courseSelection, bool registrationOptions, QWidget *parent)
    : LMSRegistrationPageBase(settings, parent), InstitutionId(search), ui(new Ui_LMSRegistrationPage),
      m_variables(variables), m_registration(registration), m_courseSelection(courseSelection),
      m_registrationOptions(registrationOptions)
{
    ui->setupUi(this);
    // The dialog's least page held the live roster until now.
    replaceRoster(LMSGeneral);

    if (!m_courseSelection)
        ui->lmsConfigFileBox->hide();
    ui->lmsNoConfigFileBox->show();
    // The institution row of this group is hidden, but loadSettings still puts the stored name in
    // the field when there is no wizard file. saveSettings compares that text with the stored
    // name, and while they are equal it runs no check.
    for (QWidget *unused : std::initializer_list<QWidget *>{ui->label_7, ui->institutionLineEdit,
                                                            ui->institutionHyperlinkLabel, ui->label_9})
        unused->hide();
    if (!m_registrationOptions) {
        ui->groupBox_3->hide();
        ui->syncingRegisteredRemotesBox->hide();
    }
    if (m_courseSelection)
        ui->useSecondColumn();

    // The list's index is then the LMS type, 0 standing for General (1).
    ui->LMS->insertSeparator(1);
    for (QLabel *link : {ui->institutionHyperlinkLabel, ui->institutionHyperlinkLabel2}) {
        link->setTextFormat(Qt::RichText);
        link->setOpenExternalLinks(true);
        link->setText(institutionRequestLink());
    }
    // One point smaller than the captions, for example 8 instead of 9. pointSizeF() is -1 for a
    // font sized in pixels; the test leaves such a font alone and keeps the new size above zero.
    QFont smaller = ui->labelLmsName->font();
    if (smaller.pointSizeF() > 1)
        smaller.setPointSizeF(smaller.pointSizeF() - 1);
    ui->label1SyncLms->setFont(smaller);
    clearWarning();

    // Connected after the separator went in, so inserting it cannot reach cleanPointersType. The
    // set-up box below is filled after its own connection, so filling it does call
    // lmsAdminWizardDescriptionChanged.
    connect(ui->LMS, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LMSRegistrationPage::cleanPointersType);
    connect(ui->selectCourse, &QPushButton::clicked, this, &LMSRegistrationPage::selectCourseButtonClicked);
    connect(ui->lmsAdminWizardDescription, &QComboBox::currentTextChanged, this,
            &LMSRegistrationPage::lmsAdminWizardDescriptionChanged);
    connect(ui->institutionLineEdit, &QLineEdit::textChanged, this,
            &LMSRegistrationPage::handleInstitutionTextChanged);
    connect(ui->institutionLineEdit2, &QLineEdit::textChanged, this,
            &LMSRegistrationPage::handleInstitution2TextChanged);

    LMSConfig config(QStringLiteral("./"), m_settings);
    m_setupIndex = m_settings ? m_settings->getLmsAdminWizardIndex() : 0;
    // Without a wizard file there is no LMS set-up to log in to, so the button is off and the
    // description list empty.
    if (!config.wizardFileExists()) {
        ui->selectCourse->setEnabled(false);
        m_descriptions.clear();
        ui->lblCourseSelected->clear();
    } else {
        // The saved credentials wait for a log-in.
        config.getAdminWizardConfig(m_setups, false);
        ui->selectCourse->setEnabled(true);
        m_descriptions = config.getDescList();
        // A choice is offered for two or more set-ups only. With one or none the box gets no items
        // and its index stays -1, which is why later code asks descriptionLabelShows() first and
        // then takes set-up 0.
        if (m_descriptions.size() > 1) {
            ui->lmsAdminWizardDescLabel->hide();
            ui->lmsAdminWizardDescription->show();
            ui->lmsAdminWizardDescription->addItems(m_descriptions);
            ui->lmsAdminWizardDescription->setCurrentIndex(int(m_setupIndex));
        } else {
            ui->lmsAdminWizardDescLabel->show();
            ui->lmsAdminWizardDescLabel->setText(
                m_descriptions.isEmpty() ? QString() : tr(qPrintable(m_descriptions.first())));
            ui->lmsAdminWizardDescription->hide();
            ui->lmsAdminWizardDescription->setCurrentIndex(0);
        }
    }
    // Read after the set-up box was filled: its change signal can set m_courseMap to the "no
    // course" marker and clear m_sectionMap, and the stored values must win over that.
    if (m_settings) {
        m_courseMap = m_settings->getSelectedCourseMapForLms();
        m_sectionMap = m_settings->getSelectedSectionMapForLms();
    }
    setCourseNameOnUI(m_courseMap, m_sectionMap);
}

LMSRegistrationPage::~LMSRegistrationPage()
{
    delete ui;
}

// Builds the rich-text link for both institution rows. The address is put together from its parts,
// so the host setting can fill the host only and not the scheme or the path.
QString LMSRegistrationPage::institutionRequestLink() const
{
    QUrl address;
    address.setScheme(QStringLiteral("https"));
    address.setHost(clsGlobalSettingsXml::getInstitutionRequestHost());
    address.setPath(QStringLiteral("/institution-request"));
    // The host is a setting: escaped, it cannot close the anchor.
    return QStringLiteral("<a href=\"") + address.toString(QUrl::FullyEncoded).toHtmlEscaped() +
           QStringLiteral("\">Can't find your institution?</a>");
}

// Turns the list's current entry into an LMS type. Index 0, or -1 when nothing is selected, gives
// General; index 3 gives type 3; the extra entry at storedSourceIndex carries its number as item
// data, since its index says nothing about the type.
unsigned LMSRegistrationPage::listType() const
{
    const int index = ui->LMS->currentIndex();
    if (index == storedSourceIndex)
        return ui->LMS->itemData(index).toUInt();
    return index <= 0 ? unsigned(LMSGeneral) : unsigned(index);
}

// Shows the given type in the list, the reverse of listType. The extra entry of an earlier call is
// removed first, so there is at most one. A changed index emits the list's signal and so reaches
// cleanPointersType, which replaces the roster if the type differs from m_lmsType.
void LMSRegistrationPage::selectType(unsigned type)
{
    // A stored source the list has no entry for (Angel, or a number from
    // elsewhere) is shown as it is, greyed, and kept unless another is picked.
    if (ui->LMS->count() > storedSourceIndex) {
        // Leaving the entry is no choice of the instructor's.
        const bool blocked = ui->LMS->blockSignals(true);
        while (ui->LMS->count() > storedSourceIndex)
            ui->LMS->removeItem(storedSourceIndex);
        ui->LMS->blockSignals(blocked);
    }
    // 0, never written by the program, reads as General.
    if (type < unsigned(storedSourceIndex)) {
        // Types 0 and 1 both go to item 0, because index 1 is the separator; type 2 goes to item
        // 2, and so on up to storedSourceIndex - 1.
        ui->LMS->setCurrentIndex(type <= 1 ? 0 : int(type));
        return;
    }
    // The number is stored as the item's data, where listType reads it back, so saving without a
    // new choice writes the same type again.
    ui->LMS->addItem(type == unsigned(LMSAngel) ? tr("Angel") : tr("LMS type %1").arg(type), type);
    // A disabled item can still be made current from code, as the last line does, but the user
    // cannot pick it again after leaving it.
    if (auto *model = qobject_cast<QStandardItemModel *>(ui->LMS->model()))
        if (QStandardItem *item = model->item(storedSourceIndex))
            item->setEnabled(false);
    ui->LMS->setCurrentIndex(storedSourceIndex);
}

// Deletes the current LMSManagement object and has the factory make one for the given type and the
// current course folder. Without settings the folder is an empty string.
void LMSRegistrationPage::replaceRoster(unsigned type)
{
    // One live roster at a time: the old one goes before the new one.
    delete LMSManagement::getInstance();
    LMSManagement::factory(type, m_settings ? m_settings->getCurrentCoursePath() : QString());
}

// Tells whether the page works with a single set-up, shown as a label, or with the box. isHidden()
// reports the constructor's own show() or hide(), whereas isVisible() would also be false while
// the page or its group is not on screen.
bool LMSRegistrationPage::descriptionLabelShows() const
{
    return !ui->lmsAdminWizardDescLabel->isHidden();
}

QString LMSRegistrationPage::institutionName() const
{
    return m_registration ? m_registration->getInstitutionName() : QString();
}

void LMSRegistrationPage::clearWarning()
{
    ui->warningLabel->clear();
    // A hidden label takes no room in the layout, so an empty warning leaves no gap.
    ui->warningLabel->hide();
}

// The label reads rich text, so the message is escaped: a "<" in it appears as typed, and only the
// icon is markup.
void LMSRegistrationPage::showWarning(const QString &message)
{
    ui->warningLabel->setText(warningIcon + message.toHtmlEscaped());
    ui->warningLabel->show();
}

// Copies the stored settings into the widgets and drops the traces of an earlier institution
// check: the error reply, the last search, the red border and the warning. Does nothing without
// settings. It can be called again at any time, as changeEvent does after a change of language.
void LMSRegistrationPage::loadSettings()
{
    if (!m_settings)
        return;
    // Setting the names below would otherwise run the text handlers, which start a search and mark
    // the institution as edited by the user. The earlier states are put back at the end, so an
    // early return added in between would leave the fields silent.
    const bool firstBlocked = ui->institutionLineEdit->blockSignals(true);
    const bool secondBlocked = ui->institutionLineEdit2->blockSignals(true);
    m_errResp.reset();
    m_lastSearch.clear();
    ui->institutionLineEdit->setStyleSheet(plainField);
    ui->institutionLineEdit2->setStyleSheet(plainField);
    clearWarning();

    if (m_courseSelection) {
        LMSManagement::factory(m_settings->getCms(), m_settings->getCurrentCoursePath());
        selectType(m_settings->getCms());
        LMSConfig config(QStringLiteral("./"), m_settings);
        if (config.wizardFileExists()) {
            // A stored index beyond the list falls back to the first set-up: with two
            // descriptions, index 1 is kept and index 3 becomes 0.
            int index = 0;
            if (descriptionLabelShows()) {
                ui->lmsAdminWizardDescLabel->setText(
                    m_descriptions.isEmpty() ? QString() : tr(qPrintable(m_descriptions.first())));
            } else if (int(m_settings->getLmsAdminWizardIndex()) < m_descriptions.size()) {
                index = int(m_settings->getLmsAdminWizardIndex());
            }
            ui->lmsAdminWizardDescription->setCurrentIndex(index);
            ui->institutionLineEdit2->setText(institutionName());
        } else {
            ui->institutionLineEdit->setText(institutionName());
        }
        if (LMSManagement::isWizardFilePresent()) {
            ui->lmsNoConfigFileBox->hide();
            ui->lmsConfigFileBox->show();
            // The maps are read after the set-up box got its index, because that change can reset
            // them through lmsAdminWizardDescriptionChanged.
            m_courseMap = m_settings->getSelectedCourseMapForLms();
            m_sectionMap = m_settings->getSelectedSectionMapForLms();
            setCourseNameOnUI(m_courseMap, m_sectionMap);
            ui->syncLms->setChecked(m_settings->getSkipNationalSync());
        } else {
            ui->lmsNoConfigFileBox->show();
            ui->lmsConfigFileBox->hide();
        }
    }

    // The server address shows with the registration options: it loads and
    // stores with them too, not only with the course selection.
    if (m_courseSelection || m_registrationOptions)
        ui->webAddress->setText(m_settings->getWebCode());
    LMSManagement::factory(m_settings->getCms(), m_settings->getCurrentCoursePath());
    // Done with or without the course selection, since saveSettings stores the list's type in both
    // cases.
    selectType(m_settings->getCms());
    if (m_settings->getUploadAbsentAsZero())
        ui->exportAbsentScoresAsZero->setChecked(true);
    else
        ui->exportAbsentScoresAsBlank->setChecked(true);
    if (m_settings->getUnregisteredShow())
        ui->topOfGradebook->setChecked(true);
    else
        ui->bottomOfGradebook->setChecked(true);
    if (m_registrationOptions)
        ui->clearPreviousRegistrationsOnSync->setChecked(m_settings->getClearPreviousRegistrationsOnSync());

    ui->institutionLineEdit->blockSignals(firstBlocked);
    ui->institutionLineEdit2->blockSignals(secondBlocked);
}

// Follows the roster list: id is the new index, turned into a type as in listType. An index of -1
// and a type that is already current are ignored, so the roster is not rebuilt without a change.
void LMSRegistrationPage::cleanPointersType(int id)
{
    BXDEBUG << "cleanPointersType" << id;
    const unsigned type = id == storedSourceIndex ? listType()
                          : id == 0               ? unsigned(LMSGeneral)
                                                  : unsigned(id);
    if (id < 0 || type == m_lmsType)
        return;
    // Set before the rebuild, so that a later signal for the same type finds it current and stops
    // above.
    m_lmsType = type;
    replaceRoster(type);
}

// Writes the page back to the settings. Returns false only when a changed institution is refused;
// that happens before any setting is written here, and the field and the warning then show why.
// The caller can skip this check. Without settings there is nothing to save and the result is
// true.
bool LMSRegistrationPage::saveSettings(bool skipInstitutionCheck)
{
    if (!m_settings)
        return true;
    // Must be read before the first setCms below, because rosterFileStep compares it with the new
    // type.
    const unsigned oldType = m_settings->getCms();
    ui->institutionLineEdit->setStyleSheet(plainField);
    ui->institutionLineEdit2->setStyleSheet(plainField);
    clearWarning();
    BXDEBUG << "LMS selected" << ui->LMS->currentIndex();

    if (m_courseSelection) {
        LMSConfig config(QStringLiteral("./"), m_settings);
        const bool wizard = config.wizardFileExists();
        // The field to check is the one loadSettings filled: the second with a wizard file, the
        // first without.
        QLineEdit *field = wizard ? ui->institutionLineEdit2 : ui->institutionLineEdit;
        // A name equal to the registered one needs no look-up, so saving other options does not
        // depend on the server.
        if (!skipInstitutionCheck && field->text() != institutionName()) {
            // A name not typed since loading is searched now, so the check
            // runs on a result for the text shown.
            if (!m_institutionEdited) {
                if (wizard)
                    handleInstitution2TextChanged(field->text());
                else
                    handleInstitutionTextChanged(field->text());
            }
            // Reset before the check, so after a refusal a second Save with the same text searches
            // again.
            m_institutionEdited = false;
            if (!checkInstitution(field))
                return false;
        }
        if (!wizard) {
            m_settings->setCms(listType());
        } else {
            int index = descriptionLabelShows() ? 0 : ui->lmsAdminWizardDescription->currentIndex();
            // The box reports -1 when nothing is selected; that would become a huge number as
            // unsigned, so it counts as set-up 0.
            if (index < 0)
                index = 0;
            m_settings->setLmsAdminWizardIndex(unsigned(index));
            m_setups.clear();
            config.getAdminWizardConfig(m_setups, false);
            // The file is read again here and may hold fewer set-ups than the box: an index past
            // the end takes the first one. With no set-ups at all, m_setup keeps its earlier
            // value.
            if (!m_setups.isEmpty())
                m_setup = m_setups.at(index < m_setups.size() ? index : 0);
            m_settings->setSelectedCourseMapForLms(m_courseMap == noCourseSelected ? QString() : m_courseMap);
            m_settings->setSelectedSectionMapForLms(m_sectionMap);
            m_settings->setCms(LMSManagement::computeType(m_setup.Type));
            m_settings->setSkipNationalSync(ui->syncLms->isChecked());
        }
    }
    // The same condition as in loadSettings. With both flags off the field was never filled, and
    // storing it would wipe the saved address.
    if (m_courseSelection || m_registrationOptions)
        m_settings->setWebCode(ui->webAddress->text());

    // The list's type is what stays stored: its roster file is checked
    // once per Save.
    const unsigned type = listType();
    m_settings->setCms(type);
    rosterFileStep(type, oldType);

    m_settings->setUploadAbsentAsZero(ui->exportAbsentScoresAsZero->isChecked());
    m_settings->setUnregisteredShow(ui->topOfGradebook->isChecked());
    // Stored only if loadSettings filled it; otherwise the unused check box would overwrite the
    // saved choice with its default.
    if (m_registrationOptions)
        m_settings->setClearPreviousRegistrationsOnSync(ui->clearPreviousRegistrationsOnSync->isChecked());
    return true;
}

// Finishes a change of source: notes whether the type changed and, unless its roster file is
// missing, builds the roster anew. General is never tested for a file.
void LMSRegistrationPage::rosterFileStep(unsigned type, unsigned oldType)
{
    if (type != oldType)
        m_settings->cmsChanged = true;
    if (type != LMSGeneral && LMSManagement::isRosterFileMissing(type, m_settings->getCurrentCoursePath())) {
        // The roster the list chose stays; it fills once the file is there.
        if (clsGlobalSettingsXml::getShowSettingsRosterNotFoundAlert()) {
            QMessageBox box(QMessageBox::Information, tr("Roster File Not Found"), QString(), QMessageBox::Ok,
                            this);
            box.setObjectName(QStringLiteral("rosterNotFoundBox"));
            // Without the course selection nothing syncs the roster: the
            // file is the instructor's to bring.
            box.setInformativeText(
                m_courseSelection
                    ? tr(LMSManagement::rosterNotFoundHint)
                    : tr("Your course roster will not appear in the gradebook until the file %1 is in your "
                         "course folder, %2. Copy it there, or use Import in the gradebook.")
                          .arg(LMSManagement::getFileName(type),
                               QDir::toNativeSeparators(m_settings->getCurrentCoursePath())));
            box.exec();
        }
        return;
    }
    replaceRoster(m_lmsType);
}

// Takes the type from the settings after it was changed elsewhere. m_lmsType is set before the
// list moves, so for a stored type 3 the list's signal finds type 3 current and cleanPointersType
// does not build the roster a second time.
void LMSRegistrationPage::updateLMSModel()
{
    if (!m_settings)
        return;
    m_lmsType = m_settings->getCms();
    BXDEBUG << "LMS updated" << m_lmsType;
    replaceRoster(m_lmsType);
    selectType(m_lmsType);
}

// Shows the course names from a course map; the map itself is not changed.
// "101|Biology||102|Chemistry" gives "Biology, Chemistry". An empty map, one of blanks or the "no
// course" marker shows the translated placeholder instead.
void LMSRegistrationPage::setCourseNameOnUI(QString courseMap, QString)
{
    const QString trimmed = courseMap.trimmed();
    if (trimmed.isEmpty() || trimmed == noCourseSelected) {
        ui->lblCourseSelected->setText(tr("[No Course Selected]"));
        return;
    }
    // The map holds course ids: the log gets its size only.
    BXDEBUG << "course map of" << courseMap.size() << "characters";
    // Courses are parted by "||" and the fields of one course by "|", so the double bar has to be
    // split first; splitting at single bars would run the courses together.
    const QStringList entries = courseMap.split(QStringLiteral("||"));
    QString names;
    QString ids;
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList parts = entries.at(i).split(QLatin1Char('|'));
        // An entry without a "|" has no name to show; the test also keeps at(1) within the list.
        if (parts.size() >= 2) {
            names += parts.at(1);
            ids += parts.at(0).trimmed();
        }
        if (i + 1 < entries.size()) {
            names += QStringLiteral(", ");
            ids += QStringLiteral(", ");
        }
    }
    ui->lblCourseSelected->setText(names);
}

// A course belongs to one set-up. When the box moves away from the stored set-up, or no course is
// stored at all, the course is dropped here, so saveSettings cannot store it under another LMS.
void LMSRegistrationPage::lmsAdminWizardDescriptionChanged(QString)
{
    if (!m_settings)
        return;
    if (ui->lmsAdminWizardDescription->currentIndex() != int(m_settings->getLmsAdminWizardIndex()) ||
        m_settings->getSelectedCourseMapForLms().isEmpty()) {
        ui->lblCourseSelected->setText(tr("[No Course Selected]"));
        m_courseMap = noCourseSelected;
        m_sectionMap.clear();
    }
}

// Tries the saved credentials first and opens a log-in dialog if that brings no course. The choice
// is kept in the members and shown on the label; the settings change only in saveSettings.
void LMSRegistrationPage::selectCourseButtonClicked()
{
    m_loggedOut = false;
    m_cancelled = false;
    // A false result has several reasons. After a cancelled course choice the click is over and
    // the old course stays; after a log-out, a failed log-in or missing credentials the dialog
    // opens.
    if (!autoLogin()) {
        if (m_cancelled)
            return;
        LMSConfig config(QStringLiteral("./"), m_settings);
        m_setups.clear();
        config.getAdminWizardConfig(m_setups, false);
        int index = 0;
        if (descriptionLabelShows()) {
            if (!m_descriptions.isEmpty() && !m_setups.isEmpty()) {
                m_setup = m_setups.first();
                config.readCredentials(m_setup, 0);
            }
        } else {
            index = ui->lmsAdminWizardDescription->currentIndex();
            // value() gives an empty set-up for -1 or an index past the end, where at() would not
            // allow it.
            m_setup = m_setups.value(index);
            config.readCredentials(m_setup, index);
        }
        // Generic because the dialog classes share these two calls without a common type here.
        // exec() blocks until the dialog closes, and only then is the choice read.
        const auto run = [this](auto *login) {
            login->exec();
            login->getSelectedCourse(m_courseMap, m_sectionMap);
        };
        const std::optional<LMSType> type = m_setup.clientType();
        // A set-up whose type has no client gives an empty optional, which is treated as General
        // and ends in the warning below.
        switch (type.value_or(LMSGeneral)) {
        case LMSBlackboard:
        case LMSMoodle:
        case LMSSakai: {
            LMSLogin login(m_settings, m_variables, m_setup, unsigned(index), false, nullptr, this);
            run(&login);
            break;
        }
        case LMSCanvas: {
            LmsLoginCanvas login(m_settings, m_variables, m_setup, unsigned(index), false, nullptr, this);
            run(&login);
            break;
        }
        case LMSD2L: {
            // The false keeps the dialog from storing the course itself, and the null pointer
            // means there is no client from a sync dialog to fill.
            LmsLoginD2L login(m_settings, m_variables, m_setup, unsigned(index), false, nullptr, this);
            run(&login);
            break;
        }
        case LMSGeneral:
        case LMSAngel:
            BXWARNING << "no log-in for this set-up's type";
            break;
        }
    }
    setCourseNameOnUI(m_courseMap, m_sectionMap);
}

// Loads the chosen set-up with its credentials into m_setup, then logs in without a dialog if the
// configuration allows it. Returns true only when a course was chosen; autoLoginTo reads m_setup
// and m_setupIndex, so both must be set before it is called.
bool LMSRegistrationPage::autoLogin()
{
    LMSConfig config(QStringLiteral("./"), m_settings);
    QList<AdminWizardConfig> setups;
    // The credentials of the set-up logged in to alone.
    config.getAdminWizardConfig(setups, false);
    int index = 0;
    if (descriptionLabelShows()) {
        if (!setups.isEmpty()) {
            m_setup = setups.first();
            config.readCredentials(m_setup, 0);
        }
    } else {
        index = ui->lmsAdminWizardDescription->currentIndex();
        m_setup = setups.value(index);
        config.readCredentials(m_setup, index);
    }
    // With nothing selected in the box the index is -1; it becomes 0 here because m_setupIndex is
    // unsigned.
    m_setupIndex = unsigned(qMax(index, 0));
    if (!config.isAutoLogin())
        return false;
    // Off while the log-in and the course choice run, and on again whatever their result, since
    // autoLoginTo's returns all lead back here.
    ui->selectCourse->setEnabled(false);
    const std::optional<LMSType> type = m_setup.clientType();
    const bool chosen = type && autoLoginTo(*type);
    ui->selectCourse->setEnabled(true);
    return chosen;
}

// Logs in to one LMS with the credentials in m_setup and offers its courses. Returns true once a
// course was picked and copied to the members. Every other end returns false and leaves the
// earlier course alone; m_loggedOut and m_cancelled tell the caller about the two that the user
// chose.
bool LMSRegistrationPage::autoLoginTo(LMSType lmsType)
{
    const AdminWizardConfig &setup = m_setup;
    const bool withSsoKey = !setup.ssoKey.trimmed().isEmpty();
    bool complete = false;
    switch (lmsType) {
    case LMSBlackboard: // Blackboard, Moodle and Sakai log in alike
    case LMSMoodle:
    case LMSSakai:
        // A user name is always needed. With a single sign-on key the instructor's own key must be
        // there too; without one, the password. A key of blanks only counts as no key.
        complete =
            !setup.UserName.isEmpty() && (withSsoKey ? !setup.instSSOKey.isEmpty() : !setup.Pwd.isEmpty());
        break;
    case LMSD2L:
        complete = !setup.D2L_Userid.isEmpty() && !setup.D2L_Userkey.isEmpty();
        break;
    case LMSCanvas: // the saved access token
        complete = withSsoKey;
        break;
    case LMSGeneral:
    case LMSAngel:
        break;
    }
    // Stops before a client is made or the network is used; General and Angel end here, as nothing
    // sets complete for them.
    if (!complete)
        return false;

    // The unique_ptr deletes the client on every way out, so it lives for this call only.
    std::unique_ptr<LMSIntegrator> client(makeLmsClient(lmsType, setup, int(m_setupIndex), this));
    if (!client)
        return false;
    client->setLmsUrl(setup.URL);
    switch (lmsType) {
    case LMSD2L:
        client->setD2LUserId(setup.D2L_Userid);
        client->setD2LUserKey(setup.D2L_Userkey);
        break;
    case LMSCanvas:
        client->setSsoKey(setup.ssoKey);
        // The Canvas access token is saved in the ssoKey field, so the same value is passed as key
        // and as token.
        client->setToken(setup.ssoKey);
        client->setUserName(setup.UserName);
        client->setInstSsoKey(setup.instSSOKey);
        break;
    case LMSBlackboard:
    case LMSMoodle:
    case LMSSakai:
    case LMSGeneral:
    case LMSAngel:
        // Reached by Blackboard, Moodle and Sakai only. The other two labels are there to complete
        // the switch; those types returned above.
        client->setUserName(setup.UserName);
        if (withSsoKey) {
            // The two ways to log in exclude each other: with a key the password is passed empty,
            // even if one is saved.
            client->setPassword(QString());
            client->setInstSsoKey(setup.instSSOKey);
            client->setSsoKey(setup.ssoKey);
        } else {
            client->setPassword(setup.Pwd);
        }
        break;
    }

    // The reply is an error text, and an empty or blank one means success. After a failure the
    // user sees the text, and the caller then opens the log-in dialog.
    const QString failure = client->verifyCredentials().trimmed();
    if (!failure.isEmpty()) {
        QMessageBox box(this);
        box.setWindowTitle(tr("Learning Management System"));
        // The LMS's own words: plain text.
        box.setTextFormat(Qt::PlainText);
        box.setText(failure);
        box.setInformativeText(tr("Check your LMS log-in and the internet connection, then select the "
                                  "course again."));
        box.exec();
        return false;
    }
    const QMap<QString, QString> courses = client->downloadCourseList();
    // An empty list leaves nothing to choose, so this too falls back to the log-in dialog, without
    // a message.
    if (courses.isEmpty())
        return false;

    LmsCourseChoice choice;
    bool loggedOut = false;
    bool cancelled = false;
    // Runs the course choice and reports through the three pointers. The two flags are looked at
    // first, so the choice is copied only when the user neither logged out nor cancelled.
    LMSSelectCourse::choose(lmsType, m_settings, m_variables, courses, false, this, &choice, &loggedOut,
                            &cancelled);
    if (loggedOut) {
        m_loggedOut = true;
        return false;
    }
    if (cancelled) {
        m_cancelled = true;
        return false;
    }
    choice.copyTo(m_courseMap, m_sectionMap);
    return true;
}

// Runs on each change of the first field's text, and is also called by saveSettings when the text
// was not typed since loading. It notes the edit and passes the text to the search shared by both
// fields.
void LMSRegistrationPage::handleInstitutionTextChanged(QString src)
{
    BXDEBUG << "LMSRegistrationPage::handleInstitutionTextChanged() entered";
    // Tells saveSettings that a search for this text has already been started.
    m_institutionEdited = true;
    institutionTextChanged(ui->institutionLineEdit, src);
    BXDEBUG << "LMSRegistrationPage::handleInstitutionTextChanged() done";
}

void LMSRegistrationPage::handleInstitution2TextChanged(QString src)
{
    BXDEBUG << "LMSRegistrationPage::handleInstitution2TextChanged() entered";
    m_institutionEdited = true;
    institutionTextChanged(ui->institutionLineEdit2, src);
    BXDEBUG << "LMSRegistrationPage::handleInstitution2TextChanged() done";
}

// Looks up the institution in the field and registers the instructor with it. Returns true only if
// an id was found and sendAndSave succeeded; otherwise the field turns red, takes the focus and a
// warning shows.
bool LMSRegistrationPage::checkInstitution(QLineEdit *field)
{
    // The name goes as the field shows it, like the registration screens':
    // a search result the user picked, else the text as typed.
    const QString name = field->text().trimmed();
    // The look-up works on its own copy, so the name sent below is still the one in the field.
    QString resultName = name;
    bool customPolicy = true;
    const QUuid id = helperLookupInstitutionId(resultName, customPolicy);
    field->setStyleSheet(plainField);
    clearWarning();
    const bool longEnough = name.size() >= minimumInstitutionLength;
    // m_errResp is read after the look-up, which makes the order matter. A short name, an error
    // reply or a null id each refuse the institution.
    if (!longEnough || m_errResp.bErr || id.isNull()) {
        field->setStyleSheet(fieldInError);
        field->setFocus();
        // Chooses the message: an error other than status 400 is a connection problem, while
        // status 400, a missing id or a short name blames the entry. "UT" therefore never reports
        // a lost connection.
        const bool unreachable = longEnough && m_errResp.bErr && m_errResp.httpStatus != 400;
        showWarning(unreachable ? tr("Could not connect to Ballotix. Please try again.")
                                : tr("Please enter a valid institution."));
        return false;
    }
    // A null registration object counts as a failed send, so the page never reports success for an
    // institution that was not saved.
    if (!m_registration || !m_registration->sendAndSave(id, name)) {
        field->setStyleSheet(fieldInError);
        field->setFocus();
        showWarning(tr("Could not connect to Ballotix. Please try again."));
        return false;
    }
    return true;
}

// On a change of language the fixed texts are set again first; loadSettings then renews those that
// depend on the settings, such as the course label, which retranslateUi does not touch.
void LMSRegistrationPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        loadSettings();
    }
    // The base class gets every event, the language change included.
    QWidget::changeEvent(event);
}
