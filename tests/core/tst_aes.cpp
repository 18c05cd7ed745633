/*
 * Tests the AES-256-CBC text cipher and the table of school keys that feeds it. The cipher is held
 * to fixed cipher texts, round trips and refusals of bad keys or input; the table is created,
 * read, tightened and refused as a file. loadKeyTable() sets a table shared by every
 * SchoolCryptKey object, so each key test loads its own file before looking up. Everything runs in
 * a temporary current directory, where the error log is read back. Key texts and cipher texts must
 * stay out of the logs.
 */
#include "core/aes256cbccipher.h"
#include "core/decryption.h"
#include "core/encryption.h"
#include "core/logs.h"
#include "core/schoolcryptkey.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtCrypto>
#include <QtTest>

namespace {
// 36 characters, of which the cipher uses the first 32 as the key and the first 16 of those as the
// vector; the last four have no effect.
const QString testKey = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
const QString otherKey = QStringLiteral("a1b2c3d4-e5f6-4788-99aa-bbccddeeff00");

// A whole table: ids 1 to 20, testKey under "1" and otherKey under "20" unless
// given, the others filled in.
QByteArray keyTable(const QMap<int, QByteArray> &given = {})
{
    QByteArray content;
    for (int id = 1; id <= 20; ++id) {
        QByteArray key = id == 1 ? testKey.toLatin1() : id == 20 ? otherKey.toLatin1() : QByteArray();
        // The prefix has 34 characters and the id adds two digits, so the filler has UUID form and
        // differs for each id: the key of 7 ends in "07".
        if (key.isEmpty())
            key = QByteArray("00000000-0000-4000-8000-0000000000") +
                  QByteArray::number(id).rightJustified(2, '0');
        // A given entry wins over the default, also for ids 1 and 20.
        key = given.value(id, key);
        // A null array leaves the line out, so {7, QByteArray()} makes a table of 19 keys. The
        // test is for null, not empty: an empty but non-null key would still be written.
        if (!key.isNull())
            content += "\"" + QByteArray::number(id) + "\",\"" + key + "\"\r\n";
    }
    return content;
}

QStringList providerNames()
{
    QStringList names;
    for (const QCA::Provider *provider : QCA::providers())
        names << provider->name();
    names.sort();
    return names;
}

} // namespace

