/*
 * Declares the window that walks through one session question by question, and the plain struct
 * that holds its widgets. showSession receives the course's sessions and a position among them;
 * sessionIndex, currentSession and questionIndex keep the place for the slots. The getRow helpers
 * take a response distribution and a row number and return the key, text, count or bar width for
 * that row. Three maps under text keys hold the table items, bar graphics and correct marks, and
 * have to stay in step with the rows on display.
 */
#pragma once

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class ActionList;
class BallotixSettings;
class BallotixVariables;
class clsLectures;
class clsSession;
class Controller;
class CourseModel;
class GradebookWindow;
class IDesignStyle;
class IWebClickerRegistrations;
class QAction;
class QGraphicsScene;
class QGraphicsView;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QPushButton;
class QSettings;
class QSpacerItem;
class QStatusBar;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class SpinBoxWithValidator;

// The viewer's form, built in code.
struct Ui_SessionViewWindow
{
    // Each pointer in this struct starts as null, so no widget may be used through it before
    // setupUi has run on the window.
    QAction *actionOpen_Gradebook = nullptr;
    QAction *actionLoan_Clicker = nullptr;
    QAction *actionDelete_Course = nullptr;
    QAction *actionStart_Session = nullptr;
    QAction *actionResume_Session = nullptr;
    QAction *actionBallotix_Help = nullptr;
    QAction *actionDownloads = nullptr;
    QAction *actionCheck_for_Updates = nullptr;
    QWidget *centralwidget = nullptr;
    QListWidget *listWidget = nullptr;
    QWidget *widget = nullptr;
    QLabel *questionNum = nullptr;
    QLabel *anonymousLabel = nullptr;
    QPushButton *deleteQuestion = nullptr;
    QPushButton *viewChart = nullptr;
    QPushButton *prevButton = nullptr;
    QPushButton *nextButton = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *typeOfQuestion = nullptr;
    QHBoxLayout *correctAnswerLayout = nullptr;
    QLabel *correctAnswerLable = nullptr;
    QLineEdit *correctAnswer = nullptr;
    QHBoxLayout *significantLayout = nullptr;
    QLabel *significantLabel = nullptr;
    SpinBoxWithValidator *significantFigures = nullptr;
    QTableWidget *tableWidget = nullptr;
    QMenuBar *menubar = nullptr;
    QMenu *menuFile = nullptr;
    QMenu *menuCourse = nullptr;
    QMenu *menuSession = nullptr;
    QMenu *menuHelp = nullptr;
    QStatusBar *statusbar = nullptr;

    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);
};

// The gradebook's session viewer: one session of the course question by
// question, with the results table of the question shown. Corrections of
// correct answers, points and significant figures go straight into the
// session file through the session document; deletions and correct answers
// of cloud sessions also go to the cloud service through the Controller.
// While the viewer shows, the gradebook window is hidden.
class SessionViewWindow : public QMainWindow
{
    Q_OBJECT
    Q_PROPERTY(bool displayWin READ getDisplayWin WRITE setDisplayWin)
public:
    // The response distribution of a question: response -> "VoteCount",
    // "Percentage", "Points".
    using Distribution = QMap<QString, QMap<QString, double>>;

    static const QString otherResponseKey;

    SessionViewWindow(GradebookWindow *gradebookWindow, CourseModel *courseModel, Controller *controller,
                      IWebClickerRegistrations *zuManager, BallotixSettings *settings, QSettings *appSettings,
                      ActionList *actions, IDesignStyle *designStyle, BallotixVariables *variables,
                      QWidget *parent = nullptr);
    ~SessionViewWindow() override;

    void showSession(const QString &courseTitle, clsLectures *lectures, int sessionIndex);
    void loadQuestionWindowData(clsSession *session);

    bool getDisplayWin() const { return displayWin; }
    // Being the WRITE half of a Qt property, this can also be reached by name with setProperty,
    // the way StateGradebookWinShown sets "displayWin" on the window it is given.
    void setDisplayWin(bool show);

