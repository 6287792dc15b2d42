#include "words/wordlines.h"

#include "words/wordindex.h"

#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Lines are also read 32 bytes at a time, where the processor can.
#define VANTREL_WIDE_LINES 1
#endif
#endif

namespace vantrel {

std::atomic<qint64> detail::entries_before_bad_alloc{0};
bool detail::wide_line_scan = true;

namespace {

inline bool is_ascii_space(unsigned char c)
{
    // The ASCII characters that QChar::isSpace accepts: TAB, LF, VT, FF, CR and the blank.
    return c == ' ' || (c >= 9 && c <= 13);
}

// Narrows [b, e) to its part without white space at either end.
inline void trim_ascii(const char *&b, const char *&e)
{
    while (b < e && is_ascii_space(static_cast<unsigned char>(*b)))
        ++b;
    while (e > b && is_ascii_space(static_cast<unsigned char>(e[-1])))
        --e;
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

// Lower-cases eight ASCII bytes: a byte from 'A' to 'Z' is the one where adding 0x3f sets the high
// bit and adding 0x25 does not (no byte carries into the next, all being below 0x80).
inline std::uint64_t lower_ascii8(std::uint64_t w)
{
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    const std::uint64_t upper = ((w + ONES * (0x80 - 'A')) ^ (w + ONES * (0x80 - 'Z' - 1))) & (ONES * 0x80);
    return w | (upper >> 2);
}

// The first c in [p, e), or e.
inline const char *find_byte(const char *p, const char *e, char c)
{
    const void *q = std::memchr(p, c, std::size_t(e - p));
    return q ? static_cast<const char *>(q) : e;
}

// The same, reading up to seven bytes past e.
inline const char *find_byte_over(const char *p, const char *e, char c)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ull;
    for (; p < e; p += 8) {
        const std::uint64_t x = load64(p) ^ (ONES * static_cast<unsigned char>(c));
        // The lowest flagged byte is exact.
        if (const std::uint64_t m = (x - ONES) & ~x & HIGHS) {
            const char *q = p + (__builtin_ctzll(m) >> 3);
            return q < e ? q : e;
        }
    }
    return e;
#else
    return find_byte(p, e, c);
#endif
}

// Copies n ASCII bytes lower-cased.
inline void lower_copy(char *dst, const char *src, std::size_t n)
{
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = lower_ascii(src[i]);
        return;
    }
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t w = lower_ascii8(load64(src + i));
        std::memcpy(dst + i, &w, 8);
    }
    if (i < n) { // the last eight bytes again, overlapping the ones done
        const std::uint64_t w = lower_ascii8(load64(src + n - 8));
        std::memcpy(dst + n - 8, &w, 8);
    }
}

// The high bit of each byte from 'A' to 'Z' of eight ASCII bytes; a byte >= 0x80 may spoil the
// flags of the bytes above it.
inline std::uint64_t upper_ascii8(std::uint64_t w)
{
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    return ((w + ONES * (0x80 - 'A')) ^ (w + ONES * (0x80 - 'Z' - 1))) & (ONES * 0x80);
}

// Finds the first LF or CR in [p, end), or end; tells whether a byte >= 0x80 comes before it,
// and, when none does, whether a capital letter does.
inline const char *find_line_end(const char *p, const char *end, bool &nonAscii, bool &upper)
{
    std::uint64_t high = 0;
    std::uint64_t caps = 0;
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
            caps |= upper_ascii8(w) & before;
            nonAscii = high != 0;
            upper = caps != 0;
            return p + (bit >> 3);
        }
        high |= w & HIGHS;
        caps |= upper_ascii8(w);
        p += 8;
    }
#endif
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n' || c == '\r')
            break;
        high |= c & 0x80;
        caps |= unsigned(c - 'A') < 26u;
    }
    nonAscii = high != 0;
    upper = caps != 0;
    return p;
}

// Strict UTF-8 check of [b, e): stops at the first sequence that is not well-formed (invalid
// byte, overlong form, surrogate, above U+10FFFF).
struct Utf8Check
{
    std::size_t validBytes = 0;    // bytes before the first bad (or unfinished) sequence
    qint64 chars = 0;              // code points in those bytes
    const char *problem = nullptr; // nullptr: all well-formed
    bool unfinished = false;       // the bytes end inside a sequence that could still be completed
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
                    r.problem = c == 0xed ? "encoded surrogate"
                                          : (c == 0xf4 ? "code point above U+10FFFF" : "overlong form");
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

} // namespace

LineRules::LineRules(EntrySink *sink, qint64 readMax)
    : m_sink(sink)
    , m_readMax(readMax)
    , m_hashKey(detail::hash_key())
{
}

// Inlined into both line readers: called for nearly every line, it is little more than the hash.
__attribute__((always_inline)) inline void LineRules::enter_line(char *b, char *e, const char *colon, bool upper)
{
    if (upper)
        lower_in_place(b, e);
    if (detail::entries_before_bad_alloc.load(std::memory_order_relaxed) > 0) // the tests' hook
        out_of_memory_hook();
    m_batch->add_line(detail::key_hash(std::string_view(b, std::size_t(colon - b)), m_hashKey),
                      std::size_t(b - m_textBase));
}

