/*
 * Unzips a spreadsheet package into memory and gathers a line of text for each defect, so one run
 * can report several. Three passes share the map of entry names to bytes: the first compares
 * content types with the entries, the second resolves relationship targets and notes which ids
 * belong to which part, and the third reads the XML parts. The third needs the ids collected by
 * the second, so their order matters. An archive that does not open ends the check at once; other
 * defects are added to the list and the check goes on.
 */
#include "support/packagecheck.h"

#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <quazip.h>
#include <quazipfile.h>

namespace {

// Attributes such as r:id are recognised by this namespace and not by their prefix, which a writer
// may choose freely.
const QString relationshipsNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Columns and rows count from 1 and both edges are inside: A1:B2 is left 1, top 1, right 2, bottom
// 2.
struct Rect
{
    int left, top, right, bottom;
};

// "B12" to column 2, row 12; false for anything else.
bool parseCell(const QString &ref, int &column, int &row)
{
    // Anchors and capitals refuse "$B$12" and "b12", and a row cannot start with 0, so "A0" fails
    // too. A failed match leaves column and row untouched.
    static const QRegularExpression cell(QStringLiteral("^([A-Z]{1,3})([1-9][0-9]*)$"));
    const QRegularExpressionMatch m = cell.match(ref);
    if (!m.hasMatch())
        return false;
    column = 0;
    // Letters are base 26 digits running from 1 to 26: in "AB", A gives 1, then B gives 1 * 26 + 2
    // = 28.
    for (const QChar c : m.captured(1))
        column = column * 26 + (c.unicode() - 'A' + 1);
    row = m.captured(2).toInt();
    return true;
}

// The folder part names resolve against: "/xl/worksheets/" for "xl/worksheets/sheet1.xml".
QString sourceFolder(const QString &relsName)
{
    // xl/worksheets/_rels/sheet1.xml.rels belongs to xl/worksheets/sheet1.xml.
    QString folder = QFileInfo(QStringLiteral("/") + relsName).path();
    // "/xl/worksheets/_rels" becomes "/xl/worksheets/", whose last slash lets a relative target be
    // appended directly. For "_rels/.rels" the result is "/".
    folder.chop(QStringLiteral("_rels").size());
    return folder;
}

// Resolves "." and ".." and drops the leading slash, to match the form of zip entry names:
// "/xl/worksheets/../media/a.png" gives "xl/media/a.png". A ".." with nothing before it is
// ignored.
QString normalised(const QString &path)
{
    QStringList out;
    for (const QString &piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".."))
            out.isEmpty() ? void() : out.removeLast();
        else if (piece != QLatin1String("."))
            out.append(piece);
    }
    return out.join(QLatin1Char('/'));
}

bool validSheetName(const QString &name)
{
    // Colon, backslash, slash, question mark, asterisk and square brackets are refused anywhere in
    // a name, an apostrophe only at either end.
    static const QRegularExpression refused(QStringLiteral("[:\\\\/?*\\[\\]]"));
    return !name.isEmpty() && name.size() <= 31 && !refused.match(name).hasMatch() &&
           !name.startsWith(QLatin1Char('\'')) && !name.endsWith(QLatin1Char('\''));
}

} // namespace

