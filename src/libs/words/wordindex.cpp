#include "words/wordindex.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>

namespace vantrel {

namespace {

constexpr unsigned MIN_BITS = 10;
// Offsets are stored in 32 bits (plus one, so that 0 marks an empty slot).
constexpr std::size_t MAX_ARENA = std::numeric_limits<std::uint32_t>::max() - 1;

inline std::uint64_t load64(const char *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint64_t mix(std::uint64_t a, std::uint64_t b)
{
    // 64x64 -> 128-bit multiply folded to 64 bits (as in wyhash): fast and well mixing.
    __extension__ typedef unsigned __int128 u128;
    const u128 r = static_cast<u128>(a) * b;
    return std::uint64_t(r) ^ std::uint64_t(r >> 64);
}

inline std::size_t varint_size(std::size_t v)
{
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

inline char *write_varint(char *p, std::size_t v)
{
    while (v >= 0x80) {
        *p++ = char((v & 0x7f) | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
    return p;
}

// memcpy for the short keys and words of a word list, without a library call.
inline void copy_small(char *dst, const char *src, std::size_t n)
{
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(dst, src, n);
            return;
        }
        std::uint64_t a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + n - 8, 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = src[i];
    }
}

inline std::uint32_t tagOf(std::uint64_t h)
{
    return std::uint32_t(h >> 32);
}

} // namespace

void WordIndex::FreeDeleter::operator()(char *p) const noexcept
{
    std::free(p);
}

std::uint64_t WordIndex::hash(std::string_view key)
{
    constexpr std::uint64_t K0 = 0xa0761d6478bd642full;
    constexpr std::uint64_t K1 = 0xe7037ed1a0b428dbull;
    constexpr std::uint64_t K2 = 0x8ebc6af09c88c6e3ull;
    const char *p = key.data();
    std::size_t n = key.size();
    std::uint64_t h = K0 ^ (n * K1);
    while (n >= 8) {
        h = mix(h ^ load64(p), K1);
        p += 8;
        n -= 8;
    }
    if (n) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        h = mix(h ^ tail, K2);
    }
    return mix(h, K0 ^ K2);
}

WordIndex::WordIndex(const WordIndex &other)
    : m_table(other.m_table)
    , m_bits(other.m_bits)
    , m_count(other.m_count)
    , m_pendingHead(other.m_pendingHead)
    , m_pendingCount(other.m_pendingCount)
{
    std::copy(std::begin(other.m_pending), std::end(other.m_pending), std::begin(m_pending));
    if (other.m_arenaSize) {
        m_arena.reset(static_cast<char *>(std::malloc(other.m_arenaSize)));
        if (!m_arena)
            throw std::bad_alloc();
        std::memcpy(m_arena.get(), other.m_arena.get(), other.m_arenaSize);
        m_arenaSize = m_arenaCap = other.m_arenaSize;
    }
}

WordIndex &WordIndex::operator=(const WordIndex &other)
{
    if (this != &other) {
        WordIndex copy(other);
        *this = std::move(copy);
    }
    return *this;
}

WordIndex::WordIndex(WordIndex &&other) noexcept
{
    *this = std::move(other);
}

WordIndex &WordIndex::operator=(WordIndex &&other) noexcept
{
    if (this != &other) {
        m_arena = std::move(other.m_arena);
        m_arenaSize = other.m_arenaSize;
        m_arenaCap = other.m_arenaCap;
        m_table = std::move(other.m_table);
        m_bits = other.m_bits;
        m_count = other.m_count;
        std::copy(std::begin(other.m_pending), std::end(other.m_pending), std::begin(m_pending));
        m_pendingHead = other.m_pendingHead;
        m_pendingCount = other.m_pendingCount;
        other.clear();
    }
    return *this;
}

void WordIndex::clear()
{
    m_arena.reset();
    m_arenaSize = m_arenaCap = 0;
    std::vector<std::uint64_t>().swap(m_table);
    m_bits = 0;
    m_count = 0;
    m_pendingHead = m_pendingCount = 0;
}

void WordIndex::squeeze()
{
    // A failed shrink keeps the larger block, which is still valid.
    if (m_arenaCap > m_arenaSize && m_arenaSize)
        (void)resizeArena(m_arenaSize);
}

qsizetype WordIndex::countWords(const Record &r)
{
    qsizetype n = 0;
    const char *p = r.words;
    const char *end = r.words + r.wordsBytes;
    while (p < end) {
        std::size_t len = 0;
        p = readVarint(p, len) + len;
        ++n;
    }
    return n;
}

const char *WordIndex::findRecord(std::string_view key) const
{
    if (m_count == 0)
        return nullptr;
    const std::uint32_t tag = tagOf(hash(key));
    const std::size_t mask = m_table.size() - 1;
    const char *arena = m_arena.get();
    for (std::size_t i = tag >> (32 - m_bits);; i = (i + 1) & mask) {
        const std::uint64_t slot = m_table[i];
        if (!slot)
            return nullptr;
        if (std::uint32_t(slot >> 32) != tag)
            continue;
        const char *rec = arena + std::uint32_t(slot) - 1;
        const Record r = decode(rec);
        if (r.keyBytes == key.size() && (key.empty() || std::memcmp(r.key, key.data(), key.size()) == 0))
            return rec;
    }
}

void WordIndex::grow()
{
    rehash(m_bits ? m_bits + 1 : MIN_BITS);
}

void WordIndex::rehash(unsigned bits)
{
    if (bits > 32)
        throw std::length_error("WordIndex: too many keys");
    std::vector<std::uint64_t> table(std::size_t(1) << bits, 0);
    const std::size_t mask = table.size() - 1;
    // The home slot is the tag's top bits, so the old table's order is (nearly) the new one's:
    // the moves run through both tables in order.
    for (std::uint64_t slot : m_table) {
        if (!slot)
            continue;
        std::size_t i = std::uint32_t(slot >> 32) >> (32 - bits);
        while (table[i])
            i = (i + 1) & mask;
        table[i] = slot;
    }
    m_table.swap(table);
    m_bits = bits;
}

void WordIndex::reserve(std::size_t keys, std::size_t recordBytes)
{
    unsigned bits = m_bits ? m_bits : MIN_BITS;
    while (bits < 32 && (std::max(keys, m_count) + PENDING) * 4 > (std::size_t(1) << bits) * 3)
        ++bits;
    if (bits != m_bits)
        rehash(bits);
    if (recordBytes > m_arenaCap - m_arenaSize && recordBytes < MAX_ARENA - m_arenaSize) {
        if (!resizeArena(m_arenaSize + recordBytes))
            throw std::bad_alloc();
    }
}

bool WordIndex::resizeArena(std::size_t cap)
{
    char *p = static_cast<char *>(std::realloc(m_arena.get(), cap));
    if (!p)
        return false;
    (void)m_arena.release(); // realloc has already moved or freed the old block
    m_arena.reset(p);
    m_arenaCap = cap;
    return true;
}

char *WordIndex::reserveArena(std::size_t bytes)
{
    if (bytes > MAX_ARENA - m_arenaSize)
        throw std::length_error("WordIndex: more than 4 GiB of entries");
    const std::size_t need = m_arenaSize + bytes;
    if (need > m_arenaCap) {
        std::size_t cap = m_arenaCap ? m_arenaCap : std::size_t(64) * 1024;
        while (cap < need)
            cap = cap > MAX_ARENA / 2 ? MAX_ARENA : cap * 2;
        if (!resizeArena(cap))
            throw std::bad_alloc();
    }
    return m_arena.get() + m_arenaSize;
}

std::uint32_t WordIndex::writeRecord(std::string_view key, const std::vector<std::string_view> &words)
{
    std::size_t wordsBytes = 0;
    for (std::string_view w : words)
        wordsBytes += varint_size(w.size()) + w.size();
    const std::size_t recBytes = varint_size(key.size()) + varint_size(wordsBytes) + key.size() + wordsBytes;
    char *p = reserveArena(recBytes);
    const std::size_t offset = m_arenaSize;
    p = write_varint(p, key.size());
    p = write_varint(p, wordsBytes);
    copy_small(p, key.data(), key.size());
    p += key.size();
    for (std::string_view w : words) {
        p = write_varint(p, w.size());
        copy_small(p, w.data(), w.size());
        p += w.size();
    }
    m_arenaSize += recBytes;
    return std::uint32_t(offset);
}

void WordIndex::insert(Pending pend)
{
    // Keep the load factor at or below 3/4.
    if ((m_count + 1) * 4 > m_table.size() * 3)
        grow();
    const Record nr = decode(m_arena.get() + pend.offset);
    const std::size_t mask = m_table.size() - 1;
    std::size_t i = pend.tag >> (32 - m_bits);
    bool replace = false;
    for (;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_table[i];
        if (!slot)
            break;
        if (std::uint32_t(slot >> 32) != pend.tag)
            continue;
        const Record r = decode(m_arena.get() + std::uint32_t(slot) - 1);
        if (r.keyBytes == nr.keyBytes && (nr.keyBytes == 0 || std::memcmp(r.key, nr.key, nr.keyBytes) == 0)) {
            replace = true;
            break;
        }
    }
    m_table[i] = (std::uint64_t(pend.tag) << 32) | (std::uint64_t(pend.offset) + 1);
    if (!replace)
        ++m_count;
}

void WordIndex::append(std::string_view key, const std::vector<std::string_view> &words)
{
    const std::uint32_t offset = writeRecord(key, words);
    const std::uint32_t tag = tagOf(hash(key));
    if (!m_table.empty())
        __builtin_prefetch(&m_table[tag >> (32 - m_bits)], 1);
    if (m_pendingCount == PENDING) {
        insert(m_pending[m_pendingHead]);
        m_pendingHead = (m_pendingHead + 1) % PENDING;
        --m_pendingCount;
    }
    m_pending[(m_pendingHead + m_pendingCount) % PENDING] = Pending{tag, offset};
    ++m_pendingCount;
}

void WordIndex::commit()
{
    while (m_pendingCount) {
        insert(m_pending[m_pendingHead]);
        m_pendingHead = (m_pendingHead + 1) % PENDING;
        --m_pendingCount;
    }
    m_pendingHead = 0;
}

void WordIndex::set(std::string_view key, const std::vector<std::string_view> &words)
{
    commit();
    insert(Pending{tagOf(hash(key)), writeRecord(key, words)});
}

std::optional<QStringList> WordIndex::find(std::string_view key) const
{
    const char *rec = findRecord(key);
    if (!rec)
        return std::nullopt;
    const Record r = decode(rec);
    QStringList list;
    list.reserve(countWords(r));
    const char *p = r.words;
    const char *end = r.words + r.wordsBytes;
    while (p < end) {
        std::size_t len = 0;
        p = readVarint(p, len);
        list.append(QString::fromUtf8(p, qsizetype(len)));
        p += len;
    }
    return list;
}

std::optional<QStringList> WordIndex::find(const QString &key) const
{
    const QByteArray utf8 = key.toUtf8();
    return find(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace vantrel