// Inlined into both readers of common lines, which differ only in how they find the bits.
__attribute__((always_inline)) inline bool LineRules::plain_line(const char *&p, const char *end, std::uint64_t ends,
                                                                 std::uint64_t colons, std::uint64_t high,
                                                                 std::uint64_t caps)
{
    const unsigned length = unsigned(__builtin_ctzll(ends));
    const char *const q = p + length;
    const std::uint64_t line = (std::uint64_t(1) << length) - 1;
    // What the general rules do differently from here: a CR, a line past what is fed, an empty
    // line, text that is not ASCII, no colon, white space to trim, the limit.
    if (q >= end || *q != '\n' || !length || (high & line) || !(colons & line)
        || is_ascii_space(static_cast<unsigned char>(*p)) || is_ascii_space(static_cast<unsigned char>(q[-1]))
        || m_total + qint64(length) + 1 > m_readMax)
        return false;
    ++m_lineNo;
    m_total += qint64(length) + 1;
    // The text is the batch's to change, as in line_entry.
    enter_line(const_cast<char *>(p), const_cast<char *>(q), p + __builtin_ctzll(colons & line), caps & line);
    p = q + 1;
    return true;
}

const char *LineRules::plain_lines(const char *p, const char *end)
{
#if defined(VANTREL_WIDE_LINES)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && detail::wide_line_scan)
        return plain_lines_avx2(p, end);
#endif
#if defined(__SSE2__)
    // Up to 64 bytes from p may be read: 16 at a time, each giving one bit per byte of where
    // line ends, colons, bytes >= 0x80 and capitals are. Most lines fit in the first 32.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i capA = _mm_set1_epi8('A');
    const __m128i capSpan = _mm_set1_epi8('Z' - 'A');
    std::uint64_t ends, colons, high, caps;
    const auto scan = [&](const char *at, unsigned shift) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i a = _mm_sub_epi8(v, capA); // a capital gives 0 to 25, unsigned
        ends |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)))))
                << shift;
        colons |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, colon)))) << shift;
        high |= std::uint64_t(unsigned(_mm_movemask_epi8(v))) << shift;
        caps |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(a, capSpan), a)))) << shift;
    };
    while (m_readEnd - p >= 64) {
        ends = colons = high = caps = 0;
        scan(p, 0);
        scan(p + 16, 16);
        if (!ends) {
            scan(p + 32, 32);
            scan(p + 48, 48);
        }
        if (!ends || !plain_line(p, end, ends, colons, high, caps))
            return p;
    }
#else
    (void)end;
#endif
    return p;
}

#if defined(VANTREL_WIDE_LINES)
namespace {

struct Masks32
{
    std::uint32_t ends, colons, high, caps;
};

// The bits of the 32 bytes at `at`, as plain_lines finds them 16 at a time.
__attribute__((target("avx2"), always_inline)) inline Masks32 scan32(const char *at)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    const __m256i a = _mm256_sub_epi8(v, _mm256_set1_epi8('A')); // a capital gives 0 to 25, unsigned
    const __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')),
                                         _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
    return {std::uint32_t(_mm256_movemask_epi8(ends)),
            std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(':')))),
            std::uint32_t(_mm256_movemask_epi8(v)),
            std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(a, _mm256_set1_epi8('Z' - 'A')), a)))};
}

} // namespace

// plain_lines reading 32 bytes at a time: a line of a list seldom needs more than the first.
__attribute__((target("avx2"))) const char *LineRules::plain_lines_avx2(const char *p, const char *end)
{
    while (m_readEnd - p >= 64) {
        const Masks32 lo = scan32(p);
        if (lo.ends) {
            if (!plain_line(p, end, lo.ends, lo.colons, lo.high, lo.caps))
                return p;
            continue;
        }
        const Masks32 hi = scan32(p + 32);
        const auto join = [](std::uint32_t l, std::uint32_t h) { return std::uint64_t(l) | (std::uint64_t(h) << 32); };
        if (!hi.ends
            || !plain_line(p, end, join(lo.ends, hi.ends), join(lo.colons, hi.colons), join(lo.high, hi.high),
                           join(lo.caps, hi.caps)))
            return p;
    }
    return p;
}
#endif

LineRules::Step LineRules::feed(const char *buf, std::size_t n, bool atEnd, std::size_t &consumed)
{
    const char *p = buf + consumed;
    const char *end = buf + n;
    Step step = Go;
    while (p < end) {
        if (m_batch) {
            p = plain_lines(p, end);
            if (p == end)
                break;
        }
        bool nonAscii = false;
        bool upper = false;
        const char *q = find_line_end(p, end, nonAscii, upper);
        std::size_t eol = 1;
        if (q == end) {
            if (!atEnd)
                break;
            step = line(p, end, false, nonAscii, upper);
            p = end;
            break;
        }
        if (*q == '\r') {
            if (q + 1 < end)
                eol = q[1] == '\n' ? 2 : 1;
            else if (!atEnd)
                break; // a LF may follow in the next buffer: still one line end
        }
        step = line(p, q, true, nonAscii, upper);
        if (step == Stop)
            break;
        p = q + eol;
    }
    consumed = std::size_t(p - buf);
    return step;
}

