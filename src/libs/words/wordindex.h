#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vantrel {

namespace detail {
// The secret of the keys' hash. The index uses one per process, drawn from a random source at
// the first use, so that no list can be made from outside to collide in the program's tables.
struct HashKey
{
    std::uint64_t a, b, c;
};
HashKey make_hash_key(std::uint64_t seed);

inline std::uint64_t hash_load64(const char *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The n (1 to 7) bytes at p as one number (as a little-endian load reads them), not reading past
// them: two loads that may overlap, as a copy into a zeroed word through memory would stall.
inline std::uint64_t hash_load_tail(const char *p, std::size_t n)
{
    if (n >= 4) {
        std::uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        return lo | (std::uint64_t(hi) << ((n - 4) * 8));
    }
    const auto byte = [p](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(p[i])); };
    return byte(0) | (byte(n / 2) << (n / 2 * 8)) | (byte(n - 1) << ((n - 1) * 8));
}

inline std::uint64_t hash_mix(std::uint64_t a, std::uint64_t b)
{
    // 64x64 -> 128-bit multiply folded to 64 bits (as in wyhash): fast and well mixing.
    __extension__ typedef unsigned __int128 u128;
    const u128 r = static_cast<u128>(a) * b;
    return std::uint64_t(r) ^ std::uint64_t(r >> 64);
}

std::uint64_t key_hash_long(std::string_view key, const HashKey &k);

// Inline for the reader, which hashes every key of a list as it reads the line.
inline std::uint64_t key_hash(std::string_view key, const HashKey &k)
{
    const char *p = key.data();
    const std::size_t n = key.size();
    if (n > 16)
        return key_hash_long(key, k);
    // Most keys of a word list: two words that hold the key (overlapping when it is shorter than
    // 16 bytes) and its length go into one multiply, then the last.
    std::uint64_t a = 0, b = 0;
    if (n > 8) {
        a = hash_load64(p);
        b = hash_load64(p + n - 8);
    } else if (n == 8) {
        a = hash_load64(p);
    } else if (n) {
        a = hash_load_tail(p, n);
    }
    const std::uint64_t h = hash_mix(a ^ k.b, b ^ k.c ^ (std::uint64_t(n) * 0x9e3779b97f4a7c15ull));
    return hash_mix(h ^ k.a, k.b ^ 0xe7037ed1a0b428dbull);
}

// The process's key. It stays the same object for the process's life (set_hash_key changes its
// value), so a reference to it may be kept.
const HashKey &hash_key();
// key_hash under the process's key.
std::uint64_t process_key_hash(std::string_view key);
// The index's tables are parts chosen by the hash's top bits (WordIndex::PART_BITS).
constexpr unsigned PART_BITS = 6;
// Replaces the process's key; only the benchmark does it, before any index holds an entry.
void set_hash_key(const HashKey &k);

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

// Frees memory of malloc, or, when `mapped` is not 0, a mapping of that many bytes.
struct FreeDeleter
{
    std::size_t mapped = 0;
    void operator()(char *p) const noexcept;
};

// The offsets that batches stage: a record of the batch's own has this bit set; without it, the
// offset is that of a line in the text the batches were read from.
constexpr std::uint32_t OWN_RECORD = std::uint32_t(1) << 31;
} // namespace detail

// Memory that a reader decodes text into, whose lines then serve the index as its records in
// place (see WordIndex::add_batches): zero-filled, taken from the system in large pages where it
// can be, and given back as it was never written.
class TextArena
{
public:
    TextArena() = default;
    // Room for `bytes` bytes of text; throws std::bad_alloc when there is none.
    explicit TextArena(std::size_t bytes);
    TextArena(TextArena &&) noexcept = default;
    TextArena &operator=(TextArena &&) noexcept = default;

    char *data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }

private:
    friend class WordIndex;
    std::unique_ptr<char, detail::FreeDeleter> m_data;
    std::size_t m_size = 0;
};

class WordIndex;

