/*
 * Drives the session viewer window as a user would and compares the result in up to three places:
 * the widgets, the session file read again, and the records that a test vote source collected
 * instead of a real service. Each test builds its own ViewerRig, opens a question of a fixture
 * session, acts through keys, clicks or widget setters, and then compares. Helpers that answer
 * message boxes or close picture dialogs have to exist before the action that opens them. A test
 * with a _data twin runs once per row of that twin, with a fresh rig every time.
 */
#include "core/logs.h"
#include "gradebook/gradebookwindow.h"
#include "sessionviewfixture.h"
#include "shell/widgets/questionimage.h"
#include "shell/widgets/spinboxwithvalidator.h"
#include "support/messageboxanswerer.h"
#include "support/readonlyfolder.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>
#include <QValidator>
#include <QtTest>

using namespace viewerfixture;

namespace {

// Expected bar colours once a question has a correct answer: green for the correct rows, dark red
// for the rest.
const QColor green(40, 205, 40);
const QColor darkRed(139, 0, 0);

// One colour per row, from top to bottom. Comparing the whole list also fails when a row is
// missing, extra or in another place.
QList<QColor> barColours(QTableWidget *table)
{
    QList<QColor> colours;
    for (int r = 0; r < table->rowCount(); ++r)
        colours << barColour(table, r);
    return colours;
}

// Drops empty strings, so a question without a correct answer compares as an empty list whether
// the session returns nothing or a single empty entry. The order of the remaining answers is kept.
QStringList answersOf(clsSession &session, uint n)
{
    QStringList answers = session.getCorrectAnswers(n);
    answers.removeAll(QString());
    return answers;
}

// Closes every screenshot dialog that opens while it lives, keeping its
// title and whether it showed a picture.
class PictureCloser : public QObject
{
public:
    // Works from a timer because timers also fire in the nested event loop of a modal dialog,
    // where the test function itself would be waiting. The object must therefore be created before
    // the double click.
    PictureCloser()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            // The top-level widgets include the viewer and any other window, so the cast picks out
            // the picture dialogs. Hidden ones are skipped: a dialog that was rejected but still
            // exists would otherwise be recorded again on the next tick.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QuestionImage *>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                // The label returns a null pointer when it never got a pixmap, and a pixmap can
                // itself be null, so both are tested before a picture is counted.
                const QPixmap *pixmap = dialog->form().imageLabel->pixmap();
                // Gives entries such as "Question 1|picture" or "Question 2|none".
                seen << dialog->windowTitle() + (pixmap && !pixmap->isNull() ? QStringLiteral("|picture")
                                                                             : QStringLiteral("|none"));
                dialog->reject();
            }
        });
        // The timer repeats every 5 ms, so one closer serves several dialogs in turn.
        timer.start(5);
    }
    QStringList seen;

private:
    QTimer timer;
};

} // namespace

// Qt Test runs initTestCase first and then the other slots in the order declared here. A slot
// ending in _data is not a test; it fills the table for the slot of the same name without the
// suffix.
class TestSessionViewWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void titleAndQuestionList();
    void navigation_data();
    void navigation();
    void header_data();
    void header();
    void rows_data();
    void rows();
    void bars();
    void sortOrderStaysForLaterQuestions();
    void choiceFieldTakesOneLetter_data();
    void choiceFieldTakesOneLetter();

    void typedChoiceAnswer();
    void tickingReplacesTheChoice();
    void ticksOfANumericQuestion();
    void typedAnswerNobodyGaveIsKept();
    void emptiedFieldRemovesTheCorrectAnswer();
    void pointsCell_data();
    void pointsCell();
    void otherResponseTicked();
    void significantFigures();
    void caseMismatchedUntick();
    void readOnlySessionFile();

    void deleteQuestion_data();
    void deleteQuestion();
    void deleteKeyAsksAndCancelKeeps();
    void restoreQuestion_data();
    void restoreQuestion();
    void readOnlyDeleteFails();
    void doubleClickShowsScreenshot();
    void hidingShowsTheGradebook_data();
    void hidingShowsTheGradebook();
    void screenshots();
};

void TestSessionViewWindow::initTestCase()
{
    // Objects made with QLocale() take this default, among them the one that formats the expected
    // date in the title test. It must be set before the first window is built, or the texts would
    // follow the machine's own settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The rigs work in folders of their own; the pictures stay here.
    if (qEnvironmentVariableIsEmpty("BALLOTIX_SCREENSHOT_DIR"))
        qputenv("BALLOTIX_SCREENSHOT_DIR", QFile::encodeName(screenshotFolder()));
}

void TestSessionViewWindow::titleAndQuestionList()
{
    ViewerRig rig;
    rig.show(cloudSession);
    // The short date is formatted here with the default locale instead of being spelt out, so the
    // test does not depend on how a Qt release abbreviates it.
    QCOMPARE(rig.window->windowTitle(),
             QStringLiteral("Week 3 - %1, 11:02:00")
                 .arg(QLocale().toString(QDate(2013, 9, 23), QLocale::ShortFormat)));

    QListWidget *list = rig.window->form().listWidget;
    QCOMPARE(list->count(), 8);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Question 1\n"));
    // The texts are compared exactly, with the line break after the number and the space after the
    // deleted mark.
    QCOMPARE(list->item(7)->text(), QStringLiteral("Question 8 (Deleted) \n"));
    QCOMPARE(list->item(7)->foreground().color(), QColor(Qt::red));
    // No brush means the item has no colour of its own and is drawn in the palette's text colour;
    // only a deleted question is expected in red.
    QVERIFY(list->item(0)->foreground().style() == Qt::NoBrush);
    QCOMPARE(list->viewMode(), QListView::IconMode);
    // Q1's screenshot is the course's; Q2's is a link out of the Images
    // folder; Q3 has none.
    QVERIFY(!list->item(0)->icon().isNull());
    QVERIFY(list->item(1)->icon().isNull());
    QVERIFY(list->item(2)->icon().isNull());
}