LineRules::Step LineRules::check_unfinished(const char *b, const char *e)
{
    if (e > b && e[-1] == '\r')
        --e; // a line end waiting for a possible LF
    const Utf8Check chk = check_utf8(b, e);
    if (m_total + chk.chars > m_readMax)
        return too_large();
    if (chk.problem && !chk.unfinished)
        return bad_utf8(chk.validBytes, chk.problem, m_lineNo + 1);
    return Go;
}

LineRules::Step LineRules::fail(const QString &detail)
{
    m_status.kind = ReadStatus::Failed;
    m_status.detail = detail;
    return Stop;
}

LineRules::Step LineRules::too_large()
{
    m_status.kind = ReadStatus::TooLarge;
    m_status.detail.clear();
    return Stop;
}

LineRules::Step LineRules::bad_utf8(std::size_t validBytes, const char *problem, qint64 lineNo)
{
    return fail(QStringLiteral("line %1: invalid UTF-8 text at byte %2 of the line (%3)")
                    .arg(lineNo)
                    .arg(qint64(validBytes) + 1)
                    .arg(QLatin1String(problem)));
}

LineRules::Step LineRules::malformed(bool blank, bool whiteSpace)
{
    if (blank)
        return fail(QStringLiteral("line %1: %2")
                        .arg(m_lineNo)
                        .arg(whiteSpace ? QStringLiteral("line of white space only") : QStringLiteral("empty line")));
    return fail(QStringLiteral("line %1: no colon in entry").arg(m_lineNo));
}

void LineRules::lower_in_place(char *b, char *e)
{
    for (; b < e; ++b)
        *b = lower_ascii(*b);
}

void LineRules::out_of_memory_hook()
{
    if (detail::entries_before_bad_alloc.load(std::memory_order_relaxed) > 0 && --detail::entries_before_bad_alloc == 0)
        throw std::bad_alloc();
}

void LineRules::enter(std::string_view key)
{
    out_of_memory_hook();
    if (m_batch)
        m_batch->add(key, m_words);
    else
        m_sink->add(key, m_words);
}

LineRules::Step LineRules::line(const char *b, const char *e, bool hasEnd, bool nonAscii, bool upper)
{
    ++m_lineNo;
    return nonAscii ? other_line(b, e, hasEnd) : ascii_line(b, e, hasEnd, upper);
}

LineRules::Step LineRules::ascii_line(const char *b, const char *e, bool hasEnd, bool upper)
{
    m_total += qint64(e - b) + (hasEnd ? 1 : 0);
    if (m_total > m_readMax)
        return too_large();
    const bool wasEmpty = b == e;
    trim_ascii(b, e);
    if (b == e)
        return malformed(true, !wasEmpty);
    if (!m_batch)
        return text_entry(b, e);
    // The text is the batch's to change: its lines are the entries.
    return line_entry(const_cast<char *>(b), const_cast<char *>(e), upper);
}

// A trimmed, non-empty ASCII line of the text read as a stream, into the sink as a record that
// keeps the words as the line has them: key and words are one lower-cased copy each.
LineRules::Step LineRules::text_entry(const char *b, const char *e)
{
    const char *colon = find_byte(b, e, ':');
    if (colon == e)
        return malformed(false, false);
    const char *wb = colon + 1;
    const char *we = find_byte(wb, e, ':');
    trim_ascii(wb, we);
    const std::size_t keyLen = std::size_t(colon - b);
    const std::size_t wordsLen = std::size_t(we - wb);
    const std::size_t bytes = WordIndex::textRecordSize(keyLen, wordsLen);
    char *k = WordIndex::writeTextRecordHeader(m_sink->record_space(bytes), keyLen, wordsLen);
    lower_copy(k, b, keyLen);
    lower_copy(k + keyLen, wb, wordsLen);
    out_of_memory_hook();
    m_sink->record_written(bytes, std::string_view(k, keyLen));
    return Go;
}

// A trimmed, non-empty ASCII line [b, e) of the batch's text, entered as it stands: the index
// reads the key up to its colon and the words up to the next colon or the line end.
LineRules::Step LineRules::line_entry(char *b, char *e, bool upper)
{
    // Near the end of what may be read, nothing past e is.
    const char *colon = e + 8 <= m_readEnd ? find_byte_over(b, e, ':') : find_byte(b, e, ':');
    if (colon == e)
        return malformed(false, false);
    enter_line(b, e, colon, upper);
    return Go;
}

// A line with bytes >= 0x80: decoded strictly, then trimmed, lower-cased and cut as a QString.
LineRules::Step LineRules::other_line(const char *b, const char *e, bool hasEnd)
{
    const Utf8Check chk = check_utf8(b, e);
    if (chk.problem) {
        if (m_total + chk.chars > m_readMax)
            return too_large();
        return bad_utf8(chk.validBytes, chk.problem, m_lineNo);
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
    enter(std::string_view(key.constData(), std::size_t(key.size())));
    return Go;
}

} // namespace vantrel
