#include "gradebook/sessionview/sessionviewwindow.h"

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "core/showdiskwritefailure.h"
#include "core/windowplacement.h"
#include "engine/qt/errresp.h"
#include "engine/qt/nimbquestion.h"
#include "gradebook/chart/gradebookresultschart.h"
#include "gradebook/gradebookwindow.h"
#include "gradebook/sessionsummary.h"
#include "gradebook/sessionviewscoring.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"
#include "shell/widgets/questionimage.h"
#include "shell/widgets/spinboxwithvalidator.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

const QString SessionViewWindow::otherResponseKey = QStringLiteral("[ Other Response ]");

namespace {

const QString typeMC = QStringLiteral("MC");
const QString typeNU = QStringLiteral("NU");
const QString typeAN = QStringLiteral("AN");
const QString typeLA = QStringLiteral("LA");
const QString typeANQuiz = QStringLiteral("AN_QUIZ");

const QColor correctColour(40, 205, 40);
const QColor wrongColour(139, 0, 0);

QColor rowColour(int r)
{
    static const QColor colours[] = {QColor(23, 151, 221), QColor(197, 53, 104), QColor(238, 238, 0),
                                     QColor(132, 71, 214), QColor(233, 141, 0)};
    // Rows past the fifth get no colour of their own, which draws black.
    return r >= 0 && r < 5 ? colours[r] : QColor();
}

int barWidth(double percentage)
{
    return int(percentage * 3.15);
}

QString percentText(double percentage)
{
    return QLocale().toString(percentage, 'f', 0) + QLatin1Char('%');
}

QString pointsText(double points)
{
    return QLocale().toString(points, 'f', 2);
}

int cloudQuestionType(const QString &type)
{
    if (type == typeNU)
        return NimbQuestion::Numeric;
    if (type == typeAN || type == typeANQuiz)
        return NimbQuestion::ShortAnswer;
    return NimbQuestion::MultipleChoice;
}

// Votes sort as whole numbers; the other columns as texts.
class VoteCountItem : public QTableWidgetItem
{
public:
    VoteCountItem(const QString &text, int votes) : QTableWidgetItem(text), votes(votes) {}
    bool operator<(const QTableWidgetItem &other) const override
    {
        if (const auto *count = dynamic_cast<const VoteCountItem *>(&other))
            return votes < count->votes;
        return QTableWidgetItem::operator<(other);
    }

private:
    int votes;
};

} // namespace

// ---- form --------------------------------------------------------------------

