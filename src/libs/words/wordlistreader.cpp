#include "words/wordlistreader.h"

#include "words/wordlines.h"
#include "words/xzsource.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

detail::ReaderBuffers detail::reader_buffers;

namespace {

QString system_message(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

struct StreamGuard
{
    lzma_stream strm = LZMA_STREAM_INIT;
    ~StreamGuard() { lzma_end(&strm); }
};

// The entries go straight into the index.
class IndexSink : public EntrySink
{
public:
    explicit IndexSink(WordIndex &index)
        : m_index(index)
    {
    }
    void add(std::string_view key, const std::vector<std::string_view> &words) override { m_index.append(key, words); }

private:
    WordIndex &m_index;
};

// Sizes the index once, from a sample: the distinct keys per byte of the `decoded` bytes read so
// far (the index held `sizeBefore` keys before them), times the `expected` length of the text.
// A hint, so capped: the table never starts larger than 4 M slots from it (32 MiB).
void reserve_from_sample(WordIndex &index, std::size_t sizeBefore, std::uint64_t decoded, std::uint64_t expected)
{
    index.commit();
    const double perByte = double(std::max<std::size_t>(index.size(), sizeBefore) - sizeBefore) / double(decoded);
    const std::uint64_t keys = std::min<std::uint64_t>(
        {std::uint64_t(perByte * double(expected) * 1.05) + 16, expected / 8, std::uint64_t(3) << 20});
    index.reserve(std::size_t(keys), std::size_t(double(expected - std::min(expected, decoded)) * 1.1));
}

ReadStatus failed(const QString &detail)
{
    ReadStatus s;
    s.kind = ReadStatus::Failed;
    s.detail = detail;
    return s;
}

ReadStatus read_fd(int fd, WordIndex &index, qint64 readMax)
{
    StreamGuard guard;
    lzma_stream *strm = &guard.strm;
    if (const lzma_ret ret = init_decoder(strm); ret != LZMA_OK)
        return failed(xz_message(ret));

    struct stat st;
    const bool haveStat = ::fstat(fd, &st) == 0;
    std::size_t inChunk = std::max<std::size_t>(1, detail::reader_buffers.in);
    if (haveStat && S_ISREG(st.st_mode) && st.st_size >= 0)
        inChunk = std::min<std::size_t>(inChunk, std::size_t(st.st_size) + 1); // a small file: one read
    std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[inChunk]);
    std::size_t cap = std::max<std::size_t>(1, detail::reader_buffers.out);
    std::unique_ptr<char[]> out(new char[cap]);
    std::size_t filled = 0; // decoded bytes in `out`: the unterminated line, then new text
    lzma_action action = LZMA_RUN;
    bool anyInput = false;
    std::uint64_t inputBytes = 0;
    std::uint8_t head[6]; // the first input bytes, to tell a short file that is no xz
    IndexSink sink(index);
    LineRules parser(sink, readMax);
    // The text's length from the xz index, no more than the limit lets in: with the first 64 KiB
    // decoded, it sizes the index once.
    std::uint64_t expectText = xz_uncompressed_size(fd, haveStat ? &st : nullptr);
    if (readMax >= 0)
        expectText = std::min<std::uint64_t>(expectText, std::uint64_t(readMax) + 1);
    std::uint64_t decodedBytes = 0;
    const std::size_t sizeBefore = std::size_t(index.size());

    for (;;) {
        if (strm->avail_in == 0 && action == LZMA_RUN) {
            ssize_t n;
            do
                n = ::read(fd, in.get(), inChunk);
            while (n < 0 && errno == EINTR);
            if (n < 0) {
                const int err = errno;
                if (parser.check_unfinished(out.get(), out.get() + filled) == LineRules::Stop)
                    return parser.status();
                return failed(system_message(err));
            }
            if (n == 0) {
                if (!anyInput)
                    return ReadStatus(); // an empty file holds no lines
                action = LZMA_FINISH;
            } else {
                anyInput = true;
                for (std::size_t i = 0; inputBytes + i < sizeof head && i < std::size_t(n); ++i)
                    head[inputBytes + i] = in[i];
                inputBytes += std::uint64_t(n);
                strm->next_in = in.get();
                strm->avail_in = std::size_t(n);
            }
        }

        strm->next_out = reinterpret_cast<std::uint8_t *>(out.get() + filled);
        strm->avail_out = cap - filled;
        const lzma_ret ret = lzma_code(strm, action);
        filled = cap - strm->avail_out;
        const bool atEnd = ret == LZMA_STREAM_END;

        std::size_t consumed = 0;
        if (parser.feed(out.get(), filled, atEnd, consumed) == LineRules::Stop)
            return parser.status();
        decodedBytes += consumed;
        if (expectText && decodedBytes >= (std::uint64_t(64) << 10)) {
            reserve_from_sample(index, sizeBefore, decodedBytes, expectText);
            expectText = 0;
        }
        if (atEnd)
            return parser.status();
        if (ret != LZMA_OK) {
            // The line still unterminated when the stream fails is not entered.
            if (parser.check_unfinished(out.get() + consumed, out.get() + filled) == LineRules::Stop)
                return parser.status();
            // A file shorter than the stream header ends the decoder with "unexpected end of
            // input" even when its first bytes already show it is no xz data.
            static const std::uint8_t MAGIC[6] = {0xfd, '7', 'z', 'X', 'Z', 0x00};
            if (ret == LZMA_BUF_ERROR && inputBytes < LZMA_STREAM_HEADER_SIZE
                && std::memcmp(head, MAGIC, std::min<std::size_t>(sizeof head, inputBytes)) != 0)
                return failed(xz_message(LZMA_FORMAT_ERROR));
            return failed(xz_message(ret));
        }

        // Keep the unterminated line at the front of the buffer.
        filled -= consumed;
        if (consumed && filled)
            std::memmove(out.get(), out.get() + consumed, filled);
        if (filled == cap) {
            // One line fills the whole buffer: it must not grow past the limit.
            if (parser.check_unfinished(out.get(), out.get() + filled) == LineRules::Stop)
                return parser.status();
            std::unique_ptr<char[]> bigger(new char[cap * 2]);
            std::memcpy(bigger.get(), out.get(), filled);
            out = std::move(bigger);
            cap *= 2;
        }
    }
}

} // namespace

ReadStatus read_word_list_fd(int fd, WordIndex &index, qint64 readMax)
{
    ReadStatus status;
    try {
        status = read_fd(fd, index, readMax);
    } catch (const std::bad_alloc &) {
        status = failed(system_message(ENOMEM));
    } catch (const std::exception &e) {
        status = failed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        status = failed(QStringLiteral("Unknown error"));
    }
    // The entries read before any stop go into the table now.
    try {
        index.commit();
        index.squeeze();
    } catch (...) {
        if (status.kind == ReadStatus::Ok)
            status = failed(system_message(ENOMEM));
    }
    return status;
}

ReadStatus read_word_list(const QString &path, WordIndex &index, qint64 readMax)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failed(system_message(errno));
    ReadStatus status = read_word_list_fd(fd, index, readMax);
    ::close(fd);
    return status;
}

} // namespace vantrel
