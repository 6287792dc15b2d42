#pragma once

#include <QString>

namespace vantrel {

// The search key of a text: its characters sorted in ascending order of code point.
QString sort_letters(const QString &word);

} // namespace vantrel
