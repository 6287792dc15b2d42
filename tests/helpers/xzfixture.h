#pragma once

#include <QByteArray>
#include <QString>

// Writing xz-compressed word-list fixtures for the tests.

enum class XzLayout {
    SingleBlock, // one block, as the xz tool writes without threads (lzma_easy_encoder)
    MultiBlock,  // blocks of 4 KiB (1 MiB from 1 MiB of text on) with sizes in their headers
                 // (lzma_stream_encoder_mt), read by the threaded decoder
};

// `text` compressed as one .xz stream (CRC64); an empty QByteArray when liblzma fails.
QByteArray xz_compress(const QByteArray &text, XzLayout layout = XzLayout::MultiBlock);

// Writes `text` compressed as xz to `path`, replacing the file; false on failure.
bool write_xz_file(const QString &path, const QByteArray &text, XzLayout layout = XzLayout::MultiBlock);