// Covers both ends of the list and its middle: a button is disabled when there is no question on
// its side, and a session of one question disables both.
void TestSessionViewWindow::navigation_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<int>("question");
    QTest::addColumn<bool>("prev");
    QTest::addColumn<bool>("next");
    QTest::newRow("one question") << singleSession << 1 << false << false;
    QTest::newRow("first of two") << localSession << 1 << false << true;
    QTest::newRow("second of two") << localSession << 2 << true << false;
    QTest::newRow("middle of eight") << cloudSession << 4 << true << true;
}

// Question numbers count from 1, while getQuestionIndex() and the list rows count from 0. Next
// from question 1 must therefore give index 1, row 1 and the text "Question 2".
void TestSessionViewWindow::navigation()
{
    QFETCH(QString, session);
    QFETCH(int, question);
    QFETCH(bool, prev);
    QFETCH(bool, next);
    ViewerRig rig;
    rig.show(session, question);
    Ui_SessionViewWindow &ui = rig.window->form();
    QCOMPARE(ui.questionNum->text(), QStringLiteral("Question %1").arg(question));
    QCOMPARE(ui.prevButton->isEnabled(), prev);
    QCOMPARE(ui.nextButton->isEnabled(), next);

    if (next) {
        QTest::mouseClick(ui.nextButton, Qt::LeftButton);
        QCOMPARE(rig.window->getQuestionIndex(), question);
        QCOMPARE(ui.listWidget->currentRow(), question);
        QCOMPARE(ui.questionNum->text(), QStringLiteral("Question %1").arg(question + 1));
    }
    if (prev) {
        // In the middle of a session the Next step above has already moved on, so the starting
        // question is selected again. For question 4: Next goes to row 4, this line returns to row
        // 3, and Previous must end on row 2.
        rig.window->form().listWidget->setCurrentRow(question - 1);
        QTest::mouseClick(ui.prevButton, Qt::LeftButton);
        QCOMPARE(rig.window->getQuestionIndex(), question - 2);
        QCOMPARE(ui.listWidget->currentRow(), question - 2);
    }
}

// One row per kind of question, plus an anonymous and a deleted one. Where the label is empty, the
// spin box values are placeholders that header() does not compare.
void TestSessionViewWindow::header_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<bool>("correctAnswerShown");
    QTest::addColumn<QString>("significantLabel"); // empty: hidden
    QTest::addColumn<int>("spinMaximum");
    QTest::addColumn<bool>("spinEnabled");
    QTest::addColumn<bool>("viewChart");
    QTest::addColumn<bool>("anonymousBadge");
    QTest::addColumn<QString>("deleteText");
    QTest::addColumn<bool>("tableEnabled");

    QTest::newRow("choice") << 1 << "Multiple Choice" << true << "" << 0 << false << true << false
                            << "Delete Question" << true;
    QTest::newRow("numeric") << 3 << "Numeric" << true << "Significant Figures:" << 8 << true << true << false
                             << "Delete Question" << true;
    QTest::newRow("short answer") << 4 << "Short Answer" << true << "Significant Characters:" << 16 << true
                                  << true << false << "Delete Question" << true;
    QTest::newRow("long answer") << 5 << "Long Answer" << false << "" << 0 << false << false << false
                                 << "Delete Question" << true;
    // An anonymous question keeps its significant characters on show but locked, and hides the
    // correct answer and the tick column.
    QTest::newRow("anonymous short answer") << 7 << "Short Answer" << false << "Significant Characters:" << 16
                                            << false << true << true << "Delete Question" << true;
    // Deleting disables the table, the answer field and the chart, but the button stays usable
    // because it is the way back.
    QTest::newRow("deleted choice") << 8 << "Multiple Choice" << true << "" << 0 << false << false << false
                                    << "Undelete Question" << false;
}

