#pragma once

#include <QString>

class FromString
{
public:
    // The reserved numeric answer codes "555.3", "555.8", "666.3", "666.8".
    static bool isSpecialAnswerCode(const QString &text);
};
