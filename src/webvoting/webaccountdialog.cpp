/*
 * Builds the account form and runs its lookup, validation and submit, while the subclass's
 * virtuals do the work on the service. fillFields loads an account, lookUpSlot fills the
 * university list for a postal code, and submitClicked validates, stores, registers and closes.
 * They share lastCode, the postal code of the last lookup or loaded account: a submit repeats the
 * lookup only when the field differs from it. The settings page, if there is one, is refreshed
 * after a submit and after other courses were managed.
 */
#include "webvoting/webaccountdialog.h"

#include "cloudui/cloudform.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "webvoting/ballotixzupage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent owns the widget, here and in the helpers below, so nothing deletes it by hand. The
// name becomes the object name, by which findChild and style sheets can reach it.
QFrame *line(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit *edit(QWidget *parent, const char *name, bool password = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    return button;
}

} // namespace

// Calls none of the subclass's virtuals, because the subclass does not exist yet at this point.
// Loading the account and filling the university list therefore have to come later, from the
// subclass. Of the texts only the network error is kept, since warnings need it after
// construction.
WebAccountDialog::WebAccountDialog(const Texts &texts, BallotixZuPage *page, QWidget *parent)
    : QDialog(parent), page(page), networkErrorText(texts.networkError)
{
    setWindowTitle(texts.title);
    setWindowModality(Qt::WindowModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QVBoxLayout(this);
    QLabel *heading = label(this, "label", texts.heading);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    auto *form = new QGridLayout;
    email = edit(this, "email");
    confirmEmail = edit(this, "confirmEmail");
    psw = edit(this, "psw", true);
    confirmPsw = edit(this, "confirmPsw", true);
    firstName = edit(this, "firstName");
    middleName = edit(this, "middleName");
    middleName->setMaximumWidth(50);
    lastName = edit(this, "lastName");
    zipCode = edit(this, "zipCode");
    lookUp = toolButton(this, "lookUp", tr("Lookup"));
    univList = new QComboBox(this);
    univList->setObjectName(QStringLiteral("univList"));
    univList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    // One entry for each form row, from top to bottom; an entry's index is its grid row. The
    // postal code is entry 7, for example, so its label and field go to row 7, and moving an entry
    // moves the whole row.
    const struct
    {
        const char *name;
        QString text;
        QWidget *field;
    } rows[] = {
        {"label_2", tr("Your Email Address"), email}, {"label_3", tr("Confirm Email Address"), confirmEmail},
        {"label_4", tr("Create Password"), psw},      {"label_5", tr("Confirm Password"), confirmPsw},
        {"label_6", tr("First Name"), firstName},     {"label_7", tr("Middle Initial"), middleName},
        {"label_8", tr("Last Name"), lastName},       {"label_9", tr("School ZIP/Postal Code"), zipCode},
        {"label_10", tr("University Name"), univList}};
    int row = 0;
    for (const auto &entry : rows) {
        form->addWidget(label(this, entry.name, entry.text), row, 0);
        // Aligned left so that the field, at most 50 pixels wide, stays at the start of its much
        // wider cell.
        if (entry.field == middleName) {
            form->addWidget(middleName, row, 1, Qt::AlignLeft);
        } else if (entry.field == zipCode) {
            // The postal code shares its cell with the Lookup button, so it needs a layout of its
            // own.
            auto *zipRow = new QHBoxLayout;
            zipRow->addWidget(zipCode);
            zipRow->addWidget(lookUp);
            form->addLayout(zipRow, row, 1);
        } else {
            form->addWidget(entry.field, row, 1);
        }
        ++row;
    }
    form->setColumnStretch(1, 1);
    layout->addLayout(form);
    layout->addWidget(line(this, "line"));

    layout->addWidget(label(this, "label_11", texts.participation));
    // A button group is exclusive by default, so checking one choice unchecks the other.
    allowButtonGroup = new QButtonGroup(this);
    allowButtonGroup->setObjectName(QStringLiteral("AllowButtonGroup"));
    allowed = new QRadioButton(tr("Allowed"), this);
    allowed->setObjectName(QStringLiteral("allowed"));
    notAllowed = new QRadioButton(tr("Not Allowed"), this);
    notAllowed->setObjectName(QStringLiteral("notAllowed"));
    allowButtonGroup->addButton(allowed);
    allowButtonGroup->addButton(notAllowed);
    QFont small = font();
    // A font sized in pixels reports a point size of -1 and is left alone. The test also keeps the
    // result above zero: 9 points become 8, while 1 point stays 1.
    if (small.pointSizeF() > 1)
        small.setPointSizeF(small.pointSizeF() - 1);
    allowedInfo = label(this, "allowedInfo", tr("Verify that your classroom meets the Wi-Fi requirements"));
    notAllowedInfo = label(this, "notAllowedInfo", texts.notAllowedInfo);
    auto *choices = new QGridLayout;
    for (QLabel *info : {allowedInfo, notAllowedInfo}) {
        info->setWordWrap(true);
        info->setFont(small);
    }
    choices->addWidget(allowed, 0, 0, Qt::AlignTop);
    choices->addWidget(allowedInfo, 0, 1);
    choices->addWidget(notAllowed, 1, 0, Qt::AlignTop);
    choices->addWidget(notAllowedInfo, 1, 1);
    choices->setColumnStretch(1, 1);
    layout->addLayout(choices);
    layout->addWidget(line(this, "line_2"));

    auto *manageRow = new QHBoxLayout;
    QLabel *manageLabel = label(this, "manageLabel", texts.manage);
    manageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    manageLabel->setWordWrap(true);
    manage = toolButton(this, "manage", tr("View and Manage"));
    manageRow->addWidget(manageLabel, 1);
    manageRow->addWidget(manage);
    layout->addLayout(manageRow);
    layout->addWidget(line(this, "line_3"));
    layout->addStretch();

    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->addButton(tr("Submit"), QDialogButtonBox::AcceptRole);
    buttonBox->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttonBox);

    // Radio buttons start unchecked, so this gives the pair a definite choice until fillFields
    // sets one. Left as it is, a submit also deletes the current course.
    notAllowed->setChecked(true);
    connect(lookUp, &QToolButton::clicked, this, &WebAccountDialog::lookUpSlot);
    // The click goes through the virtual call, so it reaches the subclass's override although the
    // connection is made in the base constructor.
    connect(manage, &QToolButton::clicked, this, &WebAccountDialog::manageClicked);
    connect(allowed, &QRadioButton::toggled, this, &WebAccountDialog::allowedToggled);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &WebAccountDialog::submitClicked);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    CloudForm::fixSize(this, QSize(520, 460));
}

