#include "words/blockreader.h"

#include "words/threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vantrel {

namespace {

// Decoded text held at once by the blocks in flight (always at least one block).
constexpr std::uint64_t WINDOW_BYTES = std::uint64_t(32) << 20;
// Bytes of the text's memory past its end: a line end for the last line, and room to read over.
constexpr std::size_t TEXT_SLACK = 64;

// A block read by a worker (with one thread, by the calling thread). Its text is decoded into its
// place in the text's memory, where its lines stay as the entries; the lines that cross its edges
// are read on the calling thread.
struct Piece
{
    bool done = false;
    std::size_t head = 0;  // [0, head): the end of a line begun in earlier blocks
    bool headEnds = false; // the head ends in a line end; else the block settles none
    std::size_t tail = 0;  // [tail, size): the start of a line that ends in later blocks
    EntryBatch body;       // the entries of [head, tail)
    qint64 chars = 0;
    qint64 lines = 0;
    bool bodyStopped = false; // the rules stopped inside [head, tail)
    QString error;            // the block could not be decoded
    std::exception_ptr exception;
};

// Cuts a block's text where the block itself settles a line end: a LF, a CR LF, or a CR that
// another byte of the block follows. A CR as the last byte may still be the start of a CR LF.
void cut(Piece &p, const char *t, std::size_t n)
{
    p.headEnds = false;
    p.head = p.tail = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (t[i] == '\n') {
            p.head = i + 1;
            p.headEnds = true;
            break;
        }
        if (t[i] == '\r') {
            if (i + 1 < n) {
                p.head = i + 1 + (t[i + 1] == '\n' ? 1 : 0);
                p.headEnds = true;
            }
            break;
        }
    }
    if (!p.headEnds)
        return;
    std::size_t j = n;
    while (j > p.head && t[j - 1] != '\n' && !(t[j - 1] == '\r' && j < n))
        --j;
    p.tail = j;
}

class BlockReader
{
public:
    // Blocks [0, blocks) of `file`, block b decoded to text + starts[b].
    BlockReader(int fd, const XzBlocks &file, const std::vector<std::uint64_t> &starts, char *text, std::size_t blocks,
                unsigned threads)
        : m_fd(fd)
        , m_file(file)
        , m_starts(starts)
        , m_text(text)
        , m_blocks(blocks)
        , m_threads(std::max(1u, std::min<unsigned>(threads, unsigned(std::max<std::size_t>(1, blocks)))))
        , m_ring(2 * m_threads)
    {
    }
    ~BlockReader() { stop(); }

    void start()
    {
        // With one thread the calling thread reads each block as it takes it: a worker would only
        // take turns with it, a switch and a wake-up for every block.
        if (m_threads == 1)
            return;
        for (unsigned t = 0; t < m_threads; ++t)
            m_pool.start([this] { work(); });
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_crewWake.notify_all();
        m_pool.join();
    }

    // Waits for block `b` (the oldest in flight); it is the caller's until release(b).
    Piece &take(std::size_t b)
    {
        if (m_threads == 1)
            return read_here(b);
        std::unique_lock<std::mutex> lock(m_mutex);
        Piece &slot = m_ring[b % m_ring.size()];
        m_ready.wait(lock, [&] { return slot.done; });
        return slot;
    }

    // Block `b` is read: its slot goes to a later block.
    void release(std::size_t b)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ring[b % m_ring.size()] = Piece();
            m_merged = b + 1;
            m_inFlight -= m_file.blocks[b].textSize;
        }
        m_wake.notify_all();
    }

    unsigned threads() const { return m_threads; }
    // Where the calling thread's blocks stage their entries (with one thread).
    EntryBatch::Staging &staging() { return m_staging; }

    // Every block has been read: the workers decode nothing more, and wait for crew() or stop().
    bool all_read() const { return m_merged == m_blocks; }

    // Runs `job` here and on all workers but one at once (see WordIndex::Crew), once all blocks
    // are read: the workers are there already, and starting threads anew takes longer on a busy
    // machine.
    void crew(const std::function<void()> &job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_job = &job;
            m_crewSeats = m_threads - 1; // with this thread, as many as the reader has
        }
        m_crewWake.notify_all();
        job();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_job = nullptr; // a worker that has not taken it yet never will
        m_ready.wait(lock, [&] { return m_crewBusy == 0; });
    }