// Entries of one piece of a word list, in line order, made apart from any index (on one of the
// reader's threads) and then handed to WordIndex::add_batches. An entry is a line of the text
// that the reader decoded into a TextArena, which is then its record as it stands, or a record
// of the batch's own; hashes are made here, so that the index only files them.
class EntryBatch
{
public:
    EntryBatch() = default;
    EntryBatch(EntryBatch &&) noexcept = default;
    EntryBatch &operator=(EntryBatch &&) noexcept = default;

    // `expectLines`: about the entries to come (the first allocation).
    void reserve(std::size_t expectLines);
    // An entry as a record of the batch's own.
    void add(std::string_view key, const std::vector<std::string_view> &words);
    // An entry that is the line at `textOffset` of the text (see WordIndex::add_batches), whose
    // key hashes to `hash`.
    void add_line(std::uint64_t hash, std::size_t textOffset)
    {
        stage(hash, std::uint32_t(textOffset));
        ++m_lines;
    }
    std::size_t size() const
    {
        return m_stage.entries.size() + (m_partStart.empty() ? 0 : m_partStart.back()) + m_late.size();
    }
    // Where entries wait until sorted; a thread that makes batch after batch keeps one, so that
    // its memory is reused rather than fresh pages taken for every batch.
    struct Staging
    {
        std::vector<std::uint64_t> entries; // tag << 32 | record offset
        std::vector<std::uint8_t> parts;    // the part of each entry
    };
    void use_staging(Staging &&staging);
    // Orders the entries so far by the table part they go to, keeping line order within a part,
    // so that filing them touches one part at a time; entries added later follow them all. The
    // staging memory goes back to `spare` (emptied), or is freed.
    void sort_by_part(Staging *spare = nullptr);

private:
    friend class WordIndex;
    void grow(std::size_t bytes);
    void stage(std::uint64_t hash, std::uint32_t offset)
    {
        const std::uint64_t entry = (std::uint64_t(std::uint32_t(hash)) << 32) | offset;
        const std::uint8_t part = std::uint8_t(hash >> (64 - detail::PART_BITS));
        if (m_sorted) {
            m_late.push_back(entry);
            m_lateParts.push_back(part);
        } else {
            m_stage.entries.push_back(entry);
            m_stage.parts.push_back(part);
        }
    }

    std::unique_ptr<char, detail::FreeDeleter> m_data;
    std::size_t m_size = 0;
    std::size_t m_cap = 0;
    std::size_t m_lines = 0; // entries that are lines of the text
    bool m_sorted = false;
    Staging m_stage; // the entries until sorted (offsets as staged)
    // Once sorted: the entries, part after part, and PARTS + 1 bounds into them. Not a vector, which
    // would zero its memory before the sorting writes it: a pass over fresh pages for nothing.
    std::unique_ptr<std::uint64_t[]> m_entries;
    std::vector<std::uint32_t> m_partStart;
    std::vector<std::uint64_t> m_late; // entries added after sorting, in order
    std::vector<std::uint8_t> m_lateParts;
};

