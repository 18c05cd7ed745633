#pragma once

#include "core/icipherengine.h"

#include <QObject>
#include <QtCrypto>

// The module's entry: QCA's ciphers. QCA stays initialised as long as the
// module is loaded.
class CipherEngine : public QObject, public ICipherEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ICipherEngine_iid)
    Q_INTERFACES(ICipherEngine)
public:
    bool isSupported(const QString &algorithm) override;
    bool loadOpenSslAndCheck(const QString &algorithm) override;
    ICipherPass *newAes256CbcPass(Direction direction, const QByteArray &keyBytes) override;

private:
    QCA::Initializer initializer{QCA::Practical, 64};
};