void Ui_SessionViewWindow::setupUi(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("SessionViewWindow"));
    window->resize(1043, 650);
    window->setMinimumWidth(1043);

    actionOpen_Gradebook = new QAction(window);
    actionOpen_Gradebook->setObjectName(QStringLiteral("actionOpen_Gradebook"));
    actionOpen_Gradebook->setEnabled(false);
    actionLoan_Clicker = new QAction(window);
    actionLoan_Clicker->setObjectName(QStringLiteral("actionLoan_Clicker"));
    actionLoan_Clicker->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    actionLoan_Clicker->setEnabled(false);
    actionDelete_Course = new QAction(window);
    actionDelete_Course->setObjectName(QStringLiteral("actionDelete_Course"));
    actionDelete_Course->setEnabled(false);
    actionStart_Session = new QAction(window);
    actionStart_Session->setObjectName(QStringLiteral("actionStart_Session"));
    actionStart_Session->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    actionStart_Session->setEnabled(false);
    actionResume_Session = new QAction(window);
    actionResume_Session->setObjectName(QStringLiteral("actionResume_Session"));
    actionResume_Session->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    actionResume_Session->setEnabled(false);
    actionBallotix_Help = new QAction(window);
    actionBallotix_Help->setObjectName(QStringLiteral("actionBallotix_Help"));
    actionDownloads = new QAction(window);
    actionDownloads->setObjectName(QStringLiteral("actionDownloads"));
    actionCheck_for_Updates = new QAction(window);
    actionCheck_for_Updates->setObjectName(QStringLiteral("actionCheck_for_Updates"));
    actionCheck_for_Updates->setEnabled(false);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    auto *centralLayout = new QHBoxLayout(centralwidget);

    listWidget = new QListWidget(centralwidget);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setMinimumWidth(290);
    listWidget->setMaximumWidth(290);
    QSizePolicy listPolicy = listWidget->sizePolicy();
    listPolicy.setHorizontalStretch(1);
    listWidget->setSizePolicy(listPolicy);
    centralLayout->addWidget(listWidget);

    widget = new QWidget(centralwidget);
    widget->setObjectName(QStringLiteral("widget"));
    QSizePolicy widgetPolicy = widget->sizePolicy();
    widgetPolicy.setHorizontalStretch(2);
    widget->setSizePolicy(widgetPolicy);
    auto *rightLayout = new QVBoxLayout(widget);

    auto *titleRow = new QHBoxLayout;
    questionNum = new QLabel(widget);
    questionNum->setObjectName(QStringLiteral("questionNum"));
    QFont numberFont = questionNum->font();
    numberFont.setPointSize(20);
    numberFont.setBold(true);
    questionNum->setFont(numberFont);
    titleRow->addWidget(questionNum);
    anonymousLabel = new QLabel(widget);
    anonymousLabel->setObjectName(QStringLiteral("anonymousLabel"));
    titleRow->addWidget(anonymousLabel);
    titleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    deleteQuestion = new QPushButton(widget);
    deleteQuestion->setObjectName(QStringLiteral("deleteQuestion"));
    titleRow->addWidget(deleteQuestion);
    titleRow->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    viewChart = new QPushButton(widget);
    viewChart->setObjectName(QStringLiteral("viewChart"));
    viewChart->setIconSize(QSize(16, 16));
    titleRow->addWidget(viewChart);
    titleRow->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto *arrows = new QHBoxLayout;
    arrows->setSpacing(0);
    prevButton = new QPushButton(widget);
    prevButton->setObjectName(QStringLiteral("prevButton"));
    prevButton->setIconSize(QSize(12, 12));
    prevButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    arrows->addWidget(prevButton);
    nextButton = new QPushButton(widget);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    nextButton->setIconSize(QSize(12, 12));
    nextButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    arrows->addWidget(nextButton);
    titleRow->addLayout(arrows);
    rightLayout->addLayout(titleRow);

    auto *typeRow = new QHBoxLayout;
    label_2 = new QLabel(widget);
    label_2->setObjectName(QStringLiteral("label_2"));
    typeRow->addWidget(label_2);
    typeOfQuestion = new QLabel(widget);
    typeOfQuestion->setObjectName(QStringLiteral("typeOfQuestion"));
    typeRow->addWidget(typeOfQuestion);
    typeRow->addStretch();
    rightLayout->addLayout(typeRow);

    correctAnswerLayout = new QHBoxLayout;
    correctAnswerLayout->setObjectName(QStringLiteral("correctAnswerLayout"));
    correctAnswerLable = new QLabel(widget);
    correctAnswerLable->setObjectName(QStringLiteral("correctAnswerLable"));
    correctAnswerLayout->addWidget(correctAnswerLable);
    correctAnswer = new QLineEdit(widget);
    correctAnswer->setObjectName(QStringLiteral("correctAnswer"));
    correctAnswerLayout->addWidget(correctAnswer);
    correctAnswerLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    rightLayout->addLayout(correctAnswerLayout);

    significantLayout = new QHBoxLayout;
    significantLayout->setObjectName(QStringLiteral("significantLayout"));
    significantLabel = new QLabel(widget);
    significantLabel->setObjectName(QStringLiteral("significantLabel"));
    significantLayout->addWidget(significantLabel);
    significantFigures = new SpinBoxWithValidator(widget);
    significantFigures->setObjectName(QStringLiteral("significantFigures"));
    significantFigures->setMaximumWidth(45);
    significantFigures->setInputMethodHints(Qt::ImhDigitsOnly);
    significantFigures->setRange(1, 8);
    significantLayout->addWidget(significantFigures);
    significantLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    rightLayout->addLayout(significantLayout);

    tableWidget = new QTableWidget(widget);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    rightLayout->addWidget(tableWidget);
    centralLayout->addWidget(widget);
    window->setCentralWidget(centralwidget);

    menubar = new QMenuBar(window);
    menubar->setObjectName(QStringLiteral("menubar"));
    menuFile = new QMenu(menubar);
    menuFile->setObjectName(QStringLiteral("menuFile"));
    menuCourse = new QMenu(menubar);
    menuCourse->setObjectName(QStringLiteral("menuCourse"));
    menuSession = new QMenu(menubar);
    menuSession->setObjectName(QStringLiteral("menuSession"));
    menuHelp = new QMenu(menubar);
    menuHelp->setObjectName(QStringLiteral("menuHelp"));
    window->setMenuBar(menubar);
    statusbar = new QStatusBar(window);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    window->setStatusBar(statusbar);

    menubar->addAction(menuFile->menuAction());
    menubar->addAction(menuCourse->menuAction());
    menubar->addAction(menuSession->menuAction());
    menubar->addAction(menuHelp->menuAction());
    menuFile->addAction(actionOpen_Gradebook);
    menuCourse->addAction(actionLoan_Clicker);
    menuCourse->addSeparator();
    menuCourse->addAction(actionDelete_Course);
    menuSession->addAction(actionStart_Session);
    menuSession->addAction(actionResume_Session);
    menuHelp->addAction(actionBallotix_Help);
    menuHelp->addSeparator();
    menuHelp->addAction(actionDownloads);
    menuHelp->addAction(actionCheck_for_Updates);

    retranslateUi(window);
}

void Ui_SessionViewWindow::retranslateUi(QMainWindow *window)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("SessionViewWindow", text); };
    window->setWindowTitle(tr("MainWindow"));
    actionOpen_Gradebook->setText(tr("Open Gradebook"));
    actionLoan_Clicker->setText(tr("Loan Clicker"));
    actionDelete_Course->setText(tr("Delete Course"));
    actionStart_Session->setText(tr("Start Session"));
    actionResume_Session->setText(tr("Resume Session"));
    actionBallotix_Help->setText(tr("Ballotix Help"));
    actionDownloads->setText(tr("Downloads"));
    actionCheck_for_Updates->setText(tr("Check for Update"));
    questionNum->setText(tr("Question 2"));
    deleteQuestion->setText(tr("Delete Question"));
    deleteQuestion->setToolTip(tr("Delete question."));
    viewChart->setText(tr("View Chart"));
    viewChart->setToolTip(tr("View actual results chart from polling session."));
    label_2->setText(tr("Question Type:"));
    typeOfQuestion->setText(tr("Multiple Choice"));
    correctAnswerLable->setText(tr("Correct Answer:"));
    significantLabel->setText(tr("Significant Figures:"));
    menuFile->setTitle(tr("File"));
    menuCourse->setTitle(tr("Course"));
    menuSession->setTitle(tr("Session"));
    menuHelp->setTitle(tr("Help"));
}

// ---- construction ------------------------------------------------------------

