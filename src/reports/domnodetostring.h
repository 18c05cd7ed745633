#pragma once

#include <QString>

class QDomNode;

// The node's XML text, indented by 4 spaces a level.
QString domNodeToString(const QDomNode &node);