// The e-mail and the password each go into their confirmation field as well, so a loaded account
// that is not edited passes the equality checks in validateFields.
void WebAccountDialog::fillFields(bool enabled, const QString &mail, const QString &password,
                                  const QString &first, const QString &middle, const QString &last,
                                  const QString &postalCode)
{
    (enabled ? allowed : notAllowed)->setChecked(true);
    email->setText(mail);
    confirmEmail->setText(mail);
    psw->setText(password);
    confirmPsw->setText(password);
    firstName->setText(first);
    middleName->setText(middle);
    lastName->setText(last);
    zipCode->setText(postalCode);
    // Counts the loaded code as looked up, so a submit does not query it again. The university
    // list is not filled here; until something fills it and an entry is current, validateFields
    // refuses the submit.
    lastCode = postalCode;
}

// An unknown name gives index -1, which clears the selection, and validateFields then reports a
// blank university. With several matches the first one wins.
void WebAccountDialog::selectUniversity(const QString &name, Qt::CaseSensitivity sensitivity)
{
    // MatchFixedString ignores case unless told otherwise: "STATE COLLEGE" finds "State College"
    // in the first form but not in the second.
    const Qt::MatchFlags flags = sensitivity == Qt::CaseInsensitive
                                     ? Qt::MatchFlags(Qt::MatchFixedString)
                                     : Qt::MatchFlags(Qt::MatchExactly | Qt::MatchCaseSensitive);
    univList->setCurrentIndex(univList->findText(name, flags));
}

void WebAccountDialog::lookUpSlot()
{
    // Checked before the list is cleared, so without a network the old list, its selection and
    // lastCode all stay.
    if (!checkNetwork(true))
        return;
    univList->clear();
    const QString code = zipCode->text();
    const QStringList names = universities(code);
    // Recorded even when no names came back, so lastCode names the last code asked for, not the
    // last one that was found.
    lastCode = code;
    // Adding to the emptied box makes the first name current; with no names the index stays at -1.
    univList->addItems(names);
}