QStringList checkXlsxPackage(const QString &path)
{
    QStringList problems;
    // Names keep their stored case here. The content type checks lower both sides, while a
    // relationship target must match exactly.
    QMap<QString, QByteArray> parts;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return {QStringLiteral("not a zip archive: ") + path};
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        if (name.endsWith(QLatin1Char('/')))
            continue;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly)) {
            // The entry stays out of parts, so the later passes treat it as absent and may report
            // it again as a missing target.
            problems << QStringLiteral("unreadable entry ") + name;
            continue;
        }
        // Asked before the insert, which replaces the earlier entry's bytes; the later passes see
        // the last one.
        if (parts.contains(name))
            problems << QStringLiteral("entry twice: ") + name;
        parts.insert(name, file.readAll());
    }
    zip.close();

    // Content types.
    QMap<QString, QString> defaults;
    // Part names in lower case, with the leading slash that entry names lack, hence the "/" added
    // in both comparisons below.
    QSet<QString> overrides;
    {
        QXmlStreamReader xml(parts.value(QStringLiteral("[Content_Types].xml")));
        while (!xml.atEnd()) {
            if (!xml.readNext() || !xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("Default"))
                defaults.insert(xml.attributes().value(QStringLiteral("Extension")).toString().toLower(),
                                xml.attributes().value(QStringLiteral("ContentType")).toString());
            else if (xml.name() == QLatin1String("Override"))
                overrides.insert(xml.attributes().value(QStringLiteral("PartName")).toString().toLower());
        }
        if (xml.hasError() || !parts.contains(QStringLiteral("[Content_Types].xml")))
            problems << QStringLiteral("no readable [Content_Types].xml");
    }
    for (const QString &name : parts.keys()) {
        if (name == QLatin1String("[Content_Types].xml"))
            continue;
        const QString extension = QFileInfo(name).suffix().toLower();
        // Either source is enough: "xl/media/a.png" passes with an Override for "/xl/media/a.png"
        // or a Default for "png".
        if (!overrides.contains(QStringLiteral("/") + name.toLower()) && !defaults.contains(extension))
            problems << QStringLiteral("no content type: ") + name;
    }
    for (const QString &part : overrides) {
        bool found = false;
        for (const QString &name : parts.keys())
            found = found || QStringLiteral("/") + name.toLower() == part;
        if (!found)
            problems << QStringLiteral("content type for a missing part: ") + part;
    }

    // Relationships: every target there, and the ids each part may use.
    QMap<QString, QSet<QString>> idsOfPart;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String(".rels")))
            continue;
        QString owner = it.key();
        // "xl/_rels/workbook.xml.rels" becomes "xl/workbook.xml", the key the third pass looks up.
        // The package's own "_rels/.rels" gives an empty owner.
        owner.remove(QStringLiteral("_rels/"));
        owner.chop(QStringLiteral(".rels").size());
        QXmlStreamReader xml(it.value());
        while (!xml.atEnd()) {
            if (!xml.readNext() || !xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            const QString id = a.value(QStringLiteral("Id")).toString();
            if (idsOfPart[owner].contains(id))
                problems << QStringLiteral("relationship id twice in ") + it.key() + QStringLiteral(": ") +
                                id;
            // Recorded before external targets are skipped: an r:id may name an external link, and
            // it must still resolve in the third pass.
            idsOfPart[owner].insert(id);
            if (a.value(QStringLiteral("TargetMode")) == QLatin1String("External"))
                continue;
            // Targets are URIs, entry names are not: "a%20b.png" has to be looked up as "a b.png".
            const QString target = QUrl::fromPercentEncoding(a.value(QStringLiteral("Target")).toUtf8());
            const QString resolved = target.startsWith(QLatin1Char('/'))
                                         ? normalised(target)
                                         : normalised(sourceFolder(it.key()) + target);
            if (!parts.contains(resolved))
                problems << it.key() + QStringLiteral(": target missing: ") + target;
        }
        if (xml.hasError())
            problems << QStringLiteral("not well-formed: ") + it.key();
    }

    // Every part's XML: well-formed, its relationship ids resolved, sheet
    // names, number cells and merges.
    QSet<QString> sheetNames;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        const QString name = it.key();
        if (!name.endsWith(QLatin1String(".xml")))
            continue;
        const bool worksheet = name.startsWith(QLatin1String("xl/worksheets/"));
        // Empty for a part without relationships, so an r: attribute in it is reported as
        // unresolved.
        const QSet<QString> ids = idsOfPart.value(name);
        QVector<Rect> merges;
        int mergeCount = -1; // the mergeCells count attribute, -1 without one
        int mergeElements = 0;
        bool numberCell = false;
        QString cellRef;
        QXmlStreamReader xml(it.value());
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                numberCell = false;
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            for (const QXmlStreamAttribute &attribute : a) {
                if (attribute.namespaceUri() == relationshipsNs &&
                    !ids.contains(attribute.value().toString()))
                    problems << name + QStringLiteral(": unresolved r:") + attribute.name().toString() +
                                    QStringLiteral(" ") + attribute.value().toString();
            }
            if (name == QLatin1String("xl/workbook.xml") && xml.name() == QLatin1String("sheet")) {
                const QString sheet = a.value(QStringLiteral("name")).toString();
                if (!validSheetName(sheet))
                    problems << QStringLiteral("invalid sheet name: ") + sheet;
                if (sheetNames.contains(sheet.toLower()))
                    problems << QStringLiteral("sheet name twice: ") + sheet;
                sheetNames.insert(sheet.toLower());
            }
            if (!worksheet)
                continue;
            if (xml.name() == QLatin1String("c")) {
                const QString type = a.value(QStringLiteral("t")).toString();
                // A cell without a type is a number by default; other types, such as shared
                // strings, may hold text in their value and are not tested.
                numberCell = type.isEmpty() || type == QLatin1String("n");
                cellRef = a.value(QStringLiteral("r")).toString();
            } else if (xml.name() == QLatin1String("v") && numberCell) {
                bool ok = false;
                // Moves the reader to the end of the value element. An empty value fails the
                // conversion and is reported as well.
                const QString value = xml.readElementText();
                value.toDouble(&ok);
                if (!ok)
                    problems << name + QStringLiteral(": no number in ") + cellRef + QStringLiteral(": ") +
                                    value;
                numberCell = false;
            } else if (xml.name() == QLatin1String("mergeCells")) {
                bool ok = false;
                mergeCount = a.value(QStringLiteral("count")).toInt(&ok);
                // A count that is absent or not an integer is treated alike: the comparison after
                // the loop is skipped.
                if (!ok)
                    mergeCount = -1;
            } else if (xml.name() == QLatin1String("mergeCell")) {
                // Counted before the reference is judged, so a bad merge still counts towards the
                // declared number.
                ++mergeElements;
                const QStringList ends = a.value(QStringLiteral("ref")).toString().split(QLatin1Char(':'));
                Rect r{};
                if (ends.size() != 2 || !parseCell(ends.at(0), r.left, r.top) ||
                    !parseCell(ends.at(1), r.right, r.bottom) || r.right < r.left || r.bottom < r.top) {
                    problems << name + QStringLiteral(": bad merge ") +
                                    a.value(QStringLiteral("ref")).toString();
                    // Left out of merges, since its edges may be unset or reversed and would spoil
                    // the overlap test.
                    continue;
                }
                if (r.left == r.right && r.top == r.bottom)
                    problems << name + QStringLiteral(": one-cell merge ") + ends.at(0);
                for (const Rect &o : merges) {
                    // Two ranges overlap when they meet in both directions, edges included. A1:B2
                    // and B2:C3 share B2 and are reported; A1:B2 and C1:D2 are not, as column 3
                    // lies beyond column 2. A merge is reported once for each earlier one it
                    // meets.
                    if (r.left <= o.right && o.left <= r.right && r.top <= o.bottom && o.top <= r.bottom)
                        problems << name + QStringLiteral(": overlapping merge ") +
                                        ends.join(QLatin1Char(':'));
                }
                merges.append(r);
            }
        }
        if (mergeCount >= 0 && mergeCount != mergeElements)
            problems << name + QStringLiteral(": mergeCells count %1 for %2 merges")
                                   .arg(mergeCount)
                                   .arg(mergeElements);
        // A parse error ends the loop early. Findings up to that point stay in the list, and the
        // merge count above may differ just because the rest was not read.
        if (xml.hasError())
            problems << QStringLiteral("not well-formed: ") + name + QStringLiteral(": ") + xml.errorString();
    }
    return problems;
}
