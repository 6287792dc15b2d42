#pragma once

#include <QString>

#include <lzma.h>

#include <cstdint>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace vantrel {

// The text that the xz tool shows for a liblzma result code.
QString xz_message(lzma_ret ret);

// The single-threaded stream decoder, for files read as one stream: its memory stays that of one
// block's dictionary however far the data would decode.
lzma_ret init_stream_decoder(lzma_stream *strm);

// The most compressed bytes that a text of `readMax` characters can take: four bytes per
// character (the longest UTF-8 sequence) and room for the container. Input beyond it yields no
// text that reading may take.
std::uint64_t input_limit(qint64 readMax);

struct XzBlock
{
    std::uint64_t fileOffset;   // of its block header
    std::uint64_t totalSize;    // header, compressed data, padding and check
    std::uint64_t unpaddedSize; // the index's record
    std::uint64_t textSize;     // decoded bytes
};

struct XzBlocks
{
    lzma_stream_flags flags;
    std::vector<XzBlock> blocks;
    std::uint64_t textSize = 0;
};

// The blocks that a regular file's xz index lists, when the file is exactly one stream (no
// padding, nothing after it) with an intact header, footer and index, of at least two blocks of
// at most `maxBlock` decoded bytes each and of no more than `maxBlocks` blocks; std::nullopt
// otherwise (the file is then read as a stream, which checks it all).
std::optional<XzBlocks> xz_blocks(int fd, const struct stat &st, std::uint64_t maxBlock, std::size_t maxBlocks);

// The uncompressed size that a regular file's xz index gives, read through its footer; 0 when
// unknown (not a regular file, stream padding or any other trailing data, a damaged index).
// `st` is the file's status, or null when it could not be had.
std::uint64_t xz_uncompressed_size(int fd, const struct stat *st);

// Decodes single blocks of one file, one after another, keeping its decoder's memory between them.
class XzBlockDecoder
{
public:
    XzBlockDecoder() = default;
    ~XzBlockDecoder();
    XzBlockDecoder(const XzBlockDecoder &) = delete;
    XzBlockDecoder &operator=(const XzBlockDecoder &) = delete;

    // Decodes `block` into out[0, block.textSize). Returns an empty text, or the description of
    // the failure (the file cannot be read, the block is damaged).
    QString decode(int fd, const XzBlocks &file, const XzBlock &block, char *out);

private:
    lzma_stream m_strm = LZMA_STREAM_INIT;
    std::vector<std::uint8_t> m_in;
};

} // namespace vantrel
