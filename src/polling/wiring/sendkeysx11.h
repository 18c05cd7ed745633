#pragma once

#include "polling/wiring/isendkeys.h"

namespace PlatformKeys {
enum class Key;
}

// Delivers each key as one press and release to the window that has the
// keyboard focus, through the X server's test extension. Without an X
// server (another Qt platform, no display) every stroke is logged and
// dropped.
class SendKeysX11 : public ISendKeys
{
    Q_OBJECT
public:
    explicit SendKeysX11(QObject *parent = nullptr);

    // Whether strokes reach a desktop at all.
    bool isAvailable() const { return available; }

public slots:
    void sendLeft() override;
    void sendRight() override;
    void sendPageUp() override;
    void sendPageDown() override;

private:
    void stroke(PlatformKeys::Key key, const char *name);

    bool available;
};
