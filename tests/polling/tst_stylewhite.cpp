/*
 * Checks the style sheets that StyleWhite hands out and the loader that prepares them. A data
 * table names a getter for each row; the test calls it through the IDesignStyle interface, pulls
 * the image references out of the text and compares them with the row's folder and required names.
 * Another test compares single rules of the normal and self-paced sheets. The last one feeds
 * loadSheet() a temporary file, so that placeholder replacement, decoding and the end of the text
 * are tested apart from the built-in sheets.
 */
#include "polling/toolbar/stylewhite.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the targets in sheet order with duplicates kept, leaving out the word noimg, which names
// no file. Spaces inside the parentheses are trimmed, but quotes would stay part of the target.
QStringList imageReferences(const QString &sheet)
{
    QStringList found;
    QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    for (auto it = url.globalMatch(sheet); it.hasNext();) {
        const QString target = it.next().captured(1).trimmed();
        if (target != QLatin1String("noimg"))
            found << target;
    }
    return found;
}

} // namespace

class TestStyleWhite : public QObject
{
    Q_OBJECT
private slots:
    void sheets_data();
    void sheets();
    void selfPacedSheetsShowTheStopFaceAndTheProgressTable();
    void loadingReplacesThePlaceholderUpToTheFirstZeroByte();
};

void TestStyleWhite::sheets_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("folder");
    // True makes every referenced image have to exist; false limits the check to the folder prefix
    // and the required names.
    QTest::addColumn<bool>("imagesBuiltIn");
    QTest::addColumn<QStringList>("mustName");

    QTest::newRow("toolbar") << "getToolbarStyleSheet"
                             << ":/Styles/White/Large/" << true
                             << QStringList{"toolbar_inactive.svg", "toolbar_min.svg", "toolbar_active3.svg",
                                            "btn_Max_REST.svg", "btn_StopPoll_DEAD.svg"};
    QTest::newRow("small toolbar") << "getMiniToolbarStyleSheet"
                                   << ":/Styles/White/Small/" << true
                                   << QStringList{"m_toolbar_inactive.svg", "m_toolbar_min.svg",
                                                  "m_toolbar_active2.svg", "m_btn_ProgressTable_REST.svg"};
    QTest::newRow("self-paced toolbar")
        << "getSppToolbarStyleSheet"
        << ":/Styles/White/Large/" << true << QStringList{"btn_progresstable_REST.svg"};
    QTest::newRow("self-paced small toolbar")
        << "getSppMiniToolbarStyleSheet"
        << ":/Styles/White/Small/" << true << QStringList{"m_btn_StopPoll_REST.svg"};
    // These two windows belong to other parts of the program, which bring
    // their own images.
    QTest::newRow("start window") << "getMainWindowStyleSheet"
                                  << ":/Styles/" << false
                                  << QStringList{"startScreen/mnu_SelectCourse_REST.svg",
                                                 "startScreen/status_orange.png"};
    QTest::newRow("loaned remotes") << "getLoanClickerStyleSheet"
                                    << ":/Styles/" << false
                                    << QStringList{"loanClickerScreen/transmit_ON.png"};
}

