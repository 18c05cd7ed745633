// The depth- and size-checked DOM read of files from outside.
#include "core/guardedxml.h"

#include <QDomDocument>
#include <QtTest>

namespace {

QByteArray nested(int depth)
{
    return QByteArray("<e>").repeated(depth) + QByteArray("</e>").repeated(depth);
}

// One element of count attributes, among ordinary ones; "=" and ">" inside
// values, comments and CDATA count for nothing.
QByteArray wide(int count)
{
    QByteArray tag = "<q";
    for (int i = 0; i < count; ++i)
        tag += " a" + QByteArray::number(i) + "='x=\">'";
    return "<?xml version='1.0'?><!-- a=1 b=2 --><r k='1'>" + tag + "/><![CDATA[<c a=1 b=2>]]></r>";
}

} // namespace

class TestGuardedXml : public QObject
{
    Q_OBJECT
private slots:
    void limits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("within");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nested at the limit") << nested(GuardedXml::maxDepth) << true << true << QString();
        QTest::newRow("nested one over")
            << nested(GuardedXml::maxDepth + 1) << false << false << QStringLiteral("nested deeper than 256");
        // Deep enough to overflow the DOM parser's stack when it is not refused first.
        QTest::newRow("nested 100000")
            << nested(100000) << false << false << QStringLiteral("nested deeper than 256");
        QTest::newRow("siblings do not add up")
            << "<r>" + QByteArray("<e><f/></e>").repeated(10000) + "</r>" << true << true << QString();
        QTest::newRow("attributes at the limit")
            << wide(GuardedXml::maxAttributes) << true << true << QString();
        QTest::newRow("attributes one over") << wide(GuardedXml::maxAttributes + 1) << false << false
                                             << QStringLiteral("more than 1024 attributes");
        // Many thousands would take the readers seconds, by their square.
        QTest::newRow("attributes 20000")
            << wide(20000) << false << false << QStringLiteral("more than 1024 attributes");
        QTest::newRow("oversized") << QByteArray(int(GuardedXml::maxBytes) + 1, ' ') << false << false
                                   << QStringLiteral("larger than");
        // The depth is counted from the bytes: end tags, empty elements,
        // comments, CDATA and '>' inside a value close nothing or open nothing.
        QTest::newRow("empty elements and comments do not nest")
            << "<r>" + QByteArray("<e a='/>'/><!-- <e> --><![CDATA[<e>]]><?p <e>?>").repeated(300) + "</r>"
            << true << true << QString();
        QTest::newRow("'>' inside a value, one over")
            << QByteArray("<e a='>'>").repeated(GuardedXml::maxDepth + 1) +
                   QByteArray("</e>").repeated(GuardedXml::maxDepth + 1)
            << false << false << QStringLiteral("nested deeper than 256 (line 1)");
        // An entity's elements nest where it is used, which only a reader sees.
        QTest::newRow("deep through an entity")
            << "<!DOCTYPE e [<!ENTITY d \"" + nested(200) + "\">]>" + QByteArray("<e>").repeated(60) + "&d;" +
                   QByteArray("</e>").repeated(60)
            << false << false << QStringLiteral("nested deeper than 256");
        // Malformed input is left to the parser, which says what is wrong.
        QTest::newRow("mismatched tag") << QByteArray("<a><b></a>") << true << false << QString();
        QTest::newRow("unclosed") << QByteArray("<a>") << true << false << QString();
    }

    void limits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, within);
        QFETCH(bool, parsed);
        QFETCH(QString, reason);
        QString why;
        QCOMPARE(GuardedXml::withinLimits(bytes, &why), within);
        QCOMPARE(why.contains(reason), true);

        QDomDocument document;
        document.appendChild(document.createElement(QStringLiteral("before")));
        QString message;
        int line = -1;
        int column = -1;
        QCOMPARE(GuardedXml::setContent(&document, bytes, &message, &line, &column), parsed);
        if (parsed) {
            QVERIFY(message.isEmpty());
            QVERIFY(!document.documentElement().isNull());
            QVERIFY(document.documentElement().tagName() != QLatin1String("before"));
        } else if (!within) {
            // Refused before the parser: the document is as it was.
            QVERIFY(message.contains(reason));
            QCOMPARE(line, 0);
            QCOMPARE(document.documentElement().tagName(), QStringLiteral("before"));
        } else {
            // The parser's own error, with its place.
            QDomDocument plain;
            QString plainMessage;
            QVERIFY(!plain.setContent(bytes, &plainMessage));
            QCOMPARE(message, plainMessage);
            QVERIFY(line > 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestGuardedXml)
#include "tst_guardedxml.moc"
