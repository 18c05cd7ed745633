#pragma once

// The session summary pages: a data file with real images turned into a
// delivered page set by the built-in template, and the pages read back
// through libxml2's HTML parser.

#include "reports/myhtmlreport.h"
#include "reports/myreport.h"
#include "sessiondata.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtNumeric>

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <memory>

// One page as a browser's parser reads it, asked with XPath.
class HtmlPage
{
public:
    explicit HtmlPage(const QString &path)
        : doc(htmlReadFile(QFile::encodeName(path).constData(), "UTF-8",
                           HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
              xmlFreeDoc)
    {
    }
    bool isValid() const { return doc != nullptr; }
    xmlDocPtr document() const { return doc.get(); }

    // The string value of each node expr selects, in document order.
    QStringList texts(const QString &expr) const
    {
        QStringList values;
        each(expr, [&](xmlNodePtr node) {
            xmlChar *content = xmlNodeGetContent(node);
            values << QString::fromUtf8(reinterpret_cast<const char *>(content));
            xmlFree(content);
        });
        return values;
    }
    QString text(const QString &expr) const { return texts(expr).value(0, QStringLiteral("<none>")); }
    int count(const QString &expr) const
    {
        int n = 0;
        each(expr, [&](xmlNodePtr) { ++n; });
        return n;
    }

    // The value of a number expression, NaN when it is none.
    double number(const QString &expr) const
    {
        const Result result = evaluate(expr);
        return result && result->type == XPATH_NUMBER ? result->floatval : qQNaN();
    }

    template <typename Visit> void each(const QString &expr, Visit visit) const
    {
        const Result result = evaluate(expr);
        if (!result || result->type != XPATH_NODESET || !result->nodesetval)
            return;
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            visit(result->nodesetval->nodeTab[i]);
    }

private:
    using Result = std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)>;
    Result evaluate(const QString &expr) const
    {
        if (!doc)
            return Result(nullptr, xmlXPathFreeObject);
        std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> context(xmlXPathNewContext(doc.get()),
                                                                               xmlXPathFreeContext);
        return Result(xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(expr.toUtf8().constData()),
                                             context.get()),
                      xmlXPathFreeObject);
    }

    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc;
};

namespace SessionPages {

// The report's base name as the data builder makes it.
inline QString baseName()
{
    return QStringLiteral("Session_Report_Quiz_1_12.17.26");
}

// The fill of the screenshot and of the chart of question n.
inline QColor shotColour(int n)
{
    return QColor::fromHsv((n * 70) % 360, 120, 230);
}
inline QColor chartColour(int n)
{
    return QColor::fromHsv((n * 70 + 180) % 360, 160, 200);
}

// A question of the data with a screenshot and a chart on disk (in folder,
// names with a blank and a percent sign, as a course's may have).
inline SessionData::Question questionWithImages(const QString &name, const QString &folder, int n)
{
    SessionData::Question q;
    q.name = name;
    QDir().mkpath(folder);
    q.file = QStringLiteral("shot %1 (50%).jpg").arg(n);
    q.desktopImage = folder + QLatin1Char('/') + q.file;
    q.cFile = QStringLiteral("chart #%1.png").arg(n);
    q.chartImage = folder + QLatin1Char('/') + q.cFile;
    QImage shot(526, 301, QImage::Format_RGB32);
    shot.fill(shotColour(n));
    QImage chart(369, 291, QImage::Format_RGB32);
    chart.fill(chartColour(n));
    if (!shot.save(q.desktopImage, "JPG") || !chart.save(q.chartImage, "PNG"))
        q.file = q.cFile = QStringLiteral("<image not written>");
    return q;
}

// Runs the session summary page template over data in the current working
// folder and delivers "<base>.htm" and "<base>_files" into destination.
// Empty when the run failed, else the main page's path.
inline QString deliver(const SessionData &data, const QString &destination)
{
    MyReport::initParameters();
    QDir().mkpath(QStringLiteral("Resources"));
    QDir().mkpath(destination);
    const QString xml = destination + QLatin1Char('/') + baseName() + QStringLiteral(".xml");
    if (!data.write(xml))
        return QString();
    MyHtmlReport report;
    if (report.createReport(QStringLiteral("sessionSummary.htm"), destination, xml,
                            baseName() + QStringLiteral(".htm"), baseName(), nullptr) != 0)
        return QString();
    QFile::remove(xml);
    return destination + QLatin1Char('/') + baseName() + QStringLiteral(".htm");
}

} // namespace SessionPages
