// What the tests of the two account dialogs share: reaching their widgets,
// filling the form, and the form checks in the order the dialogs make them.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QtTest>

namespace accountform {

template <typename T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning() << "no child" << name;
    return found;
}

inline QLineEdit *field(QWidget *dialog, const char *name)
{
    return child<QLineEdit>(dialog, name);
}

inline QStringList items(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

inline QPushButton *button(QDialog *dialog, const QString &text)
{
    for (QAbstractButton *b : child<QDialogButtonBox>(dialog, "buttonBox")->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    return nullptr;
}

// A complete form: the account, the names and the postal code, looked up.
inline void fillForm(QDialog *dialog, const QString &email = QStringLiteral("grace@example.edu"))
{
    field(dialog, "email")->setText(email);
    field(dialog, "confirmEmail")->setText(email);
    field(dialog, "psw")->setText(QStringLiteral("pw-Grace-2"));
    field(dialog, "confirmPsw")->setText(QStringLiteral("pw-Grace-2"));
    field(dialog, "firstName")->setText(QStringLiteral("Grace"));
    field(dialog, "middleName")->setText(QStringLiteral("B"));
    field(dialog, "lastName")->setText(QStringLiteral("Hopper"));
    field(dialog, "zipCode")->setText(QStringLiteral("12345"));
    child<QToolButton>(dialog, "lookUp")->click();
}

// The checks' rows: "validFields" fields pass, the next one fails, and so
// does every later one, so only the first failing check may be reported.
// The message is as MessageBoxAnswerer records it (no title).
inline void validationRows()
{
    QTest::addColumn<int>("validFields");
    QTest::addColumn<QString>("message");
    const char *rows[][3] = {
        {"email blank", "Email cannot be blank", "Please enter your valid email id"},
        {"password blank", "Password cannot be blank", "Please enter your password"},
        {"e-mail confirmation differs in case", "Invalid email Id",
         "Please enter your valid email id. Your email id does not match with confirm email"},
        {"password confirmation differs in case", "Invalid password",
         "Your password confirmation does not match. Please check your password"},
        {"first name blank", "Instructor's first name cannot be blank", "Please enter your first name"},
        {"last name blank", "Instructor's last name cannot be blank", "Please enter your last name"},
        {"postal code blank", "Institution Zip/Postal Code cannot be blank",
         "Please enter your zip code and institution name."},
        {"no university", "University name cannot be blank",
         "Please select your university name from the drop down menu"},
    };
    int valid = 0;
    for (const auto &row : rows)
        QTest::newRow(row[0]) << valid++ << QStringLiteral("|%1|%2").arg(row[1], row[2]);
}

// Fills the fields of a row: those before the failing one pass. With all
// seven passing, the postal code is looked up, which gives no university.
inline void fillRow(QDialog *dialog, int validFields)
{
    const struct
    {
        const char *name;
        const char *good;
        const char *bad;
    } fields[] = {{"email", "grace@example.edu", ""},
                  {"psw", "pw-Grace-2", ""},
                  {"confirmEmail", "grace@example.edu", "Grace@example.edu"},
                  {"confirmPsw", "pw-Grace-2", "pw-grace-2"},
                  {"firstName", "Grace", ""},
                  {"lastName", "Hopper", ""},
                  {"zipCode", "12345", ""}};
    int index = 0;
    for (const auto &f : fields)
        field(dialog, f.name)->setText(QLatin1String(index++ < validFields ? f.good : f.bad));
    if (validFields == 7)
        child<QToolButton>(dialog, "lookUp")->click();
}

// The names the other courses' list offers, checking those of toCheck; a
// name whose entry was not an unchecked box to check comes with a "!".
inline QStringList offerCourses(QDialog *dialog, const QStringList &toCheck)
{
    QListWidget *list = child<QListWidget>(dialog, "listCourses");
    QStringList offered;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const bool box = (item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Unchecked;
        offered << item->text() + (box ? QString() : QStringLiteral("!"));
        if (toCheck.contains(item->text()))
            item->setCheckState(Qt::Checked);
    }
    return offered;
}

inline void keepScreenshotsHere()
{
    // The rigs move into folders of their own; the pictures stay here.
    if (!qEnvironmentVariableIsSet("BALLOTIX_SCREENSHOT_DIR"))
        qputenv("BALLOTIX_SCREENSHOT_DIR", (QDir::currentPath() + QStringLiteral("/screenshots")).toUtf8());
}

} // namespace accountform
