#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>

// One cipher of one direction and key, with what it needs of QCA (an
// initializer, the key, the vector), all made for it and deleted with it,
// the cipher first.
class ICipherPass
{
public:
    virtual ~ICipherPass() = default;
    // One pass with final padding; ok tells whether the cipher succeeded.
    virtual QByteArray process(const QByteArray &input, bool *ok) = 0;
};

// QCA, reached through the module "ballotix_crypto": loading QCA took a good
// part of the start's time before main() on the GUI thread, where only the
// cipher check (on a thread of its own) and the stored data need it. The
// module keeps QCA initialised while it is loaded, so that no call rescans
// the plug-ins. Every virtual is defined in the module; the program shares
// no symbol with it.
class ICipherEngine
{
public:
    enum Direction { Encode, Decode };

    virtual ~ICipherEngine() = default;

    // True when a provider offers the algorithm (QCA's name).
    virtual bool isSupported(const QString &algorithm) = 0;
    // With QCA's plug-in scan switched off: loads OpenSSL's plug-in alone,
    // then checks the algorithm.
    virtual bool loadOpenSslAndCheck(const QString &algorithm) = 0;
    // An AES-256-CBC cipher (default padding) keyed by keyBytes, which serve
    // as key and as vector; null when no provider offers it. The caller
    // deletes it while the module is in use.
    virtual ICipherPass *newAes256CbcPass(Direction direction, const QByteArray &keyBytes) = 0;
};

#define ICipherEngine_iid "org.orvelle.ballotix.CipherEngine/1"
Q_DECLARE_INTERFACE(ICipherEngine, ICipherEngine_iid)
