/*
 * Sets up a course on disk with three session files and screenshots, opens the session viewer on
 * it with a real Controller, and offers small readers and a check box click for the viewer's
 * table. The XML builders supply the file contents; ViewerRig writes them, loads them into one
 * clsLectures and passes that to the window when show is called. The table readers work on a plain
 * QTableWidget, such as the one ViewerRig::table() returns, and answer with a neutral value where
 * a cell is missing. The files have to be on disk before loadSessions runs.
 */
#pragma once

// A course with three session files for the session viewer, the viewer
// over them with a real Controller, and readers of what its table shows.

#include "core/ballotixsettings.h"
#include "gradebook/sessionview/sessionviewwindow.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/pollingfixture.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"
#include "support/testvotesource.h"

#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace viewerfixture {

// The screenshot names in ViewerRig repeat the base name L1309231102, so a change here has to be
// made there too.
const QString cloudSession = QStringLiteral("L1309231102.xml");
const QString localSession = QStringLiteral("L1310011415.xml");
const QString singleSession = QStringLiteral("L1311051030.xml");
const QString sessionUuid = QStringLiteral("{6f1c2b9e-3d4a-4e5f-8a7b-1c2d3e4f5a6b}");

// Repeats the digit n four times as the second group: n = 2 gives
// {0b9d2c4e-2222-4a2b-9c3d-0e1f2a3b4c5d}. n has to stay within 0 to 9, as 10 would put in ':' and
// the result would no longer be a UUID.
inline QString questionUuid(int n)
{
    return QStringLiteral("{0b9d2c4e-%1-4a2b-9c3d-0e1f2a3b4c5d}").arg(QString(4, QChar('0' + n)));
}