// The search index `keys`: a map from key text to the list of that word-list
// entry's words, in the entry's order. Look-up is by exact, case-sensitive equality of the key's
// UTF-8 bytes. A later `set` of a key replaces the earlier list; a list may be empty.
//
// Layout, chosen for memory: every entry is one record in an arena of bytes,
//     varint (keyBytes << 1 | text), varint wordsBytes, key bytes, then the words: when `text`
//     is 0, per word a varint length and the word's bytes; when 1, a text of words separated by
//     ASCII white space, as a reader copies it from a line (words then hold no white space),
// or, in a chunk of text lines (TextArena), a line of the word list as it stands, trimmed at its
// start: the key up to the first colon, the words up to the next colon or line end;
// and hash tables (linear probing) of 64-bit slots, each holding 32 bits of the key's hash (the
// tag, which scaled to the table's size gives the home slot) and the record's arena offset + 1
// (0 marks an empty slot). The keys are spread over PARTS tables by the hash's top bits: a table grows on its
// own, and the tables can be filled on several threads at once. The arena is a row of chunks
// with consecutive offsets, so that batches and text made elsewhere join it without a copy. Replacing a key
// repoints its slot; the old record stays as dead bytes (the index is filled once).
class WordIndex
{
public:
    static constexpr unsigned PART_BITS = detail::PART_BITS;
    static constexpr unsigned PARTS = 1u << PART_BITS;
    // A reader may write records of the text form itself (recordSpace, appendWritten): of
    // textRecordSize bytes, the header by writeTextRecordHeader, which returns where the key's
    // bytes go; the words' text follows the key.
    static std::size_t textRecordSize(std::size_t keyBytes, std::size_t wordsBytes)
    {
        return detail::varint_size(keyBytes << 1 | 1) + detail::varint_size(wordsBytes) + keyBytes + wordsBytes;
    }
    static char *writeTextRecordHeader(char *p, std::size_t keyBytes, std::size_t wordsBytes)
    {
        return detail::write_varint(detail::write_varint(p, keyBytes << 1 | 1), wordsBytes);
    }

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
    // replaces the earlier one.
    void append(std::string_view key, const std::vector<std::string_view> &words);
    // The same for a record written in place (see textRecordSize): room for `bytes`, and eight
    // bytes more that the writer may overwrite, then appendWritten with the record's length and
    // its key, which lies inside it.
    char *recordSpace(std::size_t bytes);
    void appendWritten(std::size_t bytes, std::string_view key);
    void commit();

    // Files the batches' entries after those already here, batch after batch, as if each had
    // been appended in turn, on up to `threads` threads (one table part per thread at a time).
    // The batches are emptied: their records become part of the arena, and so do the first
    // `textUsed` bytes of `text`, the text whose lines the batches' line entries are (each such
    // line ends in a colon, LF or CR before `textUsed`); the rest of `text` is given back.
    // `crew`, when given, runs the filling in place of new threads: it runs its argument (which
    // throws nothing) on the calling thread and on threads of its own at once, and returns once
    // every run has ended.
    using Crew = std::function<void(const std::function<void()> &)>;
    void add_batches(std::vector<EntryBatch> &batches, unsigned threads, TextArena text = TextArena(),
                     std::size_t textUsed = 0, const Crew &crew = Crew());

    // Whether the index has never held anything.
    bool unused() const { return m_chunks.empty() && !m_count && !m_pendingCount && !m_intake; }
    // Fills an unused() index on one thread as a text is read, batch after batch, as add_batches
    // would with the same batches and text: begin_intake takes the text at once, take_batch each
    // batch in turn (and empties it; its staging memory goes to `spare`), and end_intake gives
    // back the text past `textUsed` (see add_batches). Each part's entries wait in the memory of
    // its table-to-be, so that no other memory is taken for them; the tables are sized at the
    // first batch for `expected` entries in all. A part whose entries run past its table has
    // them wait in memory of its own, and one with very many becomes a table at once, which takes
    // the rest as they come. Until end_intake the index serves nothing else; clear() ends an
    // intake left unfinished.
    void begin_intake(TextArena text);
    void take_batch(EntryBatch &batch, std::size_t expected, EntryBatch::Staging *spare = nullptr);
    void end_intake(std::size_t textUsed);

    // The words of `key`, or std::nullopt when the index has no such key (an entry with no
    // words gives an empty list).
    std::optional<QStringList> find(const QString &key) const;
    std::optional<QStringList> find(std::string_view key) const;
    bool contains(std::string_view key) const
    {
        Record r;
        return findRecord(key, r);
    }

    // Allocation-free look-up: calls f(std::string_view word) for each word of `key`, in order;
    // returns false (calling nothing) when the index has no such key.
    template<typename F>
    bool forEachWord(std::string_view key, F &&f) const
    {
        Record r;
        if (!findRecord(key, r))
            return false;
        wordsOf(r, f);
        return true;
    }

