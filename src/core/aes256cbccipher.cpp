#include "core/aes256cbccipher.h"

#include "core/icipherengine.h"
#include "core/programmodule.h"

#include <QObject>

namespace {

constexpr int keyBytes = 32;

// The engine of a use of the module; null when the module cannot be loaded
// (the module logs why).
ICipherEngine *engineOf(const ProgramModuleUse &use)
{
    return qobject_cast<ICipherEngine *>(use.instance());
}

} // namespace

Aes256CbcCipher::Aes256CbcCipher() = default;

Aes256CbcCipher::~Aes256CbcCipher()
{
    dropPass();
}

ProgramModule &Aes256CbcCipher::module()
{
    static ProgramModule cryptoModule(QStringLiteral("ballotix_crypto"),
                                      QStringLiteral(BALLOTIX_CRYPTO_MODULE));
    return cryptoModule;
}

QString Aes256CbcCipher::algorithm()
{
    // As QCA names it (aes256, CBC, PKCS#7): known without loading QCA, for
    // the message that says it is missing.
    return QStringLiteral("aes256-cbc-pkcs7");
}

bool Aes256CbcCipher::isAvailable()
{
    ProgramModuleUse use(module());
    ICipherEngine *engine = engineOf(use);
    return engine && engine->isSupported(algorithm());
}

bool Aes256CbcCipher::loadOpenSslAndCheck()
{
    ProgramModuleUse use(module());
    ICipherEngine *engine = engineOf(use);
    return engine && engine->loadOpenSslAndCheck(algorithm());
}

void Aes256CbcCipher::dropPass()
{
    if (!pass)
        return;
    // The pass's code is the module's: deleted before the use ends.
    pass.reset();
    module().release();
}

bool Aes256CbcCipher::setup(Direction direction, const QString &keyText)
{
    dropPass();
    const QByteArray keyData = keyText.toUtf8();
    if (keyData.size() < keyBytes)
        return false;
    auto *engine = qobject_cast<ICipherEngine *>(module().acquire());
    if (!engine)
        return false;
    pass.reset(engine->newAes256CbcPass(direction == Encode ? ICipherEngine::Encode : ICipherEngine::Decode,
                                        keyData));
    if (!pass) {
        module().release();
        return false;
    }
    return true;
}

QByteArray Aes256CbcCipher::process(const QByteArray &input, bool *ok)
{
    if (!pass) {
        *ok = false;
        return QByteArray();
    }
    return pass->process(input, ok);
}
