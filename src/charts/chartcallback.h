#pragma once

#include <QObject>
#include <QString>

class ChartWebKit;

// The object a chart page sees as "callback": the page's call-back methods and
// nothing else, so that a page can neither read nor set the widget's
// properties or call its other slots through the channel.
class ChartCallback : public QObject
{
    Q_OBJECT
public:
    explicit ChartCallback(ChartWebKit *chart, QObject *parent = nullptr);

    Q_INVOKABLE void callbackEmptyCorrectAnswer();
    Q_INVOKABLE void callbackCorrectAnswer(QString key, QString value);
    Q_INVOKABLE void callbackClearAnswers();
    Q_INVOKABLE void callbackCompare();
    Q_INVOKABLE void callbackVertical();
    Q_INVOKABLE void callbackHorizontal();
    Q_INVOKABLE void callbackHistogram();
    Q_INVOKABLE void callbackScrollEvent(QString scale);
    Q_INVOKABLE void callbackPrecision(QString num);
    Q_INVOKABLE void callbackDemographics(QString num);
    Q_INVOKABLE void callbackDragScroll(QString indexDelta);
    Q_INVOKABLE void callbackStopDragScroll();

private:
    ChartWebKit *chart;
};
