/*
 * Drives the demographics settings page, its question editor and its viewer through their widgets
 * and checks what reaches the screen and the databases. PageRig puts the page into a settings
 * dialog over a copied question bank and a course folder; its tests change the two lists, save,
 * and read both SQLite files back with query. A modal dialog blocks the click that opens it, so
 * whenShown or a MessageBoxAnswerer has to be in place before that click. The editor and viewer
 * tests build their dialogs directly, without a page or a database.
 */
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "demographics/createquestion.h"
#include "demographics/demographicspage.h"
#include "demographics/demographicssettings.h"
#include "demographics/questionfields.h"
#include "demographics/questionviewer.h"
#include "shell/settings/settingswidget.h"
#include "support/demographicsfixture.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString seedResource = QStringLiteral(":/resources/Deployment/SqlFiles/seedDemographics.sqlite");

// Gives the first column of each result row as text, on a connection apart from the page's. Tests
// that need several columns join them in the statement with ||. A statement that fails gives an
// empty list.
QStringList query(const QString &path, const QString &statement)
{
    QStringList out;
    {
        // The inner block destroys the query and the database handle before removeDatabase, which
        // otherwise warns of a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(statement);
        while (q.next())
            out << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return out;
}

// Acts on the next visible dialog of type T, from the event loop that runs it.
template <typename T> void whenShown(std::function<void(T *)> act)
{
    // Polls because a modal dialog blocks the code that opens it: the timer fires in the dialog's
    // own event loop. The timer has no parent and deletes itself once a dialog has been found.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<T *>(widget);
            // Hidden dialogs are skipped, as one can exist before it is shown, such as the page's
            // delete confirmation.
            if (dialog && dialog->isVisible()) {
                // Stopped before act, which may open a second dialog with an event loop of its
                // own; a timer still running there could call act again.
                timer->stop();
                timer->deleteLater();
                act(dialog);
                return;
            }
        }
    });
    timer->start(5);
}

QAbstractButton *saveButton(CreateQuestion *d)
{
    return d->form().buttonBox->button(QDialogButtonBox::Save);
}
QAbstractButton *addButton(CreateQuestion *d)
{
    return d->form().buttonBox->button(QDialogButtonBox::Yes);
}
QAbstractButton *cancelButton(CreateQuestion *d)
{
    return d->form().buttonBox->button(QDialogButtonBox::Cancel);
}

void fill(CreateQuestion *d, const QString &title, const QString &answer)
{
    d->form().title->setText(title);
    d->form().a->setText(answer);
}

QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << list->item(row)->text();
    return out;
}

// Null if no item has exactly this text, so tests also use it to check that a question is absent.
QListWidgetItem *itemNamed(QListWidget *list, const QString &title)
{
    const QList<QListWidgetItem *> found = list->findItems(title, Qt::MatchExactly);
    return found.value(0);
}

// The settings dialog over a course and the shipped bank, the full
// demographics page handed to it as start-up does.
struct PageRig
{
    // Members are destroyed from last to first: the dialog goes before the store, settings and
    // variables whose pointers it was given, and the folder goes last, after everything that works
    // in it. Keep this order when adding one.
    WorkingFolder folder;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<DemographicsSettings> store;
    std::unique_ptr<SettingsWidget> dialog;
    // The dialog shows the page as one of its tabs; the rig keeps a plain pointer and does not
    // delete it.
    DemographicsPage *page = nullptr;
    QString coursePath;

