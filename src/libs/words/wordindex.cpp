#include "words/wordindex.h"

#include "words/threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>

#include <sys/mman.h>
#include <unistd.h>

namespace vantrel {

namespace {

// A table has at least this many slots, and a multiple of eight (a cache line of them).
constexpr std::size_t MIN_SLOTS = 16;
// Slots are found by the tag (32 bits) scaled to the table's size.
constexpr std::uint64_t MAX_SLOTS = std::uint64_t(1) << 32;
// A part with more entries than this is filled in line order rather than sorted by home slot: the
// sorting's memory would be as large as its table, and so many entries in one part come only
// from a list with keys repeated over and over, or far larger than a word list.
constexpr std::size_t SORTED_FILL_MAX = std::size_t(1) << 16;
// The most entries that an intake sizes the tables for (32 MiB of them): more go into tables of
// the parts' own.
constexpr std::size_t INTAKE_EXPECTED_MAX = std::size_t(3) << 20;
// Offsets are stored in 32 bits (plus one, so that 0 marks an empty slot).
constexpr std::uint64_t MAX_ARENA = std::numeric_limits<std::uint32_t>::max() - 1;

std::uint64_t splitmix(std::uint64_t &x)
{
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint64_t random_seed()
{
    std::uint64_t seed = 0;
    try {
        std::random_device rd;
        seed = (std::uint64_t(rd()) << 32) ^ rd();
    } catch (const std::exception &) {
        // No random source: the clock and an address still differ from run to run.
    }
    return seed ^ std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())
           ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(&seed));
}

detail::HashKey &process_key()
{
    static detail::HashKey key = detail::make_hash_key(random_seed());
    return key;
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

std::size_t record_size(std::string_view key, const std::vector<std::string_view> &words, std::size_t &wordsBytes)
{
    wordsBytes = 0;
    for (std::string_view w : words)
        wordsBytes += detail::varint_size(w.size()) + w.size();
    return detail::varint_size(key.size() << 1) + detail::varint_size(wordsBytes) + key.size() + wordsBytes;
}

void write_record(char *p, std::string_view key, const std::vector<std::string_view> &words, std::size_t wordsBytes)
{
    p = detail::write_varint(p, key.size() << 1);
    p = detail::write_varint(p, wordsBytes);
    copy_small(p, key.data(), key.size());
    p += key.size();
    for (std::string_view w : words) {
        p = detail::write_varint(p, w.size());
        copy_small(p, w.data(), w.size());
        p += w.size();
    }
}

// Grows a malloc'd buffer to at least `need` bytes, doubling.
void grow_buffer(std::unique_ptr<char, detail::FreeDeleter> &data, std::size_t &cap, std::size_t need)
{
    std::size_t newCap = cap ? cap : std::size_t(64) * 1024;
    while (newCap < need)
        newCap = newCap > MAX_ARENA / 2 ? std::size_t(MAX_ARENA) : newCap * 2;
    char *p = static_cast<char *>(std::realloc(data.get(), newCap));
    if (!p)
        throw std::bad_alloc();
    (void)data.release(); // realloc has already moved or freed the old block
    data.reset(p);
    cap = newCap;
}

inline std::uint32_t tag_of(std::uint64_t h)
{
    return std::uint32_t(h);
}

// The home slot: the tag scaled to the table's size, so that a table may have any size and the
// slots keep the tags' order.
inline std::size_t home_of(std::uint32_t tag, std::size_t width)
{
    return std::size_t((std::uint64_t(tag) * width) >> 32);
}

inline std::size_t next_slot(std::size_t i, std::size_t width)
{
    return i + 1 == width ? 0 : i + 1;
}

// The table width (slots) for `keys` keys at a load of at most 3/4.
std::size_t slots_for(std::size_t keys)
{
    const std::size_t width = std::max(MIN_SLOTS, ((keys + 1) * 4 / 3 + 8) & ~std::size_t(7));
    if (width > MAX_SLOTS)
        throw std::length_error("WordIndex: too many keys");
    return width;
}

} // namespace

void detail::FreeDeleter::operator()(char *p) const noexcept
{
    if (mapped)
        munmap(p, mapped);
    else
        std::free(p);
}

namespace {

// Zero-filled memory from the system (bytes > 0), for memory that is written once, in large
// runs: a fault per 2 MiB rather than per page. Throws std::bad_alloc when there is none.
std::unique_ptr<char, detail::FreeDeleter> map_zeroed(std::size_t bytes)
{
    // Large pages cover only whole, aligned 2 MiB, so a mapping of at least 1 MiB starts at such
    // a boundary, and ends at one when that adds no more than an eighth (a large page touched is
    // memory taken whole); a smaller one is not worth a large page.
    constexpr std::size_t LARGE = std::size_t(2) << 20;
    const bool large = bytes >= LARGE / 2;
    const std::size_t rounded = (bytes + LARGE - 1) / LARGE * LARGE;
    const std::size_t length = large && rounded - bytes <= bytes / 8 ? rounded : bytes;
    const std::size_t room = large ? length + LARGE : length;
    void *p = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    char *const first = static_cast<char *>(p);
    char *start = first;
    if (large) {
        start += (LARGE - reinterpret_cast<std::uintptr_t>(p) % LARGE) % LARGE;
        if (start > first)
            munmap(first, std::size_t(start - first));
        if (start + length < first + room)
            munmap(start + length, std::size_t(first + room - (start + length)));
#if defined(MADV_HUGEPAGE)
        (void)madvise(start, length, MADV_HUGEPAGE); // a hint only
#endif
    }
    return std::unique_ptr<char, detail::FreeDeleter>(start, detail::FreeDeleter{length});
}

} // namespace

TextArena::TextArena(std::size_t bytes)
{
    if (!bytes)
        return;
    m_data = map_zeroed(bytes);
    m_size = bytes;
}

detail::HashKey detail::make_hash_key(std::uint64_t seed)
{
    HashKey k;
    k.a = splitmix(seed);
    k.b = splitmix(seed) | 1;
    k.c = splitmix(seed) | 1;
    return k;
}

std::uint64_t detail::key_hash_long(std::string_view key, const HashKey &k)
{
    const char *p = key.data();
    std::size_t n = key.size();
    std::uint64_t h = k.a ^ (std::uint64_t(n) * 0x9e3779b97f4a7c15ull);
    while (n >= 8) {
        h = hash_mix(hash_load64(p) ^ k.b, h ^ k.c);
        p += 8;
        n -= 8;
    }
    if (n)
        h = hash_mix(hash_load_tail(p, n) ^ k.c, h ^ k.b);
    return hash_mix(h ^ k.a, k.b ^ 0xe7037ed1a0b428dbull);
}

const detail::HashKey &detail::hash_key()
{
    return process_key();
}

std::uint64_t detail::process_key_hash(std::string_view key)
{
    return key_hash(key, process_key());
}

void detail::set_hash_key(const HashKey &k)
{
    process_key() = k;
}

void EntryBatch::reserve(std::size_t expectLines)
{
    m_stage.entries.reserve(expectLines);
    m_stage.parts.reserve(expectLines);
}

void EntryBatch::use_staging(Staging &&staging)
{
    staging.entries.clear();
    staging.parts.clear();
    staging.entries.insert(staging.entries.end(), m_stage.entries.begin(), m_stage.entries.end());
    staging.parts.insert(staging.parts.end(), m_stage.parts.begin(), m_stage.parts.end());
    m_stage = std::move(staging);
}

void EntryBatch::add(std::string_view key, const std::vector<std::string_view> &words)
{
    std::size_t wordsBytes;
    const std::size_t bytes = record_size(key, words, wordsBytes);
    if (m_size + bytes > m_cap)
        grow(bytes);
    write_record(m_data.get() + m_size, key, words, wordsBytes);
    stage(detail::key_hash(key, process_key()), std::uint32_t(m_size) | detail::OWN_RECORD);
    m_size += bytes;
}

void EntryBatch::grow(std::size_t bytes)
{
    if (bytes >= detail::OWN_RECORD - m_size)
        throw std::length_error("WordIndex: more than 2 GiB of entries in a batch");
    grow_buffer(m_data, m_cap, m_size + bytes);
}

void EntryBatch::sort_by_part(Staging *spare)
{
    if (m_sorted)
        return;
    m_sorted = true;
    m_partStart.assign(WordIndex::PARTS + 1, 0);
    for (std::uint8_t p : m_stage.parts)
        ++m_partStart[p + 1];
    for (unsigned p = 0; p < WordIndex::PARTS; ++p)
        m_partStart[p + 1] += m_partStart[p];
    m_entries.reset(new std::uint64_t[m_stage.entries.size()]);
    std::uint32_t at[WordIndex::PARTS];
    std::copy(m_partStart.begin(), m_partStart.end() - 1, at);
    for (std::size_t i = 0; i < m_stage.entries.size(); ++i)
        m_entries[at[m_stage.parts[i]]++] = m_stage.entries[i];
    if (spare) {
        m_stage.entries.clear();
        m_stage.parts.clear();
        *spare = std::move(m_stage);
    }
    m_stage = Staging();
}

WordIndex::WordIndex(const WordIndex &other)
    : m_count(other.m_count)
    , m_pendingHead(other.m_pendingHead)
    , m_pendingCount(other.m_pendingCount)
{
    std::copy(std::begin(other.m_pending), std::end(other.m_pending), std::begin(m_pending));
    for (unsigned p = 0; p < PARTS; ++p) {
        const Part &from = other.m_parts[p];
        Part &to = m_parts[p];
        if (from.width) {
            to.own.reset(new std::uint64_t[from.width]);
            std::copy(from.table, from.table + from.width, to.own.get());
            to.table = to.own.get();
            to.width = from.width;
        }
        to.count = from.count;
    }
    m_chunks.reserve(other.m_chunks.size());
    for (const Chunk &c : other.m_chunks) {
        Chunk copy;
        copy.base = c.base;
        copy.lines = c.lines;
        if (c.size) {
            copy.data.reset(static_cast<char *>(std::malloc(c.size)));
            if (!copy.data)
                throw std::bad_alloc();
            std::memcpy(copy.data.get(), c.data.get(), c.size);
            copy.size = copy.cap = c.size;
        }
        m_chunks.push_back(std::move(copy));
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
        m_parts = std::move(other.m_parts);
        m_tables = std::move(other.m_tables);
        m_partsInTables = other.m_partsInTables;
        m_intake = std::move(other.m_intake);
        m_chunks = std::move(other.m_chunks);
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
    for (Part &p : m_parts)
        p = Part();
    m_tables.reset();
    m_partsInTables = 0;
    m_intake.reset();
    std::vector<Chunk>().swap(m_chunks);
    m_count = 0;
    m_pendingHead = m_pendingCount = 0;
}

void WordIndex::squeeze()
{
    // Only a large slack is worth a shrink: the slack was never written, so it holds no pages,
    // while each shrink of a mapped block costs the other threads a TLB flush. A failed shrink
    // keeps the larger block, which is still valid.
    for (Chunk &c : m_chunks) {
        if (c.cap - c.size > c.cap / 4 && c.size && !c.data.get_deleter().mapped) {
            if (char *p = static_cast<char *>(std::realloc(c.data.get(), c.size))) {
                (void)c.data.release();
                c.data.reset(p);
                c.cap = c.size;
            }
        }
    }
}

std::size_t WordIndex::memoryBytes() const
{
    std::size_t n = 0;
    for (const Chunk &c : m_chunks)
        n += c.cap;
    for (const Part &p : m_parts)
        n += p.width * sizeof(std::uint64_t);
    return n;
}

qsizetype WordIndex::countWords(const Record &r)
{
    qsizetype n = 0;
    wordsOf(r, [&n](std::string_view) { ++n; });
    return n;
}

WordIndex::Record WordIndex::recordAt(std::uint32_t offset) const
{
    const Chunk *c = &m_chunks.front();
    if (m_chunks.size() > 1)
        c = &*(std::upper_bound(m_chunks.begin(), m_chunks.end(), std::uint64_t(offset),
                                [](std::uint64_t off, const Chunk &ch) { return off < ch.base; })
               - 1);
    const char *rec = c->data.get() + (offset - c->base);
    return c->lines ? decodeLine(rec, c->data.get() + c->size) : decode(rec);
}

bool WordIndex::findRecord(std::string_view key, Record &found) const
{
    if (m_count == 0)
        return false;
    const std::uint64_t h = detail::key_hash(key, process_key());
    const Part &part = m_parts[partOf(h)];
    if (!part.width)
        return false;
    const std::uint32_t tag = tag_of(h);
    const std::size_t width = part.width;
    for (std::size_t i = home_of(tag, width);; i = next_slot(i, width)) {
        const std::uint64_t slot = part.table[i];
        if (!slot)
            return false;
        if (std::uint32_t(slot >> 32) != tag)
            continue;
        const Record r = recordAt(std::uint32_t(slot) - 1);
        if (r.keyBytes == key.size() && (key.empty() || std::memcmp(r.key, key.data(), key.size()) == 0)) {
            found = r;
            return true;
        }
    }
}

void WordIndex::rehash(Part &part, std::size_t width)
{
    std::unique_ptr<std::uint64_t[]> fresh(new std::uint64_t[width]());
    // The home slot keeps the tags' order, so the old table's order is (nearly) the new one's:
    // the moves run through both tables in order.
    for (std::size_t j = 0; j < part.width; ++j) {
        const std::uint64_t slot = part.table[j];
        if (!slot)
            continue;
        std::size_t i = home_of(std::uint32_t(slot >> 32), width);
        while (fresh[i])
            i = next_slot(i, width);
        fresh[i] = slot;
    }
    const bool inTables = part.width && !part.own;
    part.own = std::move(fresh);
    part.table = part.own.get();
    part.width = width;
    if (inTables && --m_partsInTables == 0)
        m_tables.reset();
}

bool WordIndex::same_key(std::uint32_t a, std::uint32_t b) const
{
    const Record ra = recordAt(a);
    const Record rb = recordAt(b);
    return ra.keyBytes == rb.keyBytes && (ra.keyBytes == 0 || std::memcmp(ra.key, rb.key, ra.keyBytes) == 0);
}

std::size_t WordIndex::place_in_order(Part &part, const std::uint64_t *entries, std::size_t n)
{
    // Entries come by home slot, and those of one home in line order (so a key's entries keep
    // theirs). Each lands at its home or just past the one before: the table is written from
    // start to end, and only a key whose home it shares is looked at.
    std::uint64_t *const table = part.table;
    const std::size_t width = part.width;
    std::size_t added = 0;
    std::size_t next = 0;  // where the next key goes: the slots from here on are free
    std::size_t group = 0; // the slots from here to next hold the keys of the current home
    std::size_t groupHome = width;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t tag = std::uint32_t(entries[i] >> 32);
        const std::uint32_t offset = std::uint32_t(entries[i]);
        const std::size_t home = home_of(tag, width);
        if (home != groupHome) {
            groupHome = home;
            next = std::max(home, next);
            group = next;
        }
        std::size_t s = group;
        while (s < next && !(std::uint32_t(table[s] >> 32) == tag && same_key(std::uint32_t(table[s]) - 1, offset)))
            ++s;
        if (s == next) {
            if (next == width) { // the run reaches the table's end: the rest wraps around
                for (; i < n; ++i)
                    added += place(part, std::uint32_t(entries[i] >> 32), std::uint32_t(entries[i]));
                return added;
            }
            s = next++;
            ++part.count;
            ++added;
        }
        table[s] = (std::uint64_t(tag) << 32) | (std::uint64_t(offset) + 1);
    }
    return added;
}

bool WordIndex::place(Part &part, std::uint32_t tag, std::uint32_t offset)
{
    const std::size_t width = part.width;
    std::size_t i = home_of(tag, width);
    bool replace = false;
    for (;; i = next_slot(i, width)) {
        const std::uint64_t slot = part.table[i];
        if (!slot)
            break;
        // Only a tag that matches costs a look at the records.
        if (std::uint32_t(slot >> 32) == tag && same_key(std::uint32_t(slot) - 1, offset)) {
            replace = true;
            break;
        }
    }
    part.table[i] = (std::uint64_t(tag) << 32) | (std::uint64_t(offset) + 1);
    if (replace)
        return false;
    ++part.count;
    return true;
}

void WordIndex::insert(Pending pend)
{
    Part &part = m_parts[partOf(pend.hash)];
    // Keep the load factor at or below 3/4; a full table doubles.
    if ((part.count + 1) * 4 > part.width * 3)
        rehash(part, slots_for(part.count * 2));
    if (place(part, tag_of(pend.hash), pend.offset))
        ++m_count;
}

void WordIndex::reserve(std::size_t keys, std::size_t recordBytes)
{
    const std::size_t perPart = keys / PARTS + keys / PARTS / 8 + PENDING;
    for (Part &part : m_parts) {
        const std::size_t width = slots_for(std::max(perPart, part.count));
        if (width > part.width)
            rehash(part, width);
    }
    if (recordBytes && recordBytes < MAX_ARENA - arenaEnd()) {
        Chunk &c = growableChunk(0);
        if (recordBytes > c.cap - c.size)
            grow_buffer(c.data, c.cap, c.size + recordBytes);
    }
}

WordIndex::Chunk &WordIndex::growableChunk(std::size_t bytes)
{
    if (bytes > MAX_ARENA - arenaEnd())
        throw std::length_error("WordIndex: more than 4 GiB of entries");
    if (m_chunks.empty() || m_chunks.back().lines) {
        Chunk fresh; // text lines in place take no records after them
        fresh.base = arenaEnd();
        m_chunks.push_back(std::move(fresh));
    }
    Chunk &c = m_chunks.back();
    if (c.size + bytes > c.cap)
        grow_buffer(c.data, c.cap, c.size + bytes);
    return c;
}

std::uint32_t WordIndex::writeRecord(std::string_view key, const std::vector<std::string_view> &words)
{
    std::size_t wordsBytes;
    const std::size_t bytes = record_size(key, words, wordsBytes);
    Chunk &c = growableChunk(bytes);
    const std::uint64_t offset = c.base + c.size;
    write_record(c.data.get() + c.size, key, words, wordsBytes);
    c.size += bytes;
    return std::uint32_t(offset);
}

void WordIndex::append(std::string_view key, const std::vector<std::string_view> &words)
{
    const std::uint32_t offset = writeRecord(key, words);
    enqueue(detail::key_hash(key, process_key()), offset);
}

char *WordIndex::recordSpace(std::size_t bytes)
{
    Chunk &c = growableChunk(bytes + 8);
    return c.data.get() + c.size;
}

void WordIndex::appendWritten(std::size_t bytes, std::string_view key)
{
    Chunk &c = m_chunks.back();
    const std::uint64_t offset = c.base + c.size;
    c.size += bytes;
    enqueue(detail::key_hash(key, process_key()), std::uint32_t(offset));
}

void WordIndex::enqueue(std::uint64_t h, std::uint32_t offset)
{
    const Part &part = m_parts[partOf(h)];
    if (part.width)
        __builtin_prefetch(&part.table[home_of(tag_of(h), part.width)], 1);
    if (m_pendingCount == PENDING) {
        insert(m_pending[m_pendingHead]);
        m_pendingHead = (m_pendingHead + 1) % PENDING;
        --m_pendingCount;
    }
    m_pending[(m_pendingHead + m_pendingCount) % PENDING] = Pending{h, offset};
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
    const std::uint32_t offset = writeRecord(key, words);
    insert(Pending{detail::key_hash(key, process_key()), offset});
}

template<typename ForEachEntry>
std::size_t WordIndex::fill_part(Part &part, std::size_t incoming, const ForEachEntry &forEachEntry, Scratch &scratch)
{
    // An empty part takes its entries sorted by home slot (stably, by counting), so that its table
    // is written in order rather than at random, unless they are very many.
    std::size_t added = 0;
    if (part.count || incoming > SORTED_FILL_MAX) {
        forEachEntry([&](std::uint32_t tag, std::uint32_t offset) { added += place(part, tag, offset); });
        return added;
    }
    return place_in_order(part, sort_by_home(part.width, incoming, forEachEntry, scratch), incoming);
}

template<typename ForEachEntry>
const std::uint64_t *WordIndex::sort_by_home(std::size_t width, std::size_t incoming, const ForEachEntry &forEachEntry,
                                             Scratch &scratch)
{
    std::vector<std::uint32_t> &homes = scratch.homes;
    homes.assign(width + 1, 0);
    forEachEntry([&](std::uint32_t tag, std::uint32_t) { ++homes[home_of(tag, width) + 1]; });
    for (std::size_t i = 1; i <= width; ++i)
        homes[i] += homes[i - 1];
    scratch.order.resize(incoming);
    std::uint64_t *const order = scratch.order.data();
    forEachEntry([&](std::uint32_t tag, std::uint32_t offset) {
        order[homes[home_of(tag, width)]++] = (std::uint64_t(tag) << 32) | offset;
    });
    return order;
}

void WordIndex::map_tables(const std::size_t *widths, std::size_t total)
{
    m_tables = map_zeroed(total * sizeof(std::uint64_t));
    std::uint64_t *at = reinterpret_cast<std::uint64_t *>(m_tables.get());
    for (unsigned p = 0; p < PARTS; ++p) {
        if (!widths[p])
            continue;
        Part &part = m_parts[p];
        part.own.reset();
        part.table = at;
        part.width = widths[p];
        at += widths[p];
        ++m_partsInTables;
    }
}

std::uint64_t WordIndex::join_records(EntryBatch &batch)
{
    const std::uint64_t base = arenaEnd();
    if (batch.m_size > MAX_ARENA - base)
        throw std::length_error("WordIndex: more than 4 GiB of entries");
    Chunk c;
    c.data = std::move(batch.m_data);
    c.size = batch.m_size;
    c.cap = batch.m_cap;
    c.base = base;
    m_chunks.push_back(std::move(c));
    batch.m_size = batch.m_cap = 0;
    return base;
}

void WordIndex::trim_text(Chunk &c, std::size_t textUsed)
{
    // A failed unmap only keeps the memory.
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t keep = (textUsed + page - 1) / page * page;
    detail::FreeDeleter &mapping = c.data.get_deleter();
    if (mapping.mapped > keep && munmap(c.data.get() + keep, mapping.mapped - keep) == 0)
        mapping.mapped = keep;
    c.size = textUsed;
    c.cap = mapping.mapped;
}

void WordIndex::join_text(TextArena &text, std::size_t textUsed)
{
    const std::uint64_t base = arenaEnd();
    if (textUsed > text.m_size || textUsed > MAX_ARENA - base)
        throw std::length_error("WordIndex: more than 4 GiB of entries");
    Chunk c;
    c.data = std::move(text.m_data);
    c.base = base;
    c.lines = true;
    trim_text(c, textUsed);
    m_chunks.push_back(std::move(c));
}

void WordIndex::begin_intake(TextArena text)
{
    if (!unused())
        throw std::logic_error("WordIndex::begin_intake: the index is in use");
    m_intake = std::make_unique<Intake>();
    if (!text.m_size)
        return;
    if (text.m_size > MAX_ARENA)
        throw std::length_error("WordIndex: more than 4 GiB of entries");
    // The text joins whole: the lines taken lie in it from the first batch on.
    Chunk c;
    c.data = std::move(text.m_data);
    c.size = text.m_size;
    c.cap = c.data.get_deleter().mapped;
    c.lines = true;
    m_chunks.push_back(std::move(c));
    m_intake->textChunk = 0;
}

void WordIndex::take_batch(EntryBatch &batch, std::size_t expected, EntryBatch::Staging *spare)
{
    Intake &intake = *m_intake;
    const std::uint64_t recordsBase = batch.m_size ? join_records(batch) : 0;
    if (batch.m_lines)
        intake.lines = true;
    if (!intake.sized && batch.size()) {
        // Every part alike: the hash spreads the keys evenly. An estimate far too large only
        // leaves the parts to take tables of their own at the end.
        intake.sized = true;
        const std::size_t keys = std::min(std::max(expected, batch.size()), INTAKE_EXPECTED_MAX);
        const std::size_t width = slots_for(keys / PARTS + 1);
        std::size_t widths[PARTS];
        std::fill(std::begin(widths), std::end(widths), width);
        map_tables(widths, width * PARTS);
    }
    // The memory part p's entries wait in.
    const auto store = [&](unsigned p) { return intake.spill[p] ? intake.spill[p].get() : m_parts[p].table; };
    // Where each part's next entry goes, and the end of that memory; both null once the part is a
    // table.
    std::uint64_t *at[PARTS];
    std::uint64_t *ends[PARTS];
    for (unsigned p = 0; p < PARTS; ++p) {
        const bool waits = intake.sized && intake.waiting[p] != Intake::TABLE;
        at[p] = waits ? store(p) + intake.waiting[p] : nullptr;
        ends[p] = waits ? store(p) + (intake.spill[p] ? intake.spillCap[p] : m_parts[p].width) : nullptr;
    }
    Scratch scratch;
    const auto put = [&](unsigned p, std::uint64_t e) {
        const std::uint32_t tag = std::uint32_t(e >> 32);
        const std::uint32_t off = std::uint32_t(e);
        const std::uint32_t offset = std::uint32_t(off & detail::OWN_RECORD ? recordsBase + (off & ~detail::OWN_RECORD)
                                                                            : off);
        if (at[p] != ends[p]) {
            *at[p]++ = (std::uint64_t(tag) << 32) | offset;
            // The tables' memory is not in the cache, and 64 parts are written at once: too many
            // for the processor to follow each.
            __builtin_prefetch(at[p] + 16, 1);
            return;
        }
        if (at[p]) { // the memory the part's entries wait in has run full
            const std::size_t n = std::size_t(at[p] - store(p));
            intake.waiting[p] = n;
            if (n < SORTED_FILL_MAX) {
                // They go on waiting in memory of their own, twice as large, so that the part is
                // still filled in order of homes at the end.
                spill(p, std::min(2 * n, SORTED_FILL_MAX));
                at[p] = intake.spill[p].get() + n;
                ends[p] = intake.spill[p].get() + intake.spillCap[p];
                *at[p]++ = (std::uint64_t(tag) << 32) | offset;
                return;
            }
            // As many as a part is sorted for: the part becomes a table, which takes the rest.
            intake_to_table(p, scratch);
            at[p] = ends[p] = nullptr;
        }
        insert(Pending{(std::uint64_t(p) << (64 - PART_BITS)) | tag, offset});
    };
    if (!batch.m_sorted) {
        const std::size_t n = batch.m_stage.entries.size();
        const std::uint64_t *const entries = batch.m_stage.entries.data();
        const std::uint8_t *const parts = batch.m_stage.parts.data();
        for (std::size_t i = 0; i < n; ++i)
            put(parts[i], entries[i]);
    } else {
        for (unsigned p = 0; p < PARTS; ++p) {
            for (std::uint32_t i = batch.m_partStart[p]; i < batch.m_partStart[p + 1]; ++i)
                put(p, batch.m_entries[i]);
        }
        for (std::size_t i = 0; i < batch.m_late.size(); ++i)
            put(batch.m_lateParts[i], batch.m_late[i]);
    }
    for (unsigned p = 0; p < PARTS; ++p) {
        if (at[p])
            intake.waiting[p] = std::size_t(at[p] - store(p));
    }
    if (spare && !batch.m_sorted) {
        batch.m_stage.entries.clear();
        batch.m_stage.parts.clear();
        *spare = std::move(batch.m_stage);
    }
    batch = EntryBatch();
}

void WordIndex::leave_tables(Part &part)
{
    // Its place in the mapping stays unused; the mapping goes once no part is left in it.
    part.table = nullptr;
    part.width = 0;
    if (--m_partsInTables == 0)
        m_tables.reset();
}

void WordIndex::spill(unsigned p, std::size_t capacity)
{
    Intake &intake = *m_intake;
    std::unique_ptr<std::uint64_t[]> store(new std::uint64_t[capacity]);
    const std::size_t n = intake.waiting[p];
    if (intake.spill[p]) {
        std::copy(intake.spill[p].get(), intake.spill[p].get() + n, store.get());
    } else {
        std::copy(m_parts[p].table, m_parts[p].table + n, store.get());
        leave_tables(m_parts[p]);
    }
    intake.spill[p] = std::move(store);
    intake.spillCap[p] = capacity;
}

void WordIndex::intake_to_table(unsigned p, Scratch &scratch)
{
    Part &part = m_parts[p];
    Intake &intake = *m_intake;
    const std::size_t n = intake.waiting[p];
    intake.waiting[p] = Intake::TABLE;
    const std::unique_ptr<std::uint64_t[]> spilled = std::move(intake.spill[p]);
    const auto forEach = [n](const std::uint64_t *entries) {
        return [n, entries](auto &&f) {
            for (std::size_t i = 0; i < n; ++i)
                f(std::uint32_t(entries[i] >> 32), std::uint32_t(entries[i]));
        };
    };
    if (!spilled && n && n <= SORTED_FILL_MAX && slots_for(n) <= part.width && part.width <= 2 * slots_for(n)) {
        // Sorted straight out of the table they wait in, which is then emptied for them.
        const std::uint64_t *const order = sort_by_home(part.width, n, forEach(part.table), scratch);
        std::fill(part.table, part.table + n, 0);
        m_count += place_in_order(part, order, n);
        return;
    }
    // A table of the part's own; the mapping may go with the part's place in it.
    if (!spilled) {
        scratch.entries.assign(part.table, part.table + n);
        leave_tables(part);
    }
    const auto forEachEntry = forEach(spilled ? spilled.get() : scratch.entries.data());
    if (!n)
        return;
    rehash(part, slots_for(n));
    m_count += fill_part(part, n, forEachEntry, scratch);
}

void WordIndex::end_intake(std::size_t textUsed)
{
    Intake &intake = *m_intake;
    Scratch scratch;
    if (intake.sized) {
        for (unsigned p = 0; p < PARTS; ++p) {
            if (intake.waiting[p] != Intake::TABLE)
                intake_to_table(p, scratch);
        }
    }
    if (intake.textChunk != SIZE_MAX) {
        Chunk &text = m_chunks[intake.textChunk];
        if (textUsed > text.size)
            throw std::length_error("WordIndex: more than 4 GiB of entries");
        if (intake.lines)
            trim_text(text, textUsed);
        else
            m_chunks.erase(m_chunks.begin() + std::ptrdiff_t(intake.textChunk));
    }
    m_intake.reset();
}

void WordIndex::add_batches(std::vector<EntryBatch> &batches, unsigned threads, TextArena text, std::size_t textUsed,
                            const Crew &crew)
{
    commit();
    squeeze(); // the last chunk stops growing once batches follow it
    const std::uint64_t textBase = arenaEnd();
    // The text joins the arena only when entries lie in it.
    if (std::none_of(batches.begin(), batches.end(), [](const EntryBatch &b) { return b.m_lines != 0; }))
        textUsed = 0;
    if (textUsed)
        join_text(text, textUsed);
    // The batches' records join the arena as chunks of their own, in order.
    std::vector<std::uint64_t> bases(batches.size(), 0);
    for (std::size_t b = 0; b < batches.size(); ++b) {
        EntryBatch &batch = batches[b];
        batch.sort_by_part();
        if (!batch.m_size)
            continue;
        bases[b] = join_records(batch);
    }
    squeeze();
    // Calls f(tag, arena offset) for the batches' entries of part p, in batch order.
    const auto forEachEntry = [&](unsigned p, auto &&f) {
        for (std::size_t b = 0; b < batches.size(); ++b) {
            const EntryBatch &batch = batches[b];
            const auto take = [&](std::uint64_t e) {
                const std::uint32_t off = std::uint32_t(e);
                f(std::uint32_t(e >> 32),
                  std::uint32_t(off & detail::OWN_RECORD ? bases[b] + (off & ~detail::OWN_RECORD) : textBase + off));
            };
            // Bounds in locals: the caller's stores could otherwise be the batch's for all the
            // compiler knows.
            const std::uint64_t *const end = batch.m_entries.get() + batch.m_partStart[p + 1];
            for (const std::uint64_t *e = batch.m_entries.get() + batch.m_partStart[p]; e != end; ++e)
                take(*e);
            for (std::size_t i = 0; i < batch.m_late.size(); ++i) {
                if (batch.m_lateParts[i] == p)
                    take(batch.m_late[i]);
            }
        }
    };
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto fail = [&] {
        const std::lock_guard<std::mutex> lock(failureMutex);
        failure = std::current_exception();
    };
    threads = std::clamp(threads, 1u, PARTS);
    // Each part is sized once for all its entries. A part with keys grows its own table here. An
    // empty part's table comes, when one thread fills them, from one mapping for all (a fault per
    // 2 MiB rather than per page), when the index has none yet; with several, from the heap of
    // the thread that fills it, where the memory that its decoding gave back is.
    std::size_t incoming[PARTS] = {};
    try {
        std::size_t fresh = 0;
        std::size_t fromMapping[PARTS] = {}; // the width of an empty part's table in m_tables
        for (unsigned p = 0; p < PARTS; ++p) {
            for (const EntryBatch &batch : batches)
                incoming[p] += batch.m_partStart[p + 1] - batch.m_partStart[p]
                               + std::size_t(
                                   std::count(batch.m_lateParts.begin(), batch.m_lateParts.end(), std::uint8_t(p)));
            Part &part = m_parts[p];
            if (!incoming[p])
                continue;
            const std::size_t width = slots_for(part.count + incoming[p]);
            if (width <= part.width)
                continue;
            if (part.count || m_tables)
                rehash(part, width);
            else if (threads == 1)
                fresh += fromMapping[p] = width;
        }
        if (fresh)
            map_tables(fromMapping, fresh);
    } catch (...) {
        fail();
    }
    // Each part is filled in batch order, by one thread.
    const auto fill = [&](unsigned p, Scratch &scratch) {
        Part &part = m_parts[p];
        if (!incoming[p])
            return std::size_t(0);
        const std::size_t need = slots_for(part.count + incoming[p]);
        if (need > part.width)
            rehash(part, need); // an empty part with no table yet: none of it is shared
        return fill_part(
            part, incoming[p], [&](auto &&f) { forEachEntry(p, f); }, scratch);
    };
    std::size_t added[PARTS] = {};
    // Each thread takes the next part not yet taken, so that a thread held up (by another
    // program, say) delays no parts but its own.
    std::atomic<unsigned> nextPart{failure ? PARTS : 0u};
    const auto run = [&] {
        try {
            Scratch scratch;
            for (unsigned p; (p = nextPart++) < PARTS;)
                added[p] = fill(p, scratch);
        } catch (...) {
            fail();
        }
    };
    if (crew) {
        crew(run);
    } else {
        ThreadGroup pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.start(run);
        run();
        pool.join();
    }
    for (unsigned p = 0; p < PARTS; ++p)
        m_count += added[p];
    for (EntryBatch &batch : batches)
        batch = EntryBatch();
    if (failure)
        std::rethrow_exception(failure);
}

std::optional<QStringList> WordIndex::find(std::string_view key) const
{
    Record r;
    if (!findRecord(key, r))
        return std::nullopt;
    QStringList list;
    list.reserve(countWords(r));
    wordsOf(r, [&list](std::string_view w) { list.append(QString::fromUtf8(w.data(), qsizetype(w.size()))); });
    return list;
}

std::optional<QStringList> WordIndex::find(const QString &key) const
{
    const QByteArray utf8 = key.toUtf8();
    return find(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace vantrel
