// The institution-name field on a page with two line edits, searching the
// cloud peer through the real course resource: when a change searches, what
// the completer then offers, failed searches, and the lookup on save.
#include "cloud/cloudrig.h"
#include "cloud/course.h"
#include "cloud/credentials.h"
#include "lmssync/institutionid.h"
#include "support/cloudinstitutionsearch.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPointer>
#include <QStringListModel>
#include <QTcpServer>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// A settings page as the LMS page mixes the field in: two institution line
// edits, one InstitutionId for both.
class Page : public QWidget, public InstitutionId
{
public:
    // The two edits have in-class initialisers, so they already exist when this body runs. Each
    // connection captures its own edit by value, which is how institutionTextChanged learns which
    // of the two changed.
    explicit Page(IInstitutionSearch *search) : InstitutionId(search)
    {
        auto *layout = new QVBoxLayout(this);
        for (QLineEdit *edit : {first, second}) {
            layout->addWidget(edit);
            // textChanged, unlike textEdited, also fires for setText, so a name put in by the
            // completer takes the same path as typed keys. Tests that want a text the page has not
            // noticed must block the edit's signals.
            QObject::connect(edit, &QLineEdit::textChanged, this,
                             [this, edit](const QString &text) { edited(edit, text); });
        }
    }

    void edited(QLineEdit *edit, const QString &text)
    {
        m_institutionEdited = true;
        institutionTextChanged(edit, text);
    }

    // The page's save: a field not edited since the last save is searched
    // first, so that the lookup runs on the text shown.
    QUuid save(QLineEdit *edit, QString &name, bool &customPolicy)
    {
        // The flag stays false when text was set with signals blocked, and then the search runs
        // here, before the lookup. It is cleared again afterwards, so a second save without an
        // edit in between searches once more.
        if (!m_institutionEdited)
            edited(edit, edit->text());
        m_institutionEdited = false;
        name = edit->text().trimmed();
        // Both arguments are passed on by reference and the lookup may change them. Starting from
        // true means that a false seen by the caller can only have come from the lookup.
        customPolicy = true;
        return helperLookupInstitutionId(name, customPolicy);
    }

    QStringList offered() const
    {
        auto *model = qobject_cast<QStringListModel *>(m_completer->model());
        // The marker text makes a wrong kind of model fail the comparison; an empty list would
        // pass wherever a test expects no offers.
        return model ? model->stringList() : QStringList{QStringLiteral("<no string list>")};
    }

    QLineEdit *first = new QLineEdit(this);
    QLineEdit *second = new QLineEdit(this);
    using InstitutionId::m_completer;
    using InstitutionId::m_errResp;
    using InstitutionId::m_lastErrorCode;
    using InstitutionId::m_lastErrorDesc;
    using InstitutionId::m_lastSearch;
    using InstitutionId::m_lineEdit;
};

// In the order the peer's result is offered; tests pick by index, 0 for the college and 1 for the
// institute.
const QStringList northfield{"Northfield College", "Northfield Technical Institute"};

} // namespace

// One rig, account and search source serve the whole run, while each test makes its own Page, so
// the completer, last search and error state start fresh. Tests drive the page by key clicks, then
// compare what the peer received with what the completer holds.
class TestInstitutionId : public QObject
{
    Q_OBJECT

    CloudRig rig;
    // The order of these members matters: search holds plain pointers to course and credentials,
    // and both of those were given the rig's protocol. Destruction runs in reverse, so each goes
    // before what it points to.
    std::unique_ptr<Credentials> credentials;
    std::unique_ptr<Course> course;
    std::unique_ptr<CloudInstitutionSearch> search;

    // The searched texts as the peer received them, in order.
    QStringList searched() const
    {
        // Read from the request bodies, so this shows the text after any trimming on the way out:
        // typing "nor " appears here as a second "nor".
        QStringList texts;
        for (const CloudPeerRequest &r : rig.peer.requestsTo("POST", QStringLiteral("/sarvon/v1/search")))
            texts << r.json().value(QStringLiteral("value")).toString();
        return texts;
    }