void TestSessionViewWindow::header()
{
    QFETCH(int, question);
    QFETCH(QString, typeText);
    QFETCH(bool, correctAnswerShown);
    QFETCH(QString, significantLabel);
    QFETCH(int, spinMaximum);
    QFETCH(bool, spinEnabled);
    QFETCH(bool, viewChart);
    QFETCH(bool, anonymousBadge);
    QFETCH(QString, deleteText);
    QFETCH(bool, tableEnabled);

    ViewerRig rig;
    rig.show(cloudSession, question);
    Ui_SessionViewWindow &ui = rig.window->form();
    QCOMPARE(ui.typeOfQuestion->text(), typeText);
    // isVisible() is true only if every parent is shown too, so these checks rely on the rig
    // having really shown the window.
    QCOMPARE(ui.correctAnswer->isVisible(), correctAnswerShown);
    QCOMPARE(ui.correctAnswerLable->isVisible(), correctAnswerShown);
    QCOMPARE(ui.significantLabel->isVisible(), !significantLabel.isEmpty());
    QCOMPARE(ui.significantFigures->isVisible(), !significantLabel.isEmpty());
    if (!significantLabel.isEmpty()) {
        QCOMPARE(ui.significantLabel->text(), significantLabel);
        QCOMPARE(ui.significantFigures->maximum(), spinMaximum);
        QCOMPARE(ui.significantFigures->isEnabled(), spinEnabled);
    }
    QCOMPARE(ui.viewChart->isEnabled(), viewChart);
    QCOMPARE(ui.anonymousLabel->isVisible(), anonymousBadge);
    QCOMPARE(rig.table()->isColumnHidden(0), anonymousBadge);
    QCOMPARE(ui.deleteQuestion->text(), deleteText);
    QVERIFY(ui.deleteQuestion->isEnabled());
    QCOMPARE(rig.table()->isEnabled(), tableEnabled);
    QCOMPARE(ui.correctAnswer->isEnabled(), tableEnabled);
}

// The lists run from the top row to the bottom one, so they test the initial sort order along with
// the contents. In this data every response carries 0.50 points, and a correct one 1.00 more.
void TestSessionViewWindow::rows_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("percentages");
    QTest::addColumn<QStringList>("votes");
    QTest::addColumn<QStringList>("points");
    QTest::addColumn<bool>("barsShown");

    // All five letters get a row, even D and E, which nobody chose. The votes 2, 1 and 1 out of 4
    // give 50%, 25% and 25%; B is the correct answer and so has 1.50 points.
    QTest::newRow("choice letters from a to e")
        << 2 << QStringList{"A", "B", "C", "D", "E"} << QStringList{"50%", "25%", "25%", "0%", "0%"}
        << QStringList{"2", "1", "1", "0", "0"} << QStringList{"0.50", "1.50", "0.50", "0.50", "0.50"}
        << true;
    QTest::newRow("numeric ascending")
        << 3 << QStringList{"1.41", "2.71", "3.14"} << QStringList{"25%", "25%", "50%"}
        << QStringList{"1", "1", "2"} << QStringList{"0.50", "0.50", "0.50"} << true;
    // Two of three votes are 66.7%, shown as 67%, and one of three is shown as 33%.
    QTest::newRow("short answer upper-cased")
        << 4 << QStringList{"LONDON", "PARIS"} << QStringList{"33%", "67%"} << QStringList{"1", "2"}
        << QStringList{"0.50", "1.50"} << true;
    // There are 25 votes, so 12 is 48%, 9 is 36% and 2 is 8%. "Red" and "Rose" tie at 2 votes and
    // follow in alphabetical order.
    QTest::newRow("long answer by votes, Other last")
        << 5 << QStringList{"Blue sky", "green", "Red", "Rose", "[ Other Response ]"}
        << QStringList{"48%", "36%", "8%", "8%", "0%"} << QStringList{"12", "9", "2", "2", "0"}
        << QStringList{"0.50", "0.50", "0.50", "0.50", "0.50"} << false;
    // The Other row exists without any response, and a total of zero votes must show 0%.
    QTest::newRow("long answer nobody answered")
        << 6 << QStringList{"[ Other Response ]"} << QStringList{"0%"} << QStringList{"0"}
        << QStringList{"0.50"} << false;
}

// The columns by number are 0 tick box, 1 response, 2 bar, 3 percentage, 4 votes and 5 points.
void TestSessionViewWindow::rows()
{
    QFETCH(int, question);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, percentages);
    QFETCH(QStringList, votes);
    QFETCH(QStringList, points);
    QFETCH(bool, barsShown);

    ViewerRig rig;
    rig.show(cloudSession, question);
    QTableWidget *table = rig.table();
    QCOMPARE(column(table, 1), keys);
    QCOMPARE(column(table, 3), percentages);
    QCOMPARE(column(table, 4), votes);
    QCOMPARE(column(table, 5), points);
    QCOMPARE(table->isColumnHidden(2), !barsShown);
    for (int r = 0; r < table->rowCount(); ++r) {
        // The tick item carries the row's key in its status tip, here the same text as the
        // response column.
        QCOMPARE(table->item(r, 0)->statusTip(), keys.at(r));
        QVERIFY(table->item(r, 0)->flags() & Qt::ItemIsUserCheckable);
        // Of the response, votes and points cells, just the points may be edited by hand.
        QVERIFY(!(table->item(r, 1)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(table->item(r, 4)->flags() & Qt::ItemIsEditable));
        QVERIFY(table->item(r, 5)->flags() & Qt::ItemIsEditable);
    }
}

