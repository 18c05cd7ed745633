#pragma once

#include <QObject>

class ActionList;
class Controller;
class ISendKeys;

// Pages the presentation in front: action 6 (Left, the remote's previous
// key) becomes Page Up and action 5 (Right, its next key) Page Down, only
// while a class session is open, so a remote key pressed at the start
// window never types into another program.
class PresentationPaging : public QObject
{
    Q_OBJECT
public:
    PresentationPaging(ActionList *actions, ISendKeys *keys, Controller *controller,
                       QObject *parent = nullptr);

private slots:
    void pageUp();
    void pageDown();

private:
    bool sessionOpen() const;

    ISendKeys *keys;
    Controller *controller;
};
