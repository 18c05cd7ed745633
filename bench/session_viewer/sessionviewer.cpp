// The session viewer's edits on a meeting of 400 remotes and 60 questions
// (a typed correct answer, a points edit), each against one parse of the
// same file into a DOM document plus its atomic save; and the filling of a
// long-answer question with 300 responses against the same rows as plain
// table items.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "gradebook/sessionview/sessionviewwindow.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"
#include "support/besttime.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int remotes = 400;
constexpr int questions = 60;
// Must not exceed remotes if every listed response is to have a vote, since the votes are dealt
// out as r % longResponses.
constexpr int longResponses = 300;
constexpr int runs = 7;

// Zero-filled to eight upper-case hex digits: r = 399 gives #001A018F.
QString remoteId(int r)
{
    return QStringLiteral("#%1").arg(0x1A0000 + r, 8, 16, QLatin1Char('0')).toUpper();
}

// Choice questions, with one long-answer question of 300 responses last.
QByteArray meeting()
{
    // Built as plain text, with a comment ahead of the root element. The inserted values are
    // letters, digits, spaces and '#', so none needs XML escaping; a value with a quote or an
    // ampersand would.
    QString text = QStringLiteral("<!--**************** Naming Convention **********-->\n"
                                  "<ssn ssnn=\"Bench\" perf=\"0\" part=\"2\" minrep=\"30\" spp=\"false\">\n");
    for (int q = 1; q <= questions; ++q) {
        const bool longAnswer = q == questions;
        // %1 stands twice, so the one arg(q) fills both qn and idx. The long-answer question has
        // an empty cans and gets no resp_ attributes.
        text +=
            QStringLiteral(" <p qn=\"Question %1\" idx=\"%1\" qType=\"%2\" sig=\"1\" isap=\"N\" isDel=\"N\" "
                           "cans=\"%3\" anspt=\"1\" anypt=\"0.5\"")
                .arg(q)
                .arg(longAnswer ? "LA" : "MC")
                .arg(longAnswer ? "" : "B");
        // Counts with the same formula that picks the letters further down, so the resp_ totals
        // agree with the votes; change both together. Since 7 and 5 share no factor, 400 remotes
        // spread evenly, 80 to a letter.
        QVector<int> counts(5);
        for (int r = 0; r < remotes; ++r)
            ++counts[(r * 7 + q) % 5];
        if (!longAnswer) {
            for (int c = 0; c < 5; ++c)
                text += QStringLiteral(" resp_%1=\"%2||%3\"")
                            .arg(QChar('a' + c))
                            .arg(counts[c])
                            .arg(c == 1 ? "1.50" : "0.50");
        }
        text += QStringLiteral(">\n");
        if (longAnswer) {
            text += QStringLiteral("  <respLs>");
            // Each response is listed in lower case and as given. The counts cycle from 1 to 7:
            // response 6 gets 7 and response 7 gets 1 again.
            for (int a = 0; a < longResponses; ++a)
                text += QStringLiteral("<respR respLS=\"answer number %1\" respS=\"Answer number %1\" "
                                       "respCP=\"%2||0.50\"/>")
                            .arg(a)
                            .arg(1 + a % 7);
            text += QStringLiteral("</respLs>\n");
        }
        for (int r = 0; r < remotes; ++r) {
            // Remotes 300 to 399 wrap round to answers 0 to 99, so those answers have two votes
            // each and the other 200 have one.
            const QString answer = longAnswer ? QStringLiteral("Answer number %1").arg(r % longResponses)
                                              : QString(QChar('A' + (r * 7 + q) % 5));
            // The two-value arg fills the markers in one pass, with the answer going into both ans
            // and fans.
            text += QStringLiteral(
                        "  <v id=\"%1\" lto=\"\" tscr=\"12.5\" ans=\"%2\" scr=\"0.50\" fanst=\"12.25\" "
                        "att=\"1\" fans=\"%2\" tm=\"12.25\"/>\n")
                        .arg(remoteId(r), answer);
        }
        text += QStringLiteral(" </p>\n");
    }
    text += QStringLiteral("</ssn>\n");
    return text.toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen by the caller is kept. This must come before the QApplication, whose
    // constructor loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QTemporaryDir folder;
    // From here on relative paths, starting with Resources below, fall inside the temporary folder
    // and go away with it.
    QDir::setCurrent(folder.path());
    QDir().mkpath(QStringLiteral("Resources"));
    const QString course = folder.path() + QStringLiteral("/Course");
    QDir().mkpath(course + QStringLiteral("/SessionData"));
    const QString name = QStringLiteral("L1402031000.xml");
    const QString path = course + QStringLiteral("/SessionData/") + name;
    {
        // The block closes the file, and so flushes it, before the lectures are loaded from the
        // folder.
        QFile file(path);
        const QByteArray bytes = meeting();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::printf("error: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("file_bytes: %lld\n", static_cast<long long>(bytes.size()));
    }

    // The settings and the window are given pointers to the objects above them; as locals they are
    // destroyed in reverse order, the window first.
    BallotixVariables variables;
    BallotixSettings settings(&variables);
    settings.setCurrentCoursePath(course);
    clsLectures lectures(course);
    lectures.loadSessions(nullptr);
    SessionViewWindow window(nullptr, nullptr, nullptr, nullptr, &settings, nullptr, nullptr, nullptr,
                             &variables);
    // Index 0 is the one meeting written above.
    window.showSession(QStringLiteral("Bench"), &lectures, 0);
    window.show();
    Ui_SessionViewWindow &ui = window.form();

    int checksum = 0;
    // Works on the session file itself, but writes back what it parsed, so the meeting keeps its
    // content. Each successful commit adds 1 to the checksum.
    const double baselineMs = bestMillisOf(runs, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QDomDocument document;
        document.setContent(file.readAll());
        QSaveFile save(path);
        save.open(QIODevice::WriteOnly);
        const QByteArray bytes = document.toString(1).toUtf8();
        save.write(bytes);
        checksum += int(save.commit());
    });

    // Each run changes the answer, so that every run writes.
    int turn = 0;
    // The stored answer is B and the runs go D, C, D and so on, so the first run is a change as
    // well.
    const double typedMs = bestMillisOf(runs, [&] {
        const QString letter = (turn++ % 2) ? QStringLiteral("C") : QStringLiteral("D");
        // setText does not emit textEdited, so the window's handler is called directly with the
        // same letter, as typing would do.
        ui.correctAnswer->setText(letter);
        window.correctAnswerEdited(letter);
        checksum += ui.correctAnswer->text().size();
    });
    const double pointsMs = bestMillisOf(runs, [&] {
        // Fetched again in each run, so no item pointer is held across an edit that may rebuild
        // the rows. No handler is called here: setting the text of an item in a table makes the
        // table emit its change signals.
        QTableWidgetItem *points = ui.tableWidget->item(0, 5);
        points->setText((turn++ % 2) ? QStringLiteral("2.00") : QStringLiteral("3.00"));
        checksum += ui.tableWidget->rowCount();
    });

    // The question's rows again, as every load of it builds them.
    ui.listWidget->setCurrentRow(questions - 1);
    clsSession *session = lectures.sessions.first();
    // Timed up to the event loop's turn, which deletes the last rows' bars.
    const auto settle = [] {
        QCoreApplication::processEvents();
        // processEvents alone does not carry out deleteLater when no event loop is running, so
        // these events are sent explicitly; otherwise old widgets would pile up from run to run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Clears what the selection left behind, so the first timed run does not pay for it.
    settle();
    const double longLoadMs = bestMillisOf(runs, [&] {
        window.loadQuestionWindowData(session);
        settle();
        checksum += ui.tableWidget->rowCount();
    });
    QTableWidget plain;
    const double plainMs = bestMillisOf(runs, [&] {
        // Dropping to no rows deletes the previous run's items, which the table owns, so each run
        // pays for removal and refill of 301 * 6 = 1806 items.
        plain.setRowCount(0);
        plain.setColumnCount(6);
        plain.setRowCount(longResponses + 1);
        for (int r = 0; r <= longResponses; ++r) {
            for (int c = 0; c < 6; ++c)
                plain.setItem(r, c, new QTableWidgetItem(QString::number(r * 6 + c)));
        }
        settle();
        checksum += plain.rowCount();
    });

    std::printf("remotes: %d\nquestions: %d\n", remotes, questions);
    std::printf("parse_and_save_ms: %.2f\n", baselineMs);
    std::printf("typed_correct_answer_ms: %.2f\n", typedMs);
    std::printf("points_edit_ms: %.2f\n", pointsMs);
    // Below 1, the edit costs less than parsing and saving the whole file once.
    std::printf("ratio: %.2f (typed correct answer ms over parse and save ms)\n", typedMs / baselineMs);
    std::printf("ratio: %.2f (points edit ms over parse and save ms)\n", pointsMs / baselineMs);
    std::printf("long_answer_rows: %d\n", longResponses + 1);
    std::printf("long_answer_load_ms: %.2f\n", longLoadMs);
    std::printf("plain_items_ms: %.2f\n", plainMs);
    std::printf("ratio: %.2f (long-answer load ms over plain table items ms)\n", longLoadMs / plainMs);
    std::printf("checksum: %d\n", checksum);
    return 0;
}
