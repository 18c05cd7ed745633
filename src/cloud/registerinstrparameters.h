#pragma once

#include <QString>

// The instructor's registration for a course, ten texts in the order the
// older services take them. The web vote source fills the university and
// postal code; the cloud source carries its two account texts there.
class RegisterInstrParameters
{
public:
    QString firstName;
    QString middleInitial;
    QString lastName;
    QString courseName;
    QString firstCode = QStringLiteral("000000");
    QString secondCode = QStringLiteral("000000");
    QString universityName;
    QString postalCode;
    QString firstFlag = QStringLiteral("True");
    QString secondFlag = QStringLiteral("False");
};
