/*
 * Compresses texts in memory for tests, as one block or as several with their sizes in the index.
 * Both ways set up an encoder and pass it with its set-up result to encode, which runs it to the
 * end and releases it. An empty array means failure, since even an empty text compresses to a
 * header, an index and a footer.
 */
#include "xzfixture.h"

#include <QFile>

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

QByteArray encode(lzma_stream &strm, lzma_ret ret, const QByteArray &text);

QByteArray compress_in_blocks(const QByteArray &text, std::uint32_t block)
{
    lzma_options_lzma opt;
    if (lzma_lzma_preset(&opt, 1))
        return QByteArray();
    // A dictionary larger than its block would find nothing more to refer to, but liblzma demands
    // a minimum.
    opt.dict_size = std::max<std::uint32_t>(block, LZMA_DICT_SIZE_MIN);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_mt mt;
    // Fields not set below must be zero; a zero timeout, for one, lets lzma_code block until there
    // is progress.
    std::memset(&mt, 0, sizeof mt);
    mt.threads = 4;
    mt.block_size = block;
    mt.filters = filters;
    mt.check = LZMA_CHECK_CRC64;
    lzma_stream strm = LZMA_STREAM_INIT;
    return encode(strm, lzma_stream_encoder_mt(&strm, &mt), text);
}

QByteArray encode(lzma_stream &strm, lzma_ret ret, const QByteArray &text)
{
    if (ret != LZMA_OK)
        return QByteArray();

    QByteArray out;
    out.resize(qsizetype(lzma_stream_buffer_bound(std::size_t(text.size()))) + 1024);
    strm.next_in = reinterpret_cast<const uint8_t *>(text.constData());
    strm.avail_in = std::size_t(text.size());
    std::size_t written = 0;
    // Tiny blocks take more than the bound says (a header and an index record each): grow.
    do {
        if (written == std::size_t(out.size()))
            out.resize(out.size() * 2);
        // Worked out anew from data() each time, since the resize may have moved the buffer.
        strm.next_out = reinterpret_cast<uint8_t *>(out.data()) + written;
        strm.avail_out = std::size_t(out.size()) - written;
        // All input is there from the start, so the first call already says LZMA_FINISH, and later
        // calls must repeat it.
        ret = lzma_code(&strm, LZMA_FINISH);
        written = std::size_t(out.size()) - strm.avail_out;
    } while (ret == LZMA_OK);
    lzma_end(&strm);
    if (ret != LZMA_STREAM_END)
        return QByteArray();
    out.truncate(qsizetype(written));
    return out;
}

} // namespace

QByteArray xz_compress(const QByteArray &text, XzLayout layout)
{
    if (layout == XzLayout::SingleBlock) {
        lzma_stream strm = LZMA_STREAM_INIT;
        return encode(strm, lzma_easy_encoder(&strm, 1, LZMA_CHECK_CRC64), text);
    }
    // Small texts in blocks of 4 KiB, large ones in blocks of 256 KiB, as the shipped list.
    return compress_in_blocks(text, text.size() < (1 << 20) ? LZMA_DICT_SIZE_MIN : (256u << 10));
}

QByteArray xz_compress_blocks(const QByteArray &text, std::uint32_t blockSize)
{
    return compress_in_blocks(text, blockSize);
}

bool write_xz_file(const QString &path, const QByteArray &text, XzLayout layout)
{
    const QByteArray data = xz_compress(text, layout);
    if (data.isEmpty())
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}