// A question of each type: 1 choice without a correct answer, 2 choice with
// B, 3 numeric without a cloud ID, 4 short answer stored in lower case, 5
// long answer with 12, 9, 2 and 2 votes, 6 long answer nobody answered, 7
// anonymous short answer, 8 deleted choice.
inline QByteArray cloudSessionXml()
{
    // In questions 1 to 4 the counts before "||" agree with the v elements: question 2 has two
    // votes for A, hence 2||0.50. The number after it is 1.50 for the answer in cans, anspt 1 plus
    // anypt 0.5, and 0.50 for the others. Question 5 has its 12, 9, 2 and 2 in respLs alone,
    // beside a single v element. The final arg fills the markers by rank, not by their number, so
    // the third argument goes to %4 and the last to %8; keep the arguments in that order.
    const QString q =
        QStringLiteral(
            " <p qn=\"Question 1\" idx=\"1\" qType=\"MC\" sig=\"1\" isap=\"N\" isDel=\"N\" quuid=\"%1\" "
            "cans=\"\" "
            "anspt=\"1\" anypt=\"0.5\" resp_a=\"1||0.50\" resp_b=\"1||0.50\" resp_c=\"1||0.50\" "
            "resp_d=\"0||0.50\" "
            "resp_e=\"0||0.50\">\n"
            "  <v id=\"#0000000A\" lto=\"\" ans=\"B\" tm=\"1\"/>\n"
            "  <v id=\"#0000000B\" lto=\"\" ans=\"A\" tm=\"2\"/>\n"
            "  <v id=\"#0000000C\" lto=\"\" ans=\"C\" tm=\"3\"/>\n"
            " </p>\n"
            " <p qn=\"Question 2\" idx=\"2\" qType=\"MC\" sig=\"1\" isap=\"N\" isDel=\"N\" quuid=\"%2\" "
            "cans=\"B\" "
            "anspt=\"1\" anypt=\"0.5\" resp_a=\"2||0.50\" resp_b=\"1||1.50\" resp_c=\"1||0.50\" "
            "resp_d=\"0||0.50\" "
            "resp_e=\"0||0.50\">\n"
            "  <v id=\"#0000000A\" lto=\"\" ans=\"B\" tm=\"1\"/>\n"
            "  <v id=\"#0000000B\" lto=\"\" ans=\"A\" tm=\"2\"/>\n"
            "  <v id=\"#0000000C\" lto=\"\" ans=\"C\" tm=\"3\"/>\n"
            "  <v id=\"#0000000D\" lto=\"\" ans=\"A\" tm=\"3\"/>\n"
            " </p>\n"
            " <p qn=\"Question 3\" idx=\"3\" qType=\"NU\" sig=\"3\" isap=\"N\" isDel=\"N\" cans=\"\" "
            "anspt=\"1\" "
            "anypt=\"0.5\">\n"
            "  <respLs><respR respLS=\"1.41\" respS=\"1.41\" respCP=\"1||0.50\"/>"
            "<respR respLS=\"2.71\" respS=\"2.71\" respCP=\"1||0.50\"/>"
            "<respR respLS=\"3.14\" respS=\"3.14\" respCP=\"2||0.50\"/></respLs>\n"
            "  <v id=\"#0000000A\" lto=\"\" ans=\"1.41421\" tm=\"1\"/>\n"
            "  <v id=\"#0000000B\" lto=\"\" ans=\"2.71828\" tm=\"2\"/>\n"
            "  <v id=\"#0000000C\" lto=\"\" ans=\"3.14159\" tm=\"3\"/>\n"
            "  <v id=\"#0000000D\" lto=\"\" ans=\"3.14159\" tm=\"3\"/>\n"
            " </p>\n"
            " <p qn=\"Question 4\" idx=\"4\" qType=\"AN\" sig=\"16\" isap=\"N\" isDel=\"N\" quuid=\"%4\" "
            "cans=\"paris\" anspt=\"1\" anypt=\"0.5\">\n"
            "  <cansLs><cansR cans=\"paris\"/></cansLs>\n"
            "  <respLs><respR respLS=\"london\" respS=\"London\" respCP=\"1||0.50\"/>"
            "<respR respLS=\"paris\" respS=\"paris\" respCP=\"2||1.50\"/></respLs>\n"
            "  <v id=\"#0000000A\" lto=\"\" ans=\"London\" tm=\"1\"/>\n"
            "  <v id=\"#0000000B\" lto=\"\" ans=\"paris\" tm=\"2\"/>\n"
            "  <v id=\"#0000000C\" lto=\"\" ans=\"Paris\" tm=\"3\"/>\n"
            " </p>\n"
            " <p qn=\"Question 5\" idx=\"5\" qType=\"LA\" isap=\"N\" isDel=\"N\" quuid=\"%5\" cans=\"\" "
            "anspt=\"1\" "
            "anypt=\"0.5\">\n"
            "  <respLs><respR respLS=\"blue sky\" respS=\"Blue sky\" respCP=\"12||0.50\"/>"
            "<respR respLS=\"green\" respS=\"green\" respCP=\"9||0.50\"/>"
            "<respR respLS=\"rose\" respS=\"Rose\" respCP=\"2||0.50\"/>"
            "<respR respLS=\"red\" respS=\"Red\" respCP=\"2||0.50\"/></respLs>\n"
            "  <v id=\"#0000000A\" lto=\"\" ans=\"Blue sky\" tm=\"1\"/>\n"
            " </p>\n"
            " <p qn=\"Question 6\" idx=\"6\" qType=\"LA\" isap=\"N\" isDel=\"N\" cans=\"\" anspt=\"1\" "
            "anypt=\"0.5\">\n"
            " </p>\n"
            " <p qn=\"Question 7\" idx=\"7\" qType=\"AN\" sig=\"16\" isap=\"Y\" isDel=\"N\" quuid=\"%7\" "
            "cans=\"\" "
            "anspt=\"1\" anypt=\"0.5\">\n"
            "  <respLs><respR respLS=\"yes\" respS=\"yes\" respCP=\"2||0.50\"/></respLs>\n"
            "  <v id=\"#0000000A\" lto=\"\" ans=\"%ap%\" tm=\"1\"/>\n"
            "  <v id=\"#0000000B\" lto=\"\" ans=\"%ap%\" tm=\"2\"/>\n"
            " </p>\n"
            " <p qn=\"Question 8\" idx=\"8\" qType=\"MC\" sig=\"1\" isap=\"N\" isDel=\"Y\" quuid=\"%8\" "
            "cans=\"\" "
            "anspt=\"1\" anypt=\"0.5\" resp_a=\"1||0.50\">\n"
            "  <v id=\"#0000000A\" lto=\"\" ans=\"A\" tm=\"1\"/>\n"
            " </p>\n")
            .arg(questionUuid(1), questionUuid(2), questionUuid(4), questionUuid(5), questionUuid(7),
                 questionUuid(8));
    // The questions already hold their own UUIDs and are joined on after arg has filled the
    // header, so their %ap% marks do not pass through this arg.
    return (QStringLiteral(
                "<ssn ssnn=\"Week 3\" suuid=\"%1\" perf=\"0\" part=\"0\" minrep=\"1\" spp=\"false\">\n")
                .arg(sessionUuid) +
            q + QStringLiteral("</ssn>\n"))
        .toUtf8();
}