    // Calls f(std::string_view key, qsizetype wordCount) for every key, in no particular order.
    template<typename F>
    void forEachKey(F &&f) const
    {
        for (const Part &part : m_parts) {
            for (std::size_t i = 0; i < part.width; ++i) {
                const std::uint64_t slot = part.table[i];
                if (!slot)
                    continue;
                const Record r = recordAt(std::uint32_t(slot) - 1);
                f(std::string_view(r.key, r.keyBytes), countWords(r));
            }
        }
    }

    // Makes room for about `keys` distinct keys and `recordBytes` bytes of entries (roughly the
    // entries' text) without further growth; a hint only.
    void reserve(std::size_t keys, std::size_t recordBytes);
    // Gives back unused arena capacity (the reader calls it when it is done).
    void squeeze();
    // Bytes of memory the index holds (arena capacity and tables), for diagnostics.
    std::size_t memoryBytes() const;

private:
    struct Record
    {
        const char *key;
        std::size_t keyBytes;
        const char *words;
        std::size_t wordsBytes;
        bool textWords; // the words as a text, separated by white space
    };
    struct alignas(64) Part // one cache line of its own: parts are filled on separate threads
    {
        std::uint64_t *table = nullptr; // `width` slots, in `own` or in m_tables
        std::size_t width = 0;          // 0 or at least MIN_SLOTS
        std::size_t count = 0;
        std::unique_ptr<std::uint64_t[]> own;
    };
    struct Chunk
    {
        std::unique_ptr<char, detail::FreeDeleter> data;
        std::size_t size = 0;
        std::size_t cap = 0;
        std::uint64_t base = 0; // arena offset of data[0]
        bool lines = false;     // the records are text lines in place
    };
    struct Pending
    {
        std::uint64_t hash;
        std::uint32_t offset;
    };
    static constexpr std::size_t PENDING = 16; // prefetch distance, in entries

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
        std::size_t head = 0;
        rec = readVarint(rec, head);
        r.keyBytes = head >> 1;
        r.textWords = head & 1;
        rec = readVarint(rec, r.wordsBytes);
        r.key = rec;
        r.words = rec + r.keyBytes;
        return r;
    }
    // Calls f(std::string_view word) for each word of the record, in order.
    template<typename F>
    static void wordsOf(const Record &r, F &&f)
    {
        const char *p = r.words;
        const char *end = r.words + r.wordsBytes;
        if (r.textWords) {
            const auto blank = [](char c) { return c == ' ' || (c >= 9 && c <= 13); };
            while (p < end) {
                while (p < end && blank(*p))
                    ++p;
                const char *w = p;
                while (p < end && !blank(*p))
                    ++p;
                if (p > w)
                    f(std::string_view(w, std::size_t(p - w)));
            }
            return;
        }
        while (p < end) {
            std::size_t len = 0;
            p = readVarint(p, len);
            f(std::string_view(p, len));
            p += len;
        }
    }
    // A record that is a text line in place, in a chunk that ends at `end`: the key runs to the
    // first colon, the words to the next colon, LF or CR.
    static Record decodeLine(const char *line, const char *end)
    {
        Record r;
        r.key = line;
        const void *colon = std::memchr(line, ':', std::size_t(end - line));
        r.keyBytes = colon ? std::size_t(static_cast<const char *>(colon) - line) : std::size_t(end - line);
        r.words = std::min(line + r.keyBytes + 1, end);
        const char *e = r.words;
        while (e < end && *e != ':' && *e != '\n' && *e != '\r')
            ++e;
        r.wordsBytes = std::size_t(e - r.words);
        r.textWords = true;
        return r;
    }
    static qsizetype countWords(const Record &r);
    static unsigned partOf(std::uint64_t hash) { return unsigned(hash >> (64 - PART_BITS)); }

    Record recordAt(std::uint32_t offset) const;
    bool findRecord(std::string_view key, Record &found) const;
    // Gives `part` a table of its own of `width` slots, with its keys.
    void rehash(Part &part, std::size_t width);
    // Files a record in its part, which has room for it; true when the key is new.
    bool place(Part &part, std::uint32_t tag, std::uint32_t offset);
    // Files entries (tag << 32 | offset) in an empty part with room for them all, given in the
    // order of their home slots; returns the keys added.
    std::size_t place_in_order(Part &part, const std::uint64_t *entries, std::size_t n);
    bool same_key(std::uint32_t a, std::uint32_t b) const;
    // The first `textUsed` bytes of `text` join the arena as text lines; the rest goes back.
    void join_text(TextArena &text, std::size_t textUsed);
    // The batch's own records (it has some) join the arena as a chunk; returns where it begins.
    std::uint64_t join_records(EntryBatch &batch);
    // Memory of one filling thread, used again from part to part.
    struct Scratch
    {
        std::vector<std::uint32_t> homes; // per home slot: where its entries go in `order`
        std::vector<std::uint64_t> order;
        std::vector<std::uint64_t> entries;
    };
    // Files `incoming` entries into `part`, sized for them: forEachEntry(f) calls f(tag, offset)
    // for each, in line order. Returns the keys added.
    template<typename ForEachEntry>
    std::size_t fill_part(Part &part, std::size_t incoming, const ForEachEntry &forEachEntry, Scratch &scratch);
    // The `incoming` entries of forEachEntry sorted by their home slot in a table of `width`
    // (stably, by counting), in scratch.order.
    template<typename ForEachEntry>
    static const std::uint64_t *sort_by_home(std::size_t width, std::size_t incoming, const ForEachEntry &forEachEntry,
                                             Scratch &scratch);
    // Gives the parts with a width in `widths` (empty parts; `total` slots in all) their tables
    // in one new mapping.
    void map_tables(const std::size_t *widths, std::size_t total);
    // Gives back the text past `textUsed` in a chunk of text lines.
    static void trim_text(Chunk &c, std::size_t textUsed);
    // A part whose entries wait (see begin_intake) takes them as its keys: in the table they wait
    // in, when it has room for them and is not far too large, else in one of its own.
    void intake_to_table(unsigned p, Scratch &scratch);
    // Part p's waiting entries move to memory of their own with room for `capacity`.
    void spill(unsigned p, std::size_t capacity);
    // The part's table in the mapping goes unused.
    void leave_tables(Part &part);
    void insert(Pending p);
    void enqueue(std::uint64_t hash, std::uint32_t offset);
    std::uint32_t writeRecord(std::string_view key, const std::vector<std::string_view> &words);
    Chunk &growableChunk(std::size_t bytes);
    std::uint64_t arenaEnd() const { return m_chunks.empty() ? 0 : m_chunks.back().base + m_chunks.back().size; }

    std::array<Part, PARTS> m_parts;
    // The tables of the parts that a batch filing on one thread found empty, or of an intake's
    // parts, in one mapping (large pages, one fault per 2 MiB rather than per page), and how many
    // parts still have theirs there.
    std::unique_ptr<char, detail::FreeDeleter> m_tables;
    unsigned m_partsInTables = 0;
    struct Intake // between begin_intake and end_intake
    {
        static constexpr std::size_t TABLE = SIZE_MAX; // in `waiting`: the part is a table already
        // The entries (tag << 32 | arena offset) waiting at the start of each part's table, or,
        // once they ran past it, in memory of the part's own of spillCap entries.
        std::array<std::size_t, PARTS> waiting{};
        std::array<std::unique_ptr<std::uint64_t[]>, PARTS> spill;
        std::array<std::size_t, PARTS> spillCap{};
        std::size_t textChunk = SIZE_MAX;
        bool lines = false; // a line of the text was taken
        bool sized = false; // the parts have their tables
    };
    std::unique_ptr<Intake> m_intake;
    std::vector<Chunk> m_chunks;
    std::size_t m_count = 0;
    Pending m_pending[PENDING] = {}; // ring of appended entries not yet in a table
    std::size_t m_pendingHead = 0;
    std::size_t m_pendingCount = 0;
};

} // namespace vantrel
