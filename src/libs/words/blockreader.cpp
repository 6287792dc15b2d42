#include "words/blockreader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vantrel {

namespace {

// Decoded text held at once by the blocks in flight (always at least one block).
constexpr std::uint64_t WINDOW_BYTES = std::uint64_t(32) << 20;

// A block read by a worker. Its text stays in the worker's buffer; only the ends of the lines
// that cross its edges come along, so that blocks in flight hold little memory.
struct Piece
{
    bool done = false;
    std::size_t size = 0;
    std::size_t head = 0;  // [0, head): the end of a line begun in earlier blocks
    bool headEnds = false; // the head ends in a line end; else the block settles none
    std::size_t tail = 0;  // [tail, size): the start of a line that ends in later blocks
    std::string headText;  // the text of [0, head)
    std::string tailText;  // the text of [tail, size)
    EntryBatch body;       // the entries of [head, tail)
    qint64 chars = 0;
    qint64 lines = 0;
    bool bodyStopped = false; // the rules stopped inside [head, tail)
    QString error;            // the block could not be decoded
    std::exception_ptr exception;
};

// Cuts a block's text where the block itself settles a line end: a LF, a CR LF, or a CR that
// another byte of the block follows. A CR as the last byte may still be the start of a CR LF.
void cut(Piece &p, const char *t)
{
    const std::size_t n = p.size;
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

// The entries of the lines put together on the calling thread join the last batch.
class LastBatchSink : public EntrySink
{
public:
    explicit LastBatchSink(std::vector<EntryBatch> &batches)
        : m_batches(batches)
    {
    }
    void add(std::string_view key, const std::vector<std::string_view> &words) override { last().add(key, words); }
    char *record_space(std::size_t bytes) override { return last().record_space(bytes); }
    void record_written(std::size_t bytes, std::string_view key) override { last().record_written(bytes, key); }

private:
    EntryBatch &last()
    {
        if (m_batches.empty())
            m_batches.emplace_back();
        return m_batches.back();
    }

    std::vector<EntryBatch> &m_batches;
};

class PieceSink : public EntrySink
{
public:
    explicit PieceSink(EntryBatch &batch)
        : m_batch(batch)
    {
    }
    void add(std::string_view key, const std::vector<std::string_view> &words) override { m_batch.add(key, words); }
    char *record_space(std::size_t bytes) override { return m_batch.record_space(bytes); }
    void record_written(std::size_t bytes, std::string_view key) override { m_batch.record_written(bytes, key); }

private:
    EntryBatch &m_batch;
};

// A block's worth of decoded text, grown as blocks need it.
class TextBuffer
{
public:
    char *get(std::size_t size)
    {
        if (!m_data || m_cap < size) {
            m_data.reset();
            // The line rules read a little past the text: eight bytes more, defined.
            m_data.reset(new char[size + 8]);
            std::memset(m_data.get() + size, 0, 8);
            m_cap = size;
        }
        return m_data.get();
    }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_cap = 0;
};

class BlockReader
{
public:
    BlockReader(int fd, const XzBlocks &file, unsigned threads)
        : m_fd(fd)
        , m_file(file)
        , m_threads(std::max(1u, std::min<unsigned>(threads, unsigned(file.blocks.size()))))
        , m_ring(2 * m_threads)
    {
    }
    ~BlockReader() { stop(); }

    void start()
    {
        m_pool.reserve(m_threads);
        for (unsigned t = 0; t < m_threads; ++t)
            m_pool.emplace_back([this] { work(); });
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_pool)
            t.join();
        m_pool.clear();
    }

    // Waits for block `b` (the oldest in flight); it is the caller's until release(b).
    Piece &take(std::size_t b)
    {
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

    // After stop(): the slots go.
    void free_buffers() { std::vector<Piece>().swap(m_ring); }

private:
    bool can_start() const
    {
        return m_next < m_file.blocks.size() && m_next < m_merged + m_ring.size()
               && (m_next == m_merged || m_inFlight + m_file.blocks[m_next].textSize <= WINDOW_BYTES);
    }

    void work()
    {
        XzBlockDecoder decoder;
        EntryBatch::Staging staging;
        TextBuffer text; // kept from block to block: fresh pages cost more than decoding
        for (;;) {
            std::size_t b;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_next >= m_file.blocks.size() || can_start(); });
                if (m_stop || m_next >= m_file.blocks.size())
                    return;
                b = m_next++;
                m_inFlight += m_file.blocks[b].textSize;
            }
            // The slot is this worker's until it is done: the reading thread waits for it, and
            // no other block maps to it while this one is in flight.
            Piece &p = m_ring[b % m_ring.size()];
            try {
                read_block(decoder, staging, text, m_file.blocks[b], p);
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

    void read_block(XzBlockDecoder &decoder, EntryBatch::Staging &staging, TextBuffer &buffer, const XzBlock &block,
                    Piece &p)
    {
        p.size = std::size_t(block.textSize);
        char *text = buffer.get(p.size);
        p.error = decoder.decode(m_fd, m_file, block, text);
        if (!p.error.isEmpty())
            return;
        cut(p, text);
        p.headText.assign(text, p.head);
        p.tailText.assign(text + p.tail, p.size - p.tail);
        // Records take about the bytes of their lines; long lines a little more.
        p.body.reserve(p.tail - p.head + (p.tail - p.head) / 32 + 64);
        p.body.use_staging(std::move(staging));
        PieceSink sink(p.body);
        LineRules rules(sink, std::numeric_limits<qint64>::max());
        rules.set_batch(&p.body);
        std::size_t consumed = 0;
        p.bodyStopped = rules.feed(text + p.head, p.tail - p.head, true, consumed) == LineRules::Stop;
        p.chars = rules.total();
        p.lines = rules.lines();
        p.body.sort_by_part(&staging);
    }

    const int m_fd;
    const XzBlocks &m_file;
    const unsigned m_threads;
    std::vector<Piece> m_ring; // block b in m_ring[b % size] from its end to its reading
    std::vector<std::thread> m_pool;
    std::mutex m_mutex;
    std::condition_variable m_wake;  // for the workers: a block may start, or stop
    std::condition_variable m_ready; // for the reading thread: a block is done
    std::size_t m_next = 0;          // the next block to start
    std::size_t m_merged = 0;        // blocks read on the calling thread
    std::uint64_t m_inFlight = 0;    // text bytes of the blocks started and not yet read
    bool m_stop = false;
};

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

ReadStatus read_blocks(int fd, const XzBlocks &file, WordIndex &index, qint64 readMax, unsigned threads)
{
    std::vector<EntryBatch> batches;
    LastBatchSink sink(batches);
    LineRules rules(sink, readMax);
    std::string pending;    // a line that goes on across blocks
    XzBlockDecoder decoder; // for a block read again
    TextBuffer again;
    BlockReader reader(fd, file, threads);
    reader.start();

    bool stopped = false;
    for (std::size_t b = 0; b < file.blocks.size() && !stopped; ++b) {
        Piece &p = reader.take(b);
        if (p.exception)
            std::rethrow_exception(p.exception);
        if (!p.error.isEmpty()) {
            // The line still unterminated when the data fails is not entered.
            if (rules.check_unfinished(pending.data(), pending.data() + pending.size()) == LineRules::Go)
                rules.fail(p.error);
            break;
        }
        pending.append(p.headText);
        std::size_t consumed = 0;
        stopped = rules.feed(pending.data(), pending.size(), p.headEnds, consumed) == LineRules::Stop;
        pending.erase(0, consumed);
        if (!stopped && !p.headEnds)
            stopped = rules.check_unfinished(pending.data(), pending.data() + pending.size()) == LineRules::Stop;
        if (!stopped && p.headEnds) {
            if (p.bodyStopped || rules.total() + p.chars > readMax) {
                // The limit or a failure falls inside this block: it is decoded once more here
                // and its lines are read again, in order.
                char *text = again.get(p.size);
                const QString error = decoder.decode(fd, file, file.blocks[b], text);
                consumed = 0;
                if (!error.isEmpty())
                    stopped = rules.fail(error) == LineRules::Stop;
                else
                    stopped = rules.feed(text + p.head, p.tail - p.head, true, consumed) == LineRules::Stop;
            } else {
                rules.advance(p.chars, p.lines);
                if (p.body.size())
                    batches.push_back(std::move(p.body));
            }
            pending = std::move(p.tailText);
        }
        reader.release(b);
        if (!stopped && b + 1 == file.blocks.size()) {
            consumed = 0;
            rules.feed(pending.data(), pending.size(), true, consumed);
        }
    }
    // The workers and their buffers are gone before the tables take their memory.
    const unsigned threadsUsed = reader.threads();
    reader.stop();
    reader.free_buffers();
    index.add_batches(batches, threadsUsed);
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
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread &t : pool)
        t.join();
    return failed ? -1 : total.load();
}

} // namespace vantrel