void TestSessionViewWindow::bars()
{
    ViewerRig rig;
    // Without a correct answer, the five row colours; a third of the votes
    // is 104 pixels.
    rig.show(cloudSession, 1);
    // The pointer is taken once and used for four questions, so the window has to refill this
    // table when the question changes, not replace it.
    QTableWidget *table = rig.table();
    QCOMPARE(barColours(table),
             (QList<QColor>{QColor(23, 151, 221), QColor(197, 53, 104), QColor(238, 238, 0),
                            QColor(132, 71, 214), QColor(233, 141, 0)}));
    // The width agrees with the rounded percentage: 33% of the full 315 pixels is 103.95, so 104,
    // whereas an exact third would be 105.
    QCOMPARE(barOf(table, 0)->width(), 104);
    QCOMPARE(barOf(table, 3)->width(), 0);
    QCOMPARE(barOf(table, 0)->height(), 20);

    // With one, green for the correct rows and dark red for the others.
    rig.window->form().listWidget->setCurrentRow(1);
    QCOMPARE(checkedKeys(table), QStringList{"B"});
    QCOMPARE(barColours(table), (QList<QColor>{darkRed, green, darkRed, darkRed, darkRed}));

    // A stored "paris" ticks row "PARIS".
    rig.window->form().listWidget->setCurrentRow(3);
    QCOMPARE(checkedKeys(table), QStringList{"PARIS"});
    QCOMPARE(barColours(table), (QList<QColor>{darkRed, green}));

    // All the votes: 315 pixels.
    rig.window->form().listWidget->setCurrentRow(6);
    QCOMPARE(barOf(table, 0)->width(), 315);
}

// Question 5 starts out sorted by votes, most first, and that order must carry over to the next
// question instead of being reset to the one rows() expects for a newly opened viewer.
void TestSessionViewWindow::sortOrderStaysForLaterQuestions()
{
    ViewerRig rig;
    rig.show(cloudSession, 5);
    rig.window->form().listWidget->setCurrentRow(2);
    // Opened directly, question 3 lists 1.41, 2.71, 3.14. Here 3.14 leads with its 2 votes, and
    // the other two, with 1 each, stay in ascending order.
    QCOMPARE(column(rig.table(), 1), (QStringList{"3.14", "1.41", "2.71"}));
    // The user's sort by Response, descending, stays as well.
    rig.table()->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    QCOMPARE(column(rig.table(), 1), (QStringList{"3.14", "2.71", "1.41"}));
    rig.window->form().listWidget->setCurrentRow(0);
    QCOMPARE(column(rig.table(), 1), (QStringList{"E", "D", "C", "B", "A"}));
}

// "AB" and "," show that a choice question takes a single letter and no list, and "F" that the
// letter must be one of the five on offer.
void TestSessionViewWindow::choiceFieldTakesOneLetter_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("lower-case letter") << 1 << "b" << true;
    QTest::newRow("upper-case letter") << 1 << "E" << true;
    QTest::newRow("two letters") << 1 << "AB" << false;
    QTest::newRow("comma") << 1 << "," << false;
    QTest::newRow("letter past E") << 1 << "F" << false;
    QTest::newRow("numeric takes any text") << 3 << "1.5,2" << true;
}

void TestSessionViewWindow::choiceFieldTakesOneLetter()
{
    QFETCH(int, question);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    ViewerRig rig;
    rig.show(cloudSession, question);
    const QValidator *validator = rig.window->form().correctAnswer->validator();
    // Question 1 is the choice question and must have a validator. The numeric question must have
    // none, which is what lets it take any text, so its row ends at the return below.
    QCOMPARE(validator != nullptr, question == 1);
    if (!validator)
        return;
    // validate() takes the text and the cursor position by reference and may change them, so it
    // gets variables of its own.
    int position = text.size();
    QString input = text;
    // An Intermediate result counts as refused here, since it is not Acceptable.
    QCOMPARE(validator->validate(input, position) == QValidator::Acceptable, accepted);
}

// Follows one typed letter through everything that depends on it: the field turns it into a
// capital, row B is ticked, the bars are recoloured, B's points rise from 0.50 to 1.50, and the
// file and the vote source receive the answer.
void TestSessionViewWindow::typedChoiceAnswer()
{
    ViewerRig rig;
    rig.show(cloudSession, 1);
    QTableWidget *table = rig.table();
    QTest::keyClicks(rig.window->form().correctAnswer, QStringLiteral("b"));

    QCOMPARE(rig.window->form().correctAnswer->text(), QStringLiteral("B"));
    QCOMPARE(checkedKeys(table), QStringList{"B"});
    QCOMPARE(barColours(table), (QList<QColor>{darkRed, green, darkRed, darkRed, darkRed}));
    QCOMPARE(column(table, 5), (QStringList{"0.50", "1.50", "0.50", "0.50", "0.50"}));
    auto file = rig.reread(cloudSession);
    QCOMPARE(answersOf(*file, 1), QStringList{"B"});
    // The distribution is keyed by the lower-case letter, although the table and the stored
    // correct answer use "B".
    QCOMPARE(file->getResponseDistribution(1, nullptr).value("b").value("Points"), 1.5);

    // One key press must lead to exactly one record, with the question's number, type and
    // identifiers and the new answer.
    QCOMPARE(rig.cloud.correctAnswersSent.size(), 1);
    const TestVoteSource::SentQuestion sent = rig.cloud.correctAnswersSent.first();
    QCOMPARE(sent.number, 1u);
    QCOMPARE(sent.questionNumber, 1);
    QCOMPARE(sent.questionType, 1);
    QCOMPARE(sent.uuid, QUuid(sessionUuid));
    QCOMPARE(sent.sessionId, QUuid(sessionUuid));
    QCOMPARE(sent.questionId, QUuid(questionUuid(1)));
    QCOMPARE(sent.answers, QStringList{"B"});
    QVERIFY(!sent.other);
    QVERIFY(!sent.set);
}