void TestStyleWhite::sheets()
{
    QFETCH(QString, getter);
    QFETCH(QString, folder);
    QFETCH(bool, imagesBuiltIn);
    QFETCH(QStringList, mustName);

    const StyleWhite style;
    const IDesignStyle &design = style;
    QString sheet;
    // A row with a new getter needs its own branch, because the final else gives any other name
    // the loan clicker sheet.
    if (getter == QLatin1String("getToolbarStyleSheet"))
        sheet = design.getToolbarStyleSheet();
    else if (getter == QLatin1String("getMiniToolbarStyleSheet"))
        sheet = design.getMiniToolbarStyleSheet();
    else if (getter == QLatin1String("getSppToolbarStyleSheet"))
        sheet = design.getSppToolbarStyleSheet();
    else if (getter == QLatin1String("getSppMiniToolbarStyleSheet"))
        sheet = design.getSppMiniToolbarStyleSheet();
    else if (getter == QLatin1String("getMainWindowStyleSheet"))
        sheet = design.getMainWindowStyleSheet();
    else
        sheet = design.getLoanClickerStyleSheet();

    QVERIFY(!sheet.isEmpty());
    QVERIFY(!sheet.contains(QLatin1String("<StylePath>")));
    const QStringList images = imageReferences(sheet);
    // Without this, a sheet with no references would pass the loop below with nothing checked.
    QVERIFY(!images.isEmpty());
    for (const QString &image : images) {
        QVERIFY2(image.startsWith(folder), qPrintable(image));
        if (imagesBuiltIn)
            QVERIFY2(QFile::exists(image), qPrintable(image));
    }
    for (const QString &name : mustName)
        QVERIFY2(images.contains(folder + name), qPrintable(name));
    // Handed out again, the text is the one prepared at construction.
    QCOMPARE(design.getToolbarStyleSheet().constData(), design.getToolbarStyleSheet().constData());
}

void TestStyleWhite::selfPacedSheetsShowTheStopFaceAndTheProgressTable()
{
    const StyleWhite style;
    // Cuts from the selector to just before the next closing brace. The added " {" keeps
    // "#voteTriggerButton" from matching a rule with a state suffix. A missing rule gives an empty
    // string, so contains() then fails the test.
    auto ruleOf = [](const QString &sheet, const QString &selector) {
        const int at = sheet.indexOf(selector + QLatin1String(" {"));
        return at < 0 ? QString() : sheet.mid(at, sheet.indexOf(QLatin1Char('}'), at) - at);
    };
    QVERIFY(ruleOf(style.getToolbarStyleSheet(), "#voteTriggerButton").contains("btn_StartPoll_REST.svg"));
    QVERIFY(ruleOf(style.getSppToolbarStyleSheet(), "#voteTriggerButton").contains("btn_StopPoll_REST.svg"));
    QVERIFY(ruleOf(style.getSppToolbarStyleSheet(), "#showBarchartToolButton")
                .contains("btn_progresstable_REST.svg"));
    QVERIFY(
        ruleOf(style.getMiniToolbarStyleSheet(), "#voteTriggerButton").contains("m_btn_StartPoll_REST.svg"));
    QVERIFY(ruleOf(style.getSppMiniToolbarStyleSheet(), "#voteTriggerButton")
                .contains("m_btn_StopPoll_REST.svg"));
}

void TestStyleWhite::loadingReplacesThePlaceholderUpToTheFirstZeroByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.qss"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Latin-1 text, a placeholder in another case that stays, and bytes after
    // a zero that are not part of the sheet.
    file.write("#a { image: url(<StylePath>x.svg); } /* \xe9 <stylepath> <StylePath><StylePath> */");
    // The zero is written by its own call with an explicit length, as write() with a plain C
    // string stops at the terminator and would never store one.
    file.write(QByteArray(1, '\0'));
    file.write("#b { image: url(<StylePath>y.svg); }");
    // Closing flushes the buffered bytes before loadSheet() opens the same path.
    file.close();

    // The single byte e9 must come back as one character, which holds for Latin-1 but not for
    // UTF-8. The rule with y.svg lies behind the zero byte and must be absent.
    QCOMPARE(StyleWhite::loadSheet(path, QStringLiteral(":/P/")),
             QStringLiteral("#a { image: url(:/P/x.svg); } /* \u00e9 <stylepath> :/P/:/P/ */"));
    // A file that cannot be opened gives an empty text; this comparison treats null and empty
    // strings alike.
    QCOMPARE(StyleWhite::loadSheet(dir.filePath(QStringLiteral("missing.qss")), QStringLiteral(":/P/")),
             QString());
}

// Only a QCoreApplication is created, so preparing the sheets must not depend on a GUI
// application.
QTEST_GUILESS_MAIN(TestStyleWhite)
#include "tst_stylewhite.moc"
