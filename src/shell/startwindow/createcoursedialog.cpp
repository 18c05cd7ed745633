/*
 * Asks for a course name, checks it and builds the course folder on disk. Create runs
 * createButtonClicked, which calls createNewCourse; that trims the text, puts it through
 * checkCourseName and then makes the folder, its roster file and its sub-folders. A result other
 * than Created leaves the dialog open with a message, while Created stores the name for
 * getCourseName and accepts. The texts for the result codes sit in one map filled by the
 * constructor.
 */
#include "shell/startwindow/createcoursedialog.h"

#include "core/coursefolder.h"
#include "core/logs.h"
#include "core/showdiskwritefailure.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

const QString normalStyle = QStringLiteral("border: 2px solid grey");
const QString errorStyle = QStringLiteral("border: 2px solid red");

// Names the file systems of other installations treat as devices.
bool isDeviceName(const QString &name)
{
    // The optional suffix makes a device name with an extension count as well: "aux.txt" and
    // "com1" match, while "COM10" does not, because one digit is allowed after COM.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

} // namespace

// Keeps the QDir pointer without owning it, so the directory must outlive any use of the dialog.
// The signals are connected last, after the first texts are set.
CreateCourseDialog::CreateCourseDialog(QDir *classesDir, QWidget *parent)
    : QDialog(parent), classesDir(classesDir)
{
    messages.insert(Created, tr("Course successfully created."));
    messages.insert(BlankName, tr("Course name cannot be blank."));
    messages.insert(NameTooLong, tr("Course name is too long (max %n characters).", nullptr, maxNameLength));
    messages.insert(CourseExists, tr("Course already exists."));
    messages.insert(NameNotUsable, tr("This name cannot be used for a course folder."));
    messages.insert(NameTooLongForFolder, tr("Course name is too long for a course folder."));
    messages.insert(FolderNotCreated, tr("Unable to create course folder."));

    setWindowFlags((windowFlags() | Qt::Dialog) & ~Qt::WindowContextHelpButtonHint &
                   ~Qt::WindowMaximizeButtonHint);

    courseLabel = new QLabel(this);
    courseLine = new QLineEdit(this);
    hintText = new QLabel(this);
    errorText = new QLabel(this);
    create = new QPushButton(this);
    cancel = new QPushButton(this);
    buttons = new QDialogButtonBox(Qt::Horizontal, this);
    layout = new QVBoxLayout(this);

    errorText->setStyleSheet(QStringLiteral("color: red"));
    errorText->hide();
    // The refused characters are escaped because "]" and "^" have a meaning of their own inside a
    // bracket expression; unescaped, "]" would end the set early.
    courseLine->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QLatin1String("[^") + QRegularExpression::escape(refusedCharacters) +
                           QLatin1String("]+")),
        courseLine));

    buttons->addButton(create, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    courseLine->setFixedSize(252, 20);
    errorText->setFixedSize(252, 20);
    hintText->setFixedSize(434, 40);
    buttons->setFixedSize(200, 32);
    QFont small = errorText->font();
    small.setPointSize(7);
    errorText->setFont(small);
    hintText->setFont(small);

    layout->addWidget(courseLabel);
    layout->addWidget(courseLine);
    layout->addWidget(errorText);
    layout->addWidget(hintText);
    layout->addWidget(buttons);
    setLayout(layout);
    setFixedSize(466, 194);
    retranslate();

    connect(create, &QPushButton::clicked, this, &CreateCourseDialog::createButtonClicked);
    connect(cancel, &QPushButton::clicked, this, &CreateCourseDialog::cancelButtonClicked);
    connect(courseLine, &QLineEdit::textChanged, this, &CreateCourseDialog::courseLineModified);
    courseLine->setFocus();
}

// The widgets are children of the dialog and go with it.
CreateCourseDialog::~CreateCourseDialog() = default;

void CreateCourseDialog::retranslate()
{
    setWindowTitle(tr("Create a New Course"));
    courseLabel->setText(tr("Course Name:"));
    create->setText(tr("Create"));
    cancel->setText(tr("Cancel"));
    hintText->setText(
        tr("This name does not need to match the official course name in your LMS.\nYou can always "
           "change your Course Name later in Course Settings."));
}

QStringList CreateCourseDialog::rosterTemplate()
{
    return {QStringLiteral("!"),
            QStringLiteral("! This file is used ONLY if you use the GENERAL CMS option."),
            QStringLiteral("! If you are using Angel, Blackboard or another LMS see instructions"),
            QStringLiteral("! for downloading your class roster."),
            QStringLiteral("! Lines beginning with ! are comments"),
            QStringLiteral("! There should be one student listed on each line with the format"),
            QStringLiteral("! Lastname, Firstname, StudentID"),
            QStringLiteral("! The StudentID is the unique student identifier used for grading"),
            QStringLiteral("! An example line is listed below for the student Lena Marwick with"),
            QStringLiteral("! unique id lmarwick."),
            QStringLiteral("!"),
            QStringLiteral("Marwick, Lena, lmarwick")};
}

