#include "words/search.h"

#include <QList>

#include <algorithm>

namespace vantrel {

QString sort_letters(const QString &word)
{
    // Sorting code points, not UTF-16 units, keeps a surrogate pair together.
    QList<uint> codes = word.toUcs4();
    std::sort(codes.begin(), codes.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()), codes.size());
}

} // namespace vantrel
