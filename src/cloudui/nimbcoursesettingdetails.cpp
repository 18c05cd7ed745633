/*
 * Builds and runs the form that edits one cloud course record, from load to save. The constructor
 * lays out the widgets, computes defaults, loads a record according to the mode, copies it into
 * the widgets and only then connects the slots. Edits stay in the widgets until the save button is
 * clicked; then they are read back into `m_course`, sent through the manager, and the resulting
 * course id is written to the settings. Institution names go through a search whose results both
 * feed the completer and supply the id that a save needs. Meeting times are millisecond timestamps
 * whose date part encodes the weekday.
 */
#include "cloudui/nimbcoursesettingdetails.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloudui/cloudform.h"
#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/qt/errresp.h"
#include "polling/controller/controller.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// Index 0 is Monday and 6 is Sunday, the same numbering as `dayBox`, `dayTime` and `dayOfWeek() -
// 1`. The names are only marked for translation here; retranslateUi looks them up.
const char *const dayNames[7] = {QT_TRANSLATE_NOOP("NimbCourseSettingDetails", "Monday"),
                                 QT_TRANSLATE_NOOP("NimbCourseSettingDetails", "Tuesday"),
                                 QT_TRANSLATE_NOOP("NimbCourseSettingDetails", "Wednesday"),
                                 QT_TRANSLATE_NOOP("NimbCourseSettingDetails", "Thursday"),
                                 QT_TRANSLATE_NOOP("NimbCourseSettingDetails", "Friday"),
                                 QT_TRANSLATE_NOOP("NimbCourseSettingDetails", "Saturday"),
                                 QT_TRANSLATE_NOOP("NimbCourseSettingDetails", "Sunday")};

// Default hour for meetings, and the fixed hour at which start and end dates are stored.
const QTime eightOClock(8, 0);

// Each weekday's reference date: the week of 4 to 10 January 2009, Sunday
// first, so a stored meeting time carries its weekday.
QDate referenceDate(int day)
{
    // Day 0 gives Monday 5 January and day 5 Saturday the 10th; day 6 would run on to the 11th, so
    // Sunday is taken from the start of the week instead.
    return day == 6 ? QDate(2009, 1, 4) : QDate(2009, 1, 5 + day);
}

// Converts through local time, so reading the value back in the same time zone yields the same
// date. A zone more than eight hours further west would read it as the day before.
qint64 atEight(const QDate &date)
{
    return QDateTime(date, eightOClock, Qt::LocalTime).toMSecsSinceEpoch();
}

