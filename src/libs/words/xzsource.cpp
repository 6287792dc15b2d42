/*
 * Finds the blocks of an xz file through the index at its end and decodes them one at a time, each
 * independently of the rest. read_index reads footer, index and header in that order for both
 * xz_blocks and xz_uncompressed_size, which turn a file down without an error when this fails.
 * XzBlockDecoder::decode takes an entry of the list made by xz_blocks and holds the block to the
 * sizes in it. File reads use pread, so the descriptor's position does not move and a later stream
 * read starts where it stood.
 */
#include "words/xzsource.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace vantrel {

namespace {

// Fills all `n` bytes or returns false. `err` is then the errno of the failed read, or 0 when the
// file ended early, which lets decode tell a read error from a truncated file.
bool read_at(int fd, void *buf, std::size_t n, std::uint64_t at, int &err)
{
    auto *p = static_cast<std::uint8_t *>(buf);
    while (n) {
        const ssize_t r = ::pread(fd, p, n, off_t(at));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            err = r < 0 ? errno : 0;
            return false;
        }
        // pread may deliver less than was asked for, so the loop goes on from the advanced offset.
        p += r;
        n -= std::size_t(r);
        at += std::uint64_t(r);
    }
    return true;
}

struct IndexGuard
{
    lzma_index *index = nullptr;
    ~IndexGuard() { lzma_index_end(index, nullptr); }
};

// The index of the one stream that fills the file of `size` bytes, with its footer's flags.
bool read_index(int fd, std::uint64_t size, IndexGuard &guard, lzma_stream_flags &flags)
{
    // Room for a header and a footer; this also keeps the subtractions below from wrapping.
    if (size < 2 * LZMA_STREAM_HEADER_SIZE)
        return false;
    std::uint8_t header[LZMA_STREAM_HEADER_SIZE];
    std::uint8_t footer[LZMA_STREAM_HEADER_SIZE];
    int err = 0;
    if (!read_at(fd, footer, sizeof footer, size - sizeof footer, err))
        return false;
    // backward_size is the footer's claim of the index's size. It is bounded before it sizes a
    // buffer: by 1 MiB, and by what lies between header and footer, so 76 bytes in a file of 100.
    if (lzma_stream_footer_decode(&flags, footer) != LZMA_OK || flags.backward_size > (std::uint64_t(1) << 20)
        || flags.backward_size > size - 2 * LZMA_STREAM_HEADER_SIZE)
        return false;
    std::vector<std::uint8_t> buf(std::size_t(flags.backward_size));
    if (!read_at(fd, buf.data(), buf.size(), size - sizeof footer - buf.size(), err))
        return false;
    // Caps the memory for the decoded index at 16 MiB; an index that needs more fails the decode.
    std::uint64_t memlimit = std::uint64_t(16) << 20;
    std::size_t pos = 0;
    if (lzma_index_buffer_decode(&guard.index, &memlimit, nullptr, buf.data(), &pos, buf.size()) != LZMA_OK)
        return false;
    if (!read_at(fd, header, sizeof header, 0, err))
        return false;
    lzma_stream_flags headerFlags;
    if (lzma_stream_header_decode(&headerFlags, header) != LZMA_OK
        || lzma_stream_flags_compare(&headerFlags, &flags) != LZMA_OK)
        return false;
    // The index covers its own stream only. With two streams of 400 and 600 bytes, the last index
    // adds up to 600, not 1000, and the file is turned down.
    return lzma_index_stream_flags(guard.index, &flags) == LZMA_OK && lzma_index_file_size(guard.index) == size;
}

} // namespace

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

lzma_ret init_stream_decoder(lzma_stream *strm)
{
    return lzma_stream_decoder(strm, UINT64_MAX, LZMA_CONCATENATED);
}

std::uint64_t input_limit(qint64 readMax)
{
    constexpr std::uint64_t ROOM = std::uint64_t(1) << 20;
    if (readMax < 0)
        return ROOM;
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Compares before multiplying, so that a huge `readMax` saturates instead of wrapping. 1000
    // characters give 4000 + 1048576 = 1052576 bytes.
    return std::uint64_t(readMax) > (max - ROOM) / 4 ? max : std::uint64_t(readMax) * 4 + ROOM;
}