SessionViewWindow::SessionViewWindow(GradebookWindow *gradebookWindow, CourseModel *courseModel,
                                     Controller *controller, IWebClickerRegistrations *zuManager,
                                     BallotixSettings *settings, QSettings *appSettings, ActionList *actions,
                                     IDesignStyle *designStyle, BallotixVariables *variables, QWidget *parent)
    : QMainWindow(parent), ui(new Ui_SessionViewWindow), gradebookWindow(gradebookWindow),
      courseModel(courseModel), controller(controller), zuManager(zuManager), settings(settings),
      appSettings(appSettings), actions(actions), designStyle(designStyle), variables(variables)
{
    ui->setupUi(this);
    if (actions) {
        if (QAction *courseSettings = actions->actions.value(11))
            ui->menuCourse->insertAction(ui->actionLoan_Clicker, courseSettings);
        ui->menuHelp->addSeparator();
        if (QAction *about = actions->actions.value(20))
            ui->menuHelp->addAction(about);
        if (actions->sessionToolbar)
            addToolBar(Qt::TopToolBarArea, actions->sessionToolbar);
    }

    ui->anonymousLabel->setPixmap(QPixmap(QStringLiteral(":/resources/images/anonymousBadge.png")));
    ui->prevButton->setIcon(QIcon(QStringLiteral(":/resources/Icons/left_arrow.svg")));
    ui->nextButton->setIcon(QIcon(QStringLiteral(":/resources/Icons/right_arrow.svg")));
    ui->viewChart->setIcon(QIcon(QStringLiteral(":/resources/Icons/Gradebook/view_chart.svg")));
    ui->deleteQuestion->setToolTip(tr("Delete question."));
    ui->viewChart->setToolTip(tr("View actual results chart from polling session."));

    QTableWidget *table = ui->tableWidget;
    table->setRowCount(5);
    table->setColumnCount(6);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(true);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setVisible(false);
    // No sort column until the first explicit sort: the order the rows are
    // built in stays.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    auto *checkCaption = new QTableWidgetItem(QStringLiteral(" \u2713 "));
    checkCaption->setTextAlignment(Qt::AlignCenter);
    table->setHorizontalHeaderItem(0, checkCaption);
    table->setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Response")));
    table->setHorizontalHeaderItem(2, new QTableWidgetItem(QString(85, QLatin1Char(' '))));
    table->setHorizontalHeaderItem(3, new QTableWidgetItem(tr("Vote %")));
    table->setHorizontalHeaderItem(4, new QTableWidgetItem(tr("Votes")));
    table->setHorizontalHeaderItem(5, new QTableWidgetItem(tr("Points")));
    table->verticalHeader()->setDefaultSectionSize(20);
    table->horizontalHeader()->setDefaultSectionSize(320);
    table->setColumnWidth(5, 600);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    table->resizeRowsToContents();

    connect(ui->actionDownloads, &QAction::triggered, this, &SessionViewWindow::actionDownloadsRequest);
    connect(ui->actionBallotix_Help, &QAction::triggered, this,
            &SessionViewWindow::actionBallotix_HelpRequest);
    if (actions) {
        if (QAction *summary = actions->actions.value(34))
            connect(summary, &QAction::triggered, this, &SessionViewWindow::openSessionSummary);
        if (QAction *scoring = actions->actions.value(35))
            connect(scoring, &QAction::triggered, this, &SessionViewWindow::openSessionScoring);
    }
    connect(ui->deleteQuestion, &QPushButton::clicked, this, &SessionViewWindow::deleteButtonClicked);
    connect(ui->viewChart, &QPushButton::clicked, this, &SessionViewWindow::viewChartButtonClicked);
    connect(ui->prevButton, &QPushButton::clicked, this, &SessionViewWindow::prevButtonClicked);
    connect(ui->nextButton, &QPushButton::clicked, this, &SessionViewWindow::nextButtonClicked);
    connect(ui->correctAnswer, &QLineEdit::textEdited, this, &SessionViewWindow::correctAnswerEdited);
    connect(ui->significantFigures, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &SessionViewWindow::significantFigureChanged);
    connect(table, &QTableWidget::itemClicked, this, &SessionViewWindow::itemClicked);
    connect(table, &QTableWidget::itemChanged, this, &SessionViewWindow::itemChanged);
    connect(table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &SessionViewWindow::sortChanged);
    connect(ui->listWidget, &QListWidget::itemDoubleClicked, this, &SessionViewWindow::itemDoubleClicked);
    connect(ui->listWidget, &QListWidget::currentItemChanged, this,
            &SessionViewWindow::questionImageSelectChanged);
    ui->listWidget->setDragEnabled(false);
    ui->listWidget->setDragDropMode(QAbstractItemView::NoDragDrop);
}

SessionViewWindow::~SessionViewWindow()
{
    delete ui;
}

// ---- showing a session ---------------------------------------------------------

void SessionViewWindow::showSession(const QString &title, clsLectures *sessions, int index)
{
    if (!sessions || index < 0 || index >= sessions->sessions.size())
        return;
    courseTitle = title;
    lectures = sessions;
    sessionIndex = index;
    questionIndex = 0;
    currentSession = lectures->sessions.at(index);

    const QString coursePath = settings ? settings->getCurrentCoursePath() : QString();
    if (!coursePath.isEmpty() && QDir(lectures->courseFolder) != QDir(coursePath)) {
        lectures->setCourseDirectory(coursePath);
        currentSession->setCourseDirectory(coursePath);
    }

    updateWindowTitle();
    currentSession->parseQuestionInfo();
    loadQuestionList();
    if (questionCount() > 0)
        ui->listWidget->setCurrentRow(0);
    loadQuestionWindowData(currentSession);
}

void SessionViewWindow::setDisplayWin(bool show)
{
    displayWin = show;
    setVisible(show);
}

int SessionViewWindow::questionCount() const
{
    return currentSession ? currentSession->questionInfo.size() : 0;
}

void SessionViewWindow::updateWindowTitle()
{
    if (!currentSession)
        return;
    setWindowTitle(currentSession->getSessionName() + QStringLiteral(" - ") +
                   clsSession::formatDate(currentSession->getSessionDate(), QLocale::ShortFormat) +
                   QStringLiteral(", ") + currentSession->getStartTime());
}

QString SessionViewWindow::screenshotPath(uint number)
{
    const QString path = currentSession->getDesktopImage(number);
    const QString images = QFileInfo(QDir(settings ? settings->getCurrentCoursePath() : QString())
                                         .absoluteFilePath(QStringLiteral("Images")))
                               .canonicalFilePath();
    const QString picture = QFileInfo(path).canonicalFilePath();
    if (images.isEmpty() || picture.isEmpty() || !picture.startsWith(images + QLatin1Char('/')))
        return QString();
    return picture;
}

