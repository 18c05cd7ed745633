/*
 * Lets the instructor pick one of the courses handed to the constructor, or ask for a new one. The
 * combo box starts with a placeholder entry followed by the courses that are not archived, and
 * Continue is enabled only while a real course is selected. The slots record the decision in
 * m_nextAction, using the values of LoginNimbPollingAccount, and continueClicked() also copies the
 * chosen course to m_chosen. Continue and Create New Course both accept the dialog, so its result
 * code alone does not tell them apart.
 */
#include "cloudui/nimbcourselist.h"

#include "cloudui/cloudform.h"
#include "cloudui/forgotpassword.h"
#include "cloudui/loginnimbpollingaccount.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QSize builtSize(553, 203);
const QSize fixedSize(493, 163);
} // namespace

// The dialog owns the widgets and the struct only points at them. Cancel is wired to reject()
// here, while Ok and Apply do nothing until the constructor connects them.
void Ui_NimbCourseList::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("NimbCourseList"));
    dialog->resize(builtSize);
    auto *layout = new QVBoxLayout(dialog);
    lblMessage = new QLabel(dialog);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    QFont bold = lblMessage->font();
    bold.setWeight(75);
    lblMessage->setFont(bold);
    lblSelectOrCreate = new QLabel(dialog);
    lblSelectOrCreate->setObjectName(QStringLiteral("lblSelectOrCreate"));
    QFont normal = lblSelectOrCreate->font();
    normal.setWeight(50);
    lblSelectOrCreate->setFont(normal);
    lblSelectOrCreate->setWordWrap(true);
    courseList = new QComboBox(dialog);
    courseList->setObjectName(QStringLiteral("courseList"));
    // Long course names are cut off in the box, not widening the dialog.
    courseList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Together with the policy above, this bases the box's width on 16 characters instead of on
    // its longest entry.
    courseList->setMinimumContentsLength(16);
    lblError = new QLabel(dialog);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    buttonBox = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(lblMessage);
    layout->addWidget(lblSelectOrCreate);
    layout->addWidget(courseList);
    layout->addWidget(lblError);
    layout->addStretch();
    layout->addWidget(buttonBox);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_NimbCourseList::retranslateUi(QDialog *)
{
    lblMessage->setText(NimbCourseList::tr("Course List"));
    lblSelectOrCreate->setText(NimbCourseList::tr(
        "Select from one of your current courses, or create a new course to get started."));
}

// The text keeps the language of the first call for the rest of the run, even if another
// translator is installed later.
QString NimbCourseList::noCourseText()
{
    // Translated once: the comparison in handleCurrentIndexChanged must see
    // the very text the box shows.
    static const QString text = tr("Select a Course");
    return text;
}

NimbCourseList::NimbCourseList(const QList<WebServerCourse> &courses, const QStringList &names,
                               Controller *controller, BallotixSettings *settings,
                               BallotixNimbManager *manager, QWidget *parent)
    : QDialog(parent), ui(new Ui_NimbCourseList), m_settings(settings), m_manager(manager),
      m_controller(controller), m_nextAction(LoginNimbPollingAccount::Nothing), m_courses(courses),
      m_names(names)
{
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    // Hidden for good: the label only supplies the window title, so setupUi() must already have
    // set its text.
    ui->lblMessage->hide();
    setWindowTitle(ui->lblMessage->text());

    m_continue = ui->buttonBox->button(QDialogButtonBox::Ok);
    m_continue->setText(tr("Continue"));
    // The box opens on the placeholder, and its signal is connected only after it has been filled,
    // so the first state has to be set by hand.
    m_continue->setEnabled(false);
    QPushButton *create = ui->buttonBox->button(QDialogButtonBox::Apply);
    create->setText(tr("Create New Course"));
    connect(m_continue, &QPushButton::clicked, this, &NimbCourseList::continueClicked);
    connect(create, &QPushButton::clicked, this, &NimbCourseList::createNewCourseClicked);
    connect(ui->buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &NimbCourseList::cancelClicked);
    setWindowFlags(windowFlags() | Qt::Sheet);
    ui->lblError->hide();

    // Skipping archived courses means that a row does not give a course's place in m_courses. With
    // A, an archived B and C the box holds the placeholder, A and C: C is the second course in the
    // box but the third in the list. continueClicked() therefore searches by name.
    ui->courseList->addItem(noCourseText());
    for (const WebServerCourse &course : qAsConst(m_courses))
        if (!course.m_archived)
            ui->courseList->addItem(course.m_name);
    ui->courseList->setCurrentIndex(0);
    // Connected after the filling, so adding the entries and setting the index above do not run
    // the handler. The lambda turns the row into its text, which is what the handler compares.
    connect(ui->courseList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { handleCurrentIndexChanged(ui->courseList->itemText(index)); });
    CloudForm::fixSize(this, fixedSize);
}

NimbCourseList::~NimbCourseList()
{
    // Frees the struct alone; the widgets go with the dialog, their parent.
    delete ui;
}

void NimbCourseList::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

void NimbCourseList::createNewCourseClicked()
{
    m_nextAction = LoginNimbPollingAccount::Create;
    accept();
}

// The button box's rejected signal closes the dialog; this slot only sets the answer, which is
// also the value the constructor starts with.
void NimbCourseList::cancelClicked()
{
    m_nextAction = LoginNimbPollingAccount::Nothing;
}

// Copies the course, so m_chosen does not depend on the list afterwards. If two courses on offer
// share a name, the first in m_courses is taken, whichever row was selected.
void NimbCourseList::continueClicked()
{
    ui->lblError->hide();
    const QString name = ui->courseList->currentText();
    // Among the courses offered: an archived namesake was never a choice.
    for (const WebServerCourse &course : qAsConst(m_courses)) {
        if (!course.m_archived && course.m_name == name) {
            m_chosen = course;
            break;
        }
    }
    // Must precede accept(), which ends a running exec(). The dialog is already hidden when
    // close() runs, so the result stays accepted.
    m_nextAction = LoginNimbPollingAccount::GoOn;
    accept();
    close();
}

// Works in both directions: going back to the placeholder turns Continue off again.
void NimbCourseList::handleCurrentIndexChanged(const QString &text)
{
    m_continue->setEnabled(text != noCourseText());
}

void NimbCourseList::forgotPasswordClicked(const QString &)
{
    ForgotPassword dialog(m_manager, this);
    dialog.exec();
}

bool NimbCourseList::isConnectedToNetwork()
{
    return CloudForm::isConnectedToNetwork();
}

void NimbCourseList::textChanged(const QString &) {}
