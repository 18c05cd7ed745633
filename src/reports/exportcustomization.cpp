/*
 * Builds the export's options dialog in code and keeps the two choices made in it as numbers. A
 * click on a radio button runs a small slot that stores the mode, and getSelection() hands the
 * modes out after the dialog has been accepted. The texts are set apart from the widgets, so a
 * language change can set them again. Back closes the dialog as rejected, marks the session window
 * and triggers the action that shows the session list.
 */
#include "reports/exportcustomization.h"

#include "polling/actionlist.h"
#include "reports/sessionchooser.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Makes a plain widget with a grid inside the group box. The box itself has no layout, so the host
// stays at the given geometry until fitTexts() grows it. A negative hSpacing keeps the style's own
// spacing; the session grid passes 6, the points grid -1.
QWidget *gridHost(QGroupBox *box, const char *name, const QRect &geometry, const char *gridName, int hSpacing)
{
    auto *host = new QWidget(box);
    host->setObjectName(QLatin1String(name));
    host->setGeometry(geometry);
    auto *grid = new QGridLayout(host);
    grid->setObjectName(QLatin1String(gridName));
    if (hSpacing >= 0)
        grid->setHorizontalSpacing(hSpacing);
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(0, 0, 0, 0);
    return host;
}

// Adds a button to column 0 of the host's grid. The cast relies on a host made by gridHost(),
// which gives it a QGridLayout. Buttons of one host share a parent, so Qt makes them exclusive
// among themselves, and the session choice stays independent of the points choice.
QRadioButton *radio(QWidget *host, const char *name, int row)
{
    auto *button = new QRadioButton(host);
    button->setObjectName(QLatin1String(name));
    static_cast<QGridLayout *>(host->layout())->addWidget(button, row, 0);
    return button;
}

} // namespace

ExportCustomization::ExportCustomization(SessionChooser *wizard, ActionList *actions, int sessionMode,
                                         int pointsMode, QWidget *parent, int backActionId)
    : QDialog(parent), wizard(wizard), actions(actions), sessionMode(sessionMode), pointsMode(pointsMode),
      backActionId(backActionId)
{
    setObjectName(QStringLiteral("ExportCustomization"));
    resize(410, 449);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(20);
    layout->setContentsMargins(20, 20, 20, 20);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    QFont bold = label->font();
    bold.setWeight(75);
    label->setFont(bold);
    layout->addWidget(label);

    SessionGroupBox = new QGroupBox(this);
    SessionGroupBox->setObjectName(QStringLiteral("SessionGroupBox"));
    SessionGroupBox->setMinimumHeight(86);
    QWidget *sessionHost = gridHost(SessionGroupBox, "layoutWidget", QRect(20, 30, 314, 54), "gridLayout", 6);
    eachSession = radio(sessionHost, "eachSession", 0);
    aggregateSession = radio(sessionHost, "aggregateSession", 1);
    layout->addWidget(SessionGroupBox);

    PointsGroupBox = new QGroupBox(this);
    PointsGroupBox->setObjectName(QStringLiteral("PointsGroupBox"));
    PointsGroupBox->setMinimumHeight(160);
    QWidget *pointsHost =
        gridHost(PointsGroupBox, "layoutWidget1", QRect(20, 30, 337, 130), "gridLayout_2", -1);
    totalPoints = radio(pointsHost, "totalPoints", 0);
    performancePoints = radio(pointsHost, "performancePoints", 1);
    participationPoints = radio(pointsHost, "participationPoints", 2);
    both = radio(pointsHost, "both", 3);
    layout->addWidget(PointsGroupBox);

    layout->addItem(new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    // The row has no parent until addLayout() below hands it to the main layout, which then owns
    // it.
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    backButton = new QPushButton(this);
    backButton->setObjectName(QStringLiteral("backButton"));
    buttons->addWidget(backButton);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttons->addWidget(buttonBox);
    layout->addLayout(buttons);

    setModal(true);
    (sessionMode != 0 ? aggregateSession : eachSession)->setChecked(true);
    // The order has to match the numbers the slots store: pointsMode 2 checks participationPoints,
    // whose slot sets 2 again. A mode outside 0 to 3 checks no button, and the number is kept
    // until one is clicked.
    QRadioButton *const pointsButtons[] = {totalPoints, performancePoints, participationPoints, both};
    if (pointsMode >= 0 && pointsMode < 4)
        pointsButtons[pointsMode]->setChecked(true);
    // A virtual call in a constructor can't reach a subclass, so the class is named outright. The
    // texts have to be in place before fitTexts() measures them.
    ExportCustomization::retranslate();
    fitTexts();

    // clicked() comes from the user alone, not from setChecked(), so presetting a button in code
    // doesn't run these slots.
    connect(eachSession, &QRadioButton::clicked, this, &ExportCustomization::eachSessionSelected);
    connect(aggregateSession, &QRadioButton::clicked, this, &ExportCustomization::aggregateSessionSelected);
    connect(totalPoints, &QRadioButton::clicked, this, &ExportCustomization::totalPointsSelected);
    connect(performancePoints, &QRadioButton::clicked, this, &ExportCustomization::perfPointsOnlySelected);
    connect(participationPoints, &QRadioButton::clicked, this, &ExportCustomization::partPointsOnlySelected);
    connect(both, &QRadioButton::clicked, this, &ExportCustomization::bothPointsSelected);
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &ExportCustomization::exportButtonClicked);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &ExportCustomization::cancelButtonClicked);
    connect(backButton, &QPushButton::clicked, this, &ExportCustomization::backButtonClicked);
    // accept() and reject() set the result of exec(); the caller exports on Accepted only.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Grows each host to its size hint, then the group box around it. It never shrinks either, so it