    PageRig()
    {
        // The path is relative while bank() starts from folder, so the two meet only with the
        // working folder as current directory. The Resources folder must exist first, since
        // QFile::copy creates none.
        QDir().mkpath(QStringLiteral("Resources"));
        QFile::copy(seedResource, bank());
        // A file copied out of the resources is read-only, and saving has to write to the bank.
        QFile::setPermissions(bank(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        clsGlobalSettingsXml::resetFirstRead();
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        coursePath = folder.path() + QStringLiteral("/Classes/Physics");
        QDir().mkpath(coursePath + QStringLiteral("/SessionData"));
        settings->setCurrentCoursePath(coursePath);
        store = std::make_unique<DemographicsSettings>(settings.get());
        dialog = std::make_unique<SettingsWidget>(settings.get(), store.get(), variables.get(), nullptr,
                                                  nullptr, nullptr, nullptr, nullptr);
        page = new DemographicsPage(settings.get(), store.get());
        dialog->setDemographicsPage(page);
    }
    QString bank() const { return folder.path() + QStringLiteral("/Resources/seedDemographics.sqlite"); }
    QString database() const { return coursePath + QStringLiteral("/Demographics.sqlite"); }
    Ui_DemographicsPage &ui() { return page->form(); }

    void show()
    {
        dialog->displaySettingsWindow(true, dialog->tabWidget()->indexOf(page));
        // A failed QVERIFY returns from this helper and not from the test that called it, though
        // the test is marked as failed.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // The dialog closes on a successful save and stays open on a failure, so its visibility is the
    // result.
    bool save()
    {
        dialog->saveClicked();
        return !dialog->isVisible();
    }
    QStringList courseList()
    {
        QStringList out;
        for (const DemographicsQuestion &q : store->getAllQuestions())
            out << q.title;
        return out;
    }
    // Selects the titles together and leaves the last one current, which matters to the Edit
    // button: it opens the current question. An empty list of titles just clears the selection.
    void select(QListWidget *list, const QStringList &titles)
    {
        list->clearSelection();
        for (const QString &title : titles) {
            QListWidgetItem *item = itemNamed(list, title);
            QVERIFY2(item, qPrintable(title));
            item->setSelected(true);
            // Select adds to the selection; without the flag, making an item current could drop
            // the ones selected before it.
            list->setCurrentItem(item, QItemSelectionModel::Select);
        }
        page->updateArrowEnableState();
    }
    // Creates a question through the page's New button.
    void create(const QString &title, bool addToList)
    {
        // The handler is set up first, as the click on New returns only when the editor has
        // closed.
        whenShown<CreateQuestion>([title, addToList](CreateQuestion *d) {
            fill(d, title, QStringLiteral("Yes"));
            (addToList ? addButton(d) : saveButton(d))->click();
        });
        ui().newButton->click();
    }
};

} // namespace

class TestDemographicsPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    void loading_data()
    {
        QTest::addColumn<QString>("enable");
        QTest::addColumn<QString>("timer");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("shown");
        // The combo box is set to 02:00 before loading, so 00:30 here shows that the default was
        // put in.
        QTest::newRow("nothing stored") << QString() << QString() << false << "00:30";
        QTest::newRow("lower-case true") << "true"
                                         << "01:40" << true << "01:40";
        // A word other than true switches the feature off, yet the stored interval is still shown,
        // in a disabled box.
        QTest::newRow("other word") << "maybe"
                                    << "01:40" << false << "01:40";
        // 00:35 is not in the box's list, so the text stays at the 02:00 set before loading.
        QTest::newRow("interval not offered") << "TRUE"
                                              << "00:35" << true << "02:00";
    }
    void loading()
    {
        QFETCH(QString, enable);
        QFETCH(QString, timer);
        QFETCH(bool, on);
        QFETCH(QString, shown);
        PageRig rig;
        rig.ui().timerComboBox->setCurrentText("02:00"); // where the last visit left it
        QMap<QString, QString> stored;
        if (!enable.isEmpty())
            stored = {{"EnableAutoAdvance", enable}, {"AutoAdvanceTimer", timer}};
        QVERIFY(rig.store->saveSelectedQuestions({}, stored));
        rig.show();
        QCOMPARE(rig.ui().autoAdvance->isChecked(), on);
        QCOMPARE(rig.ui().timerComboBox->isEnabled(), on);
        QCOMPARE(rig.ui().timerComboBox->currentText(), shown);
        QCOMPARE(rig.ui().timerComboBox->count(), 24);
        QCOMPARE(rig.ui().availableList->count(), 82);
        QCOMPARE(rig.ui().availableList->item(0)->text(), QString("Age"));
        // The item's key is the question's ROWID in the bank; deleting() finds Age under the same
        // 1.
        QCOMPARE(rig.ui().availableList->item(0)->data(DemographicsPage::keyRole).toString(), QString("1"));

        // Deleting asks first.
        MessageBoxAnswerer answerer({"Cancel"});
        rig.select(rig.ui().availableList, {"Age"});
        rig.ui().deleteButton->click();
        // seen holds one text per message box: window title, text and informative text, joined by
        // bars.
        QCOMPARE(answerer.seen.value(0),
                 QString("Ballotix Vintaro|Are you sure you want to delete?|Questions that "
                         "are deleted will be permanently removed from Ballotix Vintaro."));
        QCOMPARE(rig.ui().availableList->count(), 82);
    }

    void lists()
    {
        PageRig rig;
        rig.show();
        QVERIFY(!rig.ui().rightToolButton->isEnabled());
        rig.select(rig.ui().availableList, {"Gender", "Age", "Major"});
        QVERIFY(rig.ui().rightToolButton->isEnabled());
        rig.ui().rightToolButton->click();
        QCOMPARE(texts(rig.ui().selectedList).size(), 3);
        QCOMPARE(rig.ui().availableList->count(), 79);
        saveScreenshot(*rig.dialog, "demographicspage-selected");

        {
            MessageBoxAnswerer no({"No"});
            rig.select(rig.ui().selectedList, {"Age"});
            rig.ui().leftToolButton->click();
            QVERIFY(no.seen.value(0).contains("Removing questions from your Selected Question list"));
            QCOMPARE(rig.ui().selectedList->count(), 3);
        }
        {
            MessageBoxAnswerer yes({"Yes"});
            rig.select(rig.ui().selectedList, {"Age"});
            rig.ui().leftToolButton->click();
            QCOMPARE(rig.ui().selectedList->count(), 2);
            // A question taken off the list returns to its sorted place, so Age is first again.
            QCOMPARE(rig.ui().availableList->item(0)->text(), QString("Age"));
            QVERIFY(!rig.ui().leftToolButton->isEnabled());
        }

        // Up on the first and down on the last row change nothing.
        const QStringList order = texts(rig.ui().selectedList);
        rig.ui().selectedList->setCurrentRow(0);
        rig.ui().moveUpButton->click();
        rig.ui().selectedList->setCurrentRow(1);
        rig.ui().moveDownButton->click();
        QCOMPARE(texts(rig.ui().selectedList), order);
        // Row 1 is still current after the move down that changed nothing, so this moves the
        // second question above the first.
        rig.ui().moveUpButton->click();
        const QStringList swapped{order.at(1), order.at(0)};
        QCOMPARE(texts(rig.ui().selectedList), swapped);

        QVERIFY(rig.save());
        QCOMPARE(rig.courseList(), swapped);
        rig.show();
        QCOMPARE(texts(rig.ui().selectedList), swapped);
        rig.dialog->tabWidget()->setCurrentIndex(0);
        rig.dialog->tabWidget()->setCurrentIndex(rig.dialog->tabWidget()->indexOf(rig.page));
        // Still 1 after two displays and a change of tab, so the adjustment must not run again
        // each time the page appears.
        QCOMPARE(rig.page->adjustCount(), 1);
        QCOMPARE(rig.dialog->tabWidget()->indexOf(rig.page), rig.dialog->tabWidget()->count() - 1);
    }

    void newAndEdit()
    {
        PageRig rig;
        rig.show();
        rig.create("Bicycle", false);
        rig.create("Zebra", true);
        QCOMPARE(rig.ui().availableList->item(2)->text(), QString("Bicycle")); // sorted in after Area
        QCOMPARE(texts(rig.ui().selectedList), QStringList{"Zebra"});

        // Several selected: the current one is edited; Save and Add moves it.
        rig.select(rig.ui().availableList, {"Area", "Bicycle"});
        // Bicycle was selected last and is therefore the current one. The editor's own
        // confirmation opens inside the click on addButton, while this handler is still running,
        // so confirm has to exist before editButton is clicked.
        whenShown<EditQuestion>([](EditQuestion *d) {
            QCOMPARE(d->form().title->text(), QString("Bicycle"));
            d->form().b->setText("No");
            addButton(d)->click();
        });
        {
            MessageBoxAnswerer confirm({"Save and Add to List"});
            rig.ui().editButton->click();
            QVERIFY(confirm.seen.value(0).contains("add to your selected question list"));
        }
        QCOMPARE(texts(rig.ui().selectedList), (QStringList{"Zebra", "Bicycle"}));
        QVERIFY(!itemNamed(rig.ui().availableList, "Bicycle"));

        // Created then deleted: a deleted bank row.
        rig.create("Gone", false);
        rig.select(rig.ui().availableList, {"Gone"});
        {
            MessageBoxAnswerer answerer({"Delete"});
            rig.ui().deleteButton->click();
        }
        QVERIFY(!itemNamed(rig.ui().availableList, "Gone"));
        QVERIFY(rig.save());
        // Rows 1 to 82 are the shipped ones, so the new ones start at 83 in order of creation.
        // Gone was deleted before it was ever saved and is still stored, flagged TRUE.
        QCOMPARE(query(rig.bank(),
                       "SELECT ROWID || ':' || TITLE || ':' || CAPTION_B || ':' || DELETE_FLAG FROM "
                       "seedQuestions WHERE ROWID > 82"),
                 (QStringList{"83:Bicycle:No:FALSE", "84:Zebra::FALSE", "85:Gone::TRUE"}));
        QCOMPARE(rig.courseList(), (QStringList{"Zebra", "Bicycle"}));
        // The course list refers to bank ROWIDs, which the new questions get when they are
        // inserted. The bank therefore has to be written before the list.
        QCOMPARE(query(rig.database(), "SELECT SEEDID FROM demographicsPoll ORDER BY ROWID"),
                 (QStringList{"84", "83"}));
    }

    void deleting()
    {
        PageRig rig;
        rig.show();
        {
            // Nothing selected on the left: only the warning.
            MessageBoxAnswerer answerer;
            rig.select(rig.ui().selectedList, {});
            rig.ui().deleteButton->click();
            rig.ui().editButton->click();
            QCOMPARE(
                answerer.seen,
                (QStringList{"Ballotix Vintaro|No question selected.\t\t|Please select a question to be "
                             "deleted and try again.",
                             "Ballotix Vintaro|No question selected.\t\t|Please select a question to edit "
                             "and then try again."}));
        }
        // Ticked, then Cancel: still asks.
        QMessageBox *box = rig.page->deleteConfirmBox();
        // Answers the page's own confirmation box. The same object is shown each time, so the tick
        // is set on every call and not assumed from the showing before.
        auto answer = [box](bool tick, QMessageBox::StandardButton button) {
            whenShown<QMessageBox>([box, tick, button](QMessageBox *shown) {
                QCOMPARE(shown, box);
                box->checkBox()->setChecked(tick);
                box->button(button)->click();
            });
        };
        rig.select(rig.ui().availableList, {"Age"});
        answer(true, QMessageBox::Cancel);
        rig.ui().deleteButton->click();
        QVERIFY(itemNamed(rig.ui().availableList, "Age"));
        answer(true, QMessageBox::Ok);
        rig.ui().deleteButton->click();
        QVERIFY(!itemNamed(rig.ui().availableList, "Age"));
        {
            // Age was deleted with the tick and Ok, so Area goes without a question. If a box did
            // appear, Cancel would keep Area and the checks below would fail.
            MessageBoxAnswerer answerer({"Cancel"});
            rig.select(rig.ui().availableList, {"Area"});
            rig.ui().deleteButton->click();
            QVERIFY(answerer.seen.isEmpty());
            QVERIFY(!itemNamed(rig.ui().availableList, "Area"));
        }
        QVERIFY(rig.save());
        // The choice is kept with the course, while the deletions are flags in the bank: rows 1
        // and 2, Age and Area, stay in the table.
        QCOMPARE(query(rig.database(),
                       "SELECT Value FROM demographicsSettings WHERE NAME = 'DoNotAskMeForDelete'"),
                 QStringList{"TRUE"});
        QCOMPARE(query(rig.bank(), "SELECT ROWID FROM seedQuestions WHERE DELETE_FLAG = 'TRUE'"),
                 (QStringList{"1", "2"}));
    }

    void pendingChangesDropped_data()
    {
        QTest::addColumn<bool>("languageChange");
        QTest::newRow("cancel") << false;
        QTest::newRow("language change") << true;
    }
    void pendingChangesDropped()
    {
        QFETCH(bool, languageChange);
        PageRig rig;
        rig.show();
        rig.create("Pending", true);
        rig.select(rig.ui().availableList, {"Age"});
        rig.ui().rightToolButton->click();
        if (languageChange) {
            // The event goes straight to the page, which must return to the stored state while the
            // dialog stays open; after Cancel the dialog has to be shown again first.
            QEvent change(QEvent::LanguageChange);
            QApplication::sendEvent(rig.page, &change);
        } else {
            rig.dialog->cancelButton()->click();
            rig.show();
        }
        QVERIFY(rig.ui().selectedList->count() == 0);
        QVERIFY(rig.save());
        QCOMPARE(query(rig.bank(), "SELECT COUNT(*) FROM seedQuestions"), QStringList{"82"});
        QVERIFY(rig.courseList().isEmpty());
    }

    // A store failure keeps the dialog open with the changes and writes
    // neither the bank nor the course list.
    void storeFailure()
    {
        PageRig rig;
        rig.show();
        rig.create("New one", true);
        rig.select(rig.ui().availableList, {"Age"});
        rig.ui().rightToolButton->click();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fail");
            db.setDatabaseName(rig.bank());
            QVERIFY(db.open());
            // The trigger goes in after the page has loaded, so nothing fails until the save
            // inserts New one. RAISE(ABORT) undoes that insert and returns an error to the store.
            QSqlQuery(db).exec("CREATE TRIGGER refuse BEFORE INSERT ON seedQuestions BEGIN SELECT "
                               "RAISE(ABORT, 'injected'); END");
        }
        QSqlDatabase::removeDatabase("fail");
        MessageBoxAnswerer answerer;
        QVERIFY(!rig.save());
        QCOMPARE(answerer.seen,
                 QStringList{"Error writing to disk|The demographic questions could not be saved.|"});
        QVERIFY(rig.dialog->isVisible());
        QCOMPARE(texts(rig.ui().selectedList), (QStringList{"New one", "Age"}));
        QCOMPARE(query(rig.bank(), "SELECT COUNT(*) FROM seedQuestions"), QStringList{"82"});
        QVERIFY(rig.courseList().isEmpty());
    }