    std::unique_ptr<Page> shownPage(IInstitutionSearch *with)
    {
        auto page = std::make_unique<Page>(with);
        page->show();
        page->activateWindow();
        // QLineEdit connects a completer's signals only while it has the focus, and focus needs an
        // active window. A platform that does not activate windows gets a warning here, to explain
        // a later failure in the popup tests.
        if (!QTest::qWaitForWindowActive(page.get()))
            qWarning("page not active: the completer's focus connections may be missing");
        page->first->setFocus();
        return page;
    }

    // Every cloud host of the NIMB settings at host instead of the peer.
    void pointServicesAt(const QString &host)
    {
        // The first-read state is reset and the file rewritten before the new ServerPath is made,
        // so that it is built on the changed hosts. Passing the peer's own host replaces it by
        // itself, which restores the normal settings.
        clsGlobalSettingsXml::resetFirstRead();
        WorkingFolder::writeGlobalConfig(
            QByteArray(rig.peer.globalConfig()).replace(rig.peer.host().toLatin1(), host.toLatin1()));
        rig.paths = std::make_unique<ServerPath>(nullptr);
    }

private slots:
    void initTestCase()
    {
        // The rig comes first because the peer and the protocol used below belong to it. The
        // credentials take the id and key of an account the peer has just added, so the searches
        // are sent as a user it knows.
        rig.setUp();
        const CloudPeer::Account &account =
            rig.peer.addAccount(QStringLiteral("ada@example.edu"), QStringLiteral("pw-ada"));
        credentials = std::make_unique<Credentials>(&rig.protocol);
        credentials->setUserId(account.userId);
        credentials->setSecKey(account.secKey);
        course = std::make_unique<Course>(&rig.protocol, false);
        search = std::make_unique<CloudInstitutionSearch>(course.get(), credentials.get());
    }

    void init()
    {
        // The peer outlives each test and each data row. Without this, requests would add up
        // across rows, and a scripted answer left unused by a failed test would be served to the
        // next one.
        rig.peer.requests.clear();
        rig.peer.clearScripts();
    }

    void typing_data()
    {
        // The rows with no expected search leave "offered" unchecked, since the edit then has no
        // completer at all. In the keys, \b is a Backspace.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QStringList>("offered");

        QTest::newRow("two characters") << "no" << QStringList{} << QStringList{};
        QTest::newRow("the third starts one") << "nor" << QStringList{"nor"} << northfield;
        QTest::newRow("a trailing space searches again") << "nor " << QStringList{"nor", "nor"} << northfield;
        QTest::newRow("every further character")
            << "north" << QStringList{"nor", "nort", "north"} << northfield;
        // Deleting passes through "no", "n" and the empty text, and retyping through "N" and "NO",
        // all below three characters. Only "nor" and "NOR" are long enough to be sent.
        QTest::newRow("a change of case only searches")
            << "nor\b\b\bNOR" << QStringList{"nor", "NOR"} << northfield;
        QTest::newRow("blanks do not count") << "   " << QStringList{} << QStringList{};
        // The length is taken after trimming: six characters typed, but two that count.
        QTest::newRow("padded two") << "  no  " << QStringList{} << QStringList{};
        // The first Backspace gives "lak", which searches again; the second gives "la", which is
        // too short. The model of the last search therefore stays.
        QTest::newRow("cut below three keeps the model")
            << "lake\b\b" << QStringList{"lak", "lake", "lak"} << QStringList{"Lakeside University"};
        QTest::newRow("nothing found: an empty completer") << "zzz" << QStringList{"zzz"} << QStringList{};
    }

