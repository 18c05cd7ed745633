#pragma once

#include <QWidget>

class ActionList;
class BallotixLite;
class IDesignStyle;
class QToolButton;

// The toolbar's narrow left strip: close and minimize (maximize) buttons.
class LeftBar : public QWidget
{
    Q_OBJECT
public:
    LeftBar(ActionList *actionList, IDesignStyle *designStyle, BallotixLite *toolbar,
            QWidget *parent = nullptr);

    void normalSize();
    void smallSize();
    QToolButton *closeButton() const { return closeToolButton; }
    QToolButton *minimizeButton() const { return minimizeToolButton; }

public slots:
    // Checked while folded; the style shows the maximize image then.
    void setMinimized(bool on);
    // Neither fold nor close while a question is polled.
    void setPolling(bool on);

private:
    QToolButton *closeToolButton;
    QToolButton *minimizeToolButton;
    ActionList *actionList;
    IDesignStyle *designStyle;
    BallotixLite *toolbar;
};