void SessionViewWindow::loadQuestionList()
{
    QList<int> indexes = currentSession->questionInfo.keys();
    std::sort(indexes.begin(), indexes.end());

    const QSignalBlocker blocker(ui->listWidget);
    QListWidget *list = ui->listWidget;
    list->clear();
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(278, 278));
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    list->setMovement(QListView::Static);
    for (int i = 0; i < indexes.size(); ++i) {
        const QHash<QString, QStringList> info = currentSession->questionInfo.value(indexes.at(i));
        const QString name = info.value(QStringLiteral("Name")).value(0);
        const bool deleted =
            info.value(QStringLiteral("isDeleted")).value(0).trimmed().toUpper() == QLatin1String("Y");
        const QString text =
            deleted ? QString(name + QStringLiteral(" (Deleted) \n")) : QString(name + QLatin1Char('\n'));
        auto *item = new QListWidgetItem(text);
        if (deleted)
            item->setForeground(QBrush(Qt::red, Qt::SolidPattern));
        // The list follows the file's question order; a picture is shown
        // only from the course's own screenshots.
        const QString picture = screenshotPath(uint(i + 1));
        if (!picture.isEmpty())
            item->setIcon(QIcon(picture));
        list->addItem(item);
    }
}

void SessionViewWindow::updateQuestionHeader()
{
    const uint n = questionNumber();
    ui->typeOfQuestion->setText(GradebookWindow::getQuestionTypeText(currentSession->getQuestionType(n)));
    ui->questionNum->setText(QStringLiteral("%1 %2").arg(tr("Question")).arg(n));

    bool anonymous = false;
    const QString type = currentSession->getQuestionTypeAndAnonymity(n, &anonymous);
    const bool numeric = type == typeNU;
    const bool shortAnswer = type == typeAN;
    if (numeric || shortAnswer) {
        ui->correctAnswerLable->show();
        ui->correctAnswer->show();
        ui->significantLabel->setText(numeric ? tr("Significant Figures:") : tr("Significant Characters:"));
        ui->significantLabel->show();
        ui->significantFigures->show();
        ui->significantFigures->setMaximum(numeric ? 8 : 16);
        {
            const QSignalBlocker blocker(ui->significantFigures);
            ui->significantFigures->setValue(currentSession->getSigCharacters(n));
            ui->significantFigures->setEnabled(!anonymous);
        }
        ui->viewChart->setEnabled(true);
    } else if (type == typeLA) {
        ui->correctAnswerLable->hide();
        ui->correctAnswer->hide();
        ui->significantLabel->hide();
        ui->significantFigures->hide();
        ui->viewChart->setEnabled(false);
    } else {
        ui->correctAnswerLable->show();
        ui->correctAnswer->show();
        ui->significantLabel->hide();
        ui->significantFigures->hide();
        ui->viewChart->setEnabled(true);
    }
    if (anonymous) {
        ui->correctAnswerLable->hide();
        ui->correctAnswer->hide();
    }
    ui->anonymousLabel->setVisible(anonymous);

    const int count = questionCount();
    ui->nextButton->setEnabled(count >= 2 && questionIndex < count - 1);
    ui->prevButton->setEnabled(count >= 2 && questionIndex != 0);
}

// ---- navigation ----------------------------------------------------------------

void SessionViewWindow::nextButtonClicked()
{
    if (!currentSession)
        return;
    if (questionIndex < questionCount() - 1)
        ++questionIndex;
    ui->listWidget->setCurrentRow(questionIndex);
    loadQuestionWindowData(currentSession);
}

void SessionViewWindow::prevButtonClicked()
{
    if (!currentSession)
        return;
    if (questionIndex > 0)
        --questionIndex;
    ui->listWidget->setCurrentRow(questionIndex);
    loadQuestionWindowData(currentSession);
}

void SessionViewWindow::questionImageSelectChanged(QListWidgetItem *, QListWidgetItem *)
{
    const int row = ui->listWidget->currentRow();
    if (row < 0 || !currentSession)
        return;
    questionIndex = row;
    loadQuestionWindowData(currentSession);
}

void SessionViewWindow::itemDoubleClicked(QListWidgetItem *item)
{
    if (!currentSession || !item)
        return;
    QuestionImage picture(screenshotPath(questionNumber()), this);
    picture.setWindowTitle(tr(qPrintable(item->text().trimmed())));
    picture.exec();
}

void SessionViewWindow::keyPressEvent(QKeyEvent *event)
{
    // Other keys are dropped on purpose.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        deleteButtonClicked();
}

// ---- deleting and restoring ----------------------------------------------------

bool SessionViewWindow::deleteButtonClicked()
{
    if (!currentSession || questionIndex >= questionCount())
        return false;
    const uint n = questionNumber();
    bool result = false;
    if (!currentSession->isQuestionDeleted(n)) {
        QMessageBox box(this);
        box.setWindowTitle(tr("Delete Question"));
        box.setIcon(QMessageBox::Question);
        box.setWindowFlags(Qt::Sheet);
        box.setText(tr("Are you sure you want to delete this question? Deleting a question will permanently "
                       "remove it along with all of the student data from the session."));
        QPushButton *remove = box.addButton(tr("Delete"), QMessageBox::AcceptRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() == remove)
            result = deleteQuestionFromSession(n);
    } else {
        bool confirmed = true;
        if (!currentSession->getSessionUuid().isNull()) {
            QMessageBox box(this);
            box.setWindowTitle(tr("Delete Question"));
            box.setIcon(QMessageBox::Question);
            box.setWindowFlags(Qt::Sheet);
            box.setText(tr("Questions cannot be undeleted for students using NIMB. Do you wish to undelete "
                           "this question?"));
            QPushButton *restore = box.addButton(tr("Undelete"), QMessageBox::AcceptRole);
            box.addButton(tr("Cancel"), QMessageBox::RejectRole);
            box.exec();
            confirmed = box.clickedButton() == restore;
        }
        // Restored in the session file only; the cloud service keeps it
        // deleted.
        if (confirmed) {
            if (currentSession->undeleteQuestion(n)) {
                updateWindowTitle();
                currentSession->parseQuestionInfo();
                loadQuestionList();
                loadQuestionWindowData(currentSession);
                result = true;
            } else {
                showWriteFailure();
            }
        }
    }
    ui->listWidget->setCurrentRow(questionIndex);
    return result;
}

