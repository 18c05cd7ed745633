#include "core/aes256cbccipher.h"

#include <QtCrypto>

namespace {

constexpr int keyBytes = 32;

// QCA stays initialised for the rest of the process once a cipher has
// needed it: a last deinitialisation would make the next use scan the
// plug-ins again.
void initialiseQca()
{
    static QCA::Initializer *const initializer = new QCA::Initializer(QCA::Practical, 64);
    Q_UNUSED(initializer)
}

} // namespace

Aes256CbcCipher::Aes256CbcCipher() = default;

Aes256CbcCipher::~Aes256CbcCipher() = default;

QString Aes256CbcCipher::algorithm()
{
    // As QCA names it (aes256, CBC, PKCS#7).
    return QStringLiteral("aes256-cbc-pkcs7");
}

bool Aes256CbcCipher::isAvailable()
{
    initialiseQca();
    // Asked once: the look-up walks every provider's feature list, which
    // cost more than the cipher itself for each short text.
    static const bool supported = QCA::isSupported(algorithm().toLatin1().constData());
    return supported;
}

bool Aes256CbcCipher::setup(Direction direction, const QString &keyText)
{
    const QByteArray keyData = keyText.toUtf8();
    if (keyData.size() < keyBytes || !isAvailable()) {
        cipher.reset();
        return false;
    }
    const QCA::SymmetricKey key(keyData);
    const QCA::InitializationVector initVector(keyData);
    const QCA::Direction qcaDirection = direction == Encode ? QCA::Encode : QCA::Decode;
    // A new provider context per text costs more than the text's cipher;
    // the one there is set up afresh instead.
    if (cipher)
        cipher->setup(qcaDirection, key, initVector);
    else
        cipher = std::make_unique<QCA::Cipher>(QStringLiteral("aes256"), QCA::Cipher::CBC,
                                               QCA::Cipher::DefaultPadding, qcaDirection, key, initVector);
    return true;
}

QByteArray Aes256CbcCipher::process(const QByteArray &input, bool *ok)
{
    if (!cipher) {
        *ok = false;
        return QByteArray();
    }
    const QCA::SecureArray output = cipher->process(QCA::SecureArray(input));
    *ok = cipher->ok();
    return *ok ? output.toByteArray() : QByteArray();
}
