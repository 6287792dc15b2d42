#pragma once

#include <QString>

namespace vantrel {

// The application's two style sheets; one of them, whole and unchanged, is the style sheet of
// the whole application, chosen by the system's colour scheme.
extern const QString LIGHT_STYLESHEET;
extern const QString DARK_STYLESHEET;

} // namespace vantrel
