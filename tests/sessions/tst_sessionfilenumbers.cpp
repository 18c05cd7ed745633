/*
 * Formats many doubles twice, through the functions that append to a byte array and through those
 * that return a QString, and requires the same text from both. The table test feeds the shared
 * check with rounding borders and special values, and the sweep feeds it with dense runs of times
 * and scores. Integers are compared with QByteArray::number instead. The tests share no state, so
 * their order does not matter.
 */
#include "sessions/sessionfilenames.h"
#include "sessions/sessionfilenumbers.h"

#include <QtTest>

#include <cmath>
#include <limits>

// The numbers the session file writer formats itself must read exactly as
// the locale-formatted ones of the rest of the session files.
class TestSessionFileNumbers : public QObject
{
    Q_OBJECT

private:
    // A failing QCOMPARE returns from this helper only: the shortest form is then not compared for
    // that value, and a calling loop goes on with the next one.
    static void compareBoth(double value)
    {
        QByteArray two;
        sessionfile::appendTwoDecimals(two, value);
        QCOMPARE(QString::fromLatin1(two), sessionfile::twoDecimals(value));
        QByteArray shortest;
        sessionfile::appendShortest(shortest, value);
        QCOMPARE(QString::fromLatin1(shortest), sessionfile::shortest(value));
    }

private slots:
    void sameAsLocale_data()
    {
        QTest::addColumn<double>("value");
        const double infinity = std::numeric_limits<double>::infinity();
        // The stored binary value decides the rounding. 0.125 is exact and so a true tie at two
        // decimals, while 2.675 is stored slightly below its decimal text and 0.135 slightly
        // above.
        const struct
        {
            const char *name;
            double value;
        } rows[] = {
            {"zero", 0.0},
            {"negative zero", -0.0},
            {"half way up at two decimals", 0.125},
            {"half way, negative", -0.375},
            {"below half way in binary", 2.675},
            {"above half way in binary", 0.135},
            {"half way at six digits", 10000.25},
            {"rounds at six digits", 123456.5},
            {"exponent form", 1234567.0},
            {"rounds up to exponent form", 999999.5},
            {"small exponent form", 0.00001},
            {"tiny", 1e-300},
            {"huge", 1e300},
            {"at the fixed limit", 1e15},
            {"negative below a cent", -0.001},
            {"whole", 3.0},
            {"typical score", 2.5},
            {"product just below a half cent", 1.005},
            {"product just above a half cent", 0.285},
            {"just below a million", 999999.994},
            {"a million", 1e6},
            {"last quarter of four figures", 9999.75},
            {"quarter of five figures", 12345.75},
            {"a day in seconds", 86399.999},
            {"float answer time", double(3.456f)},
            {"infinity", infinity},
            {"negative infinity", -infinity},
            {"not a number", std::nan("")},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << row.value;
    }
    void sameAsLocale()
    {
        QFETCH(double, value);
        compareBoth(value);
    }

    // Answer times come in milliseconds and as floats, scores in halves and
    // quarters: every such value of a class hour's range, both signs.
    void sameAsLocaleOverTimesAndScores()
    {
        for (int ms = 0; ms <= 200000; ms += 7) {
            compareBoth(ms / 1000.0);
            compareBoth(double(float(ms / 1000.0)));
            // The minus applies to the int, so 0 gives plain 0.0 here; negative zero is covered by
            // its own table row.
            compareBoth(-ms / 1000.0);
        }
        for (int eighths = 0; eighths <= 8000; ++eighths)
            compareBoth(eighths / 8.0);
    }

    void integers()
    {
        // 4294967295 does not fit a 32-bit int. The "x" already in the array shows that the digits
        // are appended and do not replace what is there.
        for (const long long value : {0LL, 7LL, -12LL, 4294967295LL}) {
            QByteArray out("x");
            sessionfile::appendInteger(out, value);
            QCOMPARE(out, "x" + QByteArray::number(value));
        }
    }
};

QTEST_APPLESS_MAIN(TestSessionFileNumbers)
#include "tst_sessionfilenumbers.moc"
