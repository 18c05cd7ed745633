#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QString>

// One network interface as the cloud presence scan reads it.
struct NetworkInterfaceInfo
{
    QString name;
    QNetworkInterface::InterfaceFlags flags;
    bool valid = true;
};

// The machine's network interfaces and addresses; tests give scripted ones.
class INetworkInterfaces
{
public:
    virtual ~INetworkInterfaces();
    virtual QList<NetworkInterfaceInfo> interfaces() = 0;
    // Every interface's addresses together.
    virtual QList<QHostAddress> addresses() = 0;
};

// Over QNetworkInterface; interfaces are named by their human-readable name.
class SystemNetworkInterfaces : public INetworkInterfaces
{
public:
    QList<NetworkInterfaceInfo> interfaces() override;
    QList<QHostAddress> addresses() override;
};
