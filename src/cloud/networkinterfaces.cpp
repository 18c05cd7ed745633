/*
 * Reads the machine's network interfaces and addresses through QNetworkInterface, afresh on each
 * call and with nothing cached, copying just the name, flags and validity of an interface.
 */
#include "cloud/networkinterfaces.h"

INetworkInterfaces::~INetworkInterfaces() = default;

QList<NetworkInterfaceInfo> SystemNetworkInterfaces::interfaces()
{
    QList<NetworkInterfaceInfo> result;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : all)
        result.append({interface.humanReadableName(), interface.flags(), interface.isValid()});
    return result;
}

QList<QHostAddress> SystemNetworkInterfaces::addresses()
{
    return QNetworkInterface::allAddresses();
}
