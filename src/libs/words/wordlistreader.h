#pragma once

#include "words/wordindex.h"
#include "words/wordlines.h"

#include <QString>

#include <cstddef>

namespace vantrel {

// Reads the xz-compressed UTF-8 word list at `path` (already canonical) into `index`, adding
// entries, never clearing it. Reading stops at the first problem: a file that cannot be opened or
// read or is no regular file, data that is not an intact xz stream, text that is not UTF-8 or a
// malformed entry (Failed), or text growing past `readMax` characters, line ends included, or
// input longer than any such text takes (TooLarge); the entries before that point stay in
// `index`. The file is closed on every path. A file of several blocks with an index is read on
// several threads, which end before the call returns. Failures that are not the file's (such as
// std::bad_alloc) propagate as exceptions.
ReadStatus read_word_list(const QString &path, WordIndex &index, qint64 readMax);

// Same over an open file descriptor, read from its current position (a pipe too); does not close `fd`.
ReadStatus read_word_list_fd(int fd, WordIndex &index, qint64 readMax);

namespace detail {
// How the reader goes about it; only tests, the fuzzer and the benchmark change it, and not
// while a reader runs. `in` and `out`: compressed bytes per read() and decoded bytes per decoder
// call on the stream path (the decoded buffer grows while one line fills it), small ones put line
// ends and characters at buffer boundaries. `blocks`: false reads every file as a stream.
// `threads`: the block path's threads, 0 for the processors this process may use.
// `blockFiles` counts the files read by blocks, so that tests know which path they took.
struct ReaderTuning
{
    std::size_t in = std::size_t(1) << 20;
    std::size_t out = std::size_t(256) << 10;
    bool blocks = true;
    unsigned threads = 0;
    std::size_t blockFiles = 0;
};
extern ReaderTuning reader_tuning;
} // namespace detail

} // namespace vantrel
