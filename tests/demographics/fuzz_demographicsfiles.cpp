// Arbitrary old answer keys (".spp") and "Demographics.xml" files. The first
// input byte chooses: 0 the key, imported by opening it for the editor; 1
// the older demographics file, imported into a fresh course database over
// the shipped question bank. Each checks what the import wrote: one key row
// per line of the key, and the course list holding the selected questions
// of a file that parses, in order, and nothing of one that does not.
#include "core/guardedxml.h"
#include "demographics/csvfilehandler.h"
#include "demographics/dbconnection.h"
#include "demographics/demographicssettings.h"
#include "support/fuzzfolder.h"

#include <QDomDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

FuzzFolder *folder = nullptr;
FuzzSettings *settings = nullptr;

void fail(const char *what)
{
    std::fprintf(stderr, "import check failed: %s\n", what);
    abort();
}

void answerKey(const QByteArray &content)
{
    const QString spp = folder->coursePath + QStringLiteral("/old.spp");
    const QString working = folder->coursePath + QStringLiteral("/ballotixsqldb.sqlite");
    QFile::remove(working);
    FuzzFolder::write(spp, content);
    {
        dbConnection connection(spp, true);
        connection.model();
    }
    QMap<int, QStringList> lines;
    CsvFileHandler::readData(spp, lines);
    const bool key = !lines.isEmpty() && lines.value(0).value(0).trimmed().toUpper().remove(
                                             QLatin1Char('"')) == QLatin1String("AKCSV");
    const QList<QStringList> rows = dbConnection::loadAnswerKey(working, false, nullptr);
    if (rows.size() != (key ? lines.size() - 1 : 0))
        fail("key rows are not the key's lines");
    for (const QStringList &row : rows) {
        if (row.value(0).isEmpty())
            fail("a key row without an answer");
    }
}

int nullTitles()
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(DemographicsSettings::seedDatabasePath());
        QSqlQuery query(db);
        if (db.open() &&
            query.exec(QStringLiteral("SELECT COUNT(*) FROM seedQuestions WHERE TITLE IS NULL")) &&
            query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return count;
}

void demographicsFile(const QByteArray &content)
{
    const QString bank = DemographicsSettings::seedDatabasePath();
    QFile::remove(bank);
    if (!QFile::copy(QStringLiteral(SEED_BANK), bank) ||
        !QFile::setPermissions(bank, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        abort();
    QFile::remove(folder->coursePath + QStringLiteral("/Demographics.sqlite"));
    const QString path = folder->coursePath + QStringLiteral("/Demographics.xml");
    FuzzFolder::write(path, content);
    DemographicsSettings store(&settings->settings);
    store.portFromXmlToDatabase(QString());

    // The file as the import reads it, in text mode.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        abort();
    // Read as XML reads it (the stream reader, which refuses what is not
    // well-formed, a repeated attribute too, and the DOM's reader, which
    // also refuses a name no XML name may be) within the guard's limits.
    QStringList expected;
    QDomDocument document;
    QDomDocument check;
    const QByteArray bytes = file.readAll();
    QXmlStreamReader reader(bytes);
    if (GuardedXml::withinLimits(bytes) && check.setContent(bytes, false) &&
        document.setContent(&reader, false)) {
        const QDomNodeList children = document.documentElement().childNodes();
        for (int i = 0; i < children.size(); ++i) {
            const QDomElement element = children.at(i).toElement();
            if (element.attribute(QStringLiteral("Selected")).trimmed().toUpper() == QLatin1String("TRUE"))
                expected << element.attribute(QStringLiteral("Title")).trimmed();
        }
    }
    QStringList titles;
    for (const DemographicsQuestion &q : store.getAllQuestions())
        titles << q.title;
    if (titles != expected)
        fail("the course list is not the file's selected questions");
    if (nullTitles() != 0)
        fail("a bank question without a title");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt SQL's table of connections is made before the application object,
    // so it still exists when the application's clean-up at exit reaches it.
    QSqlDatabase::connectionNames();
    folder = &FuzzFolder::start(argc, argv);
    settings = new FuzzSettings; // for the whole run
    settings->settings.setCurrentCoursePath(folder->coursePath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray content = FuzzFolder::bytes(data + 1, size - 1);
    if (data[0] % 2 == 0)
        answerKey(content);
    else
        demographicsFile(content);
    return 0;
}
