// The cloud account store: "Resources/nimb_config.xml" and the password in
// the credential store, read back by the next log-in at the cloud peer.
#include "cloud/credentials.h"
#include "cloud/nimbconfigmanager.h"
#include "cloudrig.h"
#include "support/logcapture.h"
#include "support/memorycredentialstore.h"

#include <QDomDocument>
#include <QtTest>

namespace {

// Gives the tag names of the root's direct children in document order, duplicates included. Input
// that doesn't parse gives the one entry "<unparsable>", which can't be a tag name, so a broken
// file can't pass for a file without elements.
QStringList elementNames(const QByteArray &xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return {QStringLiteral("<unparsable>")};
    QStringList names;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

// Encodes the UTF-8 bytes, not the UTF-16 text: "pw" becomes "cHc=". This is the form in which the
// map's "pwd" entry carries a password, while the credential store holds the plain text.
QString b64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace

// Each test stores an account through one manager and then looks at the three places it can end
// up: the XML file, the credential store and the manager's own memory. Getters such as
// getClickerNimbInfo() answer from memory, getNodeValue() from the file and the store, so a test
// that plays "the next start" builds a second manager and uses getNodeValue(). The log-in tests
// also send requests to the rig's peer.
class TestNimbConfigManager : public QObject
{
    Q_OBJECT

    CloudRig rig;
    // Replaced before each test. No test hands it to a manager, yet the tests count on the manager
    // writing to and reading from it, so it has to exist before a manager is used.
    std::unique_ptr<MemoryCredentialStore> store;

    static QString file() { return NimbConfigManager::filePath(); }

private slots:
    // Runs once, so accounts added to the peer stay there for later tests and data rows. init()
    // clears the recorded requests but not the accounts.
    void initTestCase() { rig.setUp(); }

    // Qt Test calls this before each test function and before each data row, so a file or password
    // left by one row can't satisfy the next.
    void init()
    {
        store = std::make_unique<MemoryCredentialStore>();
        QFile::remove(file());
        rig.peer.requests.clear();
    }

    // Only the account's members reach the map and the file: never the
    // secret key, nor a member the file does not list.
    void loginReplyBecomesMapAndFile()
    {
        NimbConfigManager manager;
        // "middleName" is a boolean, to show what becomes of a listed member that isn't text.
        // "Zone" and "filler" share the value "k-1", so one search of the file covers both.
        const QString reply =
            QStringLiteral("{\"userid\":\"8d5e7c7a-2b1f-4c57-9e55-0e8a8f0d1c21\",\"firstName\":\"Zo\u00eb\","
                           "\"middleName\":false,\"active\":true,"
                           "\"seckey\":\"0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0\",\"Zone\":\"k-1\","
                           "\"filler\":\"k-1\"}");
        const QMap<QString, QString> map = manager.getConvertInfoToMAP(reply, QStringLiteral("p\u00e4ss"));
        // QMap sorts its keys, so the expected list is alphabetical and not in the order of the
        // reply. "pwd" comes from the second argument, not from the reply.
        QCOMPARE(map.keys(), (QStringList{"firstName", "middleName", "pwd", "userid"}));
        // The key stays and its value is empty: a JSON false doesn't turn into the text "false".
        QCOMPARE(map.value("middleName"), QString());
        QCOMPARE(map.value("pwd"), b64(QStringLiteral("p\u00e4ss")));

        manager.storeUserInfo(map);
        const QByteArray xml = readFile(file());
        // Pins the start of the file byte for byte: the declaration with single quotes, then the
        // root element on a line of its own.
        QVERIFY(xml.startsWith("<?xml version='1.0' encoding='UTF-8'?>\n<Config>\n"));
        // No password, no secret key, nothing unknown.
        QCOMPARE(elementNames(xml), (QStringList{"firstName", "middleName", "userid"}));
        // \xc3\xab is the UTF-8 form of the accented e. The leading newline and single space also
        // pin one element per line, indented by one.
        QVERIFY(xml.contains("\n <firstName>Zo\xc3\xab</firstName>"));
        QVERIFY(!xml.contains("k-1"));
        QVERIFY(!xml.contains("0f1e2d3c"));
        // The Base64 form is as readable as the password itself, so its absence is checked too.
        QVERIFY(!xml.contains(b64(QStringLiteral("p\u00e4ss")).toLatin1()));
        // The store keeps the password itself.
        QCOMPARE(store->entries.value(NimbConfigManager::credentialKey()), QStringLiteral("p\u00e4ss"));

        QString first, middle, last;
        manager.getClickerNimbInfo(first, middle, last);
        QCOMPARE(first, QStringLiteral("Zo\u00eb"));
        std::string email, password;
        // Returns the decoded password, although the map that was stored held it in Base64.
        manager.getUserInfo(email, password);
        QCOMPARE(QString::fromStdString(password), QStringLiteral("p\u00e4ss"));
    }

    // Replies that must not count as an account. An account needs both a user id and a secret key,
    // each of the right shape, so rows differ in which of these is absent or malformed.
    void repliesWithoutAccountGiveNothing_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("not JSON") << QStringLiteral("<html>down</html>");
        QTest::newRow("empty object") << QStringLiteral("{}");
        // Differs from the expected member in one capital letter, so this row also holds the
        // lookup to exact case.
        QTest::newRow("no userid") << QStringLiteral("{\"userId\":\"u\",\"email\":\"a@b\"}");
        // The object inside the array would have a "userid", but an array at the top level isn't
        // searched.
        QTest::newRow("array") << QStringLiteral("[{\"userid\":\"u\"}]");
        // A well-formed secret key for the rows below that test the user id, so that those rows
        // can fail on nothing but the user id.
        const QString key = QStringLiteral("\"seckey\":\"0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0\"");
        QTest::newRow("ids of another shape")
            << QStringLiteral("{\"userid\":12345,\"seckey\":[\"x\"],\"email\":\"a@b\",\"filler\":\"x\"}");
        QTest::newRow("no secret key")
            << QStringLiteral("{\"userid\":\"8d5e7c7a-2b1f-4c57-9e55-0e8a8f0d1c21\"}");
        QTest::newRow("user id no UUID") << QStringLiteral("{\"userid\":\"u-1\",%1}").arg(key);
        // QUuid itself parses an id in braces, so a check that relied on QUuid alone would accept
        // this row. The expected shape is the bare one with hyphens.
        QTest::newRow("braced user id")
            << QStringLiteral("{\"userid\":\"{8d5e7c7a-2b1f-4c57-9e55-0e8a8f0d1c21}\",%1}").arg(key);
    }

    void repliesWithoutAccountGiveNothing()
    {
        QFETCH(QString, reply);
        NimbConfigManager manager;
        const QMap<QString, QString> map = manager.getConvertInfoToMAP(reply, QStringLiteral("pw"));
        QVERIFY(map.isEmpty());
        // Callers pass the map on without looking at it, so an empty one has to be harmless here:
        // no file is created and no store entry is made.
        manager.storeUserInfo(map);
        QVERIFY(!manager.settFileExists());
        QVERIFY(store->entries.isEmpty());
    }

    void emptyMapLeavesTheFile()
    {
        // The declaration uses double quotes where the manager writes single ones. Even a rewrite
        // with the same elements would therefore change the bytes and be noticed below.
        writeFile(file(),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config>\n <email>a@b</email>\n</Config>\n");
        const QByteArray before = readFile(file());
        NimbConfigManager manager;
        manager.storeUserInfo({});
        QCOMPARE(readFile(file()), before);
        QCOMPARE(QString::fromStdString(manager.getNodeValue("email", false)), QStringLiteral("a@b"));
    }

    void replyKeysThatAreNoElementNamesAreLeftOut()
    {
        NimbConfigManager manager;
        // Three names XML refuses: one starts with a digit, one holds a space, one holds markup
        // characters. They are dropped one by one, so "userid" still gets written and the file
        // still parses.
        manager.storeUserInfo({{"userid", "u"}, {"1st", "x"}, {"a b", "y"}, {"<x>", "z"}});
        QCOMPARE(elementNames(readFile(file())), (QStringList{"userid"}));
    }

    // The expected values separate two kinds of failure: "-1" means there is no file, an empty
    // string means there is a file but no value could be read from it.
    void nodeValues_data()
    {
        QTest::addColumn<QByteArray>("fileBody");    // empty: no file
        QTest::addColumn<QString>("storedPassword"); // empty: nothing in the store
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("decode");
        QTest::addColumn<QString>("expected");
        const QByteArray withPwd = "<Config>\n <email> ada@example.edu </email>\n <pwd>" +
                                   b64(QStringLiteral("old-secret")).toLatin1() + "</pwd>\n</Config>\n";
        QTest::newRow("no file") << QByteArray() << QString() << "email" << false << "-1";
        // The missing file decides first: the password in the store isn't returned when there is
        // no account file beside it.
        QTest::newRow("no file, pwd") << QByteArray() << QStringLiteral("kept") << "pwd" << true << "-1";
        QTest::newRow("missing element")
            << QByteArray("<Config><userid>u</userid></Config>") << QString() << "email" << false << "";
        // The spaces around the address in withPwd are cut off on reading.
        QTest::newRow("trimmed") << withPwd << QString() << "email" << false << "ada@example.edu";
        QTest::newRow("decoded") << QByteArray("<Config><email>" + QByteArray("ada@x").toBase64() +
                                               "</email></Config>")
                                 << QString() << "email" << true << "ada@x";
        // With nothing in the store, a "pwd" element in the file still counts and is decoded from
        // Base64.
        QTest::newRow("older file's pwd") << withPwd << QString() << "pwd" << true << "old-secret";
        // "bmV3" is itself valid Base64, for "new". Getting it back unchanged shows that the
        // decode flag isn't applied to a password from the store.
        QTest::newRow("the store's pwd wins, not decoded")
            << withPwd << QStringLiteral("bmV3") << "pwd" << true << "bmV3";
        QTest::newRow("unparsable") << QByteArray("<Config><email>") << QString() << "email" << false << "";
    }

    void nodeValues()
    {
        QFETCH(QByteArray, fileBody);
        QFETCH(QString, storedPassword);
        QFETCH(QString, name);
        QFETCH(bool, decode);
        QFETCH(QString, expected);
        // The declaration is added here, so the rows hold just the root element. An empty body has
        // to skip the write, since a file with a declaration alone would still exist and the "-1"
        // rows would fail.
        if (!fileBody.isEmpty())
            writeFile(file(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + fileBody);
        if (!storedPassword.isEmpty())
            store->entries.insert(NimbConfigManager::credentialKey(), storedPassword);
        // Built after the file and the store are prepared, so the result doesn't depend on whether
        // they are read at construction or at the call.
        NimbConfigManager manager;
        QCOMPARE(manager.settFileExists(), !fileBody.isEmpty());
        QCOMPARE(QString::fromStdString(manager.getNodeValue(name.toStdString(), decode)), expected);
    }

    void newObjectKnowsNothingUntilItStores()
    {
        {
            // The inner block destroys this manager before the second one exists, leaving the file
            // and the store as the link between them.
            NimbConfigManager first;
            first.storeUserInfo(
                {{"userid", "u"}, {"firstName", "Ada"}, {"email", "ada@x"}, {"pwd", b64("pw")}});
        }
        NimbConfigManager second;
        QVERIFY(second.settFileExists());
        QVERIFY(second.isConfigFileReadable());
        QString email, password, first, middle, last;
        second.getClickerNimbInfoInstr(email, password, first, middle, last);
        // The file and store hold an email, a first name and a password at this point, but these
        // getters report what this object stored itself, which is nothing.
        QVERIFY(email.isEmpty() && password.isEmpty() && first.isEmpty() && middle.isEmpty() &&
                last.isEmpty());
        std::string encodedEmail, encodedPassword;
        second.getEncodedCredentials(encodedEmail, encodedPassword);
        QVERIFY(encodedEmail.empty() && encodedPassword.empty());
        QCOMPARE(QString::fromStdString(second.getNodeValue("firstName", false)), QStringLiteral("Ada"));
    }

    void storedAccountLogsInAgain()
    {
        const CloudPeer::Account &ada = rig.peer.addAccount(QStringLiteral("ada@example.edu"),
                                                            QStringLiteral("L0ve-lace"), "Ada", "King");
        // Opened before the first log-in and read at the end, so it covers storing, reading back
        // and both log-ins.
        LogCapture log;
        {
            Credentials credentials(&rig.protocol);
            ErrResp err;
            const QString reply = credentials.requestLogin(ada.email, ada.password, err);
            QVERIFY(!err.bErr);
            NimbConfigManager manager;
            manager.storeUserInfo(manager.getConvertInfoToMAP(reply, ada.password));
        }
        QVERIFY(!readFile(file()).contains(ada.password.toUtf8()));
        QVERIFY(!readFile(file()).contains(ada.secKey.toString(QUuid::WithoutBraces).toUtf8()));

        // The next start: a new object reads the account back and logs in.
        NimbConfigManager manager;
        const QString email = QString::fromStdString(manager.getNodeValue("email", false));
        // The flag asks for decoding, but the value comes from the store, where it is plain text,
        // and is returned as it stands.
        const QString password = QString::fromStdString(manager.getNodeValue("pwd", true));
        QCOMPARE(email, ada.email);
        QCOMPARE(password, ada.password);
        // Drops the first log-in's request, so the count of 1 below belongs to the second log-in
        // alone.
        rig.peer.requests.clear();
        Credentials credentials(&rig.protocol);
        ErrResp err;
        credentials.requestLogin(email, password, err);
        QVERIFY(!err.bErr);
        QCOMPARE(rig.peer.requestsTo("PUT", QStringLiteral("/sarvon/v1/account/login")).size(), 1);
        // The secret key isn't in the file, so the new session has to obtain it from the second
        // log-in's reply.
        QCOMPARE(credentials.getSecKey(), ada.secKey);

        const QString encoded = b64(ada.password);
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(ada.password), qPrintable(line));
            QVERIFY2(!line.contains(encoded), qPrintable(line));
            QVERIFY2(!line.contains(ada.secKey.toString(QUuid::WithoutBraces)), qPrintable(line));
        }
    }

    // A log-in reply whose name holds a character XML has no form for (as
    // the service writes it: a JSON escape, or raw UTF-8) still leaves an
    // account file the next start reads, and logs in with.
    void charactersXmlRefuses_data()
    {
        QTest::addColumn<QByteArray>("lastName");
        // "Lee" doubles as a marker: the test expects a log line about left-out characters just
        // for the rows whose kept text is "Lee".
        QTest::addColumn<QString>("kept");
        QTest::newRow("U+FFFF") << QByteArray("Lee\\uffff") << "Lee";
        QTest::newRow("U+FFFE") << QByteArray("Lee\\ufffe") << "Lee";
        QTest::newRow("U+FFFF as UTF-8") << QByteArray("Lee\xef\xbf\xbf") << "Lee";
        // The character sits inside the name, so this row shows that the text after it survives:
        // "Le" and "e" join to "Lee".
        QTest::newRow("NUL") << QByteArray("Le\\u0000e") << "Lee";
        QTest::newRow("controls") << QByteArray("\\u0001Lee\\u001b\\u001f") << "Lee";
        QTest::newRow("lone high surrogate") << QByteArray("Lee\\ud800") << "Lee";
        QTest::newRow("lone low surrogate") << QByteArray("\\udc00Lee") << "Lee";
        // Both halves of a valid pair, but low before high, so neither has a partner and both go.
        QTest::newRow("pair reversed") << QByteArray("Lee\\ude00\\ud83d") << "Lee";
        // What XML takes stays: a character beyond U+FFFF, tab, U+FFFD.
        QTest::newRow("allowed") << QByteArray("Lee\\ud83d\\ude00\\t\\ufffd")
                                 << QStringLiteral("Lee\U0001F600\t\uFFFD");
    }
    void charactersXmlRefuses()
    {
        QFETCH(QByteArray, lastName);
        QFETCH(QString, kept);
        const QString email = QStringLiteral("lee@example.edu");
        const QString password = QStringLiteral("pw-lee");
        // The function runs once per row while the peer keeps its accounts, so the account is
        // added in the first row and found again as the last one afterwards.
        if (rig.peer.accounts.isEmpty() || rig.peer.accounts.last().email != email)
            rig.peer.addAccount(email, password, "Ann", "Lee");
        const CloudPeer::Account &lee = rig.peer.accounts.last();
        // Put together from bytes, since a JSON writer would escape or replace the very characters
        // under test.
        const QByteArray reply = "{\"userid\":\"" + lee.userId.toString(QUuid::WithoutBraces).toLatin1() +
                                 "\",\"seckey\":\"" + lee.secKey.toString(QUuid::WithoutBraces).toLatin1() +
                                 "\",\"email\":\"" + email.toLatin1() +
                                 "\",\"firstName\":\"Ann\",\"lastName\":\"" + lastName + "\"}";
        // Scripted for one log-in. The second log-in below is answered from the peer's own
        // account, so it depends on the email and password read back.
        rig.peer.script("PUT", QStringLiteral("/sarvon/v1/account/login"), {200, reply, 0, false, false, 1});
        LogCapture log;
        {
            Credentials credentials(&rig.protocol);
            ErrResp err;
            const QString text = credentials.requestLogin(email, password, err);
            QVERIFY(!err.bErr);
            NimbConfigManager manager;
            manager.storeUserInfo(manager.getConvertInfoToMAP(text, password));
            QDomDocument document;
            QVERIFY(document.setContent(readFile(file())));
            // This run reports what the next one reads.
            QString first, middle, last;
            // Asked of the manager that stored the name, to show that its memory holds the cleaned
            // text and not the text of the reply.
            manager.getClickerNimbInfo(first, middle, last);
            QCOMPARE(last, kept);
        }
        bool logged = false;
        for (const QString &line : log.lines())
            logged = logged || (line.contains(QLatin1String("left out of")) && line.contains("lastName"));
        // Works in both directions: a dropped character must be logged with the name of the field,
        // and the "allowed" row must log nothing of the kind.
        QCOMPARE(logged, kept == QLatin1String("Lee"));

        // The next start reads the account back and logs in with it.
        NimbConfigManager next;
        const QString storedEmail = QString::fromStdString(next.getNodeValue("email", false));
        QCOMPARE(storedEmail, email);
        // getNodeValue() trims, so the expected text is trimmed as well. The tab of the "allowed"
        // row lies between other characters and stays.
        QCOMPARE(QString::fromStdString(next.getNodeValue("lastName", false)), kept.trimmed());
        Credentials credentials(&rig.protocol);
        ErrResp err;
        credentials.requestLogin(storedEmail, QString::fromStdString(next.getNodeValue("pwd", true)), err);
        QVERIFY(!err.bErr);
        QCOMPARE(credentials.getSecKey(), lee.secKey);
    }

    void refusedStoreKeepsTheFileWithoutPassword()
    {
        // Makes the store refuse the password, to see whether the manager then falls back on the
        // file.
        store->failing = true;
        NimbConfigManager manager;
        manager.storeUserInfo({{"userid", "u"}, {"pwd", b64("pw")}});
        QCOMPARE(elementNames(readFile(file())), (QStringList{"userid"}));
        // Empty rather than "-1", because the account file exists. The manager doesn't offer the
        // password it was just given either, so this run and the next give the same answer.
        QCOMPARE(QString::fromStdString(manager.getNodeValue("pwd", true)), QString());
    }
};

// Needs no windows or pixmaps, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestNimbConfigManager)
#include "tst_nimbconfigmanager.moc"
