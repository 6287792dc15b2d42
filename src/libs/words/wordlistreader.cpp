#include "words/wordlistreader.h"

#include <QFile>

#include <lzma.h>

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

QString lzma_message(lzma_ret ret)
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

QString system_message(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

inline bool is_ascii_space(unsigned char c)
{
    // The ASCII characters that QChar::isSpace accepts: TAB, LF, VT, FF, CR and the blank.
    return c == ' ' || (c >= 9 && c <= 13);
}

inline char lower_ascii(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return char(u | (unsigned(u - 'A') < 26u ? 0x20 : 0));
}

inline std::uint64_t load64(const char *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Finds the first LF or CR in [p, end), or end; tells whether a byte >= 0x80 comes before it.
inline const char *find_line_end(const char *p, const char *end, bool &nonAscii)
{
    std::uint64_t high = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ull;
    while (end - p >= 8) {
        const std::uint64_t w = load64(p);
        const std::uint64_t lf = w ^ (ONES * '\n');
        const std::uint64_t cr = w ^ (ONES * '\r');
        // The lowest flagged byte of each mask is exact (later flags may be false positives).
        const std::uint64_t m = ((lf - ONES) & ~lf & HIGHS) | ((cr - ONES) & ~cr & HIGHS);
        if (m) {
            const unsigned bit = unsigned(__builtin_ctzll(m)); // 8k + 7 for byte k
            const std::uint64_t before = (std::uint64_t(1) << (bit - 7)) - 1;
            high |= w & HIGHS & before;
            nonAscii = high != 0;
            return p + (bit >> 3);
        }
        high |= w & HIGHS;
        p += 8;
    }
#endif
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n' || c == '\r')
            break;
        high |= c & 0x80;
    }
    nonAscii = high != 0;
    return p;
}

// Strict UTF-8 check of [b, e): stops at the first sequence that is not well-formed (invalid
// byte, overlong form, surrogate, above U+10FFFF).
struct Utf8Check
{
    std::size_t validBytes = 0; // bytes before the first bad (or unfinished) sequence
    qint64 chars = 0;           // code points in those bytes
    const char *problem = nullptr; // nullptr: all well-formed
    bool unfinished = false;    // the bytes end inside a sequence that could still be completed
};

Utf8Check check_utf8(const char *b, const char *e)
{
    Utf8Check r;
    const auto *p = reinterpret_cast<const unsigned char *>(b);
    const auto *end = reinterpret_cast<const unsigned char *>(e);
    const auto *start = p;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            ++r.chars;
            continue;
        }
        std::size_t need;
        unsigned char lo = 0x80, hi = 0xbf; // allowed range of the second byte
        if (c < 0xc0) {
            r.problem = "unexpected continuation byte";
            break;
        } else if (c < 0xc2) {
            r.problem = "overlong form";
            break;
        } else if (c < 0xe0) {
            need = 1;
        } else if (c < 0xf0) {
            need = 2;
            if (c == 0xe0)
                lo = 0xa0;
            else if (c == 0xed)
                hi = 0x9f;
        } else if (c < 0xf5) {
            need = 3;
            if (c == 0xf0)
                lo = 0x90;
            else if (c == 0xf4)
                hi = 0x8f;
        } else {
            r.problem = "invalid start byte";
            break;
        }
        const std::size_t avail = std::size_t(end - p) - 1;
        bool bad = false;
        for (std::size_t i = 1; i <= need && i <= avail; ++i) {
            const unsigned char d = p[i];
            const unsigned char l = i == 1 ? lo : 0x80;
            const unsigned char h = i == 1 ? hi : 0xbf;
            if (d < l || d > h) {
                if (i == 1 && d >= 0x80 && d <= 0xbf)
                    r.problem = c == 0xed ? "encoded surrogate" : (c == 0xf4 ? "code point above U+10FFFF" : "overlong form");
                else
                    r.problem = "invalid continuation byte";
                bad = true;
                break;
            }
        }
        if (bad)
            break;
        if (avail < need) {
            r.problem = "incomplete sequence";
            r.unfinished = true;
            break;
        }
        p += need + 1;
        ++r.chars;
    }
    r.validBytes = std::size_t(p - start);
    return r;
}

class Parser
{
public:
    enum Step { Go, Stop };

