/*
 * Checks the constants that name the program, its build and its web site, first as they stand and
 * then under a translator that marks what it translates. The texts are filled in when the object
 * is built, so the translator has to be installed only around the constructor. Display names and
 * the web host pass through translation, while keys, version and update file stem stay fixed.
 */
#include "core/ballotixvariables.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

namespace {

// Translates every text of the identity constants' context.
class MarkingTranslator : public QTranslator
{
public:
    // No translation file is loaded, so the base class would report itself as empty and
    // installTranslator() would return false.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string means "no translation here", so texts of other contexts fall back to their
        // source text.
        if (qstrcmp(context, "BallotixVariables") != 0)
            return QString();
        return QStringLiteral("T:") + QLatin1String(sourceText);
    }
};

} // namespace

class TestBallotixVariables : public QObject
{
    Q_OBJECT
private slots:
    void identity()
    {
        BallotixVariables v;
        QCOMPARE(v.productName, QStringLiteral("Ballotix Vintaro"));
        QCOMPARE(v.gradebookProgramName, QStringLiteral("Tabulon"));
        QCOMPARE(v.shortName, QStringLiteral("ballotix"));
        QCOMPARE(v.organizationKey, QStringLiteral("orvelle"));
        QCOMPARE(v.versionFull, QStringLiteral("7.28.0"));
        QCOMPARE(v.buildNumber, QStringLiteral("133"));
        QCOMPARE(v.updateFileStem, QStringLiteral("ballotix-QA-133"));
        QCOMPARE(v.webSiteUrl, QStringLiteral("https://") + v.webSiteHost);
        QCOMPARE(v.freeSpaceKB, std::uint64_t(0));
        // Wide enough for volumes beyond 4.3 TB.
        v.freeSpaceKB = std::uint64_t(5000000000000ULL) / 1000;
        // 5,000,000,000 is above 4,294,967,295, the largest unsigned 32-bit value, so a narrower
        // field would fail here.
        QCOMPARE(v.freeSpaceKB, std::uint64_t(5000000000ULL));
    }

    void translation()
    {
        MarkingTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        BallotixVariables v;
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(v.productName, QStringLiteral("T:Ballotix Vintaro"));
        QCOMPARE(v.webProductName, QStringLiteral("T:Ballotix Zu"));
        QVERIFY(v.webSiteHost.startsWith(QLatin1String("T:")));
        // The scheme stays fixed whatever a translation says.
        QCOMPARE(v.webSiteUrl, QStringLiteral("https://") + v.webSiteHost);
        QCOMPARE(v.shortName, QStringLiteral("ballotix"));
        QCOMPARE(v.organizationKey, QStringLiteral("orvelle"));
        QCOMPARE(v.versionFull, QStringLiteral("7.28.0"));
        QCOMPARE(v.updateFileStem, QStringLiteral("ballotix-QA-133"));
    }
};

QTEST_GUILESS_MAIN(TestBallotixVariables)
#include "tst_ballotixvariables.moc"
