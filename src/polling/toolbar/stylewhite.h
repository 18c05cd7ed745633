#pragma once

#include "polling/toolbar/idesignstyle.h"

// The white style, the only one: reads the six sheets from the resources and
// points their "<StylePath>" placeholders at the matching image folder.
class StyleWhite : public IDesignStyle
{
public:
    StyleWhite();

    // The sheet in the resource file, placeholder replaced; empty when the
    // file cannot be opened.
    static QString loadSheet(const QString &resource, const QString &stylePath);
};