    Parser(WordIndex &index, qint64 readMax)
        : m_index(index)
        , m_readMax(readMax)
    {
    }

    // Reads the complete lines of [buf + consumed, buf + n), advancing `consumed` past them; at
    // the end of the text (`atEnd`) the last, unterminated line too.
    Step feed(const char *buf, std::size_t n, bool atEnd, std::size_t &consumed)
    {
        const char *p = buf + consumed;
        const char *end = buf + n;
        Step step = Go;
        while (p < end) {
            bool nonAscii = false;
            const char *q = find_line_end(p, end, nonAscii);
            std::size_t eol = 1;
            if (q == end) {
                if (!atEnd)
                    break;
                step = line(p, end, false, nonAscii);
                p = end;
                break;
            }
            if (*q == '\r') {
                if (q + 1 < end)
                    eol = q[1] == '\n' ? 2 : 1;
                else if (!atEnd)
                    break; // a LF may follow in the next buffer: still one line end
            }
            step = line(p, q, true, nonAscii);
            if (step == Stop)
                break;
            p = q + eol;
        }
        consumed = std::size_t(p - buf);
        return step;
    }

    // Tests the line still unterminated in [b, e) against the limit and the UTF-8 rules, as far
    // as it goes; it is not entered.
    Step check_unfinished(const char *b, const char *e)
    {
        if (e > b && e[-1] == '\r')
            --e; // a line end waiting for a possible LF
        const Utf8Check chk = check_utf8(b, e);
        if (m_total + chk.chars > m_readMax)
            return too_large();
        if (chk.problem && !chk.unfinished)
            return badUtf8(chk, m_lineNo + 1);
        return Go;
    }

    Step fail(const QString &detail)
    {
        status.kind = ReadStatus::Failed;
        status.detail = detail;
        return Stop;
    }

    ReadStatus status;

private:
    Step too_large()
    {
        status.kind = ReadStatus::TooLarge;
        status.detail.clear();
        return Stop;
    }

    Step badUtf8(const Utf8Check &chk, qint64 lineNo)
    {
        return fail(QStringLiteral("line %1: invalid UTF-8 text at byte %2 of the line (%3)")
                        .arg(lineNo)
                        .arg(qint64(chk.validBytes) + 1)
                        .arg(QLatin1String(chk.problem)));
    }

    Step malformed(bool blank, bool whiteSpace)
    {
        if (blank)
            return fail(QStringLiteral("line %1: %2").arg(m_lineNo).arg(whiteSpace ? QStringLiteral("line of white space only") : QStringLiteral("empty line")));
        return fail(QStringLiteral("line %1: no colon in entry").arg(m_lineNo));
    }

    Step line(const char *b, const char *e, bool hasEnd, bool nonAscii)
    {
        ++m_lineNo;
        return nonAscii ? other_line(b, e, hasEnd) : ascii_line(b, e, hasEnd);
    }

    Step ascii_line(const char *b, const char *e, bool hasEnd)
    {
        m_total += qint64(e - b) + (hasEnd ? 1 : 0);
        if (m_total > m_readMax)
            return too_large();
        const bool wasEmpty = b == e;
        while (b < e && is_ascii_space(static_cast<unsigned char>(*b)))
            ++b;
        while (e > b && is_ascii_space(static_cast<unsigned char>(e[-1])))
            --e;
        if (b == e)
            return malformed(true, !wasEmpty);
        const char *colon = static_cast<const char *>(std::memchr(b, ':', std::size_t(e - b)));
        if (!colon)
            return malformed(false, false);
        const char *stop = static_cast<const char *>(std::memchr(colon + 1, ':', std::size_t(e - colon - 1)));
        if (!stop)
            stop = e;

        // Lower-case key and words into the scratch line in one pass; the index copies them.
        const std::size_t n = std::size_t(stop - b);
        if (m_scratch.size() < n)
            m_scratch.resize(std::max(n, m_scratch.size() * 2));
        char *s = m_scratch.data();
        const std::size_t keyLen = std::size_t(colon - b);
        for (std::size_t i = 0; i < keyLen; ++i)
            s[i] = lower_ascii(b[i]);
        m_words.clear();
        char *w = s + keyLen;
        for (const char *p = colon + 1; p < stop;) {
            while (p < stop && is_ascii_space(static_cast<unsigned char>(*p)))
                ++p;
            char *start = w;
            while (p < stop && !is_ascii_space(static_cast<unsigned char>(*p)))
                *w++ = lower_ascii(*p++);
            if (w > start)
                m_words.emplace_back(start, std::size_t(w - start));
        }
        m_index.append(std::string_view(s, keyLen), m_words);
        return Go;
    }

