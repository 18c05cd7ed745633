// The institution search of the account forms at the cloud peer: in place of
// the cloud manager and its vote source, the real course resource's search
// request, its reply read into the result object as the cloud source reads
// it. Without a course resource no cloud source is registered: nothing is
// sent and the result stays empty.
#pragma once

#include "cloud/course.h"
#include "cloud/credentials.h"
#include "lmssync/iinstitutionsearch.h"

#include <QJsonDocument>

class CloudInstitutionSearch : public IInstitutionSearch
{
public:
    CloudInstitutionSearch(Course *course, Credentials *account) : course(course), account(account) {}

    bool searchInstitutions(QJsonObject &result, const QString &text, ErrResp &error) override
    {
        if (!course)
            return false;
        const QString reply = course->requestAutoComplete(account, text, error);
        if (error.bErr)
            return true;
        result = QJsonDocument::fromJson(reply.toUtf8()).object();
        return true;
    }

private:
    Course *course;       // not owned; null: no cloud source
    Credentials *account; // not owned
};