    void editorButtons_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("blank title") << "   " << QStringList{"Yes"} << false;
        QTest::newRow("no answer") << "Pets" << QStringList{" ", "", ""} << false;
        // The one answer may stand in E with A to D empty.
        QTest::newRow("one answer, E") << "Pets" << QStringList{"", "", "", "", "Cat"} << true;
    }
    void editorButtons()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, answers);
        QFETCH(bool, enabled);
        CreateQuestion d({}, {}, true);
        QVERIFY(!saveButton(&d)->isEnabled());
        d.form().title->setText(title);
        QLineEdit *fields[] = {d.form().a, d.form().b, d.form().c, d.form().d, d.form().e};
        for (int i = 0; i < answers.size(); ++i)
            fields[i]->setText(answers.at(i));
        QCOMPARE(saveButton(&d)->isEnabled(), enabled);
        QCOMPARE(addButton(&d)->isEnabled(), enabled);
    }

    void editorLimits()
    {
        CreateQuestion d({}, {}, true);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClicks(d.form().title, QString(31, 'T'));
        QCOMPARE(d.form().title->text().size(), 30);
        QCOMPARE(d.form().titleCountDown->text(), QString("0"));
        QTest::keyClicks(d.form().c, QString(81, 'c'));
        QCOMPARE(d.form().c->text().size(), 80);
        // Entering another answer shows its count.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        // The answers share one counter, which follows the answer last entered or changed: C is
        // full, while A is still empty and has all 80 left.
        QApplication::sendEvent(d.form().a, &focusIn);
        QCOMPARE(d.form().answerCountDown->text(), QString("80"));

        // Red at 5 left, black at 6.
        d.form().b->setText(QString(75, 'b'));
        QCOMPARE(d.form().answerCountDown->styleSheet(), QString("color: red"));
        d.form().b->setText(QString(74, 'b'));
        QCOMPARE(d.form().answerCountDown->styleSheet(), QString("color: black"));
        QCOMPARE(d.form().answerCountDown->text(), QString("6"));

        PlainTextEditWithCharLimit *q = d.form().qPlainTextEdit;
        q->setPlainText(QString(300, 'q'));
        q->setFocus();
        q->moveCursor(QTextCursor::End);
        // At 300 characters the field swallows all four keys: had Left worked, Delete would have
        // removed the last q. Backspace still gets through.
        for (Qt::Key key : {Qt::Key_X, Qt::Key_Left, Qt::Key_Delete, Qt::Key_Return})
            QTest::keyClick(q, key);
        QCOMPARE(q->toPlainText(), QString(300, 'q'));
        QCOMPARE(q->textCursor().position(), 300);
        QTest::keyClick(q, Qt::Key_Backspace);
        QCOMPARE(q->toPlainText().size(), 299);
        QCOMPARE(d.form().qCountDown->text(), QString("1"));
        QCOMPARE(d.form().qCountDown->styleSheet(), QString("color: red"));
        // A paste beyond the limit leaves the text as it was.
        QApplication::clipboard()->setText("pasted");
        // 299 characters and the 6 of the clipboard would make 305, over 300. The paste is refused
        // as a whole, not cut to the one character that would fit.
        q->paste();
        QCOMPARE(q->toPlainText(), QString(299, 'q'));
        saveScreenshot(d, "createquestion-limits");
    }

    void duplicates_data()
    {
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("warned");
        QTest::newRow("new") << QStringList{"Age"} << QStringList() << "Pets" << false;
        // Titles are compared without regard to case and, in the next row, to blanks round them.
        QTest::newRow("case") << QStringList{"Age"} << QStringList() << "AGE" << true;
        QTest::newRow("blanks") << QStringList{"Age"} << QStringList() << "  Age " << true;
        QTest::newRow("deleted") << QStringList{"Age"} << QStringList{"Age"} << "Age" << false;
        // A deletion takes away one occurrence, not the title: two Age less one deleted leaves one
        // that still clashes.
        QTest::newRow("deleted, kept by another")
            << QStringList{"Age", "Age"} << QStringList{"Age"} << "age" << true;
    }
    void duplicates()
    {
        QFETCH(QStringList, known);
        QFETCH(QStringList, deleted);
        QFETCH(QString, title);
        QFETCH(bool, warned);
        CreateQuestion d(known, deleted, true);
        fill(&d, title, "Yes");
        MessageBoxAnswerer answerer({"Cancel"});
        saveButton(&d)->click();
        QCOMPARE(!answerer.seen.isEmpty(), warned);
        // Cancel in the warning goes back to the editor without closing it, so the result is still
        // the 0 that a QDialog starts with.
        QCOMPARE(d.result(), warned ? 0 : int(QDialog::Accepted));
        if (warned) {
            QVERIFY(answerer.seen.at(0).startsWith(
                "Ballotix Vintaro|This question title is already being used."));
        } else {
            QCOMPARE(d.getQuestion().title, title.trimmed());
            QVERIFY(d.isSaveOnly() && !d.isSaveAndAdd());
        }
    }

    void cancelling()
    {
        {
            CreateQuestion empty({}, {}, true);
            MessageBoxAnswerer answerer;
            cancelButton(&empty)->click();
            QVERIFY(answerer.seen.isEmpty());
            QCOMPARE(empty.result(), int(QDialog::Rejected));
        }
        CreateQuestion d({}, {}, true);
        d.show();
        fill(&d, "Pets", QString());
        // A title and a description without an answer could not be saved, but they still count as
        // changes worth asking about.
        d.form().qPlainTextEdit->setPlainText("Which?");
        {
            MessageBoxAnswerer answerer({"Don't Cancel"});
            cancelButton(&d)->click();
            QCOMPARE(answerer.seen.value(0), QString("Ballotix Vintaro|Are you sure you want to cancel? Your "
                                                     "changes will be lost if you don't save them.|"));
        }
        QVERIFY(d.isVisible());
        QCOMPARE(d.form().title->text(), QString("Pets"));
        QCOMPARE(d.form().qPlainTextEdit->toPlainText(), QString("Which?"));
        MessageBoxAnswerer answerer({"Cancel"});
        cancelButton(&d)->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void editing()
    {
        const DemographicsQuestion age =
            DemographicsFixture::question("1", "Age", {"14-18", "19-24", "25-40", "41-60", "61+"});
        {
            // Unchanged: saved without a question.
            EditQuestion d(age, {"Age", "Area"}, {});
            MessageBoxAnswerer answerer;
            saveButton(&d)->click();
            QVERIFY(answerer.seen.isEmpty());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            // The id has to survive the editor, since it ties the edited question to its bank row.
            QCOMPARE(d.getQuestion().seedId, QString("1"));
        }
        {
            // A case-only change meets the duplicate warning, then the confirmation.
            EditQuestion d(age, {"Age", "Area"}, {});
            // Age is among the known titles as the question's own, and left unchanged it passes
            // without a warning; a new spelling of it goes through the duplicate check.
            d.form().title->setText("AGE");
            MessageBoxAnswerer answerer({"Save", "Save"});
            saveButton(&d)->click();
            QCOMPARE(answerer.seen.size(), 2);
            QVERIFY(answerer.seen.at(0).contains("already being used"));
            QVERIFY(answerer.seen.at(1).contains("Are you sure you want to save this question?"));
            QCOMPARE(d.getQuestion().title, QString("AGE"));
        }
        {
            EditQuestion d(age, {"Age"}, {});
            // Emptying an answer is a change, so the add button asks too, in words of its own.
            // Cancel leaves the question unaccepted with result 0.
            d.form().e->setText("");
            MessageBoxAnswerer answerer({"Cancel"});
            addButton(&d)->click();
            QVERIFY(answerer.seen.value(0).contains("add to your selected question list"));
            QCOMPARE(d.result(), 0);
        }
        const DemographicsQuestion longTitle =
            DemographicsFixture::question("7", QString(32, 'L'), {"Yes", "No"});
        // The limit of 30 holds for typing and does not cut a stored title: all 32 characters are
        // shown, and 30 less 32 gives -2.
        EditQuestion d(longTitle, {}, {});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.form().title->text(), QString(32, 'L'));
        QCOMPARE(d.form().titleCountDown->text(), QString("-2"));
        QCOMPARE(d.form().titleCountDown->styleSheet(), QString("color: red"));
        QCOMPARE(d.windowTitle(), QString("Demographics Question Editor"));
        saveScreenshot(d, "editquestion-long-title");
    }

    void viewer_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("shown");
        // The letter comes from the caption's place, so skipping the empty C still leaves Four as
        // D.
        QTest::newRow("A, B and D") << "Pick" << QStringList{"One", "Two", "", "Four", ""}
                                    << "Pick\n\nA)\tOne\nB)\tTwo\nD)\tFour\n";
        // The two line breaks after the description are there even when it is empty.
        QTest::newRow("no description") << "" << QStringList{"Yes"} << "\n\nA)\tYes\n";
        QTest::newRow("no captions") << "Only" << QStringList() << "Only\n\n";
        QTest::newRow("untrimmed") << "Q" << QStringList{" a ", "", "", "", "e "} << "Q\n\nA)\t a \nE)\te \n";
    }
    void viewer()
    {
        QFETCH(QString, description);
        QFETCH(QStringList, captions);
        QFETCH(QString, shown);
        DemographicsQuestion q = DemographicsFixture::question("1", "Title", captions);
        q.description = description;
        QuestionViewer viewer(q);
        QCOMPARE(viewer.view()->toPlainText(), shown);
        QCOMPARE(viewer.windowTitle(), QString("Question Viewer"));
        QCOMPARE(viewer.size(), QSize(673, 419));
        if (QTest::currentDataTag() == QLatin1String("A, B and D")) {
            viewer.show();
            QVERIFY(QTest::qWaitForWindowExposed(&viewer));
            saveScreenshot(viewer, "questionviewer");
        }
    }

    // The page opens the viewer for a double-clicked question.
    void previewFromPage()
    {
        PageRig rig;
        rig.show();
        QString seen;
        // The text is taken inside the handler, while the viewer is open. Closing it there lets
        // previewAvailableQuestion return.
        whenShown<QuestionViewer>([&seen](QuestionViewer *v) {
            seen = v->view()->toPlainText();
            v->close();
        });
        rig.page->previewAvailableQuestion(rig.ui().availableList->model()->index(0, 0));
        QVERIFY(seen.startsWith("What is your age?\n\nA)\t14-18\n"));
    }
};

QTEST_MAIN(TestDemographicsPage)
#include "tst_demographicspage.moc"
