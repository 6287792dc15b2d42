#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Writing xz-compressed word-list fixtures for the tests.

enum class XzLayout {
    SingleBlock, // one block, as the xz tool writes without threads (lzma_easy_encoder)
    MultiBlock,  // blocks of 4 KiB (256 KiB from 1 MiB of text on) with sizes in their headers
                 // and an index (lzma_stream_encoder_mt), read block by block on several threads
};

// `text` compressed as one .xz stream (CRC64); an empty QByteArray when liblzma fails.
QByteArray xz_compress(const QByteArray &text, XzLayout layout = XzLayout::MultiBlock);

// `text` as one stream of blocks of `blockSize` bytes of text each, with sizes in their headers
// and an index: tiny ones put line ends and characters across block edges.
QByteArray xz_compress_blocks(const QByteArray &text, std::uint32_t blockSize);

// Writes `text` compressed as xz to `path`, replacing the file; false on failure.
bool write_xz_file(const QString &path, const QByteArray &text, XzLayout layout = XzLayout::MultiBlock);