bool SessionViewWindow::deleteQuestionFromSession(uint number)
{
    const QUuid sessionUuid = currentSession->getSessionUuid();
    const QUuid questionUuid = currentSession->getQuestionUuid(number);

    NimbQuestion question;
    question.setQuestionNumber(currentSession->findQuestion(int(number)));
    question.setQuestionType(cloudQuestionType(currentSession->getQuestionType(number)));
    question.setSessionId(sessionUuid);
    question.setQuestionId(questionUuid);
    question.setCorrectAnswerOther(false);
    question.setCorrectAnswers(QStringList());

    ErrResp error;
    if (!questionUuid.isNull() && controller) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        controller->sendDeleteQuestion(&question, error);
        QApplication::restoreOverrideCursor();
    }
    if (!questionUuid.isNull() && error.bErr && error.httpStatus == -1) {
        QMessageBox box(this);
        box.setWindowTitle(tr("Delete Question"));
        box.setIcon(QMessageBox::Warning);
        box.setWindowFlags(Qt::Sheet);
        box.setText(
            tr("Could not connect to Ballotix Nimb. Please ensure you have an internet connection and "
               "try again. Your question will not be deleted."));
        box.addButton(tr("OK"), QMessageBox::RejectRole);
        box.exec();
        return false;
    }
    // An HTTP error from the service still deletes the question here.
    if (!currentSession->deleteQuestion(number)) {
        showWriteFailure();
        return false;
    }
    updateWindowTitle();
    currentSession->parseQuestionInfo();
    loadQuestionList();
    loadQuestionWindowData(currentSession);
    return true;
}

// ---- the session's dialogs ------------------------------------------------------

void SessionViewWindow::openSessionSummary()
{
    if (!currentSession)
        return;
    SessionSummary summary(controller, courseTitle, settings, lectures, sessionIndex, false, this);
    if (summary.exec() == QDialog::Accepted) {
        if (summary.renameSession())
            updateWindowTitle();
    } else if (summary.isSessionDeleted()) {
        // The lectures dropped the session's document; the gradebook
        // reloads on the hide.
        currentSession = nullptr;
        sessionIndex = -1;
        setVisible(false);
    }
}

void SessionViewWindow::openSessionScoring()
{
    if (!currentSession)
        return;
    SessionViewScoring scoring(courseTitle, settings, lectures, sessionIndex, false, this);
    if (scoring.exec() == QDialog::Accepted)
        loadQuestionWindowData(lectures->sessions.at(sessionIndex));
}

void SessionViewWindow::viewChartButtonClicked()
{
    if (!currentSession || questionIndex >= questionCount())
        return;
    const uint n = questionNumber();
    GradebookResultsChart chart(currentSession->getChartImage(n),
                                currentSession->getQuestionType(n) == typeMC, settings, this);
    chart.exec();
}

// ---- visibility and window events ----------------------------------------------

void SessionViewWindow::setVisible(bool visible)
{
    // Where the gradebook stood, which it replaces, and on its screen whole.
    if (visible && !isVisible())
        WindowPlacement::place(this, gradebookWindow);
    QMainWindow::setVisible(visible);
    if (!gradebookWindow)
        return;
    if (visible) {
        gradebookWindow->setVisible(false);
    } else if (!applicationExiting) {
        gradebookWindow->refreshGradebook();
        gradebookWindow->setVisible(true);
    }
}

void SessionViewWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    setVisible(false);
}

void SessionViewWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        if (actions) {
            if (QAction *summary = actions->actions.value(34)) {
                summary->setToolTip(tr("Session Summary."));
                summary->setText(tr("Summary"));
            }
            if (QAction *scoring = actions->actions.value(35)) {
                scoring->setToolTip(tr("Session Scoring."));
                scoring->setText(tr("Scoring"));
            }
        }
        if (isVisible() && currentSession) {
            updateWindowTitle();
            loadQuestionList();
            loadQuestionWindowData(currentSession);
        }
    }
    QMainWindow::changeEvent(event);
}

// ---- help pages ----------------------------------------------------------------

void SessionViewWindow::openHelpPage(const QString &path)
{
    const QString address = tr(qPrintable((variables ? variables->webSiteUrl : QString()) + path));
    if (!QDesktopServices::openUrl(QUrl(address)))
        BXDEBUG << "cannot open help page" << address;
}

void SessionViewWindow::actionVideo_TutorialsRequest()
{
    openHelpPage(QStringLiteral("/videos"));
}

void SessionViewWindow::actionCustomer_SupportRequest()
{
    openHelpPage(QStringLiteral("/support"));
}

void SessionViewWindow::actionDownloadsRequest()
{
    openHelpPage(QStringLiteral("/downloads"));
}

void SessionViewWindow::actionBallotix_HelpRequest()
{
    openHelpPage(QString());
}

// ---- results table -------------------------------------------------------------

QString SessionViewWindow::genericResponse(int r, const Distribution &d, const QStringList &order) const
{
    if (!order.isEmpty())
        return order.value(r);
    if (r < 0 || r >= d.size())
        return QString();
    return std::next(d.cbegin(), r).key();
}

QString SessionViewWindow::getRowKey(int r, const Distribution &d, const QString &type,
                                     const QStringList &order, bool isOtherRow) const
{
    if (isOtherRow)
        return otherResponseKey;
    if (type == typeMC)
        return r >= 0 && r < 5 ? QString(QChar('A' + r)) : QString();
    return getGenericRowKey(r, d, type, order);
}