// Question 2 starts with B correct. A choice question has one correct answer, so ticking C must
// also untick B, take its extra point away (1.50 back to 0.50) and give it to C.
void TestSessionViewWindow::tickingReplacesTheChoice()
{
    ViewerRig rig;
    rig.show(cloudSession, 2);
    QTableWidget *table = rig.table();
    clickCheck(table, rowOf(table, QStringLiteral("C")));

    QCOMPARE(checkedKeys(table), QStringList{"C"});
    QCOMPARE(rig.window->form().correctAnswer->text(), QStringLiteral("C"));
    QCOMPARE(barColours(table), (QList<QColor>{darkRed, darkRed, green, darkRed, darkRed}));
    QCOMPARE(column(table, 5), (QStringList{"0.50", "0.50", "1.50", "0.50", "0.50"}));
    auto file = rig.reread(cloudSession);
    QCOMPARE(answersOf(*file, 2), QStringList{"C"});
    // Looks at the latest record alone; how many were sent on the way is left open.
    QCOMPARE(rig.cloud.correctAnswersSent.last().answers, QStringList{"C"});
}

// Unlike a choice question, a numeric one keeps several correct answers, so the second tick must
// not clear the first.
void TestSessionViewWindow::ticksOfANumericQuestion()
{
    ViewerRig rig;
    rig.show(cloudSession, 3);
    QTableWidget *table = rig.table();
    // The row is looked up by its key before each click, so the test does not rely on rows keeping
    // their places after an edit.
    clickCheck(table, rowOf(table, QStringLiteral("3.14")));
    clickCheck(table, rowOf(table, QStringLiteral("1.41")));

    QCOMPARE(checkedKeys(table), (QStringList{"1.41", "3.14"}));
    // 3.14 was ticked first, yet the field and the file list 1.41 first: the order does not follow
    // the clicks.
    QCOMPARE(rig.window->form().correctAnswer->text(), QStringLiteral("1.41,3.14"));
    auto file = rig.reread(cloudSession);
    QCOMPARE(answersOf(*file, 3), (QStringList{"1.41", "3.14"}));
    // No cloud ID: the record goes out with a null one.
    QCOMPARE(rig.cloud.correctAnswersSent.last().questionType, 2);
    QVERIFY(rig.cloud.correctAnswersSent.last().questionId.isNull());
}

void TestSessionViewWindow::typedAnswerNobodyGaveIsKept()
{
    ViewerRig rig;
    rig.show(cloudSession, 3);
    QTableWidget *table = rig.table();
    // The text arrives as four key presses. The file must end up with "9.99" alone, without
    // leftovers of the shorter texts "9", "9." and "9.9".
    QTest::keyClicks(rig.window->form().correctAnswer, QStringLiteral("9.99"));
    QVERIFY(checkedKeys(table).isEmpty());
    QCOMPARE(answersOf(*rig.reread(cloudSession), 3), QStringList{"9.99"});

    // It survives ticking a row.
    clickCheck(table, rowOf(table, QStringLiteral("1.41")));
    // Rebuilding the answer from the ticked rows alone would lose 9.99, which has no row. It is
    // kept and follows the ticked answer.
    QCOMPARE(rig.window->form().correctAnswer->text(), QStringLiteral("1.41,9.99"));
    QCOMPARE(answersOf(*rig.reread(cloudSession), 3), (QStringList{"1.41", "9.99"}));
}

void TestSessionViewWindow::emptiedFieldRemovesTheCorrectAnswer()
{
    ViewerRig rig;
    rig.show(cloudSession, 2);
    QTableWidget *table = rig.table();
    QLineEdit *field = rig.window->form().correctAnswer;
    // The field holds the single letter B. With the cursor at its end, one Backspace empties it,
    // as a user would do.
    field->setFocus();
    field->end(false);
    QTest::keyClick(field, Qt::Key_Backspace);

    QVERIFY(checkedKeys(table).isEmpty());
    // Right after the removal the bars are all dark red, since no row is correct, and not yet in
    // their row colours.
    QCOMPARE(barColours(table), (QList<QColor>{darkRed, darkRed, darkRed, darkRed, darkRed}));
    QVERIFY(answersOf(*rig.reread(cloudSession), 2).isEmpty());
    QCOMPARE(column(table, 5), (QStringList{"0.50", "0.50", "0.50", "0.50", "0.50"}));

    // Leaving the question and coming back builds its rows anew, now without a correct answer, and
    // the row colours return.
    rig.window->form().listWidget->setCurrentRow(0);
    rig.window->form().listWidget->setCurrentRow(1);
    QCOMPARE(barColour(table, 0), QColor(23, 151, 221));
    QCOMPARE(barColour(table, 4), QColor(233, 141, 0));
}

void TestSessionViewWindow::pointsCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points");
    QTest::newRow("number") << "2.25" << 2.25;
    // Text that is not a number is stored as 0, replacing the previous points.
    QTest::newRow("no number") << "abc" << 0.0;
}

void TestSessionViewWindow::pointsCell()
{
    QFETCH(QString, text);
    QFETCH(double, points);
    ViewerRig rig;
    rig.show(cloudSession, 2);
    QTableWidget *table = rig.table();
    // Setting the item's text raises the same change signal as a finished edit, so no cell editor
    // has to be opened.
    table->item(rowOf(table, QStringLiteral("A")), 5)->setText(text);

    auto file = rig.reread(cloudSession);
    QCOMPARE(file->getResponseDistribution(2, nullptr).value("a").value("Points"), points);
    // The correct answer is written again from the ticks, unchanged.
    QCOMPARE(answersOf(*file, 2), QStringList{"B"});
    QCOMPARE(checkedKeys(table), QStringList{"B"});
}

