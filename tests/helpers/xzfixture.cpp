#include "xzfixture.h"

#include <QFile>

#include <lzma.h>

#include <cstdint>
#include <cstring>

QByteArray xz_compress(const QByteArray &text, XzLayout layout)
{
    lzma_stream strm = LZMA_STREAM_INIT;
    lzma_ret ret;
    if (layout == XzLayout::SingleBlock) {
        ret = lzma_easy_encoder(&strm, 1, LZMA_CHECK_CRC64);
    } else {
        lzma_options_lzma opt;
        if (lzma_lzma_preset(&opt, 1))
            return QByteArray();
        // Small texts in blocks of 4 KiB, large ones in blocks of 1 MiB, as the shipped list;
        // the dictionary is no larger than a block.
        const std::uint32_t block = text.size() < (1 << 20) ? LZMA_DICT_SIZE_MIN : (1u << 20);
        opt.dict_size = block;
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_mt mt;
        std::memset(&mt, 0, sizeof mt);
        mt.threads = 4;
        mt.block_size = block;
        mt.filters = filters;
        mt.check = LZMA_CHECK_CRC64;
        ret = lzma_stream_encoder_mt(&strm, &mt);
    }
    if (ret != LZMA_OK)
        return QByteArray();

    QByteArray out;
    out.resize(qsizetype(lzma_stream_buffer_bound(std::size_t(text.size()))) + 1024);
    strm.next_in = reinterpret_cast<const uint8_t *>(text.constData());
    strm.avail_in = std::size_t(text.size());
    strm.next_out = reinterpret_cast<uint8_t *>(out.data());
    strm.avail_out = std::size_t(out.size());
    do
        ret = lzma_code(&strm, LZMA_FINISH);
    while (ret == LZMA_OK && strm.avail_out > 0);
    const std::size_t written = std::size_t(out.size()) - strm.avail_out;
    lzma_end(&strm);
    if (ret != LZMA_STREAM_END)
        return QByteArray();
    out.truncate(qsizetype(written));
    return out;
}

bool write_xz_file(const QString &path, const QByteArray &text, XzLayout layout)
{
    const QByteArray data = xz_compress(text, layout);
    if (data.isEmpty())
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}
