// The question viewer, the question picture dialog and the stay-on-top
// message, on an X server of the test's own with two screens of different
// sizes (1920x1080 and 1366x768).

#include "charts/ontopmessage.h"
#include "platform/window_nofocus.h"
#include "shell/widgets/pollingquestionviewer.h"
#include "shell/widgets/questionimage.h"
#include "support/privatexserver.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace {

// Only the description and captions vary; viewerText() checks the fixed seed id and title by their
// literal values.
DemographicsQuestion question(const QString &description, const QStringList &captions)
{
    DemographicsQuestion q;
    q.seedId = QStringLiteral("seed-7");
    q.title = QStringLiteral("Year of study");
    q.description = description;
    q.captions = captions;
    return q;
}

} // namespace

// These tests need real windows on two screens, which main() provides before the application
// object exists.
class TestQuestionDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
        // Stops early when another platform plugin is in use or a screen is missing, as the
        // stacking and per-screen size checks below depend on both.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    // A letter belongs to the caption's position and not to a running count: with the third
    // caption empty, the fourth is still D. Empty captions give no line.
    void viewerText_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("text");
        QTest::newRow("captions A, B and D") << QStringList{"First", "Second", "", "Fourth", ""}
                                             << "Which year?\n\nA)\tFirst\nB)\tSecond\nD)\tFourth\n";
        // The description and the blank line after it stay even when no answer follows.
        QTest::newRow("no captions") << QStringList{"", "", "", "", ""} << "Which year?\n\n";
        // A list shorter than five is read as if the rest were empty.
        QTest::newRow("fewer than five captions")
            << QStringList{"", "Second"} << "Which year?\n\nB)\tSecond\n";
        QTest::newRow("all five") << QStringList{"1", "2", "3", "4", "5"}
                                  << "Which year?\n\nA)\t1\nB)\t2\nC)\t3\nD)\t4\nE)\t5\n";
    }

    void viewerText()
    {
        QFETCH(QStringList, captions);
        QFETCH(QString, text);
        PollingQuestionViewer viewer;
        // Filling the viewer does not need it to be shown.
        viewer.setQuestion(question(QStringLiteral("Which year?"), captions));
        QCOMPARE(viewer.form().plainTextEdit->toPlainText(), text);
        // The eight texts of the question are kept, captions A to E.
        const DemographicsQuestion kept = viewer.question();
        QCOMPARE(kept.seedId, QStringLiteral("seed-7"));
        QCOMPARE(kept.title, QStringLiteral("Year of study"));
        QCOMPARE(kept.description, QStringLiteral("Which year?"));
        // The kept list always has five entries here, whatever was passed in. value(i) gives an
        // empty string past the end of the shorter input, which is what the padded entries must
        // equal.
        QCOMPARE(kept.captions.size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(kept.captions.at(i), captions.value(i));
    }

    // No close or maximise button, on top without the focus, fixed size,
    // large bold type, shorter tab stops, markup shown as typed.
    void viewerWindow()
    {
        PollingQuestionViewer viewer;
        const Qt::WindowFlags flags = viewer.windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Question Viewer"));
        QCOMPARE(viewer.minimumSize(), QSize(673, 419));
        QCOMPARE(viewer.maximumSize(), QSize(673, 419));
        // The position is 200 pixels from the left edge of the whole desktop, not of a single
        // screen, and 160 down.
        QCOMPARE(viewer.pos(), QPoint(viewer.screen()->virtualGeometry().left() + 200, 160));

        // An untouched editor serves as the reference, so the font and tab checks follow the
        // defaults of the machine instead of fixed numbers.
        QPlainTextEdit plain;
        QFont bold = plain.font();
        // The weight is set before the point size is read, so both fonts are compared in bold.
        bold.setWeight(75);
        QPlainTextEdit *edit = viewer.form().plainTextEdit;
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->font().weight(), 75);
        QCOMPARE(edit->font().pointSizeF(), bold.pointSizeF() * 2);
        const int tab = int(plain.tabStopDistance());
        // Whole-number arithmetic, to match how the width is shortened by a quarter: a default of
        // 80 gives 80 - 20 = 60.
        QCOMPARE(int(edit->tabStopDistance()), tab - tab / 4);

        // Uses tags in the description and in a caption; they must come back as typed and not as
        // formatting.
        viewer.showQuestion(question(QStringLiteral("<b>Which</b> year?"), {"<i>First</i>", "Second"}));
        // The window has to be on screen before its stacking can be checked and the picture taken.
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QVERIFY(viewer.isViewerVisible());
        QVERIFY(PlatformWindow::isOnTopNoActivate(&viewer));
        QCOMPARE(edit->toPlainText(), QStringLiteral("<b>Which</b> year?\n\nA)\t<i>First</i>\nB)\tSecond\n"));
        saveScreenshot(viewer, QStringLiteral("question-viewer"));
        viewer.hideViewer();
        QVERIFY(!viewer.isViewerVisible());
    }

    // Shown, the viewer has its designed form and keeps its own title.
    void viewerForm()
    {
        // No question is set here, so the title, size and position must come from the form itself.
        PollingQuestionViewer viewer;
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Question Viewer"));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Looks the editor up by object name and then compares it with the form's pointer, which
        // ties the name and the member to one widget.
        QPlainTextEdit *edit = viewer.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
        QVERIFY(edit);
        QCOMPARE(edit, viewer.form().plainTextEdit);
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->font().weight(), 75);
        // Checked again after show(), since showing must not replace the title.
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Question Viewer"));
        QCOMPARE(viewer.size(), QSize(673, 419));
        QCOMPARE(viewer.pos(), QPoint(viewer.screen()->virtualGeometry().left() + 200, 160));
        // The text fills the window inside the layout's margins.
        QVERIFY(edit->width() > viewer.width() / 2 && edit->height() > viewer.height() / 2);
        QVERIFY(PlatformWindow::isOnTopNoActivate(&viewer));
    }

    // The quarter is rounded first and then tripled: 1366 / 4 = 341.5 becomes 342, and 3 x 342 =
    // 1026, whereas three quarters taken directly would be 1024.5. For 1023 x 767 the quarters
    // 255.75 and 191.75 become 256 and 192, giving 768 x 576.
    void imageSize_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("dialog");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(1440, 810);
        QTest::newRow("1366x768, 341.5 rounds up") << QSize(1366, 768) << QSize(1026, 576);
        QTest::newRow("1280x1024") << QSize(1280, 1024) << QSize(960, 768);
        QTest::newRow("odd sizes") << QSize(1023, 767) << QSize(768, 576);
    }

    void imageSize()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, dialog);
        // Called without any dialog, so sizes of screens that the test server does not have can be
        // tried too.
        QCOMPARE(QuestionImage::sizeForScreen(screen), dialog);
    }

    // Opened over a parent on each screen, the dialog takes three quarters
    // of that screen's size; the picture is the file's, an absent file
    // gives none; Close closes.
    void imageOnEachScreen_data()
    {
        // The index only picks one of the two sizes; the screen itself is looked up by size, so
        // the order in which the server lists its screens does not matter.
        QTest::addColumn<int>("screenIndex");
        QTest::addColumn<QSize>("dialog");
        QTest::newRow("1920x1080 screen") << 0 << QSize(1440, 810);
        QTest::newRow("1366x768 screen") << 1 << QSize(1026, 576);
    }

    void imageOnEachScreen()
    {
        QFETCH(int, screenIndex);
        QFETCH(QSize, dialog);
        QScreen *target = nullptr;
        for (QScreen *s : QGuiApplication::screens()) {
            if (s->size() == (screenIndex == 0 ? QSize(1920, 1080) : QSize(1366, 768)))
                target = s;
        }
        // Without a match the pointer is still null and must not be used below.
        QVERIFY(target);
        QWidget parent;
        parent.resize(200, 100);
        // Forces the native window into being; before that windowHandle() returns null.
        parent.winId();
        parent.windowHandle()->setScreen(target);
        parent.move(target->geometry().center());
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The move reaches the widget through window system events, so the test waits for it. The
        // dialog takes its size from the parent's screen and would otherwise be measured too
        // early.
        QTRY_COMPARE(parent.screen(), target);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("question.png"));
        // Much smaller than the dialog and in other proportions than a default picture would need,
        // so a pixmap resized to fit would be noticed below.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path));

        QuestionImage image(path, &parent);
        // The size is already right before the dialog is shown.
        QCOMPARE(image.size(), dialog);
        QCOMPARE(image.windowTitle(), QStringLiteral("View Chart"));
        QVERIFY(image.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(image.windowFlags().testFlag(Qt::CustomizeWindowHint));
        QLabel *label = image.form().imageLabel;
        QVERIFY(label->hasScaledContents());
        // The label stretches the picture only when painting; the pixmap it holds keeps the file's
        // 64 x 48.
        QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(64, 48));
        // With Ignored the picture's own width does not push the layout, so the dialog can keep
        // its three-quarter size.
        QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        QCOMPARE(image.form().buttonBox->standardButtons(), QDialogButtonBox::Close);

        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        if (screenIndex == 1)
            saveScreenshot(image, QStringLiteral("question-image"));
        image.form().buttonBox->button(QDialogButtonBox::Close)->click();
        QVERIFY(!image.isVisible());

        // A file that cannot be loaded leaves the label empty but changes nothing about the
        // dialog's size.
        QuestionImage missing(dir.filePath(QStringLiteral("absent.png")), &parent);
        QVERIFY(missing.form().imageLabel->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(missing.size(), dialog);
    }

    // Fixed size, on top, no maximise button; showMessage fills the four
    // texts and the warning icon and again on the same object; OK and
    // closing only hide it.
    void message()
    {
        QWidget owner;
        // Owned by the parent, which deletes it at the end of the test, so there is no delete
        // here.
        auto *message = new OnTopMessage(&owner);
        const Qt::WindowFlags flags = message->windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(message->minimumSize(), QSize(292, 182));
        QCOMPARE(message->maximumSize(), QSize(292, 182));
        // Stays valid through both showMessage() calls because they refill the same form.
        Ui_OnTopMessage &ui = message->form();
        QVERIFY(ui.msgHeading->text().isEmpty());
        QVERIFY(ui.msgIcon->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(ui.msgHeading->font().bold());
        QVERIFY(ui.msgContent->wordWrap());

        // Only used to ask the style for its message box icon size, so the expected size follows
        // the active style.
        QMessageBox box;
        const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        message->showMessage(QStringLiteral("Demographics"), QStringLiteral("<b>No data</b>"),
                             QStringLiteral("No demographics data is available for this question."));
        QCOMPARE(message->windowTitle(), QStringLiteral("Demographics"));
        QCOMPARE(ui.msgHeading->text(), QStringLiteral("<b>No data</b>"));
        // Plain text format keeps the tags in the heading visible instead of turning them into
        // bold type.
        QCOMPARE(ui.msgHeading->textFormat(), Qt::PlainText);
        QCOMPARE(ui.msgContent->textFormat(), Qt::PlainText);
        QCOMPARE(ui.msgContent->text(),
                 QStringLiteral("No demographics data is available for this question."));
        const QPixmap icon = ui.msgIcon->pixmap(Qt::ReturnByValue);
        QVERIFY(!icon.isNull());
        // Dividing by the pixel ratio gives the size in logical pixels, which is what the style
        // reports; at a ratio of 2 the pixmap itself is twice as large.
        QCOMPARE(icon.size() / icon.devicePixelRatio(), QSize(iconSize, iconSize));
        // Filled, not shown: the caller shows it.
        QVERIFY(!message->isVisible());

        message->show();
        QVERIFY(QTest::qWaitForWindowExposed(message));
        saveScreenshot(*message, QStringLiteral("on-top-message"));
        ui.buttonBox->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!message->isVisible());

        // The message was hidden by OK and is filled again, so texts from the first call must not
        // remain.
        message->showMessage(QStringLiteral("Second"), QStringLiteral("Heading 2"), QStringLiteral("Text 2"));
        QCOMPARE(message->windowTitle(), QStringLiteral("Second"));
        QCOMPARE(ui.msgHeading->text(), QStringLiteral("Heading 2"));
        QCOMPARE(ui.msgContent->text(), QStringLiteral("Text 2"));
        QVERIFY(!ui.msgIcon->pixmap(Qt::ReturnByValue).isNull());
        message->show();
        QVERIFY(QTest::qWaitForWindowExposed(message));
        // close() returns true when the window accepted it. The object is used right after, which
        // holds only as long as closing does not delete it.
        QVERIFY(message->close());
        QVERIFY(!message->isVisible());
        QCOMPARE(message->parent(), &owner);
    }
};

// Written out instead of using QTEST_MAIN because the X server has to run before QApplication,
// which connects to the display in its constructor.
int main(int argc, char **argv)
{
    // The two sizes must stay in step with those imageOnEachScreen() searches for.
    PrivateXServer server({QStringLiteral("1920x1080"), QStringLiteral("1366x768")});
    // Ends with an error code instead of falling back to whatever display the user has.
    if (!server.isRunning()) {
        fprintf(stderr, "no private X server\n");
        return 1;
    }
    QApplication app(argc, argv);
    // Declared after the application and the server, so it is destroyed before them.
    TestQuestionDialogs tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_questiondialogs.moc"