void TestSessionViewWindow::otherResponseTicked()
{
    ViewerRig rig;
    rig.show(cloudSession, 5);
    QTableWidget *table = rig.table();
    // The four given responses fill rows 0 to 3, so the Other row is the last, with index 4. It
    // has no votes but can still be marked correct, and its key is what the file stores.
    const int other = rowOf(table, SessionViewWindow::otherResponseKey);
    QCOMPARE(other, 4);
    clickCheck(table, other);
    // Responding points 0.50 plus correct-answer points 1.00.
    QCOMPARE(table->item(other, 5)->text(), QStringLiteral("1.50"));
    QCOMPARE(answersOf(*rig.reread(cloudSession), 5), QStringList{SessionViewWindow::otherResponseKey});

    // A second click on the same row takes the tick away, and with it the extra point and the
    // stored answer.
    clickCheck(table, other);
    QCOMPARE(table->item(other, 5)->text(), QStringLiteral("0.50"));
    QVERIFY(answersOf(*rig.reread(cloudSession), 5).isEmpty());
}

void TestSessionViewWindow::significantFigures()
{
    ViewerRig rig;
    rig.show(cloudSession, 3);
    QSpinBox *spin = rig.window->form().significantFigures;
    QCOMPARE(spin->value(), 3);
    // Changing the value rewrites the session and regroups the responses: with two figures 1.41,
    // 2.71 and 3.14 become 1.4, 2.7 and 3.1.
    spin->setValue(2);
    QCOMPARE(rig.reread(cloudSession)->getSigCharacters(3), 2);
    QCOMPARE(column(rig.table(), 1), (QStringList{"1.4", "2.7", "3.1"}));

    rig.window->form().listWidget->setCurrentRow(3);
    // The same spin box now serves question 4 and must show that question's own 16, not the 2 just
    // set for question 3.
    QCOMPARE(spin->value(), 16);
    spin->setValue(3);
    auto file = rig.reread(cloudSession);
    QCOMPARE(file->getSigCharacters(4), 3);
    QCOMPARE(spin->value(), 3);
    // Rows rebuilt from the rewritten file.
    QStringList keys;
    // The expected rows come from the file, put in capitals as the table shows them, so the test
    // does not spell out the shortened words.
    for (const QString &response : file->getResponseDistribution(4, nullptr).keys())
        keys << response.toUpper();
    QCOMPARE(column(rig.table(), 1), keys);
}

// The file stores "paris" while the row reads "PARIS". Unticking has to match them regardless of
// case; an exact comparison would leave "paris" in the file and the question would still have a
// correct answer.
void TestSessionViewWindow::caseMismatchedUntick()
{
    ViewerRig rig;
    rig.show(cloudSession, 4);
    QTableWidget *table = rig.table();
    const int paris = rowOf(table, QStringLiteral("PARIS"));
    QCOMPARE(checkedKeys(table), QStringList{"PARIS"});
    clickCheck(table, paris);
    QVERIFY(checkedKeys(table).isEmpty());
    QCOMPARE(rig.window->form().correctAnswer->text(), QString());
    QVERIFY(answersOf(*rig.reread(cloudSession), 4).isEmpty());

    // Ticked again: one spelling only.
    clickCheck(table, paris);
    QCOMPARE(answersOf(*rig.reread(cloudSession), 4), QStringList{"PARIS"});
    QCOMPARE(rig.window->form().correctAnswer->text(), QStringLiteral("PARIS"));
}

void TestSessionViewWindow::readOnlySessionFile()
{
    ViewerRig rig;
    rig.show(cloudSession, 1);
    QTableWidget *table = rig.table();
    MessageBoxAnswerer answerer;
    {
        const QString data = rig.course + QStringLiteral("/SessionData");
        // Lives in an inner block, so that it is gone before the file is read again below.
        ReadOnlyFolder readOnly(
            data, {rig.folder.folder.path(), rig.folder.folder.filePath("Classes"), rig.course});
        QTest::keyClicks(rig.window->form().correctAnswer, QStringLiteral("b"));
        // QTRY_COMPARE keeps the event loop running while it waits, so the test does not require
        // the box to have appeared by the time the key press returns.
        QTRY_COMPARE(answerer.seen.size(), 1);
        QVERIFY(answerer.seen.first().contains(QStringLiteral("Error writing to disk")));
        // The table again as the file is.
        QTRY_COMPARE(rig.window->form().correctAnswer->text(), QString());
        QVERIFY(checkedKeys(table).isEmpty());
        // Row B is back in its own row colour. Dark red or green here would mean the window still
        // showed the answer that was not saved.
        QCOMPARE(barColour(table, 1), QColor(197, 53, 104));
    }
    QVERIFY(answersOf(*rig.reread(cloudSession), 1).isEmpty());
    // An answer that could not be written must not reach the vote source either, or the two would
    // disagree.
    QVERIFY(rig.cloud.correctAnswersSent.isEmpty());
}

