#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class ICipherPass;
class ProgramModule;

// The AES-256-CBC set-up shared by Encryption and Decryption. The UTF-8 bytes
// of the key text serve as key (their first 32 bytes) and as initialisation
// vector (their first 16 bytes); stored data depends on exactly this. QCA is
// reached through the module "ballotix_crypto" (core/icipherengine.h), loaded
// on the first call; without the module no cipher is available.
class Aes256CbcCipher
{
public:
    enum Direction { Encode, Decode };

    Aes256CbcCipher();
    ~Aes256CbcCipher();
    Aes256CbcCipher(const Aes256CbcCipher &) = delete;
    Aes256CbcCipher &operator=(const Aes256CbcCipher &) = delete;

    // QCA's name of the cipher with its default padding (PKCS#7).
    static QString algorithm();
    // True when a provider offers the cipher.
    static bool isAvailable();
    // QCA's first use loads and starts every crypto plug-in it finds (SASL,
    // GnuPG, key stores, ...), which takes longer than the cipher's own
    // OpenSSL plug-in. With QCA's plug-in scan switched off (QCA_NO_PLUGINS
    // set, which only a process without other threads may do), this loads
    // OpenSSL's plug-in alone, then checks the cipher. True when a provider
    // offers it.
    static bool loadOpenSslAndCheck();
    // The module, for tests that look at it.
    static ProgramModule &module();

    // Rebuilds initializer, key, vector and cipher for the given direction.
    // False (and no cipher) when the key text has fewer than 32 UTF-8 bytes:
    // the cipher would read past the end of a shorter key.
    bool setup(Direction direction, const QString &keyText);
    // One pass with final padding; ok tells whether the cipher succeeded.
    QByteArray process(const QByteArray &input, bool *ok);

private:
    void dropPass();

    // Made by the module, which stays in use while it lives.
    std::unique_ptr<ICipherPass> pass;
};
