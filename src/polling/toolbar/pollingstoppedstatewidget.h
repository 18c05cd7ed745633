#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// A centred "Polling stopped" line on the second page of the polling stack.
class PollingStoppedStateWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString statusStoppedLabel READ statusStoppedLabel WRITE setStatusStoppedLabel NOTIFY
                   statusLabelStoppedChanged)
public:
    explicit PollingStoppedStateWidget(QWidget *parent = nullptr);

    QString statusStoppedLabel() const;
    void setStatusStoppedLabel(const QString &text);

public slots:
    void refreshUiOnStopVotes();

signals:
    void statusLabelStoppedChanged();

private:
    QHBoxLayout *layout;
    QLabel *label;
};