private:
    bool can_start() const
    {
        return m_next < m_blocks && m_next < m_merged + m_ring.size()
               && (m_next == m_merged || m_inFlight + m_file.blocks[m_next].textSize <= WINDOW_BYTES);
    }

    void work()
    {
        read_pieces();
        // The decoder's memory is gone by now.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_crewWake.wait(lock, [&] { return m_stop || m_job; });
        if (m_stop || !m_crewSeats)
            return;
        const std::function<void()> &job = *m_job; // valid until m_crewBusy is back to 0
        --m_crewSeats;
        ++m_crewBusy;
        lock.unlock();
        job();
        lock.lock();
        if (--m_crewBusy == 0)
            m_ready.notify_all();
    }

    Piece &read_here(std::size_t b)
    {
        Piece &p = m_ring[b % m_ring.size()];
        if (!m_decoder)
            m_decoder.emplace();
        try {
            read_block(*m_decoder, m_staging, b, p);
        } catch (...) {
            p.exception = std::current_exception();
        }
        p.done = true;
        if (b + 1 == m_blocks) // the decoder's memory goes before the tables are filled
            m_decoder.reset();
        return p;
    }

    // Reads blocks until none is left to start, or stop().
    void read_pieces()
    {
        XzBlockDecoder decoder;
        EntryBatch::Staging staging;
        for (;;) {
            std::size_t b;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_next >= m_blocks || can_start(); });
                if (m_stop || m_next >= m_blocks)
                    return;
                b = m_next++;
                m_inFlight += m_file.blocks[b].textSize;
            }
            // The slot is this worker's until it is done: the reading thread waits for it, and
            // no other block maps to it while this one is in flight.
            Piece &p = m_ring[b % m_ring.size()];
            try {
                read_block(decoder, staging, b, p);
            } catch (...) {
                p.exception = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                p.done = true;
            }
            m_ready.notify_all();
        }
    }

    // Only the block's own text is read or written here: the next block's may be being decoded.
    void read_block(XzBlockDecoder &decoder, EntryBatch::Staging &staging, std::size_t b, Piece &p)
    {
        const XzBlock &block = m_file.blocks[b];
        const std::size_t size = std::size_t(block.textSize);
        char *text = m_text + m_starts[b];
        p.error = decoder.decode(m_fd, m_file, block, text);
        if (!p.error.isEmpty())
            return;
        cut(p, text, size);
        p.body.use_staging(std::move(staging));
        p.body.reserve((p.tail - p.head) / 16 + 16); // lines of the shipped list are 23 bytes long
        LineRules rules(nullptr, std::numeric_limits<qint64>::max());
        rules.set_lines(p.body, m_text, text + size);
        std::size_t consumed = 0;
        p.bodyStopped = rules.feed(text + p.head, p.tail - p.head, true, consumed) == LineRules::Stop;
        p.chars = rules.total();
        p.lines = rules.lines();
        // With one thread the batch goes to the intake as it is (see read_blocks).
        if (m_threads > 1)
            p.body.sort_by_part(&staging);
    }

    const int m_fd;
    const XzBlocks &m_file;
    const std::vector<std::uint64_t> &m_starts;
    char *const m_text;
    const std::size_t m_blocks; // the blocks that may be read
    const unsigned m_threads;
    std::vector<Piece> m_ring;               // block b in m_ring[b % size] from its end to its reading
    std::optional<XzBlockDecoder> m_decoder; // the calling thread's, when it reads the blocks
    EntryBatch::Staging m_staging;
    ThreadGroup m_pool;
    std::mutex m_mutex;
    std::condition_variable m_wake;     // for the workers: a block may start, or stop
    std::condition_variable m_ready;    // for the reading thread: a block is done, or the crew's job
    std::condition_variable m_crewWake; // for the workers with no block left: crew(), or stop
    std::size_t m_next = 0;             // the next block to start
    std::size_t m_merged = 0;           // blocks read on the calling thread
    std::uint64_t m_inFlight = 0;       // text bytes of the blocks started and not yet read
    bool m_stop = false;
    const std::function<void()> *m_job = nullptr; // crew()'s, while it may be taken
    unsigned m_crewSeats = 0;                     // workers that may still take it
    unsigned m_crewBusy = 0;                      // workers running it
};

// The entries that a text of `total` bytes is expected to hold, from the `entries` of its first
// `bytes`: the index's tables are sized by it at the first block, and the rest of the text may
// have shorter lines.
std::size_t expected_entries(std::size_t entries, std::uint64_t bytes, std::uint64_t total)
{
    if (!bytes)
        return entries;
    const double expected = 1.25 * double(entries) * (double(total) / double(bytes));
    return expected < double(std::size_t(1) << 40) ? std::size_t(expected) : std::size_t(1) << 40;
}

} // namespace

