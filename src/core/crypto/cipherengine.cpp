/*
 * Provides AES-256-CBC passes through QCA and reports which algorithms its providers offer. When
 * the OpenSSL provider is not registered, loadOpenSslAndCheck loads it from QCA's plugin folders.
 * Each pass owns its key, initialization vector and cipher.
 */
#include "core/crypto/cipherengine.h"

#include <QPluginLoader>
#include <qcaprovider.h>

#include <memory>

namespace {

class Aes256CbcPass : public ICipherPass
{
public:
    Aes256CbcPass(QCA::Direction direction, const QByteArray &keyBytes)
        : key(keyBytes), initVector(keyBytes),
          cipher(QStringLiteral("aes256"), QCA::Cipher::CBC, QCA::Cipher::DefaultPadding, direction, key,
                 initVector)
    {
    }

    QByteArray process(const QByteArray &input, bool *ok) override
    {
        const QCA::SecureArray output = cipher.process(QCA::SecureArray(input));
        *ok = cipher.ok();
        return *ok ? output.toByteArray() : QByteArray();
    }

private:
    // Declared so that they are destroyed cipher first, initializer last.
    QCA::Initializer initializer{QCA::Practical, 64};
    // Must stay ahead of cipher, whose constructor reads both key and initVector.
    QCA::SymmetricKey key;
    QCA::InitializationVector initVector;
    QCA::Cipher cipher;
};

} // namespace

bool CipherEngine::isSupported(const QString &algorithm)
{
    return QCA::isSupported(algorithm.toLatin1().constData());
}

// The first folder whose library loads as a QCA plugin ends the search. The answer comes from
// isSupported, whether or not anything was loaded.
bool CipherEngine::loadOpenSslAndCheck(const QString &algorithm)
{
    if (QCA::findProvider(QStringLiteral("qca-ossl")) == nullptr) {
        for (const QString &folder : QCA::pluginPaths()) {
            QPluginLoader loader(folder + QStringLiteral("/crypto/libqca-ossl.so"));
            auto *plugin = qobject_cast<QCAPlugin *>(loader.instance());
            if (!plugin)
                continue;
            if (QCA::Provider *provider = plugin->createProvider()) {
                // QCA owns the provider only once it is accepted, so a refused one is deleted
                // here.
                if (!QCA::insertProvider(provider))
                    delete provider;
            }
            break;
        }
    }
    return isSupported(algorithm);
}

ICipherPass *CipherEngine::newAes256CbcPass(Direction direction, const QByteArray &keyBytes)
{
    // PKCS7 is what DefaultPadding means for CBC, so this asks for the cipher the pass builds.
    // Null tells the caller that no provider has it.
    if (!isSupported(QCA::Cipher::withAlgorithms(QStringLiteral("aes256"), QCA::Cipher::CBC, QCA::Cipher::PKCS7)))
        return nullptr;
    return new Aes256CbcPass(direction == Encode ? QCA::Encode : QCA::Decode, keyBytes);
}
