/*
 * Builds the widget tree of the gradebook's main window and gives it its texts. The pointers have
 * no initializers, so setupUi must run before anything reads them. It makes the actions through
 * one helper, hangs menus, status bar and central layout into the window, and ends with
 * retranslateUi, which can run again later to apply another language. Ownership lies with the
 * window: Qt deletes the objects along with it, and the struct frees nothing.
 */
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>

// The gradebook window's form: its own actions, menus and the central
// widget the table goes into.
struct Ui_GradebookWindow
{
    QAction *actionOpen_Gradebook;
    QAction *actionDelete_Course;
    QAction *actionStart_New_Session;
    QAction *actionResume_Session;
    QAction *actionBallotix_Help;
    QAction *actionDownloads;
    QAction *actionCheck_for_Updates;
    QAction *actionLoan_Clicker;
    QWidget *centralwidget;
    QVBoxLayout *verticalLayout;
    QMenuBar *menubar;
    QMenu *menuFile;
    QMenu *menuCourse;
    QMenu *menuSession;
    QMenu *menuHelp;
    QStatusBar *statusbar;

    void setupUi(QMainWindow *window)
    {
        window->setObjectName(QStringLiteral("GradebookWindow"));
        window->resize(990, 650);
        // Parenting to the window ties the action's lifetime to it, even for an action that no
        // menu here takes in. Qt does not fire the shortcut of a disabled action, so Ctrl+S does
        // nothing until actionStart_New_Session is enabled.
        auto action = [window](const char *name, bool enabled, const char *shortcut = nullptr) {
            auto *a = new QAction(window);
            a->setObjectName(QLatin1String(name));
            a->setEnabled(enabled);
            if (shortcut)
                a->setShortcut(QKeySequence(QLatin1String(shortcut)));
            return a;
        };
        actionOpen_Gradebook = action("actionOpen_Gradebook", false);
        actionDelete_Course = action("actionDelete_Course", false);
        actionStart_New_Session = action("actionStart_New_Session", false, "Ctrl+S");
        actionResume_Session = action("actionResume_Session", false, "Ctrl+R");
        actionBallotix_Help = action("actionBallotix_Help", true);
        actionDownloads = action("actionDownloads", true);
        actionCheck_for_Updates = action("actionCheck_for_Updates", false);
        actionLoan_Clicker = action("actionLoan_Clicker", false, "Ctrl+L");
        centralwidget = new QWidget(window);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        // Constructing the layout with centralwidget installs it there, so a widget added to it
        // later becomes a child of centralwidget.
        verticalLayout = new QVBoxLayout(centralwidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        window->setCentralWidget(centralwidget);
        menubar = new QMenuBar(window);
        menubar->setObjectName(QStringLiteral("menubar"));
        menubar->setGeometry(QRect(0, 0, 990, 21));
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
        // The order of these calls is the order of the menus in the bar.
        menubar->addAction(menuFile->menuAction());
        menubar->addAction(menuCourse->menuAction());
        menubar->addAction(menuSession->menuAction());
        menubar->addAction(menuHelp->menuAction());
        menuFile->addAction(actionOpen_Gradebook);
        menuSession->addAction(actionStart_New_Session);
        menuSession->addAction(actionResume_Session);
        // Has to come last, as it dereferences the actions and menus created above.
        retranslateUi(window);
    }

    void retranslateUi(QMainWindow *window)
    {
        // The context is part of the lookup key, so translation files must use the same string.
        auto tr = [](const char *text) { return QCoreApplication::translate("GradebookWindow", text); };
        // A title set before setupUi, or before a later language change, is kept; the default
        // fills in for an empty one.
        if (window->windowTitle().isEmpty())
            window->setWindowTitle(tr("MainWindow"));
        actionOpen_Gradebook->setText(tr("Open Gradebook"));
        actionDelete_Course->setText(tr("Delete Course"));
        actionStart_New_Session->setText(tr("Start New Session"));
        actionResume_Session->setText(tr("Resume Session"));
        actionBallotix_Help->setText(tr("Ballotix Help"));
        actionDownloads->setText(tr("Downloads"));
        actionCheck_for_Updates->setText(tr("Check for Update"));
        actionLoan_Clicker->setText(tr("Loan Clicker"));
        menuFile->setTitle(tr("File"));
        menuCourse->setTitle(tr("Course"));
        menuSession->setTitle(tr("Session"));
        menuHelp->setTitle(tr("Help"));
    }
};