    // A line with bytes >= 0x80: decoded strictly, then trimmed, lower-cased and cut as a QString.
    Step other_line(const char *b, const char *e, bool hasEnd)
    {
        const Utf8Check chk = check_utf8(b, e);
        if (chk.problem) {
            if (m_total + chk.chars > m_readMax)
                return too_large();
            return badUtf8(chk, m_lineNo);
        }
        m_total += chk.chars + (hasEnd ? 1 : 0);
        if (m_total > m_readMax)
            return too_large();
        QString text = QString::fromUtf8(b, qsizetype(e - b)).trimmed();
        if (text.isEmpty())
            return malformed(true, b != e);
        text = text.toLower();
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return malformed(false, false);
        qsizetype stop = text.indexOf(QLatin1Char(':'), colon + 1);
        if (stop < 0)
            stop = text.size();
        const QByteArray key = QStringView(text).left(colon).toUtf8();
        std::vector<QByteArray> words;
        for (qsizetype i = colon + 1; i < stop;) {
            while (i < stop && text.at(i).isSpace())
                ++i;
            const qsizetype w = i;
            while (i < stop && !text.at(i).isSpace())
                ++i;
            if (i > w)
                words.push_back(QStringView(text).mid(w, i - w).toUtf8());
        }
        m_words.clear();
        for (const QByteArray &w : words)
            m_words.emplace_back(w.constData(), std::size_t(w.size()));
        m_index.append(std::string_view(key.constData(), std::size_t(key.size())), m_words);
        return Go;
    }

    WordIndex &m_index;
    const qint64 m_readMax;
    qint64 m_total = 0;  // characters so far, line ends included
    qint64 m_lineNo = 0; // lines read so far
    std::string m_scratch;
    std::vector<std::string_view> m_words;
};

struct StreamGuard
{
    lzma_stream strm = LZMA_STREAM_INIT;
    ~StreamGuard() { lzma_end(&strm); }
};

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

// The uncompressed size that a regular file's xz index gives, read through its footer; 0 when
// unknown (not a regular file, stream padding or any other trailing data, a damaged index).
// `st` is the file's status, or null when it could not be had.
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
        return failed(lzma_message(ret));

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
    Parser parser(index, readMax);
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
                if (parser.check_unfinished(out.get(), out.get() + filled) == Parser::Stop)
                    return parser.status;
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
        if (parser.feed(out.get(), filled, atEnd, consumed) == Parser::Stop)
            return parser.status;
        decodedBytes += consumed;
        if (expectText && decodedBytes >= (std::uint64_t(64) << 10)) {
            reserve_from_sample(index, sizeBefore, decodedBytes, expectText);
            expectText = 0;
        }
        if (atEnd)
            return parser.status;
        if (ret != LZMA_OK) {
            // The line still unterminated when the stream fails is not entered.
            if (parser.check_unfinished(out.get() + consumed, out.get() + filled) == Parser::Stop)
                return parser.status;
            // A file shorter than the stream header ends the decoder with "unexpected end of
            // input" even when its first bytes already show it is no xz data.
            static const std::uint8_t MAGIC[6] = {0xfd, '7', 'z', 'X', 'Z', 0x00};
            if (ret == LZMA_BUF_ERROR && inputBytes < LZMA_STREAM_HEADER_SIZE
                && std::memcmp(head, MAGIC, std::min<std::size_t>(sizeof head, inputBytes)) != 0)
                return failed(lzma_message(LZMA_FORMAT_ERROR));
            return failed(lzma_message(ret));
        }

        // Keep the unterminated line at the front of the buffer.
        filled -= consumed;
        if (consumed && filled)
            std::memmove(out.get(), out.get() + consumed, filled);
        if (filled == cap) {
            // One line fills the whole buffer: it must not grow past the limit.
            if (parser.check_unfinished(out.get(), out.get() + filled) == Parser::Stop)
                return parser.status;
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