// An error without an HTTP status (-1) means the service was not reached, and the question is
// kept. An error with a status, such as 500, still deletes it locally. Where nothing is sent, the
// prepared outcome has no effect and the question is deleted.
void TestSessionViewWindow::deleteQuestion_data()
{
    QTest::addColumn<bool>("source");
    QTest::addColumn<int>("question");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("boxes");

    // Two boxes: the confirmation, then the message about the failed connection. The record counts
    // as sent although the call failed.
    QTest::newRow("service not reached") << true << 1 << true << -1 << false << 1 << 2;
    QTest::newRow("HTTP error status") << true << 1 << true << 500 << true << 1 << 1;
    QTest::newRow("success") << true << 1 << false << -1 << true << 1 << 1;
    // Question 3 has no identifier to send, so nothing goes out and the error set here never comes
    // into play.
    QTest::newRow("no question UUID") << true << 3 << true << -1 << true << 0 << 1;
    QTest::newRow("no source registered") << false << 1 << false << -1 << true << 0 << 1;
}

void TestSessionViewWindow::deleteQuestion()
{
    QFETCH(bool, source);
    QFETCH(int, question);
    QFETCH(bool, error);
    QFETCH(int, status);
    QFETCH(bool, deleted);
    QFETCH(int, sent);
    QFETCH(int, boxes);

    ViewerRig rig(source);
    // The outcome must be in place before the button is pressed, because the vote source answers
    // from it during the deletion.
    rig.cloud.deleteOutcome.bErr = error;
    rig.cloud.deleteOutcome.httpStatus = status;
    rig.show(cloudSession, question);
    MessageBoxAnswerer answerer({QStringLiteral("Delete")});
    QCOMPARE(rig.window->deleteButtonClicked(), deleted);

    QCOMPARE(answerer.seen.size(), boxes);
    QVERIFY(answerer.seen.first().startsWith(QStringLiteral("Delete Question|Are you sure")));
    if (boxes == 2)
        QVERIFY(answerer.seen.last().startsWith(
            QStringLiteral("Delete Question|Could not connect to Ballotix Nimb.")));
    QCOMPARE(rig.reread(cloudSession)->isQuestionDeleted(uint(question)), deleted);
    QCOMPARE(rig.cloud.deletionsSent.size(), sent);
    // The rows that send a record all use question 1, which is why the type can be compared with a
    // fixed 1.
    if (sent) {
        const TestVoteSource::SentQuestion record = rig.cloud.deletionsSent.first();
        QCOMPARE(record.questionNumber, question);
        QCOMPARE(record.questionType, 1);
        QCOMPARE(record.sessionId, QUuid(sessionUuid));
        QCOMPARE(record.questionId, QUuid(questionUuid(question)));
        QVERIFY(record.answers.isEmpty());
    }
    Ui_SessionViewWindow &ui = rig.window->form();
    // The list is refreshed to show the new state, but the selection must stay on the same
    // question.
    QCOMPARE(ui.listWidget->currentRow(), question - 1);
    QCOMPARE(ui.listWidget->item(question - 1)->text().contains(QStringLiteral(" (Deleted) ")), deleted);
    QCOMPARE(ui.deleteQuestion->text(),
             deleted ? QStringLiteral("Undelete Question") : QStringLiteral("Delete Question"));
    QCOMPARE(rig.table()->isEnabled(), !deleted);
}

// The Delete key in the list must ask the same question as the button. Cancelling leaves the file,
// the selection and the vote source untouched.
void TestSessionViewWindow::deleteKeyAsksAndCancelKeeps()
{
    ViewerRig rig;
    rig.show(cloudSession, 2);
    QListWidget *list = rig.window->form().listWidget;
    list->setFocus();
    MessageBoxAnswerer answerer({QStringLiteral("Cancel")});
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().startsWith(QStringLiteral("Delete Question|Are you sure")));
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(!rig.reread(cloudSession)->isQuestionDeleted(2));
    QVERIFY(rig.cloud.deletionsSent.isEmpty());
}

// Undeleting in a cloud session needs a confirmation, because students do not get the question
// back there. A local session restores at once, so its row expects no box and has no answer to
// give.
void TestSessionViewWindow::restoreQuestion_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<int>("boxes");
    QTest::newRow("cloud session, cancelled") << cloudSession << 8 << "Cancel" << false << 1;
    QTest::newRow("cloud session, confirmed") << cloudSession << 8 << "Undelete" << true << 1;
    QTest::newRow("local session, at once") << localSession << 2 << "" << true << 0;
}

void TestSessionViewWindow::restoreQuestion()
{
    QFETCH(QString, session);
    QFETCH(int, question);
    QFETCH(QString, answer);
    QFETCH(bool, restored);
    QFETCH(int, boxes);
    ViewerRig rig;
    rig.show(session, question);
    MessageBoxAnswerer answerer(answer.isEmpty() ? QStringList() : QStringList{answer});
    // The same method deletes and restores; for a deleted question, true means that it was
    // restored.
    QCOMPARE(rig.window->deleteButtonClicked(), restored);
    QCOMPARE(answerer.seen.size(), boxes);
    if (boxes)
        QCOMPARE(answerer.seen.first(),
                 QStringLiteral(
                     "Delete Question|Questions cannot be undeleted for students using NIMB. Do you wish "
                     "to undelete this question?|"));
    QCOMPARE(rig.reread(session)->isQuestionDeleted(uint(question)), !restored);
    QCOMPARE(rig.window->form().listWidget->currentRow(), question - 1);
    QCOMPARE(rig.table()->isEnabled(), restored);
    // Restoring is a local change: neither a deletion nor a correct answer may be sent for it.
    QVERIFY(rig.cloud.deletionsSent.isEmpty());
    QVERIFY(rig.cloud.correctAnswersSent.isEmpty());
}

