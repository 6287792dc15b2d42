#pragma once

#include <QString>

namespace vantrel {

// Steps of the canonical form, each usable on its own.
QString expand_environment(const QString &name);
QString expand_tilde(const QString &name);
QString resolve_path(const QString &name);

// Canonical form of a file name: environment references ($NAME, ${NAME}) and a leading
// tilde expanded, made absolute, symbolic links resolved component by component; components
// that do not exist are kept as written. A name that needs more than 40 links (a loop, an
// overlong chain) is only made absolute.
QString _std_file_name(const QString &fn);

} // namespace vantrel