// Makes a bold, right-aligned caption without text; retranslateUi fills it in.
QLabel *caption(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A `maxLength` of 0 leaves Qt's own limit in place, as for the institution field.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

// Creates each widget as a child of the dialog or its group box, so Qt frees them with the dialog.
// Texts are left to retranslateUi, which dereferences the widgets and therefore has to run last.
void Ui_NimbCourseSettingDetails::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("NimbCourseSettingDetails"));
    auto *layout = new QVBoxLayout(dialog);
    lblTitle = new QLabel(dialog);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    layout->addWidget(lblTitle);

    auto *group = new QGroupBox(dialog);
    auto *grid = new QGridLayout(group);
    lblInstitution = caption(group, "lblInstitution");
    InstitutionLineEdit = lineEdit(group, "InstitutionLineEdit", 0);
    requiredMarker = new QLabel(group);
    requiredMarker->setObjectName(QStringLiteral("requiredMarker"));
    requiredMarker->setStyleSheet(QStringLiteral("color: #979797"));
    canNotFindInstLabel = new QLabel(group);
    canNotFindInstLabel->setObjectName(QStringLiteral("canNotFindInstLabel"));
    canNotFindInstLabel->setTextFormat(Qt::RichText);
    // Qt opens the link itself, so no slot is needed for it.
    canNotFindInstLabel->setOpenExternalLinks(true);
    auto *institutionColumn = new QVBoxLayout;
    institutionColumn->addWidget(InstitutionLineEdit);
    institutionColumn->addWidget(canNotFindInstLabel);
    auto *markerColumn = new QVBoxLayout;
    markerColumn->addWidget(lblInstitution);
    markerColumn->addWidget(requiredMarker);
    grid->addLayout(markerColumn, 0, 0);
    grid->addLayout(institutionColumn, 0, 1, 1, 3);

    lblDiscipline = caption(group, "lblDiscipline");
    disciplineComboBox = new QComboBox(group);
    disciplineComboBox->setObjectName(QStringLiteral("disciplineComboBox"));
    // Not editable, so the current text is one of the listed entries and updateOkButton can
    // compare it with the placeholder.
    disciplineComboBox->setEditable(false);
    grid->addWidget(lblDiscipline, 1, 0);
    grid->addWidget(disciplineComboBox, 1, 1, 1, 3);

    lblCourseName = caption(group, "lblCourseName");
    courseLineEdit = lineEdit(group, "courseLineEdit", 50);
    grid->addWidget(lblCourseName, 2, 0);
    grid->addWidget(courseLineEdit, 2, 1, 1, 3);

    lblStartDate = caption(group, "lblStartDate");
    startDateEdit = new QDateEdit(group);
    startDateEdit->setObjectName(QStringLiteral("startDateEdit"));
    lblEndDate = caption(group, "lblEndDate");
    endDateEdit = new QDateEdit(group);
    endDateEdit->setObjectName(QStringLiteral("endDateEdit"));
    for (QDateEdit *edit : {startDateEdit, endDateEdit}) {
        edit->setCalendarPopup(true);
        edit->setMinimumWidth(130);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    }
    grid->addWidget(lblStartDate, 3, 0);
    grid->addWidget(startDateEdit, 3, 1);
    grid->addWidget(lblEndDate, 3, 2);
    grid->addWidget(endDateEdit, 3, 3);

    lblScreenshots = caption(group, "lblScreenshots");
    lblAllowScreenshots = new QLabel(group);
    lblAllowScreenshots->setObjectName(QStringLiteral("lblAllowScreenshots"));
    lblAllowScreenshots->setWordWrap(true);
    grid->addWidget(lblScreenshots, 4, 0);
    grid->addWidget(lblAllowScreenshots, 4, 1, 1, 3);

    showScreenPollingStartRadioButton = new QRadioButton(group);
    showScreenPollingStartRadioButton->setObjectName(QStringLiteral("showScreenPollingStartRadioButton"));
    showScreenPollingEndRadioButton = new QRadioButton(group);
    showScreenPollingEndRadioButton->setObjectName(QStringLiteral("showScreenPollingEndRadioButton"));
    showScreenNotAllowRadioButton = new QRadioButton(group);
    showScreenNotAllowRadioButton->setObjectName(QStringLiteral("showScreenNotAllowRadioButton"));
    auto *radios = new QHBoxLayout;
    // fillForm finds this group through the first radio button's `group()` when it clears the
    // choice, so the three buttons have to stay in it.
    auto *radioGroup = new QButtonGroup(group);
    for (QRadioButton *radio : {showScreenPollingStartRadioButton, showScreenPollingEndRadioButton,
                                showScreenNotAllowRadioButton}) {
        radio->setFocusPolicy(Qt::StrongFocus);
        radioGroup->addButton(radio);
        radios->addWidget(radio);
    }
    radios->addStretch();
    grid->addLayout(radios, 5, 1, 1, 3);

    lblRequired = new QLabel(group);
    lblRequired->setObjectName(QStringLiteral("lblRequired"));
    lblRequired->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblOptional = new QLabel(group);
    lblOptional->setObjectName(QStringLiteral("lblOptional"));
    lblOptional->setStyleSheet(QStringLiteral("color:#979797"));
    auto *divider = new QHBoxLayout;
    divider->addWidget(separator(group), 1);
    divider->addWidget(lblOptional);
    divider->addWidget(separator(group), 1);
    auto *dividerColumn = new QVBoxLayout;
    dividerColumn->addWidget(lblRequired);
    dividerColumn->addLayout(divider);
    grid->addLayout(dividerColumn, 6, 0, 1, 4);

    lblCourseId = caption(group, "lblCourseId");
    courseIdLineEdit = lineEdit(group, "courseIdLineEdit", 50);
    grid->addWidget(lblCourseId, 7, 0);
    grid->addWidget(courseIdLineEdit, 7, 1, 1, 3);
    lblTerm = caption(group, "lblTerm");
    termLineEdit = lineEdit(group, "termLineEdit", 50);
    grid->addWidget(lblTerm, 8, 0);
    grid->addWidget(termLineEdit, 8, 1, 1, 3);

    lblMeetingTimes = caption(group, "lblMeetingTimes");
    grid->addWidget(lblMeetingTimes, 9, 0);
    for (int day = 0; day < 7; ++day) {
        dayBox[day] = new QCheckBox(group);
        dayBox[day]->setObjectName(QStringLiteral("dayBox%1").arg(day));
        dayBox[day]->setFont(bold);
        dayTime[day] = new QTimeEdit(group);
        dayTime[day]->setObjectName(QStringLiteral("dayTime%1").arg(day));
        dayTime[day]->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
        // Keeps the row's height while the editor is hidden.
        QSizePolicy keep = dayTime[day]->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        dayTime[day]->setSizePolicy(keep);
        // The days fill rows 9 to 15; Monday shares row 9 with the "Meeting Times:" caption in
        // column 0.
        grid->addWidget(dayBox[day], 9 + day, 1);
        grid->addWidget(dayTime[day], 9 + day, 2);
    }
    grid->setColumnStretch(3, 1);
    layout->addWidget(group);
    layout->addStretch();

    auto *bottom = new QHBoxLayout;
    warningMessage = new QLabel(dialog);
    warningMessage->setObjectName(QStringLiteral("warningMessage"));
    warningMessage->setMinimumWidth(400);
    warningMessage->setWordWrap(true);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(warningMessage, 1);
    bottom->addWidget(buttonBox);
    layout->addLayout(bottom);

    // Each call places its second widget right after its first, so the pairs must run in chain
    // order. The date editors follow the term field here although they sit above it in the grid.
    QWidget::setTabOrder(InstitutionLineEdit, courseLineEdit);
    QWidget::setTabOrder(courseLineEdit, showScreenPollingStartRadioButton);
    QWidget::setTabOrder(showScreenPollingStartRadioButton, showScreenPollingEndRadioButton);
    QWidget::setTabOrder(showScreenPollingEndRadioButton, courseIdLineEdit);
    QWidget::setTabOrder(courseIdLineEdit, termLineEdit);
    QWidget::setTabOrder(termLineEdit, startDateEdit);
    QWidget::setTabOrder(startDateEdit, endDateEdit);
    QWidget *previous = endDateEdit;
    for (int day = 0; day < 7; ++day) {
        QWidget::setTabOrder(previous, dayBox[day]);
        QWidget::setTabOrder(dayBox[day], dayTime[day]);
        previous = dayTime[day];
    }
    retranslateUi(dialog);
}