unsigned available_cpus()
{
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

std::uint64_t block_text_limit(qint64 readMax)
{
    // A character takes at most four bytes, and text that is no UTF-8 fails: the reading has
    // stopped before this many bytes, once it has read the block where they end.
    constexpr std::uint64_t MOST = std::uint64_t(1) << 60; // no limit, in effect
    const std::uint64_t chars = std::uint64_t(std::max<qint64>(readMax, 0));
    return chars >= MOST / 4 ? MOST : 4 * chars + 8;
}

ReadStatus read_blocks(int fd, const XzBlocks &file, WordIndex &index, qint64 readMax, unsigned threads)
{
    const std::size_t n = file.blocks.size();
    std::vector<std::uint64_t> starts(n + 1, 0);
    for (std::size_t b = 0; b < n; ++b)
        starts[b + 1] = starts[b] + file.blocks[b].textSize;
    // Blocks that begin past the limit's bytes are never decoded: their text could not be taken.
    const std::uint64_t limit = block_text_limit(readMax);
    std::size_t readable = 0;
    while (readable < n && starts[readable] <= limit)
        ++readable;
    TextArena arena(std::size_t(starts[readable]) + TEXT_SLACK);
    char *const t = arena.data();

    std::vector<EntryBatch> batches(1); // the first for lines read here before any block's own
    batches.reserve(readable + 1);      // the rules hold on to the last
    LineRules rules(nullptr, readMax);
    std::size_t pending = 0; // where the line that goes on across blocks begins
    std::size_t used = 0;    // the text that entries may lie in
    BlockReader reader(fd, file, starts, t, readable, threads);
    reader.start();
    // With one thread each block's entries are taken as soon as it is read, into the memory of
    // the tables-to-be, rather than kept in batches until the end.
    const bool intake = reader.threads() == 1 && index.unused();
    if (intake)
        index.begin_intake(std::move(arena));
    // An intake left unfinished by an exception leaves nothing in the index.
    struct IntakeGuard
    {
        WordIndex *index;
        ~IntakeGuard()
        {
            if (index)
                index->clear();
        }
    } guard{intake ? &index : nullptr};

    bool stopped = false;
    for (std::size_t b = 0; b < n && !stopped; ++b) {
        const std::size_t begin = std::size_t(starts[b]);
        if (b == readable) {
            // The limit falls before this block: the line still unterminated reaches it.
            if (rules.check_unfinished(t + pending, t + begin) == LineRules::Go)
                rules.too_large();
            break;
        }
        Piece &p = reader.take(b);
        if (p.exception)
            std::rethrow_exception(p.exception);
        const std::size_t end = std::size_t(starts[b + 1]);
        rules.set_lines(batches.back(), t, t + end); // blocks up to this one are done
        if (!p.error.isEmpty()) {
            // The line still unterminated when the data fails is not entered.
            if (rules.check_unfinished(t + pending, t + begin) == LineRules::Go)
                rules.fail(p.error);
            break;
        }
        std::size_t consumed = 0;
        stopped = rules.feed(t + pending, begin + p.head - pending, p.headEnds, consumed) == LineRules::Stop;
        pending += consumed;
        if (!stopped && !p.headEnds)
            stopped = rules.check_unfinished(t + pending, t + end) == LineRules::Stop;
        if (!stopped && p.headEnds) {
            if (p.bodyStopped || rules.total() + p.chars > readMax) {
                // The limit or a failure falls inside this block: its lines are read again here,
                // in order.
                consumed = 0;
                stopped = rules.feed(t + begin + p.head, p.tail - p.head, true, consumed) == LineRules::Stop;
            } else {
                rules.advance(p.chars, p.lines);
                if (intake) {
                    const std::size_t expected = expected_entries(p.body.size() + batches.back().size(), end,
                                                                  starts[readable]);
                    index.take_batch(batches.back(), expected);
                    index.take_batch(p.body, expected, &reader.staging());
                } else if (p.body.size()) {
                    batches.push_back(std::move(p.body));
                    rules.set_lines(batches.back(), t, t + end);
                }
            }
            pending = begin + p.tail;
        }
        used = end;
        reader.release(b);
        if (!stopped && b + 1 == n) {
            consumed = 0;
            rules.set_lines(batches.back(), t, t + end + TEXT_SLACK);
            rules.feed(t + pending, end - pending, true, consumed);
            t[end] = '\n'; // the last line's end, as the index reads the line
            used = end + 1;
        }
    }
    if (intake) {
        index.take_batch(batches.back(), batches.back().size());
        index.end_intake(used);
        guard.index = nullptr;
        return rules.status();
    }
    WordIndex::Crew crew;
    if (reader.all_read())
        crew = [&reader](const std::function<void()> &job) { reader.crew(job); };
    else
        reader.stop(); // blocks still being decoded write into the text, part of which goes back
    index.add_batches(batches, reader.threads(), std::move(arena), used, crew);
    return rules.status();
}

qint64 decode_blocks_only(int fd, const XzBlocks &file, unsigned threads)
{
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(file.blocks.size())));
    std::atomic<std::size_t> next{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> failed{false};
    const auto run = [&] {
        XzBlockDecoder decoder;
        std::unique_ptr<char[]> out;
        std::size_t cap = 0;
        for (std::size_t b; (b = next++) < file.blocks.size();) {
            const std::size_t size = std::size_t(file.blocks[b].textSize);
            if (size > cap) {
                out.reset(new char[size]);
                cap = size;
            }
            if (!decoder.decode(fd, file, file.blocks[b], out.get()).isEmpty())
                failed = true;
            total += qint64(size);
        }
    };
    ThreadGroup pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.start(run);
    run();
    pool.join();
    return failed ? -1 : total.load();
}

} // namespace vantrel
