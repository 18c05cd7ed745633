#pragma once

#include <QString>

// Texts an LMS sends that go into one cell of a roster line.
namespace PeerText {

// The text without its control characters (TAB, CR, LF, NUL and the rest
// of Unicode's Cc): one would shift a column or start a new line.
QString withoutControls(const QString &text);

} // namespace PeerText