std::optional<XzBlocks> xz_blocks(int fd, const struct stat &st, std::uint64_t maxBlock, std::size_t maxBlocks)
{
    if (!S_ISREG(st.st_mode) || st.st_size <= 0)
        return std::nullopt;
    IndexGuard guard;
    XzBlocks file;
    if (!read_index(fd, std::uint64_t(st.st_size), guard, file.flags))
        return std::nullopt;
    const lzma_vli count = lzma_index_block_count(guard.index);
    // The upper bound must come before the reserve below, which would otherwise allocate whatever
    // count the file claims.
    if (count < 2 || count > maxBlocks)
        return std::nullopt;
    file.blocks.reserve(std::size_t(count));
    lzma_index_iter iter;
    lzma_index_iter_init(&iter, guard.index);
    // lzma_index_iter_next returns true when no block is left, hence the negation.
    while (!lzma_index_iter_next(&iter, LZMA_INDEX_ITER_NONEMPTY_BLOCK)) {
        const XzBlock b{iter.block.compressed_file_offset, iter.block.total_size, iter.block.unpadded_size,
                        iter.block.uncompressed_size};
        // A block that is no larger decoded than this takes no more than this compressed.
        if (b.textSize > maxBlock || b.totalSize > 2 * maxBlock + 4096)
            return std::nullopt;
        file.blocks.push_back(b);
        file.textSize += b.textSize;
    }
    // Blocks of no text are checked by no one here: such a file is read as a stream.
    if (file.blocks.size() != count)
        return std::nullopt;
    return file;
}

// The size is the index's claim; no block is decoded to confirm it. An intact file of no text
// gives 0 too.
std::uint64_t xz_uncompressed_size(int fd, const struct stat *st)
{
    if (!st || !S_ISREG(st->st_mode) || st->st_size <= 0)
        return 0;
    IndexGuard guard;
    lzma_stream_flags flags;
    if (!read_index(fd, std::uint64_t(st->st_size), guard, flags))
        return 0;
    return lzma_index_uncompressed_size(guard.index);
}

XzBlockDecoder::~XzBlockDecoder()
{
    lzma_end(&m_strm);
}

// On failure `out` may already hold part of the text. The stream and the input buffer are reused
// from call to call, so threads need a decoder each.
QString XzBlockDecoder::decode(int fd, const XzBlocks &file, const XzBlock &block, char *out)
{
    m_in.resize(std::size_t(block.totalSize));
    int err = 0;
    if (!read_at(fd, m_in.data(), m_in.size(), block.fileOffset, err))
        return err ? QString::fromLocal8Bit(std::strerror(err)) : xz_message(LZMA_BUF_ERROR);

    lzma_filter filters[LZMA_FILTERS_MAX + 1];
    lzma_block b;
    std::memset(&b, 0, sizeof b);
    b.version = 1;
    // A block header does not name its check type; only the stream's flags do.
    b.check = file.flags.check;
    b.filters = filters;
    b.header_size = lzma_block_header_size_decode(m_in[0]);
    // The first byte encodes the header's size as (n + 1) * 4, so 2 means 12 bytes; 0 marks an
    // index instead of a block.
    if (m_in[0] == 0 || b.header_size > m_in.size())
        return xz_message(LZMA_DATA_ERROR);
    lzma_ret ret = lzma_block_header_decode(&b, nullptr, m_in.data());
    if (ret != LZMA_OK)
        return xz_message(ret);
    // The index's sizes must be the block's own: the decoder checks them against the data.
    ret = lzma_block_compressed_size(&b, block.unpaddedSize);
    if (ret == LZMA_OK && b.uncompressed_size != LZMA_VLI_UNKNOWN && b.uncompressed_size != block.textSize)
        ret = LZMA_DATA_ERROR;
    // Where the header names no size, the index's takes its place, and the decoder fails a block
    // that ends at another length.
    b.uncompressed_size = block.textSize;
    if (ret == LZMA_OK)
        ret = lzma_block_decoder(&m_strm, &b);
    // Decoding the header allocated these options. The block decoder is set up by now and no
    // longer needs them, and this runs when the set-up failed too.
    for (std::size_t i = 0; filters[i].id != LZMA_VLI_UNKNOWN; ++i)
        std::free(filters[i].options);
    if (ret != LZMA_OK)
        return xz_message(ret);

    m_strm.next_in = m_in.data() + b.header_size;
    m_strm.avail_in = m_in.size() - b.header_size;
    m_strm.next_out = reinterpret_cast<std::uint8_t *>(out);
    m_strm.avail_out = std::size_t(block.textSize);
    do
        ret = lzma_code(&m_strm, LZMA_FINISH);
    while (ret == LZMA_OK && m_strm.avail_out);
    if (ret == LZMA_OK) {
        // All its text is out: the block must end here, with its check.
        std::uint8_t spare;
        m_strm.next_out = &spare;
        m_strm.avail_out = 1;
        ret = lzma_code(&m_strm, LZMA_FINISH);
        if (ret == LZMA_OK || m_strm.avail_out == 0)
            ret = LZMA_DATA_ERROR;
    }
    // The whole block was in memory, so running out of input means damaged data, not a short file.
    if (ret != LZMA_STREAM_END)
        return xz_message(ret == LZMA_BUF_ERROR ? LZMA_DATA_ERROR : ret);
    if (m_strm.avail_in != 0)
        return xz_message(LZMA_DATA_ERROR);
    return QString();
}

} // namespace vantrel
