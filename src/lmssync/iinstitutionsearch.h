#pragma once

#include "engine/qt/errresp.h"

#include <QJsonObject>
#include <QString>

// The cloud service's institution search, as the account forms and the
// institution-name field ask for it. The cloud manager implements it (the
// cloud client sits above this library) and the start-up assembly hands it
// over.
class IInstitutionSearch
{
public:
    virtual ~IInstitutionSearch() = default;

    // Runs one search for text. On success result holds "institutions", an
    // array of objects with "id", "name" and "customPolicyRequired"; a failed
    // request fills error and leaves result empty. False without a cloud
    // vote source.
    virtual bool searchInstitutions(QJsonObject &result, const QString &text, ErrResp &error) = 0;
};