// The first box is the confirmation and the second reports the failed write. The method must
// return false, and the file must still have the question as not deleted.
void TestSessionViewWindow::readOnlyDeleteFails()
{
    ViewerRig rig;
    rig.show(localSession, 1);
    MessageBoxAnswerer answerer({QStringLiteral("Delete")});
    const QString data = rig.course + QStringLiteral("/SessionData");
    ReadOnlyFolder readOnly(data,
                            {rig.folder.folder.path(), rig.folder.folder.filePath("Classes"), rig.course});
    QVERIFY(!rig.window->deleteButtonClicked());
    QCOMPARE(answerer.seen.size(), 2);
    QVERIFY(answerer.seen.last().contains(QStringLiteral("Error writing to disk")));
    QVERIFY(!rig.reread(localSession)->isQuestionDeleted(1));
}

void TestSessionViewWindow::doubleClickShowsScreenshot()
{
    ViewerRig rig;
    rig.show(cloudSession, 1);
    QListWidget *list = rig.window->form().listWidget;
    PictureCloser closer;
    // The view takes a double click on the item pressed before.
    const auto doubleClick = [list](int row) {
        // Item rectangles are in viewport coordinates, so the clicks below go to the viewport and
        // not to the list widget.
        const QPoint centre = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    };
    doubleClick(0);
    // The closer works from its timer, so the entry appears only while the event loop runs, which
    // QTRY_COMPARE sees to.
    QTRY_COMPARE(closer.seen, QStringList{"Question 1|picture"});

    // A link out of the Images folder is not followed.
    doubleClick(1);
    // Waits for the second entry first; last() would otherwise still be the one for question 1.
    QTRY_COMPARE(closer.seen.size(), 2);
    QCOMPARE(closer.seen.last(), QStringLiteral("Question 2|none"));
}

// Hiding the viewer and closing it by the title bar must both bring the gradebook back. During the
// program's exit it must stay hidden, or a window would reappear while everything is closing.
void TestSessionViewWindow::hidingShowsTheGradebook_data()
{
    QTest::addColumn<bool>("titleBar");
    QTest::addColumn<bool>("exiting");
    QTest::newRow("hidden") << false << false;
    QTest::newRow("closed by the title bar") << true << false;
    QTest::newRow("during the program's exit") << true << true;
}

void TestSessionViewWindow::hidingShowsTheGradebook()
{
    QFETCH(bool, titleBar);
    QFETCH(bool, exiting);
    ViewerRig rig;
    rig.folder.settings->setCms(1);
    writeBytes(rig.course + QStringLiteral("/roster.txt"),
               "! Lastname, Firstname, StudentID\r\nZeta, Ann, ZA01\r\n");
    MessageBoxAnswerer answerer;
    GradebookWindow gradebook(nullptr, &rig.controller, nullptr, rig.folder.settings.get(), nullptr, {},
                              nullptr, nullptr, &rig.actions, nullptr, rig.folder.variables.get(), nullptr);
    SessionViewWindow *viewer = gradebook.sessionView();
    QVERIFY(viewer);
    // The session is loaded before the viewer is displayed, and the viewer under test belongs to
    // the gradebook, not to the rig.
    viewer->showSession(QStringLiteral("Chem"), rig.lectures.get(), rig.indexOf(localSession));
    gradebook.show();
    viewer->setDisplayWin(true);
    QVERIFY(viewer->isVisible());
    QVERIFY(!gradebook.isVisible());
    // While the viewer is on show the gradebook is hidden and holds no lectures, so it has to load
    // them again when it returns.
    QVERIFY(!gradebook.loadedLectures());

    // This flag is global. It is set just before the window closes and cleared before the
    // comparisons, because a failing check returns at once and would leave it set for the tests
    // that follow.
    applicationExiting = exiting;
    if (titleBar)
        viewer->close();
    else
        viewer->setDisplayWin(false);
    applicationExiting = false;
    QVERIFY(!viewer->isVisible());
    QCOMPARE(gradebook.isVisible(), !exiting);
    // Shown again, reloaded: the course's three sessions are its columns.
    QCOMPARE(gradebook.loadedLectures() != nullptr, !exiting);
    if (!exiting)
        QCOMPARE(gradebook.tableModel()->columnCount(), 5 + 3);
    QVERIFY(answerer.seen.isEmpty());
}

void TestSessionViewWindow::screenshots()
{
    ViewerRig rig;
    rig.show(cloudSession, 2);
    // Waits until the window is really on screen; a picture taken earlier could be empty or half
    // laid out.
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    // Pairs of question number, counted from 1, and picture name. The loop subtracts 1 to get the
    // list row.
    const QList<QPair<int, QString>> states = {{2, QStringLiteral("sessionview-choice-correct")},
                                               {5, QStringLiteral("sessionview-long-answer")},
                                               {7, QStringLiteral("sessionview-anonymous")},
                                               {8, QStringLiteral("sessionview-deleted")}};
    for (const auto &state : states) {
        rig.window->form().listWidget->setCurrentRow(state.first - 1);
        // The layouts take the new texts first.
        QCoreApplication::processEvents();
        saveScreenshot(*rig.window, state.second);
    }
}

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in this source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestSessionViewWindow)
#include "tst_sessionviewwindow.moc"
