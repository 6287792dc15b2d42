#pragma once

#include "words/wordindex.h"
#include "words/wordlines.h"
#include "words/xzsource.h"

namespace vantrel {

// The processors this process may run on.
unsigned available_cpus();

// The decoded bytes that read_blocks may take with the limit `readMax`: blocks that begin past
// them are not read.
std::uint64_t block_text_limit(qint64 readMax);

// Reads the blocks of `file` (open as `fd`) into `index` on up to `threads` threads of its own,
// which end before it returns: each decodes a block into its place in memory that becomes part
// of the index, and reads its complete lines, which stay there as entries; the lines that
// cross a block's edge and the counts are put together in block order on the calling thread,
// so that the limit, the first failure, its line number and a later key replacing an earlier
// one come out exactly as reading the text line by line gives them. Only a few blocks are in
// flight at any time. With one thread the calling thread reads the blocks itself, and an index
// that holds nothing yet takes each block's entries as soon as it is read (see
// WordIndex::begin_intake). Exceptions other than read failures (such as std::bad_alloc)
// propagate; one thrown during such an intake leaves the index empty.
ReadStatus read_blocks(int fd, const XzBlocks &file, WordIndex &index, qint64 readMax, unsigned threads);

// Decodes every block of `file` on `threads` threads and throws the text away: the benchmark's
// yardstick for read_blocks. Returns the decoded bytes, or -1 on a failure.
qint64 decode_blocks_only(int fd, const XzBlocks &file, unsigned threads);

} // namespace vantrel
