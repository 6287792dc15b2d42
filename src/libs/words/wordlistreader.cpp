#include "words/wordlistreader.h"

#include "words/blockreader.h"
#include "words/wordlines.h"
#include "words/xzsource.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

detail::ReaderTuning detail::reader_tuning;

namespace {

// Files with larger blocks, or more of them, are read as a stream.
constexpr std::uint64_t MAX_BLOCK = std::uint64_t(4) << 20;
constexpr std::size_t MAX_BLOCKS = 16384;
// Nor is text read by blocks that would take more memory than this (lists far above the
// program's limit, for the benchmark): the index keeps it in place.
constexpr std::uint64_t MAX_BLOCK_TEXT = std::uint64_t(1) << 30;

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
    char *record_space(std::size_t bytes) override { return m_index.recordSpace(bytes); }
    void record_written(std::size_t bytes, std::string_view key) override { m_index.appendWritten(bytes, key); }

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

// The most input that `text` bytes of decoded text can take: xz holds even text that does not
// compress in little more than its own size, and a small file's headers fit well in the room.
std::uint64_t no_text_allowance(std::uint64_t text)
{
    return text + text / 64 + (std::uint64_t(1) << 20);
}

ReadStatus failed(const QString &detail)
{
    ReadStatus s;
    s.kind = ReadStatus::Failed;
    s.detail = detail;
    return s;
}

// The file read as a stream, one piece after another on this thread.
ReadStatus read_stream(int fd, const struct stat *st, WordIndex &index, qint64 readMax)
{
    StreamGuard guard;
    lzma_stream *strm = &guard.strm;
    if (const lzma_ret ret = init_stream_decoder(strm); ret != LZMA_OK)
        return failed(xz_message(ret));

    const bool haveStat = st != nullptr;
    std::size_t inChunk = std::max<std::size_t>(1, detail::reader_tuning.in);
    if (haveStat && S_ISREG(st->st_mode) && st->st_size >= 0)
        inChunk = std::min<std::size_t>(inChunk, std::size_t(st->st_size) + 1); // a small file: one read
    std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[inChunk]);
    std::size_t cap = std::max<std::size_t>(1, detail::reader_tuning.out);
    std::unique_ptr<char[]> out(new char[cap]);
    std::size_t filled = 0; // decoded bytes in `out`: the unterminated line, then new text
    lzma_action action = LZMA_RUN;
    bool anyInput = false;
    std::uint64_t inputBytes = 0;
    const std::uint64_t inputMax = input_limit(readMax);
    bool inputCut = false; // the file goes on past inputMax
    bool produced = true;  // the last decoder call gave text
    std::uint8_t head[6];  // the first input bytes, to tell a short file that is no xz
    IndexSink sink(index);
    LineRules parser(&sink, readMax);
    // The text's length from the xz index, no more than the limit lets in: with the first 64 KiB
    // decoded, it sizes the index once.
    std::uint64_t expectText = xz_uncompressed_size(fd, st);
    if (readMax >= 0)
        expectText = std::min<std::uint64_t>(expectText, std::uint64_t(readMax) + 1);
    std::uint64_t decodedBytes = 0;
    const std::size_t sizeBefore = std::size_t(index.size());

    for (;;) {
        if (strm->avail_in == 0 && action == LZMA_RUN && inputCut && !produced) {
            // More input than any list within the limit takes: what it decoded to is read, the
            // unterminated line is not.
            if (parser.check_unfinished(out.get(), out.get() + filled) == LineRules::Go)
                parser.too_large();
            return parser.status();
        }
        if (strm->avail_in == 0 && action == LZMA_RUN && !inputCut) {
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
                inputCut = inputBytes > inputMax;
                strm->next_in = in.get();
                strm->avail_in = std::size_t(n);
            }
        }

        strm->next_out = reinterpret_cast<std::uint8_t *>(out.get() + filled);
        strm->avail_out = cap - filled;
        const std::size_t before = filled;
        const lzma_ret ret = lzma_code(strm, action);
        filled = cap - strm->avail_out;
        produced = filled > before;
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
        if (ret == LZMA_OK && strm->total_in > no_text_allowance(strm->total_out)) {
            // Padding, empty blocks or streams: input that gives (nearly) no text.
            if (parser.check_unfinished(out.get() + consumed, out.get() + filled) == LineRules::Go)
                parser.too_large();
            return parser.status();
        }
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
    struct stat st;
    const bool haveStat = ::fstat(fd, &st) == 0;
    ReadStatus status;
    std::optional<XzBlocks> blocks;
    const unsigned threads = detail::reader_tuning.threads ? detail::reader_tuning.threads : available_cpus();
    if (haveStat && detail::reader_tuning.blocks && std::uint64_t(st.st_size) <= input_limit(readMax))
        blocks = xz_blocks(fd, st, MAX_BLOCK, MAX_BLOCKS);
    if (blocks && std::min(blocks->textSize, block_text_limit(readMax) + MAX_BLOCK) > MAX_BLOCK_TEXT)
        blocks.reset();
    if (blocks) {
        ++detail::reader_tuning.blockFiles;
        status = read_blocks(fd, *blocks, index, readMax, threads);
    } else
        status = read_stream(fd, haveStat ? &st : nullptr, index, readMax);
    // The entries read before any stop go into the table now.
    index.commit();
    index.squeeze();
    return status;
}

ReadStatus read_word_list(const QString &path, WordIndex &index, qint64 readMax)
{
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: a FIFO in place of the list would wait for a writer for ever.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failed(system_message(errno));
    struct stat st;
    ReadStatus status;
    if (::fstat(fd, &st) != 0)
        status = failed(system_message(errno));
    else if (S_ISDIR(st.st_mode))
        status = failed(system_message(EISDIR));
    else if (!S_ISREG(st.st_mode))
        status = failed(QStringLiteral("Not a regular file"));
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        status = failed(system_message(errno));
    if (status.kind == ReadStatus::Ok) {
        try {
            status = read_word_list_fd(fd, index, readMax);
        } catch (...) {
            ::close(fd);
            throw;
        }
    }
    ::close(fd);
    return status;
}

} // namespace vantrel