    Ui_SessionViewWindow &form() { return *ui; }
    int getQuestionIndex() const { return questionIndex; }

public slots:
    // QWidget::setVisible is virtual, and show(), hide() and the "visible" property all go through
    // it, so this override sees those calls too.
    void setVisible(bool visible) override;
    void actionVideo_TutorialsRequest();
    void actionCustomer_SupportRequest();
    void actionDownloadsRequest();
    void actionBallotix_HelpRequest();
    void openSessionSummary();
    void openSessionScoring();
    // A signal connection discards the returned bool; only code that calls the slot directly can
    // use it.
    bool deleteButtonClicked();
    void viewChartButtonClicked();
    void prevButtonClicked();
    void nextButtonClicked();
    void correctAnswerEdited(const QString &text);
    void significantFigureChanged(int value);
    void itemClicked(QTableWidgetItem *item);
    // QTableWidget emits its itemChanged signal for changes made from code as well as by the user,
    // check states included. With that signal connected, filling or refreshing cells re-enters
    // this slot unless signals are blocked.
    void itemChanged(QTableWidgetItem *item);
    void itemDoubleClicked(QListWidgetItem *item);
    void sortChanged(int column, Qt::SortOrder order);
    // QListWidget passes null for current when the list becomes empty, and null for previous on
    // the first selection.
    void questionImageSelectChanged(QListWidgetItem *current, QListWidgetItem *previous);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Questions are indexed from 0 but numbered from 1, so index 0 is question 1. The addition
    // comes before the cast: an index of -1 would give 0, not a huge unsigned value.
    uint questionNumber() const { return uint(questionIndex + 1); }
    int questionCount() const;

    void updateWindowTitle();
    void loadQuestionList();
    void updateQuestionHeader();
    void discardRows();
    bool deleteQuestionFromSession(uint number);
    // The question's screenshot, only when it lies in the course's
    // "Images" folder: its name is built from the file's idx text.
    QString screenshotPath(uint number);
    void openHelpPage(const QString &path);

    // Row values of the results table.
    QString getRowKey(int r, const Distribution &d, const QString &type, const QStringList &order,
                      bool isOtherRow) const;
    QString getGenericRowKey(int r, const Distribution &d, const QString &type,
                             const QStringList &order) const;
    int getRowBarWidth(int r, const Distribution &d, const QString &type, const QStringList &order,
                       bool isOtherRow) const;
    int getMultipleChoiceBarWidth(int r, const Distribution &d) const;
    QString getRowPercentage(int r, const Distribution &d, const QString &type, const QStringList &order,
                             bool isOtherRow) const;
    QString getMultipleChoicePercentage(int r, const Distribution &d) const;
    QString getGenericRowPercentage(int r, const Distribution &d, const QStringList &order) const;
    int getRowVoteCount(int r, const Distribution &d, const QString &type, const QStringList &order,
                        bool isOtherRow) const;
    int getMultipleChoiceVoteCount(int r, const Distribution &d) const;
    int getGenericRowVoteCount(int r, const Distribution &d, const QStringList &order) const;
    QString getRowPoints(int r, const Distribution &d, const QString &type, const QStringList &order,
                         bool isOtherRow, bool otherIsCorrect) const;
    QString getMultipleChoicePoints(int r, const Distribution &d) const;
    QString getGenericRowPoints(int r, const Distribution &d, const QStringList &order) const;
    // The r-th response as the distribution holds it (before upper-casing).
    QString genericResponse(int r, const Distribution &d, const QStringList &order) const;

    // Editing.
    void applyTypedCorrectAnswers(const QStringList &answers);
    void applyCheckedCorrectAnswers();
    void refreshPointsColumn(const QString &rowKey, Qt::CheckState state);
    void sendCorrectAnswersToCloud(uint number, const QMap<QString, double> &answers);
    void setBarColour(const QString &key, bool correct);
    void fitResultColumns(bool longAnswer);
    // An edit the session file did not take: the disk box, and the
    // question again as the file holds it.
    void editFailed();
    void showWriteFailure();

    // A plain struct and not a QObject, so Qt's parent-child deletion frees the widgets but not
    // this.
    Ui_SessionViewWindow *ui;
    GradebookWindow *gradebookWindow;
    QString courseTitle;
    CourseModel *courseModel;
    Controller *controller;
    IWebClickerRegistrations *zuManager;
    BallotixSettings *settings;
    QSettings *appSettings;
    ActionList *actions;
    IDesignStyle *designStyle;
    BallotixVariables *variables;
    bool displayWin = false;
    clsLectures *lectures = nullptr;
    // A raw pointer that does not turn null when the session is destroyed. It has to change
    // together with lectures and sessionIndex.
    clsSession *currentSession = nullptr;
    // -1 is no list position and stands for no session chosen yet.
    int sessionIndex = -1;
    int questionIndex = 0;

    // Table items are not QObjects and cannot be tracked by QPointer. The table deletes its items
    // when rows are removed or cleared, so the entries here must go at the same time or they
    // dangle.
    QMap<QString, QList<QTableWidgetItem *>> responseRows;
    // Each QPointer turns null when its scene or view is destroyed, so test it before use.
    QMap<QString, QPair<QPointer<QGraphicsScene>, QPointer<QGraphicsView>>> responseBars;
    // value() yields false for a missing key, while operator[] would insert one.
    QMap<QString, bool> correctResponses;
};
