#pragma once

#include <QMetaType>
#include <QString>

// The result record of every service request. The cloud transport fills
// bErr, errCode, errStr and httpStatus; the service's error reply
// {"error":{"code","desc"}} gives appErrCode and appErrDesc. The base station
// leaves it untouched.
class ErrResp
{
public:
    // The request failed.
    bool bErr = false;
    // The network layer's error code of a failed reply, 701 for a time-out,
    // 702 for a busy transport, -1 for none; not the HTTP status.
    int errCode = -1;
    QString errStr;
    int appErrCode = -1;
    QString appErrDesc;
    // The reply's HTTP status; -1 without a reply.
    int httpStatus = -1;

    void reset()
    {
        bErr = false;
        errCode = -1;
        errStr.clear();
        appErrCode = -1;
        appErrDesc.clear();
        httpStatus = -1;
    }
};

Q_DECLARE_METATYPE(ErrResp)
