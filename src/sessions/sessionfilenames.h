// The names and number form of the session file: the one table its readers
// (the document and its editing operations) and its writers (ClsXml,
// SessionFileWriter) share.
#pragma once

#include <QDomElement>
#include <QLocale>
#include <QString>

namespace sessionfile {

// XML names are case-sensitive, so the spelling here must match existing files to the letter. As
// inline constants they can be defined in a header that several sources include.
inline const QString tagP = QStringLiteral("p");
inline const QString tagV = QStringLiteral("v");
inline const QString tagSsn = QStringLiteral("ssn");
inline const QString tagQn = QStringLiteral("qn");
inline const QString tagQuuid = QStringLiteral("quuid");
inline const QString tagStrt = QStringLiteral("strt");
inline const QString tagStp = QStringLiteral("stp");
inline const QString tagIsspp = QStringLiteral("isspp");
inline const QString tagIsap = QStringLiteral("isap");
inline const QString tagQType = QStringLiteral("qType");
inline const QString tagSig = QStringLiteral("sig");
inline const QString tagIdx = QStringLiteral("idx");
inline const QString tagCans = QStringLiteral("cans");
inline const QString tagAns = QStringLiteral("ans");
inline const QString tagFans = QStringLiteral("fans");
inline const QString tagId = QStringLiteral("id");
inline const QString tagScr = QStringLiteral("scr");
inline const QString tagFanst = QStringLiteral("fanst");
inline const QString tagAtt = QStringLiteral("att");
inline const QString tagTm = QStringLiteral("tm");
inline const QString tagLto = QStringLiteral("lto");
inline const QString tagPart = QStringLiteral("part");
inline const QString tagPerf = QStringLiteral("perf");
inline const QString tagMinrep = QStringLiteral("minrep");
inline const QString tagSsnn = QStringLiteral("ssnn");
inline const QString tagAnspt = QStringLiteral("anspt");
inline const QString tagAnypt = QStringLiteral("anypt");
inline const QString tagTscr = QStringLiteral("tscr");
inline const QString tagIsDel = QStringLiteral("isDel");
inline const QString tagMinPartS = QStringLiteral("MinPart_S");
inline const QString tagSpp = QStringLiteral("spp");
inline const QString tagCdts = QStringLiteral("cdts");
inline const QString tagSuuid = QStringLiteral("suuid");
inline const QString tagRespR = QStringLiteral("respR");
inline const QString tagRespLS = QStringLiteral("respLS");
inline const QString tagRespCP = QStringLiteral("respCP");
inline const QString tagRespS = QStringLiteral("respS");
inline const QString tagResp = QStringLiteral("resp");
inline const QString tagAkfile = QStringLiteral("akfile");
inline const QString tagExtra = QStringLiteral("extra");
inline const QString flagYes = QStringLiteral("Y");
inline const QString valueSeparator = QStringLiteral("||");
// Older logs separate a response's count and points with a comma.
inline const QString legacySeparator = QStringLiteral(",");
// A count of 0 and points of 0.00, joined by valueSeparator, with the points in the form
// twoDecimals writes.
inline const QString defaultResponse = QStringLiteral("0||0.00");
inline const QString anonymousAnswer = QStringLiteral("%ap%");
inline const QString demographicMark = QStringLiteral("Demographics Question");
inline const QString tagCansLs = QStringLiteral("cansLs");
inline const QString tagCansR = QStringLiteral("cansR");
// Differs from tagRespLS only in the case of its last letter, yet names something else in the
// file; the two cannot be swapped.
inline const QString tagRespLs = QStringLiteral("respLs");
inline const QString respPrefix = QStringLiteral("resp_");

// Numbers in session files are written the same on every system, without
// group separators (a "1,234.50" would read back as two cells in old logs).
inline const QLocale &fileLocale()
{
    // Built once, on the first call, even when threads race for it; later calls return the same
    // object.
    static const QLocale locale = [] {
        QLocale l(QLocale::English, QLocale::UnitedStates);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

// Always two digits after a point, whatever the user's locale: 2 gives "2.00" and 1234.5 gives
// "1234.50". appendTwoDecimals falls back on this text for values it does not convert itself, so a
// change of form here has to be made there too.
inline QString twoDecimals(double value)
{
    return fileLocale().toString(value, 'f', 2);
}

// The shortest form with up to 6 significant digits ("2", "1.5", "-1").
inline QString shortest(double value)
{
    // Digits past the sixth are rounded away, so 12345.67 becomes "12345.7", and from a million on
    // the text takes an exponent. appendShortest must keep giving the same characters.
    return fileLocale().toString(value, 'g', 6);
}

inline bool isDemographic(const QDomElement &question)
{
    // The mark counts wherever it stands in the value, but only in this exact case; a question
    // without the attribute reads as empty text and is not demographic.
    return question.attribute(tagQn).trimmed().contains(demographicMark);
}

inline QString questionType(const QDomElement &question)
{
    // Trimmed and upper-cased because isTypedType compares exactly: " nu" becomes "NU". A missing
    // or blank type is taken as "MC".
    const QString type = question.attribute(tagQType).trimmed().toUpper();
    return type.isEmpty() ? QStringLiteral("MC") : type;
}

inline bool isTypedType(const QString &upperType)
{
    // Expects the form questionType returns; a raw "nu" from the file would not match. Other
    // types, the default "MC" among them, give false.
    return upperType == QLatin1String("LA") || upperType == QLatin1String("AN") ||
           upperType == QLatin1String("NU") || upperType == QLatin1String("AN_QUIZ");
}

} // namespace sessionfile
