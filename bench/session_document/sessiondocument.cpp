// Loading a session file of 300 remotes and 40 questions and asking every
// question-level accessor about every question, against one parse of the
// same file into a DOM document.

#include "sessions/clssession.h"
#include "support/besttime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace {

// Builds the XML of a meeting in memory, writes it once to a temporary course folder and times two
// readers of that file: a bare DOM parse, and a clsSession that is constructed and then asked
// about its questions. The answers are computed from remote and question number, so the tallies
// stored on a question agree with the votes listed under it. Both timed blocks feed a checksum
// that is printed at the end, which keeps their results in use.
constexpr int remotes = 300;
constexpr int questions = 40;
constexpr int runs = 7;

// Eight hex digits padded with zeros, in upper case after the '#': r = 10 gives "#001A000A". main
// later expects as many scored students as there are distinct IDs here.
QString remoteId(int r)
{
    return QStringLiteral("#%1").arg(0x1A0000 + r, 8, 16, QLatin1Char('0')).toUpper();
}

// A meeting as the exporter writes it: choice, numeric and short-answer
// questions in turn, every remote listed on every question.
QByteArray meeting()
{
    QDomDocument document;
    document.appendChild(
        document.createComment(QStringLiteral("**************** Naming Convention **********")));
    QDomElement root = document.createElement(QStringLiteral("ssn"));
    // The UUIDs differ from run to run but have a fixed length, so the file size stays comparable.
    root.setAttribute(QStringLiteral("suuid"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    root.setAttribute(QStringLiteral("perf"), QStringLiteral("-1"));
    root.setAttribute(QStringLiteral("part"), QStringLiteral("2"));
    root.setAttribute(QStringLiteral("minrep"), QStringLiteral("30"));
    root.setAttribute(QStringLiteral("MinPart_S"), QStringLiteral("at least 75% of the questions"));
    document.appendChild(root);
    const QStringList words = {"paris", "london", "rome", "berlin", "madrid"};
    for (int q = 1; q <= questions; ++q) {
        QDomElement p = document.createElement(QStringLiteral("p"));
        // Question 1 is NU, 2 is AN and 3 is MC; forty questions give 14 NU, 13 AN and 13 MC.
        const int kind = q % 3;
        p.setAttribute(QStringLiteral("qn"), QStringLiteral("Question %1").arg(q));
        p.setAttribute(QStringLiteral("idx"), q);
        p.setAttribute(QStringLiteral("qType"), kind == 0 ? "MC" : kind == 1 ? "NU" : "AN");
        p.setAttribute(QStringLiteral("sig"), kind == 1 ? "3" : "16");
        // Questions 10, 20, 30 and 40 are marked here, and their votes get a marker in place of
        // the answer further down. Question 7 alone is marked deleted, so isQuestionDeleted meets
        // both cases.
        p.setAttribute(QStringLiteral("isap"), q % 10 == 0 ? "Y" : "N");
        p.setAttribute(QStringLiteral("isDel"), q == 7 ? "Y" : "N");
        // The question number is padded to two digits and used as the minute: question 7 runs from
        // 10:07:00 to 10:07:30.
        p.setAttribute(QStringLiteral("strt"), QStringLiteral("10:%1:00").arg(q, 2, 10, QLatin1Char('0')));
        p.setAttribute(QStringLiteral("stp"), QStringLiteral("10:%1:30").arg(q, 2, 10, QLatin1Char('0')));
        p.setAttribute(QStringLiteral("quuid"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        p.setAttribute(QStringLiteral("anspt"), QStringLiteral("1"));
        p.setAttribute(QStringLiteral("anypt"), QStringLiteral("0.5"));
        // Depends only on r and the current question, so the tally loops and the vote loop can
        // call it separately and get the same answer. An empty string means no answer, as for r =
        // 8 on question 3, since 11 % 11 is 0. On that question r = 1 gives (7 + 3) % 5 = 0, hence
        // "A".
        auto answerOf = [&](int r) -> QString {
            if ((r + q) % 11 == 0)
                return QString();
            if (kind == 0)
                return QString(QLatin1Char(char('A' + (r * 7 + q) % 5)));
            if (kind == 1)
                return QString::number(3.14 + ((r + q) % 4) * 0.01);
            return words.at((r + q) % words.size());
        };
        if (kind == 0) {
            p.setAttribute(QStringLiteral("cans"), QStringLiteral("B"));
            for (int c = 0; c < 5; ++c) {
                int count = 0;
                // Unanswered remotes drop out by themselves, because an empty string equals none
                // of the letters.
                for (int r = 0; r < remotes; ++r)
                    count += answerOf(r) == QString(QLatin1Char(char('A' + c)));
                // Stored as count||points. The correct choice B gets 1.50, which is anspt 1 plus
                // anypt 0.5; the other choices get 0.50.
                p.setAttribute(QStringLiteral("resp_") + QLatin1Char(char('a' + c)),
                               QStringLiteral("%1||%2").arg(count).arg(c == 1 ? "1.50" : "0.50"));
            }
        } else {
            // The correct word is in upper case while the tally keys are lowered, so the
            // comparison below raises the key first. Without that, "paris" would be given 0.50
            // instead of 1.50.
            const QString correct = kind == 1 ? QStringLiteral("3.14") : QStringLiteral("PARIS");
            p.setAttribute(QStringLiteral("cans"), correct);
            QDomElement list = document.createElement(QStringLiteral("respLs"));
            // QMap iterates in key order, so the respR elements come out sorted, berlin before
            // london, whatever order the remotes answered in.
            QMap<QString, int> counts;
            for (int r = 0; r < remotes; ++r) {
                const QString a = answerOf(r);
                if (!a.isEmpty())
                    ++counts[a.toLower()];
            }
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                QDomElement item = document.createElement(QStringLiteral("respR"));
                item.setAttribute(QStringLiteral("respLS"), it.key());
                item.setAttribute(QStringLiteral("respS"), it.key());
                item.setAttribute(QStringLiteral("respCP"),
                                  QStringLiteral("%1||%2")
                                      .arg(it.value())
                                      .arg(it.key().toUpper() == correct ? "1.50" : "0.50"));
                list.appendChild(item);
            }
            p.appendChild(list);
        }
        // A remote without an answer still gets its element, with empty answer, score and time.
        // The file therefore holds 300 votes per question, 12,000 in total.
        for (int r = 0; r < remotes; ++r) {
            QDomElement v = document.createElement(QStringLiteral("v"));
            const QString a = answerOf(r);
            v.setAttribute(QStringLiteral("id"), remoteId(r));
            v.setAttribute(QStringLiteral("lto"),
                           r % 50 == 0 ? QStringLiteral("Student %1").arg(r) : QString());
            v.setAttribute(QStringLiteral("tscr"), QStringLiteral("12.5"));
            // On the marked questions the answer text is replaced by the marker, while the tallies
            // above still count the real answers. A missing answer stays empty and so remains
            // distinguishable.
            v.setAttribute(QStringLiteral("ans"), q % 10 == 0 && !a.isEmpty() ? QStringLiteral("%ap%") : a);
            v.setAttribute(QStringLiteral("scr"), a.isEmpty() ? QString() : QStringLiteral("0.50"));
            v.setAttribute(QStringLiteral("fanst"), a.isEmpty() ? QString() : QStringLiteral("12.25"));
            v.setAttribute(QStringLiteral("att"), a.isEmpty() ? QString() : QStringLiteral("1"));
            // Copies the value set above, marker included, so it has to come after "ans" is set.
            v.setAttribute(QStringLiteral("fans"), v.attribute(QStringLiteral("ans")));
            v.setAttribute(QStringLiteral("tm"), a.isEmpty() ? QString() : QStringLiteral("12.25"));
            p.appendChild(v);
        }
        root.appendChild(p);
    }
    return document.toString(1).toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QTemporaryDir course;
    QDir(course.path()).mkpath(QStringLiteral("SessionData"));
    const QString name = QStringLiteral("L1402031000.xml");
    const QString path = course.path() + QStringLiteral("/SessionData/") + name;
    {
        // The enclosing block closes the file before the timed readers open it.
        QFile file(path);
        const QByteArray bytes = meeting();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::printf("error: cannot write %s\n", qPrintable(path));
            return 1;
        }
        // As the gradebook meets them: files of meetings that are over.
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        std::printf("file_bytes: %lld\n", static_cast<long long>(bytes.size()));
    }

    int checksum = 0;
    // Reads the file anew in each repetition, so the baseline includes the disk read as well as
    // the parse. The root has one child per question, so a repetition adds 40 to the checksum.
    const double parseMs = bestMillisOf(runs, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QDomDocument document;
        document.setContent(file.readAll());
        checksum += document.documentElement().childNodes().size();
    });

    // Overwritten by each repetition, so load_ms comes from the last one, while documentMs is the
    // best. The two printed figures may belong to different repetitions.
    double loadMs = 0;
    const double documentMs = bestMillisOf(runs, [&] {
        QElapsedTimer load;
        load.start();
        // A new session per repetition, so nothing kept inside the object carries over to the
        // next. The load timer is read right after construction; the accessors and the destructor
        // count only towards documentMs.
        clsSession session(1, path, course.path(), name);
        loadMs = double(load.nsecsElapsed()) / 1e6;
        QStringList values;
        QStringList answers;
        QStringList order;
        bool anonymous = false;
        // Questions are numbered from 1, matching the idx attribute written by meeting().
        for (uint n = 1; n <= uint(questions); ++n) {
            checksum += session.getQuestionType(n).size();
            checksum += session.getQuestionTypeAndAnonymity(n, &anonymous).size() + anonymous;
            checksum += int(session.getQuestionUuid(n).isNull());
            checksum += session.getChartImage(n).size() + session.getDesktopImage(n).size();
            checksum += session.getCorrectAnswers(n).size();
            checksum += int(session.isQuestionDeleted(n));
            checksum += session.getSigCharacters(n);
            checksum += session.getQuestionCount();
            checksum += session.getFinalAnswers(n).size();
            session.getQuestionProperties(n, &values, &answers);
            checksum += values.size();
            // The list is shared by the whole loop, so it is emptied to give the call an empty one
            // for each question.
            order.clear();
            checksum += session.getResponseDistribution(n, &order).size();
        }
        // Checks that the votes were really scored. A mismatch prints a line but does not stop the
        // run or change the exit code.
        if (session.getNumberOfStudents() != remotes)
            std::printf("error: %d remotes scored\n", session.getNumberOfStudents());
    });

    std::printf("remotes: %d\nquestions: %d\n", remotes, questions);
    std::printf("parse_ms: %.2f\n", parseMs);
    std::printf("load_ms: %.2f\n", loadMs);
    std::printf("load_and_accessors_ms: %.2f\n", documentMs);
    std::printf("checksum: %d\n", checksum);
    // A ratio of 1.00 would mean that loading the session and asking all the questions costs no
    // more than one plain DOM parse.
    std::printf("ratio: %.2f (load and every question accessor ms over one parse ms)\n",
                documentMs / parseMs);
    return 0;
}
