#pragma once

#include "words/wordindex.h"

#include <QString>
#include <QStringList>

#include <string_view>

inline QString show_utf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The whole index as sorted lines "[key]=word|word", the key in brackets to show blanks.
inline QStringList dump_index(const vantrel::WordIndex &index)
{
    QStringList lines;
    index.forEachKey([&](std::string_view key, qsizetype) {
        QStringList words;
        index.forEachWord(key, [&](std::string_view w) { words.append(show_utf8(w)); });
        lines.append(QLatin1Char('[') + show_utf8(key) + QStringLiteral("]=") + words.join(QLatin1Char('|')));
    });
    lines.sort();
    return lines;
}