QString SessionViewWindow::getGenericRowKey(int r, const Distribution &d, const QString &type,
                                            const QStringList &order) const
{
    const QString response = genericResponse(r, d, order);
    return type == typeLA ? response : response.toUpper();
}

namespace {

double valueOf(const SessionViewWindow::Distribution &d, const QString &response, const char *name)
{
    return d.value(response).value(QLatin1String(name), 0);
}

QString choiceOf(int r)
{
    return r >= 0 && r < 5 ? QString(QChar('a' + r)) : QString();
}

} // namespace

int SessionViewWindow::getRowBarWidth(int r, const Distribution &d, const QString &type,
                                      const QStringList &order, bool isOtherRow) const
{
    if (isOtherRow)
        return 0;
    if (type == typeMC)
        return getMultipleChoiceBarWidth(r, d);
    return barWidth(valueOf(d, genericResponse(r, d, order), "Percentage"));
}

int SessionViewWindow::getMultipleChoiceBarWidth(int r, const Distribution &d) const
{
    return r < 5 ? barWidth(valueOf(d, choiceOf(r), "Percentage")) : 0;
}

QString SessionViewWindow::getRowPercentage(int r, const Distribution &d, const QString &type,
                                            const QStringList &order, bool isOtherRow) const
{
    if (isOtherRow)
        return QStringLiteral("0%");
    if (type == typeMC)
        return getMultipleChoicePercentage(r, d);
    return getGenericRowPercentage(r, d, order);
}

QString SessionViewWindow::getMultipleChoicePercentage(int r, const Distribution &d) const
{
    return r < 5 ? percentText(valueOf(d, choiceOf(r), "Percentage")) : QString();
}

QString SessionViewWindow::getGenericRowPercentage(int r, const Distribution &d,
                                                   const QStringList &order) const
{
    return percentText(valueOf(d, genericResponse(r, d, order), "Percentage"));
}

int SessionViewWindow::getRowVoteCount(int r, const Distribution &d, const QString &type,
                                       const QStringList &order, bool isOtherRow) const
{
    if (isOtherRow)
        return 0;
    if (type == typeMC)
        return getMultipleChoiceVoteCount(r, d);
    return getGenericRowVoteCount(r, d, order);
}

int SessionViewWindow::getMultipleChoiceVoteCount(int r, const Distribution &d) const
{
    return r < 5 ? int(valueOf(d, choiceOf(r), "VoteCount")) : -1;
}

int SessionViewWindow::getGenericRowVoteCount(int r, const Distribution &d, const QStringList &order) const
{
    return int(valueOf(d, genericResponse(r, d, order), "VoteCount"));
}

QString SessionViewWindow::getRowPoints(int r, const Distribution &d, const QString &type,
                                        const QStringList &order, bool isOtherRow, bool otherIsCorrect) const
{
    if (isOtherRow)
        return pointsText(currentSession->getRespondingPoints() +
                          (otherIsCorrect ? currentSession->getCorrectAnswerPoints() : 0));
    if (type == typeMC)
        return getMultipleChoicePoints(r, d);
    return getGenericRowPoints(r, d, order);
}

QString SessionViewWindow::getMultipleChoicePoints(int r, const Distribution &d) const
{
    return r < 5 ? pointsText(valueOf(d, choiceOf(r), "Points")) : QString();
}

QString SessionViewWindow::getGenericRowPoints(int r, const Distribution &d, const QStringList &order) const
{
    return pointsText(valueOf(d, genericResponse(r, d, order), "Points"));
}

void SessionViewWindow::discardRows()
{
    for (const auto &bar : qAsConst(responseBars)) {
        if (bar.first)
            bar.first->deleteLater();
        if (bar.second)
            bar.second->deleteLater();
    }
    // The table deletes its items with the rows.
    ui->tableWidget->setRowCount(0);
    responseRows.clear();
    responseBars.clear();
    correctResponses.clear();
}