// can run again after a subclass has set longer texts.
void ExportCustomization::fitTexts()
{
    for (QWidget *host : {eachSession->parentWidget(), totalPoints->parentWidget()}) {
        host->resize(host->size().expandedTo(host->sizeHint()));
        auto *box = static_cast<QGroupBox *>(host->parentWidget());
        // Read after the resize, since the box follows the host's new bottom edge. With the
        // session host at its starting size, bottom() is 30 + 54 - 1 = 83, and 8 more make 91,
        // above the box's 86, so the minimum height becomes 91.
        box->setMinimumHeight(std::max(box->minimumHeight(), host->geometry().bottom() + 8));
    }
}

void ExportCustomization::retranslate()
{
    setWindowTitle(tr("Export Session Data"));
    label->setText(tr("Customize your exported data."));
    SessionGroupBox->setTitle(tr("Selected Session(s)"));
    eachSession->setText(tr("Each session is a separate entry"));
    aggregateSession->setText(tr("Aggregate sessions together as a single entry"));
    PointsGroupBox->setTitle(tr("Points Exported"));
    totalPoints->setText(tr("Total points"));
    performancePoints->setText(tr("Performance points only"));
    participationPoints->setText(tr("Participation points only"));
    both->setText(tr("Both performance points and participation points\nas separate entries"));
    backButton->setText(tr("Back"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Export"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

void ExportCustomization::changeEvent(QEvent *event)
{
    // Here the virtual call does reach a subclass's texts, unlike the one in the constructor.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// The parameters hide the members of the same name, hence this-> below. The values are current at
// any time, because the slots store each click at once.
bool ExportCustomization::getSelection(bool &lastName, bool &firstName, bool &studentId, bool &remoteId,
                                       int &sessionMode, int &pointsMode) const
{
    lastName = firstName = studentId = remoteId = true;
    sessionMode = this->sessionMode;
    pointsMode = this->pointsMode;
    return true;
}

// reject() only ends the dialog's event loop; exec() returns to its caller after this slot has
// finished, so the members can still be used here.
void ExportCustomization::backButtonClicked()
{
    backClicked = true;
    reject();
    // Has to be set before the action is triggered: displayExportSessionDataWindow() reads the
    // flag to skip the duplicate check and restore the selection, then clears it.
    if (wizard)
        wizard->skipMultipleClickersCheck = true;
    // The machine shows the session list again once this dialog has closed.
    if (QAction *listAction = actions ? actions->actions.value(backActionId) : nullptr)
        listAction->trigger();
}