// The tests run from cheap to costly and the first failure decides the result. Nothing is written
// to disk, so Created here means that the name is free and usable.
CreateCourseDialog::CreateCourseErrorType CreateCourseDialog::checkCourseName(const QDir &classesDir,
                                                                              const QString &name)
{
    if (name.isEmpty())
        return BlankName;
    // size() counts UTF-16 units and the next test counts UTF-8 bytes, the measure many file
    // systems use. A name of 200 letters "é" passes this one but is 400 bytes long and stops at
    // the second.
    if (name.size() > maxNameLength)
        return NameTooLong;
    if (name.toUtf8().size() > maxNameLength)
        return NameTooLongForFolder;
    // The validator guards typing only; a name set or pasted otherwise is
    // checked here before it becomes a path.
    bool usable = name != QLatin1String(".") && name != QLatin1String("..") && !isDeviceName(name);
    for (const QChar c : name)
        usable =
            usable && c != QLatin1Char('/') && c != QLatin1Char('\\') && c.category() != QChar::Other_Control;
    // front() and back() need a non-empty string, which the blank test at the top has ensured.
    const QChar first = name.front();
    const QChar last = name.back();
    usable = usable && !first.isSpace() && !last.isSpace() && first != QLatin1Char('.') &&
             last != QLatin1Char('.');
    if (usable) {
        // The parent folder of the resulting path must be the classes folder itself, so a name
        // that leads into or out of another folder is refused whatever its spelling.
        const QFileInfo path(classesDir.filePath(name));
        usable = QDir::cleanPath(path.absolutePath()) == QDir::cleanPath(classesDir.absolutePath());
    }
    if (!usable)
        return NameNotUsable;
    // Unique in any letter case, as on the file systems courses are shared with.
    const QStringList entries =
        classesDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Plain files and hidden entries count too: a file called "bio" blocks a course called "Bio".
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return CourseExists;
    }
    return Created;
}

// Returns an input error as long as nothing has been made. Once the folder exists, a failure to
// write the roster or make a sub-folder shows a message and ends the program.
CreateCourseDialog::CreateCourseErrorType CreateCourseDialog::createNewCourse()
{
    const QString name = courseLine->text().trimmed();
    {
        // Without the blocker, writing back the trimmed text would emit textChanged and run
        // courseLineModified. The braces end the blocking right after setText.
        const QSignalBlocker quiet(courseLine);
        courseLine->setText(name);
    }
    const CreateCourseErrorType check = checkCourseName(*classesDir, name);
    if (check != Created)
        return check;

    BXDEBUG << "Folder" << name << "FREE!";
    const QString coursePath = classesDir->absolutePath() + QLatin1Char('/') + name;
    // A failure here is still an input error, so the user can pick another name in the open
    // dialog.
    if (!classesDir->mkdir(name)) {
        BXDEBUG << "Error creating course folder" << name;
        return FolderNotCreated;
    }
    BXDEBUG << "Courses Folder" << name << "created correctly";
    const QDir course(classesDir->filePath(name));

    QFile roster(course.filePath(rosterFileName));
    if (!roster.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        showDiskWriteFailure(this, tr("Error writing to disk"), tr("Unable to save roster file."),
                             coursePath);
        std::exit(-1);
    }
    // CR LF: the folder is shared with installations on other systems.
    const QByteArray rosterBytes = rosterTemplate().join(QLatin1String("\r\n")).toUtf8() + "\r\n";
    // QFile buffers its output, so a full disk may show up at flush() and not at write(); both are
    // tested.
    if (roster.write(rosterBytes) != rosterBytes.size() || !roster.flush()) {
        showDiskWriteFailure(this, tr("Error writing to disk"), tr("Unable to save roster file."),
                             coursePath);
        std::exit(-1);
    }
    roster.close();

    // In the two lines that follow, mkdir stands before "&& made" so that each sub-folder is
    // attempted even after an earlier one failed.
    bool made = course.mkdir(imagesFolder);
    made = course.mkdir(sessionDataFolder) && made;
    made = course.mkdir(htmlFolder) && made;
    if (!made) {
        showDiskWriteFailure(this, tr("Error writing to disk"), tr("Unable to create course sub-folders."),
                             coursePath);
        std::exit(-1);
    }
    // An empty file is enough, and failing to make it is logged while the course still counts as
    // created.
    QFile remoteIds(CourseFolder::sessionDataPath(course.path(), QLatin1String(CourseFolder::remoteIdFile)));
    if (!remoteIds.open(QIODevice::WriteOnly))
        BXWARNING << "cannot create" << remoteIds.fileName();
    remoteIds.close();
    return Created;
}

void CreateCourseDialog::createButtonClicked()
{
    const CreateCourseErrorType result = createNewCourse();
    if (result != Created) {
        courseLine->setStyleSheet(errorStyle);
        errorText->setText(messages.value(result));
        errorText->show();
        return;
    }
    // createNewCourse has put the trimmed name back into the field, so this is the name of the
    // folder. It must be read before clear() empties the field.
    courseName = courseLine->text();
    courseLine->setStyleSheet(normalStyle);
    courseLine->clear();
    errorText->hide();
    accept();
}

// courseName keeps its former value here, so a caller has to look at the dialog's result before
// asking for the name.
void CreateCourseDialog::cancelButtonClicked()
{
    courseLine->setStyleSheet(normalStyle);
    courseLine->clear();
    errorText->hide();
    reject();
}

// Runs at each change of the text and takes back the error marking, since the message belonged to
// the name as it was before.
void CreateCourseDialog::courseLineModified(const QString &)
{
    courseLine->setStyleSheet(normalStyle);
    errorText->hide();
}

// One dialog object can be shown many times, so the focus is put back on the name field at each
// showing.
void CreateCourseDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    courseLine->setFocus();
}

void CreateCourseDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}
