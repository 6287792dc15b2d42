#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vantrel {

// The search index `keys`: a map from key text to the list of that word-list
// entry's words, in the entry's order. Look-up is by exact, case-sensitive equality of the key's
// UTF-8 bytes. A later `set` of a key replaces the earlier list; a list may be empty.
//
// Layout, chosen for memory: every entry is one record in a single arena of bytes,
//     varint keyBytes, varint wordsBytes, key bytes, then per word: varint length, word bytes,
// and an open-addressing hash table (linear probing) of 64-bit slots, each holding 32 bits of the
// key's hash (the tag, whose top bits also give the home slot) and the record's offset + 1
// (0 marks an empty slot). Replacing a key appends a new record and repoints its slot; the old
// record stays in the arena as dead bytes (the index is filled once and never edited further).
class WordIndex
{
public:
    WordIndex() = default;
    WordIndex(const WordIndex &other);
    WordIndex &operator=(const WordIndex &other);
    WordIndex(WordIndex &&other) noexcept;
    WordIndex &operator=(WordIndex &&other) noexcept;
    ~WordIndex() = default;

    // Empties the index and gives its memory back.
    void clear();
    // Number of distinct keys.
    qsizetype size() const { return qsizetype(m_count); }
    bool isEmpty() const { return m_count == 0; }

    // Replaces any earlier entry of `key`. Key and words are UTF-8 (already lower-cased by the
    // reader); words may hold any bytes. Throws std::bad_alloc / std::length_error when the
    // index cannot grow (more than 4 GiB of records).
    void set(std::string_view key, const std::vector<std::string_view> &words);

    // The same as set, for filling the index fast: the entry is stored at once, but enters the
    // hash table only a few calls later (its slot is prefetched meanwhile), or at commit(); until
    // then look-ups and size() do not see it. Entries keep their order: a later append of a key
    // replaces the earlier one. The reader appends every entry and commits when it is done.
    void append(std::string_view key, const std::vector<std::string_view> &words);
    void commit();

    // The words of `key`, or std::nullopt when the index has no such key (an entry with no
    // words gives an empty list).
    std::optional<QStringList> find(const QString &key) const;
    std::optional<QStringList> find(std::string_view key) const;
    bool contains(std::string_view key) const { return findRecord(key) != nullptr; }

    // Allocation-free look-up: calls f(std::string_view word) for each word of `key`, in order;
    // returns false (calling nothing) when the index has no such key.
    template<typename F>
    bool forEachWord(std::string_view key, F &&f) const
    {
        const char *rec = findRecord(key);
        if (!rec)
            return false;
        Record r = decode(rec);
        const char *p = r.words;
        const char *end = r.words + r.wordsBytes;
        while (p < end) {
            std::size_t len = 0;
            p = readVarint(p, len);
            f(std::string_view(p, len));
            p += len;
        }
        return true;
    }

    // Calls f(std::string_view key, qsizetype wordCount) for every key, in no particular order.
    template<typename F>
    void forEachKey(F &&f) const
    {
        for (std::uint64_t slot : m_table) {
            if (!slot)
                continue;
            Record r = decode(m_arena.get() + std::uint32_t(slot) - 1);
            f(std::string_view(r.key, r.keyBytes), countWords(r));
        }
    }

    // Makes room for about `keys` distinct keys and `recordBytes` bytes of entries (roughly the
    // entries' text) without further growth; a hint only.
    void reserve(std::size_t keys, std::size_t recordBytes);
    // Gives back unused arena capacity (the reader calls it when it is done).
    void squeeze();
    // Bytes of memory the index holds (arena capacity and table), for diagnostics.
    std::size_t memoryBytes() const { return m_arenaCap + m_table.size() * sizeof(std::uint64_t); }

private:
    struct Record
    {
        const char *key;
        std::size_t keyBytes;
        const char *words;
        std::size_t wordsBytes;
    };
    struct FreeDeleter
    {
        void operator()(char *p) const noexcept;
    };

    static const char *readVarint(const char *p, std::size_t &value)
    {
        std::size_t v = 0;
        unsigned shift = 0;
        unsigned char b;
        do {
            b = static_cast<unsigned char>(*p++);
            v |= std::size_t(b & 0x7f) << shift;
            shift += 7;
        } while (b & 0x80);
        value = v;
        return p;
    }
    static Record decode(const char *rec)
    {
        Record r;
        rec = readVarint(rec, r.keyBytes);
        rec = readVarint(rec, r.wordsBytes);
        r.key = rec;
        r.words = rec + r.keyBytes;
        return r;
    }
    static qsizetype countWords(const Record &r);
    static std::uint64_t hash(std::string_view key);

    struct Pending
    {
        std::uint32_t tag;
        std::uint32_t offset;
    };
    static constexpr std::size_t PENDING = 16; // prefetch distance, in entries

    const char *findRecord(std::string_view key) const;
    void grow();
    void rehash(unsigned bits);
    char *reserveArena(std::size_t bytes);
    bool resizeArena(std::size_t cap);
    std::uint32_t writeRecord(std::string_view key, const std::vector<std::string_view> &words);
    void insert(Pending p);

    std::unique_ptr<char, FreeDeleter> m_arena;
    std::size_t m_arenaSize = 0;
    std::size_t m_arenaCap = 0;
    std::vector<std::uint64_t> m_table; // size is 0 or a power of two
    unsigned m_bits = 0;                // log2(m_table.size())
    std::size_t m_count = 0;
    Pending m_pending[PENDING] = {};  // ring of appended entries not yet in the table
    std::size_t m_pendingHead = 0;
    std::size_t m_pendingCount = 0;
};

} // namespace vantrel
