#pragma once

#include <QString>

// The error result of a service request, filled by the vote source that made
// it; the base station leaves it untouched.
class ErrResp
{
public:
    bool error = false;
    int httpStatus = -1;
    int errorCode = -1;
    QString errorText;
    QString errorDescription;

    void reset()
    {
        error = false;
        httpStatus = -1;
        errorCode = -1;
        errorText.clear();
        errorDescription.clear();
    }
};