void Ui_NimbCourseSettingDetails::retranslateUi(QDialog *dialog)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("NimbCourseSettingDetails", text); };
    dialog->setWindowTitle(tr("Course Details"));
    lblTitle->setText(tr("Course Details"));
    lblInstitution->setText(tr("Institution*:"));
    lblDiscipline->setText(tr("Course Discipline*:"));
    lblCourseName->setText(tr("Course Name*:"));
    lblStartDate->setText(tr("Start Date*:"));
    lblEndDate->setText(tr("End Date*:"));
    lblScreenshots->setText(tr("Screenshots*:"));
    lblAllowScreenshots->setText(tr("Allow students to view screenshots of the question when:"));
    showScreenPollingStartRadioButton->setText(tr("Polling Starts"));
    showScreenPollingEndRadioButton->setText(tr("Polling Ends"));
    showScreenNotAllowRadioButton->setText(tr("Do not allow"));
    lblRequired->setText(tr("*Required"));
    lblOptional->setText(tr("Optional"));
    lblCourseId->setText(tr("Course ID:"));
    lblTerm->setText(tr("Term:"));
    lblMeetingTimes->setText(tr("Meeting Times:"));
    for (int day = 0; day < 7; ++day)
        dayBox[day]->setText(tr(dayNames[day]));
    canNotFindInstLabel->setText(
        tr(CloudForm::link(CloudForm::institutionRequestPage(), tr("Can't find your institution?"))
               .toUtf8()
               .constData()));
}

