#pragma once

#include <QString>

namespace vantrel {

// What the RCS identification string says about this build.
struct Identification
{
    QString app_name; // source file name without its extension
    QString release;  // the release tag as "major.minor", or the revision when untagged
    QString date;     // the revision date with "-" between its parts
};

Identification parse_rcs_id(const QString &rcsId);

} // namespace vantrel
