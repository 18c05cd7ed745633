/*
 * Builds and runs the dialog that edits a session's scoring rules. The constructor creates the
 * form, connects the fields and then loads the session's values through retrieveSettings; an edit
 * to either performance field recomputes the total at once. Pressing Done reaches accept, which
 * calls saveSettings and closes the dialog only if the session document took the values. Numbers
 * are shown by pointsText and read by parsePoints, which share the default locale. A performance
 * cap of 0 stands for no cap, and the check box is derived from that.
 */
#include "gradebook/sessionviewscoring.h"

#include "core/showdiskwritefailure.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// retrieveSettings compares these texts exactly with the one stored in the session. After
// rewording an entry, a session that holds the old text finds no match, the combo box keeps its
// current choice, and the next save stores that choice instead.
const QStringList SessionViewScoring::requirements = {
    QStringLiteral("100% of questions"), QStringLiteral("all but one question"),
    QStringLiteral("at least 75% of the questions"), QStringLiteral("at least 50% of the questions"),
    QStringLiteral("at least one question")};

namespace {

// Two decimals with the locale's separator: 1.5 becomes 1.50 in an English locale and 1,50 in a
// German one.
QString pointsText(double points)
{
    return QLocale().toString(points, 'f', 2);
}

// Text that is empty or does not parse counts as 0.
double parsePoints(const QString &text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    return ok ? value : 0;
}

QLineEdit *pointsField(QWidget *parent, const char *name)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setFixedWidth(80);
    return field;
}

QLabel *makeLabel(QWidget *parent, const char *name)
{
    auto *text = new QLabel(parent);
    text->setObjectName(QLatin1String(name));
    return text;
}

} // namespace

void Ui_SessionViewScoring::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("SessionViewScoring"));
    dialog->resize(621, 453);
    auto *layout = new QVBoxLayout(dialog);

    groupBox = new QGroupBox(dialog);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setMaximumHeight(160);
    auto *participation = new QVBoxLayout(groupBox);
    // One pointer serves for several rows in turn. Each row is handed to its parent layout by
    // addLayout, which takes ownership, before the pointer moves on.
    auto *row = new QHBoxLayout;
    row->addWidget(label = makeLabel(groupBox, "label"));
    row->addWidget(partPoints = pointsField(groupBox, "partPoints"));
    row->addWidget(label_3 = makeLabel(groupBox, "label_3"));
    row->addStretch();
    participation->addLayout(row);
    row = new QHBoxLayout;
    row->addWidget(label_2 = makeLabel(groupBox, "label_2"));
    cmbPartRequirement = new QComboBox(groupBox);
    cmbPartRequirement->setObjectName(QStringLiteral("cmbPartRequirement"));
    cmbPartRequirement->setMinimumWidth(130);
    row->addWidget(cmbPartRequirement);
    row->addStretch();
    participation->addLayout(row);
    participation->addWidget(part_points_note = makeLabel(groupBox, "part_points_note"));
    layout->addWidget(groupBox);

    perfGroupBox = new QGroupBox(dialog);
    perfGroupBox->setObjectName(QStringLiteral("perfGroupBox"));
    auto *performance = new QVBoxLayout(perfGroupBox);
    performance->setContentsMargins(performance->contentsMargins().left(),
                                    performance->contentsMargins().top(),
                                    performance->contentsMargins().right(), 24);
    row = new QHBoxLayout;
    row->addWidget(pointsForResponding = pointsField(perfGroupBox, "pointsForResponding"));
    row->addWidget(respondingLabel1 = makeLabel(perfGroupBox, "respondingLabel1"));
    row->addStretch();
    performance->addLayout(row);
    row = new QHBoxLayout;
    row->addWidget(correctAnswerPoints = pointsField(perfGroupBox, "correctAnswerPoints"));
    row->addWidget(label_6 = makeLabel(perfGroupBox, "label_6"));
    row->addStretch();
    performance->addLayout(row);
    line = new QFrame(perfGroupBox);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    performance->addWidget(line);
    row = new QHBoxLayout;
    totalPoints = makeLabel(perfGroupBox, "totalPoints");
    totalPoints->setFixedWidth(80);
    row->addWidget(totalPoints);
    row->addWidget(label_8 = makeLabel(perfGroupBox, "label_8"));
    row->addStretch();
    performance->addLayout(row);
    layout->addWidget(perfGroupBox);

    auto *cap = new QHBoxLayout;
    cap->setSpacing(6);
    limitTotal = new QCheckBox(dialog);
    limitTotal->setObjectName(QStringLiteral("limitTotal"));
    cap->addWidget(limitTotal);
    cap->addWidget(maxPoints = pointsField(dialog, "maxPoints"));
    cap->addStretch();
    layout->addLayout(cap);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttonBox);

    // Has to follow the creation of the widgets and the standard buttons, because retranslateUi
    // dereferences them.
    retranslateUi(dialog);
    // accept is virtual, so this connection ends in SessionViewScoring::accept, and a press on
    // Done saves before anything closes.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_SessionViewScoring::retranslateUi(QDialog *dialog)
{
    // This struct is not a QObject and has no tr() of its own; the lambda looks texts up under the
    // dialog's context name.
    auto tr = [](const char *text) { return QCoreApplication::translate("SessionViewScoring", text); };
    dialog->setWindowTitle(tr("Session Scoring"));
    groupBox->setTitle(tr("Participation:"));
    label->setText(tr("Participants will earn"));
    label_3->setText(tr("participation points when they"));
    label_2->setText(tr("respond to"));
    part_points_note->setText(
        tr("Participation points are awarded all or nothing for each polling session."));
    perfGroupBox->setTitle(tr("Performance:"));
    respondingLabel1->setText(tr("Points for responding"));
    label_6->setText(tr("Points for correct response"));
    label_8->setText(tr("Total possible points per question"));
    limitTotal->setText(tr("Limit the total performance points earned in a session to:"));
    if (QPushButton *done = buttonBox->button(QDialogButtonBox::Ok))
        done->setText(tr("Done"));
}

