#pragma once

#include <QString>

// The instructor's registration for a course, as the web-voting service
// takes it. The web vote source fills the instructor's and the course's
// fields; the others keep the values the service expects.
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
