#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The toolbar's one-line status, shown while the base is sought and
// connected, during roll call and while the toolbar closes.
class StatusWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText WRITE setStatusText NOTIFY statusTextChanged)
public:
    explicit StatusWidget(QWidget *parent = nullptr);

    QString statusText() const { return m_statusText; }
    void normalSize();
    void smallSize();
    QLabel *label() const { return statusLabel; }

public slots:
    void setStatusText(QString text);

signals:
    void statusTextChanged();

private:
    QLabel *statusLabel;
    QString m_statusText;
};
