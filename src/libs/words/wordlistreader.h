#pragma once

#include "words/wordindex.h"
#include "words/wordlines.h"

#include <QString>

#include <cstddef>

namespace vantrel {

// Reads the xz-compressed UTF-8 word list at `path` (already canonical) into `index`, adding
// entries, never clearing it. Reading stops at the first problem: a file that cannot
// be opened or read, data that is not an intact xz stream, text that is not UTF-8 or a malformed
// entry (Failed), or text growing past `readMax` characters, line ends included (TooLarge); the
// entries before that point stay in `index`. The file is closed on every path; nothing throws.
ReadStatus read_word_list(const QString &path, WordIndex &index, qint64 readMax);

// Same over an open file descriptor, read from its current position; does not close `fd`.
ReadStatus read_word_list_fd(int fd, WordIndex &index, qint64 readMax);

namespace detail {
// Buffer sizes of the reader: compressed bytes per read() and decoded bytes per decoder call
// (the decoded buffer grows while one line fills it). Only tests and the fuzzer change them, to
// put line ends and multi-byte characters at buffer boundaries; not thread-safe.
struct ReaderBuffers
{
    std::size_t in = std::size_t(1) << 20;
    std::size_t out = std::size_t(256) << 10;
};
extern ReaderBuffers reader_buffers;
} // namespace detail

} // namespace vantrel