SessionViewScoring::SessionViewScoring(const QString &, BallotixSettings *, clsLectures *lectures,
                                       int sessionIndex, bool, QWidget *parent)
    : QDialog(parent), ui(new Ui_SessionViewScoring), lectures(lectures), sessionIndex(sessionIndex),
      validator(new QDoubleValidator(0, 1000, 2, this))
{
    ui->setupUi(this);
    // The stored texts are the file's, not translated.
    ui->cmbPartRequirement->addItems(requirements);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale());
    for (QLineEdit *field : {ui->partPoints, ui->pointsForResponding, ui->correctAnswerPoints, ui->maxPoints})
        field->setValidator(validator);
    // Matters when there is no session: retrieveSettings then returns early and does not call
    // showMax.
    ui->maxPoints->setEnabled(ui->limitTotal->isChecked());
    QFont note = ui->part_points_note->font();
    note.setPointSize(7);
    ui->part_points_note->setFont(note);
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    connect(ui->limitTotal, &QCheckBox::toggled, this, &SessionViewScoring::showMax);
    connect(ui->pointsForResponding, &QLineEdit::textChanged, this,
            &SessionViewScoring::pointsForRespondingChanged);
    connect(ui->correctAnswerPoints, &QLineEdit::textChanged, this,
            &SessionViewScoring::correctAnswerPointsChanged);
    // Comes after the connections, so loading the texts already runs the same slots as typing.
    retrieveSettings();
}

SessionViewScoring::~SessionViewScoring()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

// Looks the session up afresh on each call, checking the index against the list as it stands, and
// returns null if the list is missing or the index lies outside it. The dialog does not own the
// result.
clsSession *SessionViewScoring::session() const
{
    if (!lectures || sessionIndex < 0 || sessionIndex >= lectures->sessions.size())
        return nullptr;
    return lectures->sessions.at(sessionIndex);
}

void SessionViewScoring::retrieveSettings()
{
    clsSession *s = session();
    if (!s)
        return;
    ui->partPoints->setText(pointsText(s->getParticipationPoints()));
    // An unknown text leaves the choice as it is.
    const int choice = ui->cmbPartRequirement->findText(s->getParticipationRequirement(),
                                                        Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (choice >= 0)
        ui->cmbPartRequirement->setCurrentIndex(choice);
    const double responding = std::max(0.0, s->getRespondingPoints());
    ui->pointsForResponding->setText(pointsText(responding));
    ui->correctAnswerPoints->setText(pointsText(s->getCorrectAnswerPoints()));
    // Only a positive cap ticks the box. Without one the field holds 1 as a starting value, greyed
    // out: a stored 5 shows as 5.00 and enabled, a stored 0 as 1.00 and disabled.
    const double cap = s->getPerformanceMaxPoints();
    showMax(cap > 0);
    ui->totalPoints->setText(pointsText(responding + s->getCorrectAnswerPoints()));
    ui->maxPoints->setText(pointsText(cap > 0 ? cap : 1));
}

// Reads both fields, whichever of them changed. With 2 for responding and 1.5 for a correct
// response the label shows 3.50; clearing the first field leaves 1.50.
void SessionViewScoring::updateTotal()
{
    ui->totalPoints->setText(pointsText(parsePoints(ui->pointsForResponding->text()) +
                                        parsePoints(ui->correctAnswerPoints->text())));
}

void SessionViewScoring::pointsForRespondingChanged(const QString &)
{
    updateTotal();
}

void SessionViewScoring::correctAnswerPointsChanged(const QString &)
{
    updateTotal();
}

// Also the slot for the box's own toggled signal. When a call from code changes the box,
// setChecked emits toggled and re-enters here once; the nested call finds the box already at flag,
// so no further signal follows.
void SessionViewScoring::showMax(bool flag)
{
    ui->limitTotal->setChecked(flag);
    ui->maxPoints->setEnabled(flag);
    ui->maxPoints->setStyleSheet(flag ? QStringLiteral("color: black") : QStringLiteral("color: grey"));
}

void SessionViewScoring::saveSettings()
{
    saved = false;
    clsSession *s = session();
    const double cap = ui->limitTotal->isChecked() ? parsePoints(ui->maxPoints->text()) : 0;
    // Four of the five arguments are doubles, so the compiler would not notice a swap: correct
    // answer first, then responding, and participation only after the requirement text.
    if (s && s->setScoringSettings(
                 parsePoints(ui->correctAnswerPoints->text()), parsePoints(ui->pointsForResponding->text()),
                 ui->cmbPartRequirement->currentText(), parsePoints(ui->partPoints->text()), cap)) {
        saved = true;
        return;
    }
    showDiskWriteFailure(this, tr("Error writing to disk"), tr("Unable to save the session file."),
                         s ? QFileInfo(s->filePath).absoluteFilePath() : QString());
}

void SessionViewScoring::accept()
{
    // Rules the file did not take keep the dialog open with them.
    saveSettings();
    if (saved)
        QDialog::accept();
}

void SessionViewScoring::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The numbers are formatted again because pointsText uses the default locale, which may
        // have changed with the language.
        retrieveSettings();
        // The validator holds a locale of its own and has to follow, or it would judge the decimal
        // separator by the old one.
        validator->setLocale(QLocale());
    }
    QDialog::changeEvent(event);
}
