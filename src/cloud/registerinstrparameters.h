#pragma once

#include <QString>

#include <array>

// The ten texts of the older service's instructor registration, in the order
// it takes them: first, middle and last name, the course name, two
// "000000" codes, two account texts, and the flags "True" and "False".
class RegisterInstrParameters
{
public:
    std::array<QString, 10> texts;
};
