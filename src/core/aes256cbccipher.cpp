#include "core/aes256cbccipher.h"

#include <QPluginLoader>
#include <qcaprovider.h>

namespace {
constexpr int keyBytes = 32;
}

QString Aes256CbcCipher::algorithm()
{
    return QCA::Cipher::withAlgorithms(QStringLiteral("aes256"), QCA::Cipher::CBC, QCA::Cipher::PKCS7);
}

bool Aes256CbcCipher::isAvailable()
{
    QCA::Initializer init(QCA::Practical, 64);
    return QCA::isSupported(algorithm().toLatin1().constData());
}

bool Aes256CbcCipher::loadOpenSslAndCheck()
{
    QCA::Initializer init(QCA::Practical, 64);
    if (QCA::findProvider(QStringLiteral("qca-ossl")) == nullptr) {
        for (const QString &folder : QCA::pluginPaths()) {
            QPluginLoader loader(folder + QStringLiteral("/crypto/libqca-ossl.so"));
            auto *plugin = qobject_cast<QCAPlugin *>(loader.instance());
            if (!plugin)
                continue;
            if (QCA::Provider *provider = plugin->createProvider()) {
                if (!QCA::insertProvider(provider))
                    delete provider;
            }
            break;
        }
    }
    return QCA::isSupported(algorithm().toLatin1().constData());
}

bool Aes256CbcCipher::setup(QCA::Direction direction, const QString &keyText)
{
    cipher.reset();
    initVector.reset();
    key.reset();
    initializer.reset();

    initializer = std::make_unique<QCA::Initializer>(QCA::Practical, 64);
    const QByteArray keyData = keyText.toUtf8();
    if (keyData.size() < keyBytes)
        return false;
    key = std::make_unique<QCA::SymmetricKey>(keyData);
    initVector = std::make_unique<QCA::InitializationVector>(keyData);
    if (!QCA::isSupported(algorithm().toLatin1().constData()))
        return false;
    cipher = std::make_unique<QCA::Cipher>(QStringLiteral("aes256"), QCA::Cipher::CBC,
                                           QCA::Cipher::DefaultPadding, direction, *key, *initVector);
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