    void typing()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, searches);
        QFETCH(QStringList, offered);

        auto page = shownPage(search.get());
        QTest::keyClicks(page->first, keys);
        // Compared directly after the keys, with no wait: a search has to be finished by the time
        // the text change that started it returns.
        QCOMPARE(searched(), searches);
        if (!searches.isEmpty()) {
            QCOMPARE(page->offered(), offered);
            QCOMPARE(page->first->completer(), page->m_completer);
            QCOMPARE(page->m_lastSearch, searches.last().trimmed());
            QVERIFY(!page->m_errResp.bErr);
        } else {
            QCOMPARE(page->first->completer(), nullptr);
        }
    }

    void keysDuringASearchStartNone()
    {
        auto page = shownPage(search.get());
        // The held answer keeps the first search waiting, and its empty list differs from what the
        // peer would find, so the names offered at the end can only come from the later search. It
        // applies once; the second search gets the normal answer.
        CloudPeer::Script held;
        held.held = true;
        held.times = 1;
        held.body = "{\"institutions\":[]}";
        rig.peer.script("POST", QStringLiteral("/sarvon/v1/search"), held);
        bool typed = false;
        QMetaObject::Connection typing =
            connect(&rig.peer.server, &LoopbackHttpServer::requestSeen, this, [&] {
                // Set before the keys are typed, so that a request wrongly started by them would
                // not type again from inside this handler. It would still show up in the list of
                // searches.
                if (typed)
                    return;
                typed = true;
                QTest::keyClicks(page->first, QStringLiteral("th"));
                // Released only after "th" is in the field; an earlier release could end the
                // search before the keys arrive.
                rig.peer.server.releaseHeld();
            });
        QTest::keyClicks(page->first, QStringLiteral("nor"));
        // The handler refers to locals of this test, so it must not stay connected to the peer's
        // server, which lives on.
        disconnect(typing);
        QVERIFY(typed);
        QCOMPARE(page->first->text(), QStringLiteral("north"));
        QCOMPARE(searched(), (QStringList{"nor"}));
        // The first change after the reply searches again.
        QTest::keyClicks(page->first, QStringLiteral("f"));
        QCOMPARE(searched(), (QStringList{"nor", "northf"}));
        QCOMPARE(page->offered(), northfield);
    }

    void completerFollowsTheEdit()
    {
        auto page = shownPage(search.get());
        QTest::keyClicks(page->first, QStringLiteral("nor"));
        // One completer serves both edits, and a QCompleter has a single widget. Each search must
        // therefore attach it to the edit that changed and take it from the other, or picks would
        // land in the wrong field.
        QCOMPARE(page->m_completer->widget(), page->first);
        page->second->setFocus();
        QTest::keyClicks(page->second, QStringLiteral("lak"));
        QCOMPARE(page->m_lineEdit, page->second);
        QCOMPARE(page->second->completer(), page->m_completer);
        QCOMPARE(page->m_completer->widget(), page->second);
        QCOMPARE(page->first->completer(), nullptr);
        QCOMPARE(page->offered(), (QStringList{"Lakeside University"}));
        // Back to the first field: the completer comes along.
        page->first->setFocus();
        // The first field still holds "nor", so one key makes "nort" and exactly one more search.
        QTest::keyClicks(page->first, QStringLiteral("t"));
        QCOMPARE(page->m_completer->widget(), page->first);
        QCOMPARE(page->second->completer(), nullptr);
        QCOMPARE(searched(), (QStringList{"nor", "lak", "nort"}));
    }

    // The timer compares the trimmed text with the last search, ignoring case. That is stricter
    // than typing, where a change of case or a trailing space does search again.
    void timerCallbackSearchesChangedTextOnly()
    {
        auto page = shownPage(search.get());
        page->timerCallback(); // no line edit yet
        QTest::keyClicks(page->first, QStringLiteral("nor "));
        QCOMPARE(searched().size(), 2);
        page->timerCallback();
        QCOMPARE(searched().size(), 2);
        // The same text in another case is no change either.
        page->first->blockSignals(true);
        page->first->setText(QStringLiteral("  NOR"));
        page->timerCallback();
        QCOMPARE(searched().size(), 2);
        page->first->setText(QStringLiteral("lake"));
        page->first->blockSignals(false);
        page->timerCallback();
        QCOMPARE(searched(), (QStringList{"nor", "nor", "lake"}));
        QCOMPARE(page->offered(), (QStringList{"Lakeside University"}));
        QCOMPARE(page->m_lastSearch, QStringLiteral("lake"));
    }

    void pickedNameIsSearchedAndFoundOnSave()
    {
        auto page = shownPage(search.get());
        QTest::keyClicks(page->first, QStringLiteral("north"));
        QCOMPARE(page->offered(), northfield);
        QAbstractItemView *popup = page->m_completer->popup();
        QVERIFY(popup->isVisible());
        // Forgets the searches made by typing, so that the one below is the search for the picked
        // name.
        rig.peer.requests.clear();
        // The user picks the first name from the popup with the keyboard.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        QCOMPARE(page->first->text(), northfield.at(0));
        QCOMPARE(searched(), (QStringList{northfield.at(0)}));

        QString name;
        bool policy = true;
        // The pick changed the text and so set the edited flag. Save goes straight to the lookup,
        // which finds the id in the result of the search for the full name.
        QCOMPARE(page->save(page->first, name, policy), QUuid("6f1c2a9e-3b7d-4e5f-9a0b-1c2d3e4f5a6b"));
        QCOMPARE(name, northfield.at(0));
        QVERIFY(!policy);
        // Edited since the last save: no second search.
        QCOMPARE(searched().size(), 1);

        // A name the completer hands over by its signal is searched as well.
        emit page->m_completer->activated(northfield.at(1));
        QCOMPARE(page->first->text(), northfield.at(1));
        QCOMPARE(searched(), (QStringList{northfield.at(0), northfield.at(1)}));
        QCOMPARE(page->save(page->first, name, policy), QUuid("0b9e8d7c-6a5f-4e3d-8c2b-1a0f9e8d7c6b"));
        QVERIFY(policy);
    }

    void saveSearchesAFieldNotEdited()
    {
        auto page = shownPage(search.get());
        page->first->blockSignals(true);
        page->first->setText(QStringLiteral("lakeside university "));
        page->first->blockSignals(false);
        QString name;
        bool policy = true;
        QCOMPARE(page->save(page->first, name, policy), QUuid("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"));
        // The typed text was in lower case with a trailing space; the lookup ignores case and
        // hands back the name as the institution list spells it.
        QCOMPARE(name, QStringLiteral("Lakeside University"));
        QVERIFY(!policy);
        QCOMPARE(searched(), (QStringList{"lakeside university"}));
        // A name typed without a search result behind it has no id.
        page->first->blockSignals(true);
        page->first->setText(QStringLiteral("Atlantis"));
        page->first->blockSignals(false);
        // The search for this name finds nothing, so the id is null, the name stays as typed and
        // the policy keeps the true that save gave it.
        QCOMPARE(page->save(page->first, name, policy), QUuid());
        QCOMPARE(name, QStringLiteral("Atlantis"));
        QVERIFY(policy);
    }

    void failedSearch_data()
    {
        // The status is what the error record should hold: the HTTP code if the peer answered, or
        // -1 where the connection failed before any HTTP answer.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("status");

        QTest::newRow("peer 500") << "500" << 500;
        QTest::newRow("peer 400") << "400" << 400;
        QTest::newRow("connection refused") << "refused" << -1;
        QTest::newRow("untrusted certificate") << "untrusted" << -1;
    }

    void failedSearch()
    {
        QFETCH(QString, failure);
        QFETCH(int, status);

        auto page = shownPage(search.get());
        QTest::keyClicks(page->first, QStringLiteral("nor"));
        QCOMPARE(page->offered(), northfield);
        // A guarded pointer turns null when the model is deleted. It shows that a failed search
        // destroys the old list instead of only detaching it.
        QPointer<QAbstractItemModel> previous = page->m_completer->model();

        // Declared outside the branches because the impostor must still be listening when the key
        // is typed further down.
        LoopbackHttpServer impostor;
        QTcpServer closed;
        if (failure == "500" || failure == "400") {
            CloudPeer::Script answer;
            answer.status = failure.toInt();
            answer.times = 1;
            // The error reply also carries an institution. If the body were used despite the
            // status, "Stale" would be offered and the empty list expected below would not match.
            answer.body = R"({"error":{"code":2002,"desc":"Refused"},"institutions":[{"name":"Stale"}]})";
            rig.peer.script("POST", QStringLiteral("/sarvon/v1/search"), answer);
        } else if (failure == "refused") {
            // Listening for a moment yields a port that was free, and closing it leaves nobody
            // there, so the connection is refused. The port is read before close(), after which it
            // is 0.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const QString host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
            closed.close();
            pointServicesAt(host);
        } else {
            // Same names, a certificate the test CA did not sign: were the
            // check off, its institutions would be offered.
            impostor.setHandler([this](const LoopbackRequest &) {
                return LoopbackAnswer::ok(
                    QJsonDocument(QJsonObject{{"institutions", rig.peer.institutions}}).toJson(),
                    "application/json");
            });
            QVERIFY(impostor.startTls(rig.ca.selfSignedCertificate, rig.ca.selfSignedKey));
            pointServicesAt(impostor.hostAndPort());
        }
        QTest::keyClicks(page->first, QStringLiteral("t"));
        // Restored before the first check, because a failing QCOMPARE leaves the function at once
        // and would leave the later tests pointing at a dead host. The closing search of this test
        // needs the peer as well.
        pointServicesAt(rig.peer.host());

        QCOMPARE(page->offered(), QStringList{});
        QVERIFY(previous.isNull());
        QVERIFY(page->m_errResp.bErr);
        QCOMPARE(page->m_errResp.httpStatus, status);
        if (failure == "untrusted") {
            // The handshake ends before any HTTP is sent, so the impostor never receives the
            // searched text.
            QVERIFY(impostor.requests().isEmpty());
            // Refused for its certificate, not for want of a connection.
            QCOMPARE(page->m_errResp.errCode, int(QNetworkReply::SslHandshakeFailedError));
        }
        bool policy = true;
        QString name = QStringLiteral("Northfield College");
        // The name was in the result before the failure. A null id shows that the lookup does not
        // fall back on that older result.
        QCOMPARE(page->helperLookupInstitutionId(name, policy), QUuid());

        // The next search clears the flag and offers again.
        QTest::keyClicks(page->first, QStringLiteral("h"));
        QVERIFY(!page->m_errResp.bErr);
        QCOMPARE(page->offered(), northfield);
    }

    void withoutCloudSourceNothingIsSent()
    {
        CloudInstitutionSearch unregistered(nullptr, nullptr);
        // Two ways to have no source: a search object without course and credentials, and no
        // search object. The casts give the braced list a single element type.
        for (IInstitutionSearch *none :
             {static_cast<IInstitutionSearch *>(&unregistered), static_cast<IInstitutionSearch *>(nullptr)}) {
            auto page = shownPage(none);
            QTest::keyClicks(page->first, QStringLiteral("north"));
            // An empty completer is attached all the same, and no error is recorded, so having no
            // source is not treated as a failed search.
            QCOMPARE(page->offered(), QStringList{});
            QCOMPARE(page->first->completer(), page->m_completer);
            QVERIFY(!page->m_errResp.bErr);
            QString name = QStringLiteral("Northfield College");
            bool policy = true;
            QCOMPARE(page->save(page->first, name, policy), QUuid());
            QVERIFY(policy);
        }
        QVERIFY(rig.peer.requests.isEmpty());
    }

    void oneModelAliveAfterFiveSearches()
    {
        auto page = shownPage(search.get());
        QList<QPointer<QAbstractItemModel>> models;
        // The first item brings the text to three characters and each later one adds a key, so
        // five searches run and each puts in a new model.
        for (const char *keys : {"nor", "t", "h", "f", "i"}) {
            QTest::keyClicks(page->first, keys);
            models << QPointer<QAbstractItemModel>(page->m_completer->model());
        }
        QCOMPARE(searched().size(), 5);
        QCOMPARE(
            int(std::count_if(models.cbegin(), models.cend(), [](const auto &m) { return !m.isNull(); })), 1);
        QVERIFY(!models.last().isNull());
        // Counts by ownership as well: the current model is a child of the completer, and no
        // replaced one may remain beside it.
        QCOMPARE(page->m_completer->findChildren<QStringListModel *>().size(), 1);
    }

    void completerSettingsAfterASearch()
    {
        auto page = shownPage(search.get());
        QTest::keyClicks(page->first, QStringLiteral("nor"));
        // This mode shows the whole model without matching it against the text, so the popup lists
        // just what the search returned.
        QCOMPARE(page->m_completer->completionMode(), QCompleter::UnfilteredPopupCompletion);
        QCOMPARE(page->m_completer->caseSensitivity(), Qt::CaseInsensitive);
        QVERIFY(page->m_completer->wrapAround());
        QCOMPARE(page->m_completer->maxVisibleItems(), 100);
    }

    void wordListMode()
    {
        QDir().mkpath(QStringLiteral("Resources"));
        QFile words(QStringLiteral("Resources/wordlist.txt"));
        QVERIFY(words.open(QIODevice::WriteOnly));
        words.write("beta\nAlpha\n");
        words.close();
        auto page = shownPage(search.get());
        page->first->setFocus();
        // Set by hand because no text has changed yet, and changeMode takes no edit: it attaches
        // the completer to the one remembered here.
        page->m_lineEdit = page->first;
        ErrResp err;
        page->changeMode(3, QString(), err);
        // The words come in file order, one per line, with their case kept.
        QCOMPARE(page->offered(), (QStringList{"beta", "Alpha"}));
        QCOMPARE(page->m_completer->modelSorting(), QCompleter::CaseInsensitivelySortedModel);
        QCOMPARE(page->first->completer(), page->m_completer);
        QVERIFY(rig.peer.requests.isEmpty());
        QFile::remove(QStringLiteral("Resources/wordlist.txt"));
    }

    void parseResponse_data()
    {
        QTest::addColumn<QString>("reply");
        // Stands for the bErr of the request itself. The result is good only if the request did
        // not fail and the reply has no error value, so a clean body cannot hide a failed request.
        QTest::addColumn<bool>("failedBefore");
        QTest::addColumn<bool>("good");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("desc");

        QTest::newRow("error with code and desc")
            << R"({"error":{"code":401,"desc":"x"}})" << false << false << 401 << "x";
        QTest::newRow("no error") << R"({"id":"1"})" << false << true << 0 << "";
        QTest::newRow("no error, but the request failed") << R"({"id":"1"})" << true << false << 0 << "";
        QTest::newRow("error without code") << R"({"error":{"desc":"Bad"}})" << false << false << 0 << "Bad";
        // A code given as text is not converted: "401" in quotes reads as 0, yet the reply still
        // counts as an error.
        QTest::newRow("code not a number") << R"({"error":{"code":"401"}})" << false << false << 0 << "";
        QTest::newRow("error null") << R"({"error":null})" << false << true << 0 << "";
        QTest::newRow("error a text") << R"({"error":"oops"})" << false << false << 0 << "";
        // Text that is not JSON has no error value and so counts as good here; a failed request is
        // reported through the ErrResp instead.
        QTest::newRow("not JSON") << "<html>502</html>" << false << true << 0 << "";
        QTest::newRow("empty") << "" << false << true << 0 << "";
    }

    void parseResponse()
    {
        QFETCH(QString, reply);
        QFETCH(bool, failedBefore);
        QFETCH(bool, good);
        QFETCH(int, code);
        QFETCH(QString, desc);

        Page page(nullptr);
        // What an earlier reply left is replaced.
        page.parseResponse(QStringLiteral(R"({"error":{"code":7,"desc":"old"}})"), ErrResp());
        ErrResp err;
        err.bErr = failedBefore;
        QCOMPARE(page.parseResponse(reply, err), good);
        QCOMPARE(page.m_lastErrorCode, code);
        QCOMPARE(page.m_lastErrorDesc, desc);
    }
};

// Supplies main() with the application object that the widgets need. The moc output is included
// below it because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestInstitutionId)
#include "tst_institutionid.moc"
