#pragma once

#include <QString>

#include <lzma.h>

#include <cstdint>

#include <sys/stat.h>

namespace vantrel {

// The text that the xz tool shows for a liblzma result code.
QString xz_message(lzma_ret ret);

lzma_ret init_decoder(lzma_stream *strm);

// The uncompressed size that a regular file's xz index gives, read through its footer; 0 when
// unknown (not a regular file, stream padding or any other trailing data, a damaged index).
// `st` is the file's status, or null when it could not be had.
std::uint64_t xz_uncompressed_size(int fd, const struct stat *st);

} // namespace vantrel
