#include "words/xzsource.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace vantrel {

QString xz_message(lzma_ret ret)
{
    // The texts that the xz tool shows for these codes.
    switch (ret) {
    case LZMA_MEM_ERROR:
        return QStringLiteral("Cannot allocate memory");
    case LZMA_MEMLIMIT_ERROR:
        return QStringLiteral("Memory usage limit reached");
    case LZMA_FORMAT_ERROR:
        return QStringLiteral("File format not recognized");
    case LZMA_OPTIONS_ERROR:
        return QStringLiteral("Unsupported options");
    case LZMA_DATA_ERROR:
        return QStringLiteral("Compressed data is corrupt");
    case LZMA_BUF_ERROR:
        return QStringLiteral("Unexpected end of input");
    case LZMA_UNSUPPORTED_CHECK:
        return QStringLiteral("Unsupported type of integrity check");
    case LZMA_PROG_ERROR:
        return QStringLiteral("Internal error (bug)");
    default:
        return QStringLiteral("Unknown error (liblzma code %1)").arg(int(ret));
    }
}

lzma_ret init_decoder(lzma_stream *strm)
{
#if LZMA_VERSION >= 50040002u
    // The threaded decoder decodes the blocks of a multi-block file on all cores, ahead of the
    // parsing on this thread; a file of one block (or without sizes in its block headers) is
    // decoded on this thread alone, just as the single-threaded decoder would.
    lzma_mt mt;
    std::memset(&mt, 0, sizeof mt);
    mt.flags = LZMA_CONCATENATED;
    mt.threads = std::max<std::uint32_t>(1, lzma_cputhreads());
    mt.timeout = 0;
    const std::uint64_t mem = lzma_physmem();
    mt.memlimit_threading = std::clamp<std::uint64_t>(mem / 4, std::uint64_t(64) << 20, std::uint64_t(1) << 30);
    mt.memlimit_stop = UINT64_MAX;
    return lzma_stream_decoder_mt(strm, &mt);
#else
    return lzma_stream_decoder(strm, UINT64_MAX, LZMA_CONCATENATED);
#endif
}

std::uint64_t xz_uncompressed_size(int fd, const struct stat *st)
{
    if (!st || !S_ISREG(st->st_mode) || st->st_size < 2 * LZMA_STREAM_HEADER_SIZE)
        return 0;
    std::uint8_t footer[LZMA_STREAM_HEADER_SIZE];
    if (::pread(fd, footer, sizeof footer, st->st_size - off_t(sizeof footer)) != ssize_t(sizeof footer))
        return 0;
    lzma_stream_flags flags;
    if (lzma_stream_footer_decode(&flags, footer) != LZMA_OK || flags.backward_size > (std::uint64_t(1) << 20)
        || off_t(flags.backward_size) > st->st_size - 2 * LZMA_STREAM_HEADER_SIZE)
        return 0;
    std::vector<std::uint8_t> buf(std::size_t(flags.backward_size));
    const off_t at = st->st_size - off_t(sizeof footer) - off_t(buf.size());
    if (::pread(fd, buf.data(), buf.size(), at) != ssize_t(buf.size()))
        return 0;
    lzma_index *index = nullptr;
    std::uint64_t memlimit = std::uint64_t(16) << 20;
    std::size_t pos = 0;
    if (lzma_index_buffer_decode(&index, &memlimit, nullptr, buf.data(), &pos, buf.size()) != LZMA_OK)
        return 0;
    const std::uint64_t size = lzma_index_uncompressed_size(index);
    lzma_index_end(index, nullptr);
    return size;
}

// Sizes the index once, from a sample: the distinct keys per byte of the `decoded` bytes read so

} // namespace vantrel