// The order matters: the defaults must exist before the editors and `m_course` take them, and the
// record must be loaded before fillForm shows it. A failed load returns early with the save button
// disabled and unconnected; Cancel still works because it is connected before that.
NimbCourseSettingDetails::NimbCourseSettingDetails(BallotixSettings *settings, BallotixNimbManager *manager,
                                                   int mode, WebServerCourse course, QWidget *parent)
    : QDialog(parent), ui(new Ui_NimbCourseSettingDetails), m_settings(settings), m_manager(manager),
      m_completer(new QCompleter(this)), m_mode(mode)
{
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    ui->lblTitle->hide();
    // The dialog follows its layout's size hint, so it resizes itself when the warning line
    // appears or goes and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Taken from a caption that is already bold, so the small labels come out bold too, one point
    // smaller.
    QFont small = ui->lblInstitution->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    for (QLabel *label : {ui->requiredMarker, ui->lblOptional, ui->canNotFindInstLabel})
        label->setFont(small);
    ui->warningMessage->setTextFormat(Qt::RichText);
    ui->warningMessage->setStyleSheet(QStringLiteral("color: red"));

    m_okButton = ui->buttonBox->button(QDialogButtonBox::Ok);
    m_okButton->setText(m_mode == eUpdate || m_mode == eSelect ? tr("Save") : tr("Create"));
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    computeDefaults();
    ui->startDateEdit->setDate(QDateTime::fromMSecsSinceEpoch(m_defaultStartEndDate[0]).date());
    ui->endDateEdit->setDate(QDateTime::fromMSecsSinceEpoch(m_defaultStartEndDate[1]).date());
    // Each editor gets a whole date and time although it displays only the time. The hidden date
    // carries the weekday, so a day ticked later is saved with the right one.
    for (int day = 0; day < 7; ++day)
        ui->dayTime[day]->setDateTime(QDateTime::fromMSecsSinceEpoch(m_defaultMeetingTimes[day]));

    // Starting values for a new course. In update and select mode loadByMode replaces the whole
    // record, these included.
    m_course.m_doScreenCapture = true;
    m_course.m_screenshotVisibility = QStringLiteral("SHOW_NEVER");
    m_course.m_startDate = m_defaultStartEndDate[0];
    m_course.m_endDate = m_defaultStartEndDate[1];
    // Zero marks a day without a meeting.
    m_course.m_meetingTimes.fill(0);

    // Only update mode can fail to load. The day editors are hidden here because fillForm, which
    // would otherwise do it, is skipped.
    if (!loadByMode(course)) {
        for (int day = 0; day < 7; ++day)
            ui->dayTime[day]->hide();
        showError(CloudForm::connectionMessage());
        m_okButton->setEnabled(false);
        return;
    }
    fillForm();
    // Needed although fillForm may already have triggered the check: that happens before the
    // discipline is selected, and the discipline's signal is not connected yet.
    updateOkButton();
    ui->warningMessage->hide();

    // Connected after the form is filled, so that loading values does not run the slots.
    connect(m_okButton, &QPushButton::clicked, this, &NimbCourseSettingDetails::saveClicked);
    for (QCheckBox *box : ui->dayBox)
        connect(box, &QCheckBox::clicked, this, &NimbCourseSettingDetails::dayClicked);
    // `textEdited` fires for the user's typing but not for `setText()`, which is why fillForm
    // calls the slot itself.
    connect(ui->InstitutionLineEdit, &QLineEdit::textEdited, this,
            &NimbCourseSettingDetails::institutionTextChanged);
    connect(ui->disciplineComboBox, &QComboBox::currentTextChanged, this,
            &NimbCourseSettingDetails::courseDisciplineTextChanged);
    connect(ui->courseLineEdit, &QLineEdit::textChanged, this,
            &NimbCourseSettingDetails::courseNameTextChanged);
    ui->InstitutionLineEdit->setFocus();
}

