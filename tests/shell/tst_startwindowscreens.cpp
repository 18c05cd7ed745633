// The start window's boxes and the small windows of a class on a real X
// server, at the scale the suite runs it with (once at 1, once at 2): where
// they open, what Return and Escape do.

#include "core/windowplacement.h"
#include "shell/mainwindowfixture.h"
#include "shell/startwindow/aboutapp.h"
#include "shell/widgets/pollingquestionviewer.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

namespace {

QString scaled(const QString &name)
{
    const QString screen = qEnvironmentVariable("BALLOTIX_X11_SCREEN");
    return name + QStringLiteral("_x") + qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")) +
           (screen.isEmpty() ? QString() : QLatin1Char('_') + screen);
}

bool saveScreen(QScreen *screen, const QString &name)
{
    return screen->grabWindow(0).save(screenshotFolder() + QLatin1Char('/') + scaled(name) +
                                      QStringLiteral(".png"));
}

// How far apart two centres are, in each direction's larger part.
int offCentre(const QRect &a, const QRect &b)
{
    const QPoint d = a.center() - b.center();
    return qMax(qAbs(d.x()), qAbs(d.y()));
}

} // namespace

class TestStartWindowScreens : public QObject
{
    Q_OBJECT
private slots:
    // Return on the delete confirmation keeps the course.
    void deleteConfirmationDefaultsToCancel()
    {
        MainWindowRig rig;
        rig.makeCourses({"Bio", "Chem"});
        MainWindow &window = rig.makeWindow();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList before = rig.rows();

        QString defaultText;
        bool shot = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !QTest::qWaitForWindowExposed(box, 0))
                return;
            answer.stop();
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            shot = saveScreen(box->screen(), QStringLiteral("delete_course_confirmation"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        answer.start(10);
        window.deleteCourseAction()->trigger();
        QCOMPARE(defaultText, QStringLiteral("Cancel"));
        QVERIFY(shot);
        QVERIFY(QFileInfo::exists(rig.folder.filePath(QStringLiteral("Classes/Bio"))));
        QVERIFY(QFileInfo::exists(rig.folder.filePath(QStringLiteral("Classes/Chem"))));
        QCOMPARE(rig.rows(), before);
    }

    // The start window opens whole on its screen, centred there; shown again
    // after the instructor moved it past the edge, it is back on the screen.
    void startWindowWholeOnItsScreen()
    {
        MainWindowRig rig;
        rig.makeCourses({"Bio"});
        MainWindow &window = rig.makeWindow();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        const auto where = [&] {
            return QStringLiteral("window %1,%2 %3x%4 on %5,%6 %7x%8")
                .arg(window.frameGeometry().x())
                .arg(window.frameGeometry().y())
                .arg(window.frameGeometry().width())
                .arg(window.frameGeometry().height())
                .arg(available.x())
                .arg(available.y())
                .arg(available.width())
                .arg(available.height());
        };
        QVERIFY2(available.contains(window.frameGeometry()), qPrintable(where()));
        QVERIFY2(offCentre(window.frameGeometry(), available) <= 32, qPrintable(where()));
        // Every widget of the form inside the window, the big buttons' texts
        // whole ("Start New Session", not cut at the window's edge).
        QWidget *form = window.centralWidget();
        for (QWidget *child : form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isHidden())
                continue;
            QVERIFY2(form->rect().contains(child->geometry()),
                     qPrintable(where() + QStringLiteral(": %1 at %2,%3 %4x%5 in a form %6 wide")
                                              .arg(child->objectName())
                                              .arg(child->x())
                                              .arg(child->y())
                                              .arg(child->width())
                                              .arg(child->height())
                                              .arg(form->width())));
        }
        for (const char *name : {"sessionButton", "resumeSession", "openGradebook"}) {
            auto *button = form->findChild<QToolButton *>(QLatin1String(name));
            QVERIFY(button);
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(text + 8 <= button->width(), qPrintable(QStringLiteral("%1: \"%2\" needs %3 of %4")
                                                                 .arg(QLatin1String(name), button->text())
                                                                 .arg(text)
                                                                 .arg(button->width())));
        }
        // The labels' texts whole too (the welcome line is elided on purpose).
        for (QLabel *label : form->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (label->isHidden() || label->objectName() == QLatin1String("nameLabel") ||
                label->text().isEmpty())
                continue;
            const int text = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(text <= label->width(), qPrintable(QStringLiteral("%1: \"%2\" needs %3 of %4")
                                                            .arg(label->objectName(), label->text())
                                                            .arg(text)
                                                            .arg(label->width())));
        }
        QVERIFY(saveScreen(window.screen(), QStringLiteral("start_window")));

        window.hide();
        window.move(available.right() - 100, available.top() + 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY2(available.contains(window.frameGeometry()), qPrintable(where()));
        // Moved no further than the screen needs (and a frame the window
        // system may add).
        QVERIFY2(available.right() - window.frameGeometry().right() <= 8, qPrintable(where()));
    }

    // The About box opens over the start window, whole on its screen, and
    // Escape closes it.
    void aboutBoxOverTheStartWindow()
    {
        MainWindowRig rig;
        rig.makeCourses({"Bio"});
        MainWindow &window = rig.makeWindow();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.aboutApplication();
        AboutApp *about = window.aboutBox();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        const QRect available = about->screen()->availableGeometry();
        QVERIFY(available.contains(about->frameGeometry()));
        // Centred on the start window as far as the screen lets it be.
        const QRect wanted =
            WindowPlacement::fitted(about->frameGeometry().size(), window.frameGeometry(), available);
        QVERIFY2(offCentre(about->frameGeometry(), wanted) <= 32,
                 qPrintable(QStringLiteral("about box at %1,%2, start window at %3,%4")
                                .arg(about->frameGeometry().x())
                                .arg(about->frameGeometry().y())
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())));
        QVERIFY(about->frameGeometry().intersects(window.frameGeometry()));
        QVERIFY(saveScreen(about->screen(), QStringLiteral("about_box")));

        about->activateWindow();
        QTest::keyClick(about, Qt::Key_Escape);
        QTRY_VERIFY(!about->isVisible());
        QVERIFY(window.isVisible());
    }

    // The question viewer keeps its place over the presentation but never
    // reaches past the screen's edge.
    void questionViewerStaysOnTheScreen()
    {
        PollingQuestionViewer viewer;
        DemographicsQuestion question;
        question.title = QStringLiteral("Year of study");
        question.description = QStringLiteral("Which year of your studies are you in?");
        question.captions =
            QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"),
                        QStringLiteral("Fourth"), QStringLiteral("Later")};
        viewer.showQuestion(question);
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        const QRect available = viewer.screen()->availableGeometry();
        QVERIFY2(available.contains(viewer.frameGeometry()),
                 qPrintable(QStringLiteral("viewer %1,%2 %3x%4 on %5x%6")
                                .arg(viewer.frameGeometry().x())
                                .arg(viewer.frameGeometry().y())
                                .arg(viewer.frameGeometry().width())
                                .arg(viewer.frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
        QVERIFY(saveScreen(viewer.screen(), QStringLiteral("question_viewer")));
    }
};

QTEST_MAIN(TestStartWindowScreens)
#include "tst_startwindowscreens.moc"