// Not run on the cloud service: a choice question and a deleted one.
inline QByteArray localSessionXml()
{
    // The ssn element has no suuid. The deleted question does carry a quuid, written without the
    // braces that questionUuid puts round its own, while the first question has none.
    return QByteArrayLiteral(
        "<ssn ssnn=\"Lab\" perf=\"0\" part=\"0\" minrep=\"1\" spp=\"false\">\n"
        " <p qn=\"First\" idx=\"1\" qType=\"MC\" sig=\"1\" isDel=\"N\" cans=\"A\" anspt=\"1\" anypt=\"0.5\" "
        "resp_a=\"1||1.50\" resp_b=\"0||0.50\">\n"
        "  <v id=\"#0000000A\" lto=\"\" ans=\"A\" tm=\"1\"/>\n"
        " </p>\n"
        " <p qn=\"Second\" idx=\"2\" qType=\"MC\" sig=\"1\" isDel=\"Y\" "
        "quuid=\"0b9d2c4e-9999-4a2b-9c3d-0e1f2a3b4c5d\" "
        "cans=\"\" anspt=\"1\" anypt=\"0.5\" resp_a=\"1||0.50\">\n"
        "  <v id=\"#0000000A\" lto=\"\" ans=\"A\" tm=\"1\"/>\n"
        " </p>\n"
        "</ssn>\n");
}

// One choice question with one vote, and neither suuid nor quuid: the case of a session with no
// second question to move to.
inline QByteArray singleSessionXml()
{
    return QByteArrayLiteral(
        "<ssn ssnn=\"Quiz\" perf=\"0\" part=\"0\" minrep=\"1\" spp=\"false\">\n"
        " <p qn=\"Only\" idx=\"1\" qType=\"MC\" sig=\"1\" isDel=\"N\" cans=\"\" anspt=\"1\" anypt=\"0.5\" "
        "resp_a=\"1||0.50\">\n"
        "  <v id=\"#0000000A\" lto=\"\" ans=\"A\" tm=\"1\"/>\n"
        " </p>\n"
        "</ssn>\n");
}

// Replaces the whole content of the file. The folder has to exist, since opening a QFile does not
// create it. A failed check marks the running test as failed but returns only from this helper, so
// the caller goes on.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// JPEG is lossy, so a test that reads the picture back has to allow for a slightly different
// colour.
inline void writeJpeg(const QString &path, QRgb colour)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY2(image.save(path, "JPG"), qPrintable(path));
}

// The course, the Controller with a cloud source when asked, the loaded
// sessions and the viewer; the sessions' screenshots are 1x1 pictures, that
// of the cloud session's question 2 a link out of the Images folder.
struct ViewerRig
{
    // The body runs after the members below are built, so the Controller and the cloud source
    // exist by then. The files are written first and loaded after that, since a session written
    // later would not be in lectures.
    explicit ViewerRig(bool withCloudSource = true)
    {
        course = folder.folder.filePath(QStringLiteral("Classes/Chem"));
        QDir().mkpath(course + QStringLiteral("/SessionData"));
        QDir().mkpath(course + QStringLiteral("/Images"));
        folder.settings->setCurrentCoursePath(course);
        writeBytes(sessionPath(cloudSession), cloudSessionXml());
        writeBytes(sessionPath(localSession), localSessionXml());
        writeBytes(sessionPath(singleSession), singleSessionXml());
        // The name is made of the session's base name, _Q and the question number. The colour
        // differs clearly from that of the linked picture, so a test can tell which of the two is
        // shown.
        writeJpeg(course + QStringLiteral("/Images/L1309231102_Q1.jpg"), qRgb(23, 151, 221));
        writeJpeg(folder.folder.filePath(QStringLiteral("outside.jpg")), qRgb(200, 0, 0));
        // The target lies at the top of the test folder, two levels above the course.
        QFile::link(folder.folder.filePath(QStringLiteral("outside.jpg")),
                    course + QStringLiteral("/Images/L1309231102_Q2.jpg"));
        if (withCloudSource)
            controller.addBaseInterface(&cloud);
        lectures = std::make_unique<clsLectures>(course);
        lectures->loadSessions(nullptr);
        // The window gets raw pointers to the settings, variables, actions and Controller. They
        // belong to members declared before it, which therefore outlive it.
        window =
            std::make_unique<SessionViewWindow>(nullptr, nullptr, &controller, nullptr, folder.settings.get(),
                                                nullptr, &actions, nullptr, folder.variables.get());
    }