NimbCourseSettingDetails::~NimbCourseSettingDetails()
{
    // Frees only the struct of pointers; the widgets belong to the dialog.
    delete ui;
}

// Serves both as the first entry of the discipline list and as the text updateOkButton takes to
// mean that nothing is chosen.
QString NimbCourseSettingDetails::placeholderDiscipline()
{
    return tr("Select a Discipline");
}

// Fills the defaults the constructor reads: eight o'clock on each reference weekday, such as
// Wednesday 7 January for day 2, and a course running from now for 180 days.
void NimbCourseSettingDetails::computeDefaults()
{
    for (int day = 0; day < 7; ++day)
        m_defaultMeetingTimes[day] = atEight(referenceDate(day));
    const QDateTime now = QDateTime::currentDateTime();
    m_defaultStartEndDate[0] = now.toMSecsSinceEpoch();
    m_defaultStartEndDate[1] = now.addDays(180).toMSecsSinceEpoch();
}

// Returns false only when update mode has no controller, gets an error or receives no course. In
// create mode the profile is merely a prefill, so its failure still returns true; select mode
// copies the passed record without a request.
bool NimbCourseSettingDetails::loadByMode(const WebServerCourse &passed)
{
    Controller *controller = m_manager ? m_manager->getController() : nullptr;
    if (m_mode == eCreate) {
        // Cleared before the early returns, so a failed profile request leaves these fields blank
        // for the user to fill in.
        m_course.m_institutionName.clear();
        m_course.m_institutionId = QUuid();
        m_course.m_discipline.clear();
        if (!controller)
            return true;
        QJsonObject request;
        ErrResp err;
        const QString reply = controller->getInstructorProfile(request, err);
        if (err.bErr)
            return true;
        // A reply that is not a JSON object becomes an empty one here, so no key counts as present
        // and nothing is prefilled.
        const QJsonObject profile = QJsonDocument::fromJson(reply.toUtf8()).object();
        // Treats a JSON null like a missing key, leaving the cleared value alone.
        auto present = [&](const char *key) {
            return profile.contains(QLatin1String(key)) && !profile.value(QLatin1String(key)).isNull();
        };
        if (present("institutionId"))
            m_course.m_institutionId = QUuid(profile.value(QStringLiteral("institutionId")).toString());
        if (present("institutionName"))
            m_course.m_institutionName = profile.value(QStringLiteral("institutionName")).toString();
        if (present("discipline"))
            m_course.m_discipline = profile.value(QStringLiteral("discipline")).toString();
        return true;
    }
    if (m_mode == eUpdate) {
        if (!controller)
            return false;
        QList<WebServerCourse> courses;
        QStringList details;
        ErrResp err;
        controller->askOneNimbCourseInfo(courses, details, err, false);
        if (err.bErr || courses.isEmpty())
            return false;
        m_course = courses.first();
        return true;
    }
    if (m_mode == eSelect)
        m_course = passed;
    return true;
}