// The flag is only handed on to the subclass, which gives it its meaning. On failure the user has
// already been warned, so callers just return.
bool WebAccountDialog::checkNetwork(bool pureCheck)
{
    if (networkReachable(pureCheck))
        return true;
    warn(networkErrorText,
         tr("There was an error connecting to the network. Check your connection and try again."));
    return false;
}

void WebAccountDialog::warn(const QString &text, const QString &informative)
{
    // The box lives on the stack, so nothing may use it after this function returns.
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, this);
    box.setInformativeText(informative);
    // Sheet makes the box slide out of its parent window on macOS.
    box.setWindowFlags(box.windowFlags() | Qt::Sheet);
    ModalBox::exec(&box);
}

// Tests the fields in a fixed order and warns about the first failure only, so the order of the
// table is the order of priority. With an empty e-mail and a filled confirmation, both the blank
// and the mismatch test fail, but the user sees "Email cannot be blank".
bool WebAccountDialog::validateFields()
{
    const struct
    {
        bool failed;
        QString text;
        QString informative;
    } checks[] = {
        {email->text().isEmpty(), tr("Email cannot be blank"), tr("Please enter your valid email id")},
        {psw->text().isEmpty(), tr("Password cannot be blank"), tr("Please enter your password")},
        {email->text() != confirmEmail->text(), tr("Invalid email Id"),
         tr("Please enter your valid email id. Your email id does not match with confirm email")},
        {psw->text() != confirmPsw->text(), tr("Invalid password"),
         tr("Your password confirmation does not match. Please check your password")},
        {firstName->text().isEmpty(), tr("Instructor's first name cannot be blank"),
         tr("Please enter your first name")},
        {lastName->text().isEmpty(), tr("Instructor's last name cannot be blank"),
         tr("Please enter your last name")},
        {zipCode->text().isEmpty(), tr("Institution Zip/Postal Code cannot be blank"),
         tr("Please enter your zip code and institution name.")},
        {univList->currentIndex() < 0, tr("University name cannot be blank"),
         tr("Please select your university name from the drop down menu")},
    };
    for (const auto &check : checks) {
        if (check.failed) {
            warn(check.text, check.informative);
            return false;
        }
    }
    // The texts are compared exactly, so "12345 " with a trailing space differs from "12345" and
    // is looked up again.
    if (zipCode->text() == lastCode)
        return true;
    // A code typed after the last lookup is looked up now; a lookup stopped
    // by the network keeps the list, and the submit's own check follows.
    lookUpSlot();
    // Negative when the new code brought no names; the submit then stops and the dialog stays
    // open.
    return univList->currentIndex() >= 0;
}

void WebAccountDialog::submitClicked()
{
    // validateFields touches the network only when it repeats the lookup, so the check is made
    // here in any case, before anything is stored or registered.
    if (!validateFields() || !checkNetwork(true))
        return;
    storeUserInfo(email->text(), psw->text());
    registerInstructor(email->text(), psw->text(), firstName->text(), middleName->text(), lastName->text(),
                       zipCode->text(), univList->currentText());
    // Registration comes first for both choices. "Not Allowed" then removes the current course, so
    // a submit with it makes both calls.
    if (notAllowed->isChecked())
        deleteCurrentCourse();
    // Runs after the service calls, so that the page's update comes after the changes.
    refreshPage();
    accept();
}

// Only logs the change; the choice takes effect in submitClicked, which reads the buttons then.
void WebAccountDialog::allowedToggled(bool checked)
{
    BXDEBUG << "Allowed" << checked;
}

// The reload function must not be empty, since calling an empty std::function throws. It runs
// before the page refresh, and after Cancel neither of them runs.
void WebAccountDialog::manageCourses(QDialog &courses, const std::function<void()> &reload)
{
    if (courses.exec() != QDialog::Accepted) {
        BXDEBUG << "Cancel clicked";
        return;
    }
    BXDEBUG << "Delete clicked";
    reload();
    refreshPage();
}

void WebAccountDialog::refreshPage()
{
    // The page may be null, in which case there is nothing to refresh.
    if (page)
        page->updateStatus();
}

// Puts the cursor in the e-mail field each time the dialog is shown, not just the first time.
void WebAccountDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    email->setFocus();
}
