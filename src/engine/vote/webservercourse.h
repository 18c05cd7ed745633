#pragma once

#include <QString>

// A course record of the web services, as the vote-source interface passes
// it in its course requests. The web and cloud clients give it its fields;
// the base-station source neither reads nor fills it.
class WebServerCourse
{
public:
    WebServerCourse();

    // The only field the Controller reads.
    QString m_name;
};