// Copies `m_course` into the widgets and runs the first institution search. It relies on the slots
// not being connected yet.
void NimbCourseSettingDetails::fillForm()
{
    ui->courseLineEdit->setText(m_course.m_name);
    ui->courseIdLineEdit->setText(m_course.m_courseId);
    ui->termLineEdit->setText(m_course.m_term);
    ui->startDateEdit->setDate(QDateTime::fromMSecsSinceEpoch(m_course.m_startDate).date());
    ui->endDateEdit->setDate(QDateTime::fromMSecsSinceEpoch(m_course.m_endDate).date());

    // Start with no day ticked; the loop below turns on just those the record holds.
    for (int day = 0; day < 7; ++day) {
        ui->dayBox[day]->setChecked(false);
        ui->dayTime[day]->hide();
    }
    // The weekday travels with the value, not with its place in the array.
    for (qint64 value : m_course.m_meetingTimes) {
        if (value <= 0)
            continue;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(value);
        // `dayOfWeek()` runs from 1 for Monday to 7 for Sunday. A value on Sunday 4 January gives
        // 7 - 1 = 6, the Sunday row, wherever it stood in the array. Of two values on the same
        // weekday the later one wins.
        const int day = local.date().dayOfWeek() - 1;
        ui->dayBox[day]->setChecked(true);
        ui->dayTime[day]->setDateTime(local);
        ui->dayTime[day]->show();
    }

    // The search must run for a loaded name as well: readForm takes the id from its results, not
    // from the loaded record. Without it, saving an untouched institution would end up with a null
    // id and be refused.
    if (!m_course.m_institutionName.isEmpty()) {
        ui->InstitutionLineEdit->setText(m_course.m_institutionName);
        institutionTextChanged(m_course.m_institutionName);
    }

    // The placeholder goes first, so index 0 means no discipline is chosen, also when there is no
    // controller to ask.
    QStringList disciplines{placeholderDiscipline()};
    if (Controller *controller = m_manager ? m_manager->getController() : nullptr) {
        ErrResp err;
        const QJsonArray list = controller->getCourseDisciplines(err);
        for (const QJsonValue &value : list)
            disciplines << value.toString();
    }
    ui->disciplineComboBox->addItems(disciplines);
    // `findText()` returns -1 for a discipline that is not in the list; the placeholder is then
    // selected and the save button stays disabled until the user picks one.
    const int index =
        m_course.m_discipline.isEmpty() ? 0 : ui->disciplineComboBox->findText(m_course.m_discipline);
    ui->disciplineComboBox->setCurrentIndex(index < 0 ? 0 : index);

    auto *group = ui->showScreenPollingStartRadioButton->group();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all three are cleared.
    group->setExclusive(false);
    for (QAbstractButton *radio : group->buttons())
        radio->setChecked(false);
    group->setExclusive(true);
    // An unrecognised value leaves all three buttons clear, which readForm then stores as
    // SHOW_NEVER.
    const QString &visibility = m_course.m_screenshotVisibility;
    if (visibility == QLatin1String("SHOW_ON_QUESTION_START"))
        ui->showScreenPollingStartRadioButton->setChecked(true);
    else if (visibility == QLatin1String("SHOW_ON_QUESTION_END"))
        ui->showScreenPollingEndRadioButton->setChecked(true);
    else if (visibility == QLatin1String("SHOW_NEVER"))
        ui->showScreenNotAllowRadioButton->setChecked(true);
}

// Refreshes the save button on each edit but searches only from three characters on, and only if
// the trimmed text differs from the last search by more than case. After "uni", neither "uni " nor
// "Uni" searches again.
void NimbCourseSettingDetails::institutionTextChanged(const QString &src)
{
    // Keeps the editor silent while changeModel works on it, so this slot is not re-entered. The
    // earlier state is restored at the end instead of simply unblocking, in case a caller had
    // blocked it already.
    const bool blocked = ui->InstitutionLineEdit->blockSignals(true);
    const QString text = src.trimmed();
    updateOkButton();
    if (text.size() >= 3 && text.compare(m_lastSearch, Qt::CaseInsensitive) != 0) {
        // Recorded before the request, so a failed search is not repeated for the same text.
        m_lastSearch = text;
        changeModel(eInstitutionModel, text);
    }
    ui->InstitutionLineEdit->blockSignals(blocked);
}

