/*
 * Passes each call from a chart page straight on to the ChartWebKit it was made with, keeping no
 * state of its own. Texts go on exactly as they came, so parsing and range checks are left to that
 * class. The chart pointer is used as it is: it must be set and stay valid while a page can call.
 */
#include "charts/chartcallback.h"

#include "charts/chartwebkit.h"

ChartCallback::ChartCallback(ChartWebKit *chart, QObject *parent) : QObject(parent), chart(chart) {}

void ChartCallback::callbackEmptyCorrectAnswer()
{
    chart->callbackEmptyCorrectAnswer();
}

void ChartCallback::callbackCorrectAnswer(QString key, QString value)
{
    chart->callbackCorrectAnswer(key, value);
}

void ChartCallback::callbackClearAnswers()
{
    chart->callbackClearAnswers();
}

void ChartCallback::callbackCompare()
{
    chart->callbackCompare();
}

void ChartCallback::callbackVertical()
{
    chart->callbackVertical();
}

void ChartCallback::callbackHorizontal()
{
    chart->callbackHorizontal();
}

void ChartCallback::callbackHistogram()
{
    chart->callbackHistogram();
}

void ChartCallback::callbackScrollEvent(QString scale)
{
    chart->callbackScrollEvent(scale);
}

void ChartCallback::callbackPrecision(QString num)
{
    chart->callbackPrecision(num);
}

void ChartCallback::callbackDemographics(QString num)
{
    chart->callbackDemographics(num);
}

void ChartCallback::callbackDragScroll(QString indexDelta)
{
    chart->callbackDragScroll(indexDelta);
}

void ChartCallback::callbackStopDragScroll()
{
    chart->callbackStopDragScroll();
}
