#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace QCA {
class Cipher;
}

// The AES-256-CBC set-up shared by Encryption and Decryption. The UTF-8 bytes
// of the key text serve as key (their first 32 bytes) and as initialisation
// vector (their first 16 bytes); stored data depends on exactly this.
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

    // Rebuilds key, vector and cipher for the given direction. False (and no
    // cipher) when the key text has fewer than 32 UTF-8 bytes: the cipher
    // would read past the end of a shorter key.
    bool setup(Direction direction, const QString &keyText);
    // One pass with final padding; ok tells whether the cipher succeeded.
    QByteArray process(const QByteArray &input, bool *ok);

private:
    std::unique_ptr<QCA::Cipher> cipher;
};