// Searches for institutions and replaces both the name-to-id map and the completer's list with the
// result. The two have to change together, since a name the user picks is later looked up in the
// map.
void NimbCourseSettingDetails::changeModel(eCompleterModel, const QString &text)
{
    m_completer->setMaxVisibleItems(100);
    QJsonObject reply;
    ErrResp err;
    if (m_manager)
        m_manager->searchInstitutions(reply, text, err);
    // After an error the reply is emptied, so the old results are dropped and no institution
    // matches until another search succeeds.
    if (err.bErr)
        reply = QJsonObject();
    m_institutions.clear();
    const QJsonValue list = reply.value(QStringLiteral("institutions"));
    if (list.isArray()) {
        for (const QJsonValue &value : list.toArray()) {
            const QJsonObject institution = value.toObject();
            // Keyed by name: if two institutions share one, the later id replaces the earlier.
            m_institutions.insert(institution.value(QStringLiteral("name")).toString(),
                                  QUuid(institution.value(QStringLiteral("id")).toString()));
        }
    }
    // The completer owns the model and releases the one before.
    m_completer->setModel(new QStringListModel(m_institutions.keys(), m_completer));
    // Shows all results as returned, not just those that begin with the typed text; the matching
    // was left to the search.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setWrapAround(true);
    ui->InstitutionLineEdit->setFocus();
    ui->InstitutionLineEdit->setCompleter(m_completer);
}

void NimbCourseSettingDetails::courseDisciplineTextChanged(const QString &)
{
    updateOkButton();
}

void NimbCourseSettingDetails::courseNameTextChanged(const QString &)
{
    updateOkButton();
}

// Requires a non-blank institution and course name and a real discipline. It does not check that
// the institution is known; saveClicked does that through the id.
void NimbCourseSettingDetails::updateOkButton()
{
    m_okButton->setEnabled(!ui->InstitutionLineEdit->text().trimmed().isEmpty() &&
                           !ui->courseLineEdit->text().trimmed().isEmpty() &&
                           ui->disciplineComboBox->currentText() != placeholderDiscipline());
}

// Goes through all seven rows, so it need not know which box was clicked. Hiding an editor keeps
// its value, so ticking the day again brings the earlier time back.
void NimbCourseSettingDetails::dayClicked(bool)
{
    for (int day = 0; day < 7; ++day)
        ui->dayTime[day]->setVisible(ui->dayBox[day]->isChecked());
}

// Copies the widgets into `m_course`, leaving fields without a widget, such as `m_id`, as they
// were loaded. An institution missing from the last search results gets a null id.
void NimbCourseSettingDetails::readForm()
{
    QString institution = ui->InstitutionLineEdit->text().trimmed();
    QUuid institutionId;
    // Case is ignored and the listed spelling wins: typing "state college" when the map holds
    // "State College" stores the latter together with its id.
    for (auto it = m_institutions.cbegin(); it != m_institutions.cend(); ++it) {
        if (it.key().compare(institution, Qt::CaseInsensitive) == 0) {
            institutionId = it.value();
            institution = it.key();
            break;
        }
    }
    m_course.m_institutionId = institutionId;
    m_course.m_institutionName = institution;
    m_course.m_discipline = ui->disciplineComboBox->currentText();
    m_course.m_name = ui->courseLineEdit->text();
    m_course.m_term = ui->termLineEdit->text();
    m_course.m_courseId = ui->courseIdLineEdit->text();
    // Both dates are put at the same hour, so the comparison below depends on the days alone.
    m_course.m_startDate = atEight(ui->startDateEdit->date());
    m_course.m_endDate = atEight(ui->endDateEdit->date());
    // An end before the start is moved up to the start, giving a one-day course.
    if (m_course.m_startDate > m_course.m_endDate)
        m_course.m_endDate = m_course.m_startDate;
    // Unticked days have to go back to zero, which fillForm skips. Ticked ones are stored at their
    // own weekday's index, even if they were loaded from another place.
    m_course.m_meetingTimes.fill(0);
    for (int day = 0; day < 7; ++day)
        if (ui->dayBox[day]->isChecked())
            m_course.m_meetingTimes[day] = ui->dayTime[day]->dateTime().toMSecsSinceEpoch();
    m_course.m_doScreenCapture = true;
    m_course.m_sendScreenCapture = !ui->showScreenPollingEndRadioButton->isChecked();
    if (ui->showScreenPollingStartRadioButton->isChecked())
        m_course.m_screenshotVisibility = QStringLiteral("SHOW_ON_QUESTION_START");
    else if (ui->showScreenPollingEndRadioButton->isChecked())
        m_course.m_screenshotVisibility = QStringLiteral("SHOW_ON_QUESTION_END");
    else
        m_course.m_screenshotVisibility = QStringLiteral("SHOW_NEVER");
    // Without settings the frequency codes keep the values the record already had.
    if (m_settings) {
        m_course.m_baseFrequencyCode1 = QString(m_settings->getFrequency(1));
        m_course.m_baseFrequencyCode2 = QString(m_settings->getFrequency(2));
    }
}

