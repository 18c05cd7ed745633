#pragma once

#include <QString>

// One demographic question of a course, as its store holds it; polling
// control shows its title in the demographics menu.
class DemographicsQuestion
{
public:
    QString seedId;
    QString title;
    QString description;
    QString captionA;
    QString captionB;
    QString captionC;
    QString captionD;
    QString captionE;
};