// The tests share the temporary directory and the loaded key table, so a lookup says something
// only about the table loaded just before it.
class TestAes : public QObject
{
    Q_OBJECT
private slots:
    // As at the program's start: the check finds a provider of the cipher.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Relative names such as "errorlog.txt" now lead into the temporary directory.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QVERIFY2(Aes256CbcCipher::isAvailable(), "QCA's OpenSSL provider is missing");
        QVERIFY(providerNames().contains(QStringLiteral("qca-ossl")));
    }

    void cleanupTestCase()
    {
        // Known without QCA, for the message that says it is missing, and
        // as QCA names it.
        QCOMPARE(Aes256CbcCipher::algorithm(),
                 QCA::Cipher::withAlgorithms(QStringLiteral("aes256"), QCA::Cipher::CBC, QCA::Cipher::PKCS7));
    }

    // Stored data of other installations depends on the exact scheme: key =
    // first 32 UTF-8 bytes of the key text, vector = its first 16 bytes.
    void knownCipherText_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("hex");
        QTest::newRow("remote id") << "1A2B3C4D"
                                   << "4f6821ce5a4126d6448111a23238e9d0";
        // Seven UTF-8 bytes for five letters, as "ü" and "ß" take two each; a Latin-1 conversion
        // would give another cipher text.
        QTest::newRow("utf-8 text") << QStringLiteral("Grüße") << "7899e3d061169128fc3493796a9c59d5";
    }

    void knownCipherText()
    {
        QFETCH(QString, plain);
        QFETCH(QString, hex);
        Encryption encryption;
        bool ok = false;
        QCOMPARE(encryption.aes256CBCEncode(testKey, plain, &ok), hex);
        QVERIFY(ok);
        Decryption decryption;
        QCOMPARE(decryption.aes256CBCDecode(testKey, hex, &ok), plain);
        QVERIFY(ok);
        // Upper-case digits are accepted on reading, though the cipher writes lower case.
        QCOMPARE(decryption.aes256CBCDecode(testKey, hex.toUpper(), &ok), plain);
    }

    // Padding adds 1 to 16 bytes and each byte is two digits: 0 and 15 bytes fill one block (32
    // digits), 16 need a second (64), and 100 grow to 112 (224).
    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("hexLength");
        QTest::newRow("empty: one padding block") << QString() << 32;
        QTest::newRow("15 bytes") << QString(15, QLatin1Char('x')) << 32;
        QTest::newRow("16 bytes: a full padding block") << QString(16, QLatin1Char('x')) << 64;
        QTest::newRow("long") << QString(100, QLatin1Char('y')) << 224;
    }

    void roundTrip()
    {
        QFETCH(QString, plain);
        QFETCH(int, hexLength);
        Encryption encryption;
        bool ok = false;
        const QString hex = encryption.aes256CBCEncode(testKey, plain, &ok);
        QVERIFY(ok);
        QCOMPARE(hex.size(), hexLength);
        // "\z" rather than "$", which would let a line break at the end pass.
        QVERIFY(QRegularExpression(QStringLiteral("\\A[0-9a-f]+\\z")).match(hex).hasMatch());
        // The vector comes from the key, so equal text under the same key gives equal cipher text.
        // This call also leaves out the optional ok pointer.
        QCOMPARE(encryption.aes256CBCEncode(testKey, plain), hex);
        QVERIFY(encryption.aes256CBCEncode(otherKey, plain) != hex);
        Decryption decryption;
        QCOMPARE(decryption.aes256CBCDecode(testKey, hex, &ok), plain);
        QVERIFY(ok);
    }

    void decryptionFailures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("hex");
        const QString good = QStringLiteral("4f6821ce5a4126d6448111a23238e9d0");
        // CBC has no check of its own for the key; a wrong one shows through the padding it
        // leaves.
        QTest::newRow("wrong key") << otherKey << good;
        // 30 digits are 15 bytes, one short of a block.
        QTest::newRow("truncated block") << testKey << good.left(30);
        QTest::newRow("odd digit count") << testKey << good.left(31);
        // The length stays 32, so only the characters can give it away.
        QTest::newRow("not hexadecimal") << testKey << QString(good).replace(4, 2, QStringLiteral("zz"));
        // Of a valid length, and the hexadecimal digits in it alone would
        // decrypt: only the check of every character refuses it.
        QTest::newRow("not hexadecimal, two blocks long") << testKey << good + QString(32, QLatin1Char('g'));
        QTest::newRow("hexadecimal with spaces, two blocks long")
            << testKey << QStringLiteral(" ").repeated(32) + good;
        // Even empty text encrypts to a whole block, so no valid cipher text is empty.
        QTest::newRow("empty text") << testKey << QString();
        QTest::newRow("empty key") << QString() << good;
        QTest::newRow("key shorter than 32 bytes") << testKey.left(31) << good;
    }

    void decryptionFailures()
    {
        QFETCH(QString, key);
        QFETCH(QString, hex);
        Decryption decryption;
        // Starts as true, so a decoder that forgets to set it is caught.
        bool ok = true;
        QCOMPARE(decryption.aes256CBCDecode(key, hex, &ok), QString());
        QVERIFY(!ok);
    }

    // A short key is refused, not filled up: neither an empty key nor one of 31 bytes gives any
    // cipher text.
    void encryptionRefusesShortKeys()
    {
        Encryption encryption;
        bool ok = true;
        QCOMPARE(encryption.aes256CBCEncode(QString(), QStringLiteral("1A2B3C4D"), &ok), QString());
        QVERIFY(!ok);
        QCOMPARE(encryption.aes256CBCEncode(testKey.left(31), QStringLiteral("1A2B3C4D"), &ok), QString());
        QVERIFY(!ok);
    }

    void keyLookup_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("found");
        QTest::newRow("1") << "1" << testKey << true;
        QTest::newRow("20") << "20" << otherKey << true;
        QTest::newRow("21") << "21" << QString() << false;
        QTest::newRow("0") << "0" << QString() << false;
        // Ids are compared as text, not as numbers.
        QTest::newRow("01 is not 1") << "01" << QString() << false;
        QTest::newRow("empty") << QString() << QString() << false;
    }

    void keyLookup()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QFETCH(bool, found);
        const QString path = m_dir.filePath(QStringLiteral("keys.csv"));
        QVERIFY(TestFiles::makeFile(path, keyTable()));
        QVERIFY(SchoolCryptKey::loadKeyTable(path));
        SchoolCryptKey keys;
        // Starts as the opposite of what is expected, so getKey() has to set it in both cases.
        bool ok = !found;
        QCOMPARE(keys.getKey(id, &ok), expected);
        QCOMPARE(ok, found);
    }

    // A missing file is no error: the load writes a new table that only the owner can read, and
    // uses it at once.
    void firstRunCreatesPrivateTable()
    {
        const QString path = m_dir.filePath(QStringLiteral("fresh/SchoolCryptKeys.csv"));
        // Only the folder is made here; the file must be absent for the table to be created.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("fresh")));
        QString error;
        QVERIFY2(SchoolCryptKey::loadKeyTable(path, &error), qPrintable(error));
        const QFileDevice::Permissions permissions = QFile(path).permissions();
        QVERIFY((permissions & QFileDevice::ReadOwner) && (permissions & QFileDevice::WriteOwner));
        QVERIFY(!(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                 QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)));

        const QByteArray content = TestFiles::readAll(path);
        const QList<QByteArray> lines = content.split('\n');
        QCOMPARE(lines.size(), 21); // 20 lines ending CR LF, then nothing
        // Splitting at the line feed leaves the carriage return on each line, so the pattern asks
        // for it before the end.
        QRegularExpression form(QStringLiteral(
            "\\A\"(\\d+)\",\"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\"\r\\z"));
        QSet<QString> keyTexts;
        SchoolCryptKey keys;
        for (int id = 1; id <= 20; ++id) {
            const QRegularExpressionMatch match = form.match(QString::fromLatin1(lines.at(id - 1)));
            QVERIFY2(match.hasMatch(), lines.at(id - 1).constData());
            QCOMPARE(match.captured(1).toInt(), id);
            bool ok = false;
            keyTexts.insert(keys.getKey(QString::number(id), &ok));
            QVERIFY(ok);
        }
        // A set drops repeats, so 20 entries mean that no two ids share a key.
        QCOMPARE(keyTexts.size(), 20);

        // A later start reads the same table; it is never regenerated.
        QVERIFY(SchoolCryptKey::loadKeyTable(path));
        QCOMPARE(TestFiles::readAll(path), content);
        Encryption encryption;
        Decryption decryption;
        // A created key must also work in the cipher, which needs at least 32 bytes of key text.
        const QString hex =
            encryption.aes256CBCEncode(keys.getKey(QStringLiteral("2")), QStringLiteral("1A2B3C4D"));
        QCOMPARE(decryption.aes256CBCDecode(keys.getKey(QStringLiteral("2")), hex),
                 QStringLiteral("1A2B3C4D"));
    }

    void readableTableIsTightened()
    {
        const QString path = m_dir.filePath(QStringLiteral("open.csv"));
        // Ids 1 and 2 hold the same key here: a repeated key is allowed, a repeated id is not.
        QVERIFY(TestFiles::makeFile(path, keyTable({{2, testKey.toLatin1()}})));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther));
        QVERIFY(SchoolCryptKey::loadKeyTable(path));
        // A table open to others is closed to them and still loaded, not refused.
        QVERIFY(!(QFile(path).permissions() & QFileDevice::ReadOther));
        QCOMPARE(SchoolCryptKey().getKey(QStringLiteral("2")), testKey);
    }

    void malformedTableIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        // 36 characters like a real key, so a check of the length alone would let it pass.
        QTest::newRow("key not in UUID form")
            << QByteArray("\"1\",\"0f1e2d3c4b5a69788796a5b4c3d2e1f0zzzz\"\r\n");
        QTest::newRow("missing quotes") << QByteArray("1,0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\r\n");
        QTest::newRow("repeated id") << QByteArray("\"1\",\"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\"\r\n"
                                                   "\"1\",\"a1b2c3d4-e5f6-4788-99aa-bbccddeeff00\"\r\n");
        // A table is its 20 keys: an empty or cut file must not load as a
        // table without keys.
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("blank lines only") << QByteArray("\r\n\r\n");
        QTest::newRow("19 keys") << keyTable({{7, QByteArray()}});
        // 20 lines again, but 7 is missing: counting them is not enough, the ids must be 1 to 20.
        QTest::newRow("id 21 in place of 7")
            << keyTable({{7, QByteArray()}}) + "\"21\",\"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\"\r\n";
        // "07" must not pass for 7, in line with the lookup by text.
        QTest::newRow("id 07 in place of 7")
            << keyTable({{7, QByteArray()}}) + "\"07\",\"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\"\r\n";
        QTest::newRow("20 keys and one more")
            << keyTable() + "\"21\",\"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\"\r\n";
    }

    void malformedTableIsRefused()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QStringLiteral("bad.csv"));
        QVERIFY(TestFiles::makeFile(path, content));
        // Removed so that the message found below comes from this load and not from an earlier
        // row.
        QFile::remove(QStringLiteral("errorlog.txt"));
        QString error;
        QVERIFY(!SchoolCryptKey::loadKeyTable(path, &error));
        QVERIFY(!error.isEmpty());
        bool ok = true;
        // Earlier tests loaded good tables with an id 1. A refused load must leave no keys behind,
        // neither the former ones nor those read before the bad line.
        QCOMPARE(SchoolCryptKey().getKey(QStringLiteral("1"), &ok), QString());
        QVERIFY(!ok);
        const QByteArray log = TestFiles::readAll(QStringLiteral("errorlog.txt"));
        QVERIFY2(log.contains("Critical: SchoolCryptKey::loadKeyTable(): "), log.constData());
        // The refused table's key texts never reach the log.
        QVERIFY(!log.contains("0f1e2d3c"));
        QVERIFY(!log.contains("a1b2c3d4"));
    }

    // The key table is shared with other installations: whoever has it can
    // read back any cipher text the debug log holds.
    void cipherTextsStayOutOfTheLog()
    {
        const QString hex = QStringLiteral("4f6821ce5a4126d6448111a23238e9d0");
        LogCapture capture;
        Encryption encryption;
        QCOMPARE(encryption.aes256CBCEncode(testKey, QStringLiteral("1A2B3C4D")), hex);
        const QString all = capture.lines().join(QLatin1Char('\n'));
        // The first eight digits are enough to find a shortened copy as well.
        QVERIFY2(!all.contains(hex.left(8)), qPrintable(all));
        // The log must still mention 32, the number of digits in this cipher text, which also
        // shows that the capture caught something.
        QVERIFY2(all.contains(QLatin1String("32")), qPrintable(all));
    }

private:
    // Holds the key tables and the error log, and removes them when the test object ends.
    QTemporaryDir m_dir;
};

// No widgets are used, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestAes)
#include "tst_aes.moc"