// The label is set to rich text, so the message is passed through errorLineHtml first. The label
// is hidden after a successful load and so has to be shown again.
void NimbCourseSettingDetails::showError(const QString &message)
{
    ui->warningMessage->setText(CloudForm::errorLineHtml(message));
    ui->warningMessage->show();
}

// Reads the form, refuses an unknown institution, sends the course and, on success, links it in
// the settings and closes the dialog. On failure the dialog stays open with a message so the user
// can try again.
void NimbCourseSettingDetails::saveClicked()
{
    m_saved = false;
    readForm();
    // The save button only ensures that an institution was typed; a null id here means it matched
    // none of the search results.
    if (m_course.m_institutionId.isNull() || m_course.m_name.isEmpty()) {
        QMessageBox box(
            QMessageBox::NoIcon, QString(),
            tr("New institutions are not supported at this time. Please use an existing institution "
               "provided in the \"Institution\" field."),
            QMessageBox::Ok, this, Qt::Sheet);
        box.exec();
        return;
    }
    // Create and update aim at the course linked in the settings, or at a null id if none is
    // linked. Select mode keeps the id of the record it was given.
    if (m_mode == eCreate || m_mode == eUpdate) {
        const QString linked = m_settings ? m_settings->getCourseId() : QString();
        m_course.m_id = linked.isEmpty() ? QUuid() : QUuid(linked);
    }
    // Override cursors stack, so this needs exactly one restore. Both outcomes below run through
    // to it; a return added in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_okButton->setEnabled(false);
    ErrResp err;
    const QString reply = m_manager ? m_manager->createWebCourse(m_course, err) : QString();
    // A missing manager counts as a failed request and leads to the connection message.
    if (!m_manager)
        err.bErr = true;
    ui->warningMessage->clear();
    ui->warningMessage->hide();
    if (err.bErr) {
        Controller *controller = m_manager ? m_manager->getController() : nullptr;
        QString description;
        if (controller) {
            // Parsing comes first, as the description is read from the controller afterwards; a
            // blank one falls back to the connection message.
            controller->parseErrorResponse(reply, err);
            description = controller->lastErrorDescription.trimmed();
        }
        showError(description.isEmpty() ? CloudForm::connectionMessage() : description);
        BXDEBUG << "cloud course form: the course was not saved";
    } else {
        // The id is read from `m_course` only after the request. It is stored without braces, a
        // form that `QUuid` reads back on the next save.
        m_settings->setCourseId(m_course.m_id.toString(QUuid::WithoutBraces));
        m_settings->saveToDisk();
        m_saved = true;
        BXDEBUG << "cloud course form: the course was saved";
        // Ends `exec()` but does not leave this function, so the cursor and button are still
        // restored below.
        accept();
    }
    QApplication::restoreOverrideCursor();
    m_okButton->setEnabled(true);
}

// Renews the form's texts when the application's language changes; the base class still receives
// the event.
void NimbCourseSettingDetails::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