    QString sessionPath(const QString &name) const { return course + QStringLiteral("/SessionData/") + name; }

    // Searches by file name, so a test does not depend on the order in which loadSessions puts the
    // sessions. The result is -1 for a name that was not loaded; show hands the result straight
    // on, so its name has to be one of the three written above.
    int indexOf(const QString &name) const
    {
        for (int i = 0; i < lectures->sessions.size(); ++i) {
            if (lectures->sessions.at(i)->fileName == name)
                return i;
        }
        return -1;
    }

    // Shows the session, then its question number n.
    void show(const QString &name, int n = 1)
    {
        window->showSession(QStringLiteral("Chem"), lectures.get(), indexOf(name));
        window->show();
        // Rows count from 0 and n from 1, so n = 2 selects row 1. This comes last, when the window
        // has been told whose questions to list.
        window->form().listWidget->setCurrentRow(n - 1);
    }

    // The session file as a new document reads it.
    std::unique_ptr<clsSession> reread(const QString &name) const
    {
        // Parses the file on disk again instead of using the object in lectures, so a test sees
        // what was saved and not what is only in memory.
        return std::make_unique<clsSession>(1, sessionPath(name), course, name);
    }

    // The window owns the table, so the pointer must not be kept beyond the life of the rig.
    QTableWidget *table() const { return window->form().tableWidget; }

    // Members are built in this order and destroyed in reverse. The actions need folder.variables,
    // the Controller needs folder.settings and the actions, and the window goes first at the end,
    // while what it points to still lives. Keep this order when adding members.
    PollingTestFolder folder;
    QString course;
    ActionList actions{folder.variables.get()};
    TestVoteSource cloud{Controller::CloudBase, nullptr};
    Controller controller{
        folder.settings.get(), nullptr, new SessionsParameters, nullptr, nullptr, &actions, nullptr};
    std::unique_ptr<clsLectures> lectures;
    std::unique_ptr<SessionViewWindow> window;
};

// A cell without an item gives an empty text, so entry r of the list is always row r.
inline QStringList column(QTableWidget *table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << (table->item(r, c) ? table->item(r, c)->text() : QString());
    return texts;
}

// Compares the whole text of column 1, case included, and returns the first match, or -1 if there
// is none.
inline int rowOf(QTableWidget *table, const QString &key)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 1) && table->item(r, 1)->text() == key)
            return r;
    }
    return -1;
}

// The key comes from the status tip of the item in column 0, not from its text. Unchecked rows
// leave no gap, so a position in this list is not a row number.
inline QStringList checkedKeys(QTableWidget *table)
{
    QStringList keys;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 0) && table->item(r, 0)->checkState() == Qt::Checked)
            keys << table->item(r, 0)->statusTip();
    }
    return keys;
}

// Null when column 2 of the row has no cell widget, or one of another type.
inline QGraphicsView *barOf(QTableWidget *table, int row)
{
    return qobject_cast<QGraphicsView *>(table->cellWidget(row, 2));
}

// The colour is the background brush of the bar's scene. A row without a bar gives an invalid
// QColor, which equals no valid colour in a comparison.
inline QColor barColour(QTableWidget *table, int row)
{
    QGraphicsView *view = barOf(table, row);
    return view && view->scene() ? view->scene()->backgroundBrush().color() : QColor();
}

// A click on the check box of the row, where the item delegate looks for it.
inline void clickCheck(QTableWidget *table, int row)
{
    QTableWidgetItem *item = table->item(row, 0);
    QVERIFY(item);
    // A row scrolled out of view has a rectangle outside the viewport, where the click would miss
    // it, so it is brought into view before the rectangle is taken.
    table->scrollToItem(item);
    QStyleOptionViewItem option;
    // The option describes the cell to the style as a delegate would. Without HasCheckIndicator
    // the style lays out no check box, and there would be no useful centre to click.
    option.initFrom(table->viewport());
    option.rect = table->visualItemRect(item);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = item->checkState();
    const QRect check = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
    // visualItemRect answers in viewport coordinates, so the click goes to the viewport and not to
    // the table around it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, check.center());
}

} // namespace viewerfixture
