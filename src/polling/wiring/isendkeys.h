#pragma once

#include <QObject>

// Synthesises the keys that page the presentation in front. The base class
// only logs each request; createSendKeys gives the one that reaches the
// desktop.
class ISendKeys : public QObject
{
    Q_OBJECT
public:
    explicit ISendKeys(QObject *parent = nullptr) : QObject(parent) {}
    ~ISendKeys() override;

public slots:
    virtual void sendLeft();
    virtual void sendRight();
    virtual void sendPageUp();
    virtual void sendPageDown();
};

// The key layer of this desktop: key strokes through the X server when the
// application runs on one, logged and dropped otherwise.
ISendKeys *createSendKeys();