void SessionViewWindow::loadQuestionWindowData(clsSession *session)
{
    if (!session || session != currentSession || questionIndex >= questionCount())
        return;
    QTableWidget *table = ui->tableWidget;
    const QSignalBlocker blocker(table);
    updateQuestionHeader();

    const uint n = questionNumber();
    bool anonymous = false;
    const QString type = session->getQuestionTypeAndAnonymity(n, &anonymous);
    const bool longAnswer = type == typeLA;
    QStringList order;
    const Distribution distribution = session->getResponseDistribution(n, longAnswer ? &order : nullptr);

    const bool deleted = session->isQuestionDeleted(n);
    QStringList correct = session->getCorrectAnswers(n);
    correct.removeAll(QString());
    const bool otherIsCorrect = correct.contains(otherResponseKey, Qt::CaseInsensitive);
    ui->correctAnswer->setText(correct.join(QLatin1Char(',')));
    const bool hasCorrectAnswer = !correct.isEmpty();

    if (deleted) {
        ui->correctAnswer->setEnabled(false);
        ui->deleteQuestion->setEnabled(true);
        ui->deleteQuestion->setText(tr("Undelete Question"));
        ui->deleteQuestion->setToolTip(tr("Undelete question."));
        ui->viewChart->setEnabled(false);
        table->setEnabled(false);
        ui->significantFigures->setEnabled(false);
    } else {
        ui->correctAnswer->setEnabled(true);
        ui->deleteQuestion->setEnabled(true);
        ui->deleteQuestion->setText(tr("Delete Question"));
        ui->deleteQuestion->setToolTip(tr("Delete question."));
        ui->viewChart->setEnabled(!longAnswer);
        table->setEnabled(true);
        if (!anonymous)
            ui->significantFigures->setEnabled(true);
    }

    discardRows();
    const int rows = distribution.size() + (longAnswer ? 1 : 0);
    table->setSortingEnabled(false);
    table->setRowCount(rows);
    table->setColumnCount(6);
    table->setColumnWidth(1, longAnswer ? 400 : 100);
    table->setColumnHidden(2, longAnswer);
    table->setColumnHidden(0, anonymous);
    table->resizeRowsToContents();

    for (int r = 0; r < rows; ++r) {
        const bool isOtherRow = longAnswer && r == rows - 1;
        const QString key = getRowKey(r, distribution, type, order, isOtherRow);
        const int width = getRowBarWidth(r, distribution, type, order, isOtherRow);
        const QString percentage = getRowPercentage(r, distribution, type, order, isOtherRow);
        const int votes = getRowVoteCount(r, distribution, type, order, isOtherRow);
        const QString points = getRowPoints(r, distribution, type, order, isOtherRow, otherIsCorrect);

        const bool isCorrect = correct.contains(key, Qt::CaseInsensitive);
        correctResponses.insert(key, isCorrect);

        auto *check = new QTableWidgetItem;
        check->setFlags((check->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        check->setCheckState(isCorrect ? Qt::Checked : Qt::Unchecked);
        check->setStatusTip(key);

        auto *response = new QTableWidgetItem(key);
        response->setTextAlignment(longAnswer ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                              : int(Qt::AlignRight | Qt::AlignVCenter));
        response->setFlags(response->flags() & ~Qt::ItemIsEditable);

        auto *scene = new QGraphicsScene(this);
        const QColor colour = hasCorrectAnswer ? (isCorrect ? correctColour : wrongColour) : rowColour(r);
        scene->setBackgroundBrush(QBrush(colour, Qt::SolidPattern));
        // A long answer's bar column is hidden: its scene keeps the colour,
        // and no view is made that would never show (most of the load).
        QGraphicsView *view = nullptr;
        if (!longAnswer) {
            view = new QGraphicsView(scene, this);
            view->setFrameShape(QFrame::NoFrame);
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setFixedSize(width, 20);
            view->setLayoutDirection(Qt::LayoutDirectionAuto);
            table->setCellWidget(r, 2, view);
        }
        responseBars.insert(key, {scene, view});

        auto *percent = new QTableWidgetItem(percentage);
        auto *count = new VoteCountItem(votes < 0 ? QString() : QLocale().toString(votes), votes);
        auto *pointsItem = new QTableWidgetItem(points);
        for (QTableWidgetItem *item :
             {static_cast<QTableWidgetItem *>(percent), static_cast<QTableWidgetItem *>(count), pointsItem})
            item->setTextAlignment(Qt::AlignCenter);
        percent->setFlags(percent->flags() & ~Qt::ItemIsEditable);
        count->setFlags(count->flags() & ~Qt::ItemIsEditable);
        pointsItem->setFlags(pointsItem->flags() | Qt::ItemIsEditable);

        table->setItem(r, 0, check);
        table->setItem(r, 1, response);
        table->setItem(r, 3, percent);
        table->setItem(r, 4, count);
        table->setItem(r, 5, pointsItem);
        responseRows.insert(key, {check, response, nullptr, percent, count, pointsItem});
        table->resizeRowToContents(r);
    }

    if (longAnswer) {
        table->sortItems(4, Qt::DescendingOrder);
        table->resizeRowsToContents();
    }
    table->setSortingEnabled(true);
    fitResultColumns(longAnswer);

    delete ui->correctAnswer->validator();
    if (type == typeMC)
        ui->correctAnswer->setValidator(new QRegExpValidator(
            QRegExp(QStringLiteral("[A-Ea-e]{1,1}"), Qt::CaseSensitive, QRegExp::RegExp), ui->correctAnswer));
    else
        ui->correctAnswer->setValidator(nullptr);
}

void SessionViewWindow::fitResultColumns(bool longAnswer)
{
    // The numbers show whole in any font: each column takes its contents'
    // width and the bar column (a long answer's response column, whose bars
    // are hidden) the width that is left, so nothing scrolls sideways.
    QTableWidget *table = ui->tableWidget;
    QHeaderView *header = table->horizontalHeader();
    header->setStretchLastSection(false);
    const int stretching = longAnswer ? 1 : 2;
    for (int c = 0; c < table->columnCount(); ++c) {
        if (c == stretching) {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
            continue;
        }
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        if (!table->isColumnHidden(c))
            table->resizeColumnToContents(c);
    }
}

void SessionViewWindow::sortChanged(int column, Qt::SortOrder order)
{
    ui->tableWidget->sortItems(column, order);
    ui->tableWidget->resizeRowsToContents();
}

// ---- editing -------------------------------------------------------------------

void SessionViewWindow::setBarColour(const QString &key, bool correct)
{
    const auto bar = responseBars.value(key);
    if (bar.first)
        bar.first->setBackgroundBrush(QBrush(correct ? correctColour : wrongColour, Qt::SolidPattern));
}

void SessionViewWindow::showWriteFailure()
{
    const QString folder = currentSession ? QFileInfo(currentSession->filePath).absolutePath() : QString();
    showDiskWriteFailure(this, tr("Error writing to disk"), tr("Unable to save the session file."), folder);
}

void SessionViewWindow::editFailed()
{
    showWriteFailure();
    // From the event loop: the edit may have come from a cell the reload
    // deletes.
    QTimer::singleShot(0, this, [this] { loadQuestionWindowData(currentSession); });
}

void SessionViewWindow::correctAnswerEdited(const QString &)
{
    if (!currentSession)
        return;
    const QString type = currentSession->getQuestionType(questionNumber());
    QString text = ui->correctAnswer->text();
    if (type == typeMC || type == typeAN) {
        const QString upper = text.toUpper();
        if (upper != text) {
            ui->correctAnswer->setText(upper);
            text = upper;
        }
    }
    applyTypedCorrectAnswers(text.split(QLatin1Char(','), Qt::KeepEmptyParts));
    refreshPointsColumn(QString(), Qt::Unchecked);
}

void SessionViewWindow::applyTypedCorrectAnswers(const QStringList &answers)
{
    const uint n = questionNumber();
    QMap<QString, double> marked;
    bool written = false;
    {
        const QSignalBlocker blocker(ui->tableWidget);
        for (auto it = responseRows.cbegin(); it != responseRows.cend(); ++it) {
            QTableWidgetItem *check = it.value().value(0);
            const bool correct = answers.contains(check->statusTip());
            check->setCheckState(correct ? Qt::Checked : Qt::Unchecked);
            correctResponses[it.key()] = correct;
            if (correct)
                marked.insert(it.key(), -1);
            setBarColour(it.key(), correct);
        }
        // A typed answer nobody gave stays a correct answer.
        for (const QString &answer : answers) {
            if (!answer.isEmpty())
                marked.insert(answer, -1);
        }
        written = currentSession->setCorrectAnswer(n, marked, false);
    }
    if (!written) {
        editFailed();
        return;
    }
    sendCorrectAnswersToCloud(n, marked);
}

void SessionViewWindow::itemClicked(QTableWidgetItem *item)
{
    if (!item || !currentSession || item->column() != 0)
        return;
    const QString key = item->statusTip();
    if (currentSession->getQuestionType(questionNumber()) == typeMC) {
        ui->correctAnswer->setText(key);
        if (item->checkState() == Qt::Checked) {
            const QSignalBlocker blocker(ui->tableWidget);
            for (auto it = responseRows.cbegin(); it != responseRows.cend(); ++it) {
                if (it.key() != key)
                    it.value().value(0)->setCheckState(Qt::Unchecked);
            }
        }
    }
    applyCheckedCorrectAnswers();
    if (responseRows.contains(key))
        refreshPointsColumn(key, responseRows.value(key).value(0)->checkState());
}

void SessionViewWindow::applyCheckedCorrectAnswers()
{
    const uint n = questionNumber();
    QStringList present = currentSession->getCorrectAnswers(n);
    QStringList ticked;
    QMap<QString, double> marked;
    bool written = false;
    {
        const QSignalBlocker blocker(ui->tableWidget);
        for (auto it = responseRows.cbegin(); it != responseRows.cend(); ++it) {
            const QString &key = it.key();
            // Rows match stored answers ignoring case, as loading ticks them:
            // an answer stored as "paris" is row "PARIS"'s.
            present.erase(std::remove_if(present.begin(), present.end(),
                                         [&key](const QString &answer) {
                                             return answer.compare(key, Qt::CaseInsensitive) == 0;
                                         }),
                          present.end());
            const bool correct = it.value().value(0)->checkState() == Qt::Checked;
            correctResponses[key] = correct;
            if (correct) {
                marked.insert(key, -1);
                ticked << key;
            }
            setBarColour(key, correct);
        }
        // Correct answers that match no row stay.
        for (const QString &answer : qAsConst(present)) {
            if (!answer.isEmpty()) {
                ticked << answer;
                marked.insert(answer, -1);
            }
        }
        ui->correctAnswer->setText(ticked.join(QLatin1Char(',')));
        written = currentSession->setCorrectAnswer(n, marked, false);
    }
    if (!written) {
        editFailed();
        return;
    }
    sendCorrectAnswersToCloud(n, marked);
}

void SessionViewWindow::itemChanged(QTableWidgetItem *item)
{
    if (!item || !currentSession || item->column() != 5)
        return;
    bool ok = false;
    double value = QLocale().toDouble(item->text(), &ok);
    if (!ok)
        value = 0;
    QTableWidgetItem *check = ui->tableWidget->item(item->row(), 0);
    if (!check)
        return;
    const QString response = check->statusTip().toLower();
    if (!currentSession->setAnswerPoints(questionNumber(), response, value, false)) {
        editFailed();
        return;
    }
    applyCheckedCorrectAnswers();
}

void SessionViewWindow::refreshPointsColumn(const QString &rowKey, Qt::CheckState state)
{
    if (!isVisible() || !currentSession)
        return;
    const QSignalBlocker blocker(ui->tableWidget);
    const uint n = questionNumber();
    const Distribution distribution = currentSession->getResponseDistribution(n, nullptr);
    const QString type = currentSession->getQuestionType(n);
    for (auto it = distribution.cbegin(); it != distribution.cend(); ++it) {
        const QString key = type == typeLA ? it.key() : it.key().toUpper();
        if (!responseBars.contains(key))
            continue;
        const QString text = pointsText(it.value().value(QStringLiteral("Points"), 0));
        QTableWidgetItem *points = responseRows.value(key).value(5);
        if (points && points->text() != text)
            points->setText(text);
    }
    if (type == typeLA && rowKey == otherResponseKey) {
        if (QTableWidgetItem *points = responseRows.value(otherResponseKey).value(5))
            points->setText(
                pointsText(currentSession->getRespondingPoints() +
                           (state == Qt::Checked ? currentSession->getCorrectAnswerPoints() : 0)));
    }
}

void SessionViewWindow::significantFigureChanged(int value)
{
    if (!currentSession)
        return;
    const uint n = questionNumber();
    const QString type = currentSession->getQuestionType(n);
    bool written = true;
    if (type == typeNU)
        written = currentSession->setSigCharacters(n, uint(value));
    else if (type == typeAN)
        written = currentSession->setSigCharactersForAN(QString(), n, uint(value));
    if (!written)
        showWriteFailure();
    loadQuestionWindowData(currentSession);
}

void SessionViewWindow::sendCorrectAnswersToCloud(uint number, const QMap<QString, double> &answers)
{
    if (!controller)
        return;
    NimbQuestion question;
    question.setQuestionNumber(int(number));
    question.setQuestionType(cloudQuestionType(currentSession->getQuestionType(number)));
    const QUuid sessionUuid = currentSession->getSessionUuid();
    question.setSessionId(sessionUuid);
    question.setQuestionId(currentSession->getQuestionUuid(number));
    bool other = false;
    QStringList list;
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        if (it.key() == QLatin1String("Other"))
            other = true;
        else
            list << it.key();
    }
    question.setCorrectAnswerOther(other);
    question.setCorrectAnswers(list);
    controller->sendCorrectAnswer(QString(), number, sessionUuid, &question, false);
}
