// vantrel_bench [--runs N] [--searches N] [--read-max N] [--quick] [FILE]
//
// On one word-list file (default: the shipped list):
//  - decoding alone (liblzma's stream decoder on one thread, and the reader's block decoder on
//    the reader's threads) against read_word_list filling a WordIndex, run in turn, the order
//    alternating from run to run; medians (min, max) and the ratios load / decode, pair by pair;
//  - the resident memory that the index adds once loaded, and at its peak during the load;
//  - a search for the largest entry into a filled QListWidget, as on_Vantrel does it;
//  - the load of lists made from this one at 1/4, 1/2, 1, 2 and 4 times its size (growth);
//  - a list whose keys all collide in the tables under a fixed hash key, against a random list
//    of the same shape (loaded with the process's own key, and, smaller, with the fixed one);
//  - input that decodes far past the limit or to nothing: a multi-block bomb, stream padding, a
//    run of empty streams; time, peak memory and result against a list of READ_MAX characters.
// --read-max sets the limit of the loads (default the program's READ_MAX), so that lists above
// it can be measured. --quick makes every list small and the run short (the CI smoke run).

#include "words/blockreader.h"
#include "words/wordindex.h"
#include "words/wordlistreader.h"
#include "words/xzsource.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <lzma.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
using vantrel::ReadStatus;
using vantrel::WordIndex;

// Default for --read-max. The READ_MAX-sized list, the crafted keys and the bounded cases always
// use this value, even when --read-max names another, so their figures stay comparable between
// calls.
constexpr qint64 READ_MAX = 15000000;

// Milliseconds as a fraction. steady_clock is not moved by changes to the wall clock, so an
// interval cannot come out negative.
double ms_since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Samples of one quantity, kept in the order they were taken. The unit is not stored: callers push
// milliseconds, microseconds or plain ratios and name the unit to print_figures. With no samples,
// all three statistics give 0.
struct Figures
{
    std::vector<double> values;
    double median() const
    {
        // Sorts a copy, so the samples keep their order. With 7 values the median is v[3]; with
        // the four values 1, 2, 3, 4 it is (v[1] + v[2]) / 2 = 2.5.
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()); }
};

void print_figures(const char *label, const Figures &f, const char *unit)
{
    std::printf("  %-44s %9.3f %s  (min %.3f, max %.3f)\n", label, f.median(), unit, f.min(), f.max());
}

// liblzma alone: the file decoded on one thread into a buffer that is thrown away.
bool decode_one_thread(const char *path, std::uint64_t &textBytes)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // UINT64_MAX lifts the decoder's memory limit. LZMA_CONCATENATED makes it go on into further
    // streams after the first, and in that mode it reports LZMA_STREAM_END only once it has been
    // given LZMA_FINISH.
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&strm, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
        ::close(fd);
        return false;
    }
    std::vector<std::uint8_t> in(std::size_t(1) << 20), out(std::size_t(256) << 10);
    lzma_action action = LZMA_RUN;
    lzma_ret ret = LZMA_OK;
    // Reset on each call, so a caller that passes the same variable run after run holds the size
    // of the last decoding and not a sum.
    textBytes = 0;
    while (ret == LZMA_OK) {
        // Reads only when the decoder has used up its input, since unread bytes in the buffer
        // would be overwritten. After end of file the action stays LZMA_FINISH, so no further read
        // happens and the decoder flushes what it still holds.
        if (strm.avail_in == 0 && action == LZMA_RUN) {
            const ssize_t n = ::read(fd, in.data(), in.size());
            // A read error leaves ret at LZMA_OK, which the return below turns into false, the
            // same result as for a damaged or truncated file.
            if (n < 0)
                break;
            if (n == 0)
                action = LZMA_FINISH;
            strm.next_in = in.data();
            strm.avail_in = std::size_t(n);
        }
        strm.next_out = out.data();
        strm.avail_out = out.size();
        ret = lzma_code(&strm, action);
        // The output buffer is offered whole before each call, so the part used is its size less
        // what is left: 262144 - 62144 = 200000 bytes, for example.
        textBytes += out.size() - strm.avail_out;
    }
    lzma_end(&strm);
    ::close(fd);
    return ret == LZMA_STREAM_END;
}

// The reader's own block decoder on `threads` threads; -1 when the file is no list of blocks.
double decode_blocks(const char *path, unsigned threads)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return -1;
    // The time covers finding the blocks as well as decoding them, but not opening the file.
    const auto t0 = Clock::now();
    const std::optional<vantrel::XzBlocks> blocks = vantrel::xz_blocks(fd, st, std::uint64_t(4) << 20, 16384);
    // A file without a block list and a failed decoding both end as -1. main then leaves the
    // sample out and does not stop, because the stream decoder may still read such a file.
    const qint64 bytes = blocks ? vantrel::decode_blocks_only(fd, *blocks, threads) : -1;
    const double t = ms_since(t0);
    ::close(fd);
    return bytes < 0 ? -1 : t;
}

// Hands freed heap pages back to the system, so that resident memory reflects what is still in
// use. Without glibc it does nothing, and the figures then include whatever the allocator keeps.
void trim_heap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1.
long long status_bytes(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long long kib = -1;
    const std::size_t n = std::strlen(field);
    // Lines look like "VmRSS:     1234 kB". Requiring the colon right after the name stops a field
    // from matching a longer one that begins the same way; atoll skips the blanks and stops at the
    // unit. Here 1234 gives 1234 * 1024 = 1263616 bytes.
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kib = std::atoll(line + n + 1);
            break;
        }
    }
    std::fclose(f);
    return kib < 0 ? -1 : kib * 1024;
}

// Starts a new peak of resident memory; false where the system cannot.
bool reset_peak()
{
    FILE *f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    // The text only reaches the kernel when the buffer is flushed, so a refusal shows up in
    // fclose. It runs first in the condition below so that the file is closed even if fputs
    // failed.
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

const char *kind_name(ReadStatus::Kind k)
{
    return k == ReadStatus::Ok ? "Ok" : k == ReadStatus::TooLarge ? "TooLarge" : "Failed";
}

// Outcome of one timed load. A load that ended early still has its time here, so the status has to
// be looked at before the figure is taken for a full load.
struct Load
{
    double ms = 0;
    ReadStatus status;
    qsizetype keys = 0;
};

// Each call fills a new, empty index. The time is taken before the index is destroyed, so freeing
// it is not counted.
Load load(const QString &path, qint64 readMax)
{
    WordIndex index;
    const auto t0 = Clock::now();
    Load l;
    l.status = vantrel::read_word_list(path, index, readMax);
    l.ms = ms_since(t0);
    l.keys = index.size();
    return l;
}

// Resident memory added by a load: at its peak, and once loaded (the index kept).
struct Memory
{
    double peakMiB = -1;
    double steadyMiB = -1;
    ReadStatus status;
};

// Order matters here. The heap is trimmed before the starting value is read, so that pages left
// over from earlier work do not hide growth; the peak is reset after that and read before the
// second trim. The steady value comes last, with the load's temporary buffers given back but the
// index still alive.
Memory measure_memory(const QString &path, qint64 readMax)
{
    Memory m;
    trim_heap();
    const long long before = status_bytes("VmRSS");
    const bool peak = reset_peak();
    auto index = std::make_unique<WordIndex>();
    m.status = vantrel::read_word_list(path, *index, readMax);
    const long long hwm = status_bytes("VmHWM");
    trim_heap();
    const long long after = status_bytes("VmRSS");
    // Each figure keeps its -1 when a value it needs could not be read, which the printing code in
    // main checks for the steady figure and the peak of the first measurement.
    if (before >= 0 && after >= 0)
        m.steadyMiB = double(after - before) / 1048576.0;
    if (peak && before >= 0 && hwm >= 0)
        m.peakMiB = double(hwm - before) / 1048576.0;
    return m;
}

// The whole decoded file as one string, the raw material for the derived lists. An error ends it
// with whatever was decoded up to then, so main calls it only after decode_one_thread has accepted
// the same file.
std::string decode_text(const char *path)
{
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    std::string file;
    char buf[1 << 16];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        file.append(buf, std::size_t(n));
    ::close(fd);
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&strm, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK)
        return text;
    strm.next_in = reinterpret_cast<const std::uint8_t *>(file.data());
    strm.avail_in = file.size();
    std::vector<std::uint8_t> out(std::size_t(1) << 20);
    lzma_ret ret;
    // All input is in memory, so LZMA_FINISH can be given from the first call on; the loop only
    // repeats to empty the output buffer, 1 MiB at a time.
    do {
        strm.next_out = out.data();
        strm.avail_out = out.size();
        ret = lzma_code(&strm, LZMA_FINISH);
        text.append(reinterpret_cast<const char *>(out.data()), out.size() - strm.avail_out);
    } while (ret == LZMA_OK);
    lzma_end(&strm);
    return text;
}

// `text` as the generator writes a list: blocks of 256 KiB with an index.
std::string compress_blocks(const std::string &text, std::uint32_t preset)
{
    lzma_options_lzma opt;
    lzma_lzma_preset(&opt, preset);
    // Blocks are compressed independently, so no match can reach back further than one block of
    // 256 KiB. A dictionary larger than that would cost memory and find nothing more.
    opt.dict_size = 256u << 10;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_mt mt;
    // liblzma wants the unused and reserved members of this structure zeroed. Since filters is
    // set, the preset counts only through opt.
    std::memset(&mt, 0, sizeof mt);
    // lzma_cputhreads returns 0 when it cannot tell, which the encoder would refuse as a thread
    // count.
    mt.threads = std::max<std::uint32_t>(1, lzma_cputhreads());
    mt.block_size = 256u << 10;
    mt.filters = filters;
    mt.check = LZMA_CHECK_CRC64;
    lzma_stream strm = LZMA_STREAM_INIT;
    std::string out;
    if (lzma_stream_encoder_mt(&strm, &mt) != LZMA_OK)
        return out;
    // The bound is for a single-block stream; the extra 64 KiB is room for the headers and index
    // entries of the many blocks. If the output still did not fit, the loop would end in an error
    // and the result would be empty.
    out.resize(lzma_stream_buffer_bound(text.size()) + 65536);
    strm.next_in = reinterpret_cast<const std::uint8_t *>(text.data());
    strm.avail_in = text.size();
    strm.next_out = reinterpret_cast<std::uint8_t *>(&out[0]);
    strm.avail_out = out.size();
    lzma_ret ret;
    do
        ret = lzma_code(&strm, LZMA_FINISH);
    while (ret == LZMA_OK);
    // An empty string stands for failure: a finished stream is never empty, since even one without
    // data has a header and a footer.
    out.resize(ret == LZMA_STREAM_END ? out.size() - strm.avail_out : 0);
    lzma_end(&strm);
    return out;
}

bool write_file(const QString &path, const std::string &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The whole string has to go out in one write; a short write counts as failure. The descriptor
    // is closed in either case, because close comes first in the condition below.
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return ::close(fd) == 0 && ok;
}

// The median load time of `path` over `runs` runs.
Figures load_runs(const QString &path, qint64 readMax, int runs, Load *last = nullptr)
{
    // Samples are kept whatever the status of the load. A caller that needs the status or the key
    // count passes `last`, which ends up holding the final run.
    Figures f;
    for (int r = 0; r < runs; ++r) {
        const Load l = load(path, readMax);
        f.values.push_back(l.ms);
        if (last)
            *last = l;
    }
    return f;
}

// The lines of `text` made `factor` times as long: a leading part, or copies whose keys carry
// a digit in front so that they stay distinct.
std::string scaled_text(const std::string &text, double factor)
{
    if (factor <= 1) {
        // The cut is moved forward to the next line end so that no entry is split: a quarter of
        // 1000 bytes starts at 250 and goes on until the byte before the cut is a newline. A
        // factor of 1 gives the text unchanged.
        std::size_t end = std::size_t(double(text.size()) * factor);
        while (end < text.size() && text[end - 1] != '\n')
            ++end;
        return text.substr(0, end);
    }
    std::string out = text;
    // The factor is cut to a whole number and the original counts as the first copy. For 4.0 this
    // adds copies 1, 2 and 3, so a line "abc:cab" also appears as "1abc:cab", "2abc:cab" and
    // "3abc:cab".
    for (int copy = 1; copy < int(factor); ++copy) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            end = end == std::string::npos ? text.size() : end + 1;
            out += char('0' + copy);
            out.append(text, pos, end - pos);
            pos = end;
        }
    }
    return out;
}

// Keys of 10 letters that all fall into one part and one 64th of its table under `key`.
std::vector<std::string> colliding_keys(std::size_t count, const vantrel::detail::HashKey &key)
{
    const unsigned threads = vantrel::available_cpus();
    std::vector<std::vector<std::string>> found(threads);
    std::atomic<std::size_t> total{0};
    // Each thread writes only to its own vector and shares just the counter. Seeds differ by
    // thread so that they do not all search the same sequence.
    const auto run = [&](unsigned t) {
        std::mt19937_64 rng(t * 7919 + 1);
        std::string k(10, 'a');
        // Relaxed order is enough: the counter only says when to stop, and the vectors are read
        // after join. Threads may overshoot the count slightly, which the resize at the end trims.
        while (total.load(std::memory_order_relaxed) < count) {
            const std::uint64_t r = rng();
            for (int i = 0; i < 10; ++i)
                k[std::size_t(i)] = char('a' + (r >> (i * 5)) % 26);
            const std::uint64_t h = vantrel::detail::key_hash(k, key);
            // Two bit ranges of the hash must be zero: the top PART_BITS bits, and the top 6 of
            // the low 32 bits. For an evenly spread hash about one key in 2^(PART_BITS + 6)
            // passes, which is why the search is spread over threads.
            if ((h >> (64 - WordIndex::PART_BITS)) == 0 && (std::uint32_t(h) >> 26) == 0) {
                found[t].push_back(k);
                ++total;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(run, t);
    for (std::thread &t : pool)
        t.join();
    std::vector<std::string> keys;
    for (auto &f : found)
        keys.insert(keys.end(), f.begin(), f.end());
    // Sorting brings equal keys together for unique. Duplicates were counted in the total, so the
    // result can be shorter than `count`; callers must go by the size of what they get.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    keys.resize(std::min(keys.size(), count));
    return keys;
}

std::vector<std::string> random_keys(std::size_t count)
{
    // A fixed seed gives the same list in every run. Letters are drawn as in colliding_keys, so
    // the two kinds of key differ in where they hash and not in length or alphabet.
    std::mt19937_64 rng(12345);
    std::vector<std::string> keys;
    keys.reserve(count);
    std::string k(10, 'a');
    for (std::size_t n = 0; n < count; ++n) {
        const std::uint64_t r = rng();
        for (int i = 0; i < 10; ++i)
            k[std::size_t(i)] = char('a' + (r >> (i * 5)) % 26);
        keys.push_back(k);
    }
    return keys;
}

// Each key is its own single word. With 10-letter keys an entry is 22 bytes, so 200000 of them
// make 4400000 characters, well below READ_MAX, and the limit does not cut the comparison short.
std::string list_of(const std::vector<std::string> &keys, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < std::min(count, keys.size()); ++i)
        text += keys[i] + ':' + keys[i] + '\n';
    return text;
}

} // namespace

// Exit status is 2 for bad usage, 1 when a step fails, and 0 otherwise. The timings themselves are
// not judged: a slow run still ends with 0.
int main(int argc, char **argv)
{
    int runs = 7;
    int searches = 200;
    qint64 readMax = READ_MAX;
    bool quick = false;
    std::string path = VANTREL_SHIPPED_LIST;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but comes last falls through to the usage message. Text
        // that is no number reads as 0, which becomes 1 for runs and searches, so their loops run
        // at least once and the figures are not empty.
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--searches") == 0 && i + 1 < argc)
            searches = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--read-max") == 0 && i + 1 < argc)
            readMax = std::max<qint64>(0, std::atoll(argv[++i]));
        else if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: vantrel_bench [--runs N] [--searches N] [--read-max N] [--quick] [FILE]\n");
            return 2;
        } else
            path = argv[i];
    }
    // Must be set before QApplication is built further down. It lets the widget part run without a
    // display, while a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString qpath = QString::fromLocal8Bit(path.c_str());
    const unsigned threads = vantrel::available_cpus();
    // Holds each generated list and is removed with its contents when main returns, early returns
    // included.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "vantrel_bench: no temporary folder\n");
        return 1;
    }

    std::printf("file: %s\nread limit: %lld characters; reader threads (processors available): %u\n", path.c_str(),
                static_cast<long long>(readMax), threads);

    // Memory first, while the heap is fresh.
    const Memory mem = measure_memory(qpath, readMax);
    // Only a failed load stops the program. A list above the limit gives TooLarge, and the run
    // goes on and prints that result.
    if (mem.status.kind == ReadStatus::Failed) {
        std::fprintf(stderr, "vantrel_bench: read_word_list: %s\n", qPrintable(mem.status.detail));
        return 1;
    }

    // Decoding alone and loading, in turn; the order alternates from run to run.
    Figures decode1, decodeN, loads, ratio1, ratioN;
    std::uint64_t textBytes = 0;
    Load last;
    for (int r = 0; r < runs; ++r) {
        double d1 = 0, dn = 0, l = 0;
        // The steps write to the variables of this run by reference. d1 and dn use -1 for "could
        // not decode", which is told apart from a measured time after all three steps are done.
        const std::function<void()> steps[3] = {[&] {
                                                    const auto t0 = Clock::now();
                                                    if (!decode_one_thread(path.c_str(), textBytes))
                                                        d1 = -1;
                                                    else
                                                        d1 = ms_since(t0);
                                                },
                                                [&] { dn = decode_blocks(path.c_str(), threads); },
                                                [&] {
                                                    last = load(qpath, readMax);
                                                    l = last.ms;
                                                }};
        // Even runs go 0, 1, 2 and odd runs 2, 1, 0, so neither the one-thread decoding nor the
        // load is always the one that follows the other's use of caches and heap.
        for (int s = 0; s < 3; ++s)
            steps[r % 2 ? 2 - s : s]();
        if (d1 < 0) {
            std::fprintf(stderr, "vantrel_bench: %s: cannot decompress\n", path.c_str());
            return 1;
        }
        // Ratios are formed within one run and their median is taken later, so a disturbance that
        // slows a whole run largely cancels out. A load of 30 ms against a decoding of 20 ms gives
        // 1.5.
        decode1.values.push_back(d1);
        loads.values.push_back(l);
        ratio1.values.push_back(l / d1);
        if (dn >= 0) {
            decodeN.values.push_back(dn);
            ratioN.values.push_back(l / dn);
        }
    }
    std::printf("\n%" PRIu64 " bytes of text, %lld keys, result %s; %d runs, medians:\n", textBytes,
                static_cast<long long>(last.keys), kind_name(last.status.kind), runs);
    print_figures("decode alone, 1 thread", decode1, "ms");
    if (!decodeN.values.empty())
        print_figures(qPrintable(QStringLiteral("decode alone, %1 threads (the reader's)").arg(threads)), decodeN, "ms");
    else
        std::printf("  decode alone, the reader's threads: n/a (the file is read as a stream)\n");
    print_figures("load, read_word_list into WordIndex", loads, "ms");
    if (!ratioN.values.empty())
        print_figures("load / decode with the reader's threads", ratioN, "");
    print_figures("load / decode on 1 thread", ratio1, "");
    if (mem.steadyMiB >= 0)
        std::printf("  resident memory added: %.2f MiB once loaded, %s at the peak of the load\n", mem.steadyMiB,
                    mem.peakMiB >= 0 ? qPrintable(QStringLiteral("%1 MiB").arg(mem.peakMiB, 0, 'f', 2)) : "n/a");

    // A search for the largest entry with a filled QListWidget.
    WordIndex index;
    vantrel::read_word_list(qpath, index, readMax);
    std::string largest;
    qsizetype largestCount = -1;
    index.forEachKey([&](std::string_view key, qsizetype count) {
        // Among equal counts the smallest key in byte order wins, so the choice does not depend on
        // the order in which the index hands out its keys. The count starts at -1, so a key
        // without words can be chosen too, and -1 remains only if the index is empty.
        if (count > largestCount || (count == largestCount && std::string(key) < largest)) {
            largestCount = count;
            largest.assign(key);
        }
    });
    if (largestCount >= 0) {
        // Built only now, so the Qt GUI's memory and start-up play no part in the measurements
        // above. The widget is declared after it and therefore destroyed before it, as Qt
        // requires.
        QApplication app(argc, argv);
        QListWidget listWidget;
        listWidget.show();
        const QString key = QString::fromUtf8(largest.data(), qsizetype(largest.size()));
        // The first fill and its pending events stay outside the timing, so the first timed clear
        // already has a full list to empty. The key came from this index, so the lookup has a
        // result to dereference.
        listWidget.addItems(*index.find(key));
        QCoreApplication::processEvents();
        Figures times;
        for (int s = 0; s < searches; ++s) {
            const auto t0 = Clock::now();
            listWidget.clear();
            listWidget.addItems(*index.find(key));
            // The lookup in the index is part of the time. Milliseconds times 1000 give the
            // microseconds named in the output.
            times.values.push_back(ms_since(t0) * 1000.0);
        }
        print_figures(qPrintable(
                          QStringLiteral("search \"%1\" (%2 words), clear + addItems").arg(key).arg(largestCount)),
                      times, "us");
        // Checks that the measured work was really done: the widget must hold as many rows as the
        // index counted words.
        if (listWidget.count() != largestCount)
            return 1;
    }
    index.clear();

    const std::string text = decode_text(path.c_str());
    // The loads below get half as many runs, but at least one: 7 gives 3, and 1 gives 1.
    const int scaleRuns = std::max(1, runs / 2);
    const std::uint32_t preset = quick ? 0 : 9;

    // Growth: lists made from this one, with no limit.
    std::printf("\nload by size of list (no limit; medians of %d):\n", scaleRuns);
    for (double factor : {0.25, 0.5, 1.0, 2.0, 4.0}) {
        // The same name is used for each size; write_file truncates the previous list.
        const QString file = tmp.filePath(QStringLiteral("scaled.xz"));
        const std::string scaled = scaled_text(text, factor);
        if (!write_file(file, compress_blocks(scaled, preset)))
            return 1;
        const Figures f = load_runs(file, std::numeric_limits<qint64>::max(), scaleRuns);
        // The last column is what shows growth: if it stays level from 0.25 to 4, load time is
        // proportional to the size of the list.
        std::printf("  %5.2f x  %10zu bytes  %9.2f ms  (min %.2f, max %.2f)  %6.2f ms per MB\n", factor, scaled.size(),
                    f.median(), f.min(), f.max(), f.median() / (double(scaled.size()) / 1e6));
    }

    // A list of READ_MAX characters (ASCII: bytes), the yardstick of the bounded cases.
    const QString fullFile = tmp.filePath(QStringLiteral("full.xz"));
    // The 2 in the factor makes up for cutting it to a whole number, so that the text reaches
    // READ_MAX before it is trimmed. For 6000000 bytes the factor is 2 + 2.5 = 4.5, thus four
    // copies and at least 24000000 bytes.
    std::string full = scaled_text(text, 2.0 + double(READ_MAX) / double(std::max<std::size_t>(1, text.size())));
    full.resize(std::min<std::size_t>(full.size(), std::size_t(READ_MAX)));
    // The cut may fall inside a line, so the text is shortened to the last line end and stays a
    // list of whole entries.
    while (!full.empty() && full.back() != '\n')
        full.pop_back();
    if (!write_file(fullFile, compress_blocks(full, preset)))
        return 1;
    Load fullLoad;
    const Figures fullTime = load_runs(fullFile, READ_MAX, scaleRuns, &fullLoad);
    std::printf("\na list of %zu characters (up to READ_MAX): %.2f ms (min %.2f, max %.2f), %s\n", full.size(),
                fullTime.median(), fullTime.min(), fullTime.max(), kind_name(fullLoad.status.kind));

    // Keys that collide under a fixed hash key, against random keys of the same shape.
    const std::size_t keyCount = quick ? 2000 : 200000;
    const std::size_t fixedCount = quick ? 500 : 20000;
    const vantrel::detail::HashKey fixedKey = vantrel::detail::make_hash_key(0);
    const std::vector<std::string> crafted = colliding_keys(keyCount, fixedKey);
    // Sized by what the search delivered and not by keyCount, so both lists have the same number
    // of lines even if duplicates were dropped.
    const std::vector<std::string> randomKeys = random_keys(crafted.size());
    const QString craftedFile = tmp.filePath(QStringLiteral("crafted.xz"));
    const QString randomFile = tmp.filePath(QStringLiteral("random.xz"));
    const auto compare = [&](std::size_t count, const char *label) {
        if (!write_file(craftedFile, compress_blocks(list_of(crafted, count), preset))
            || !write_file(randomFile, compress_blocks(list_of(randomKeys, count), preset)))
            return false;
        Figures c, r, ratio;
        for (int i = 0; i < scaleRuns; ++i) {
            const Load a = load(i % 2 ? randomFile : craftedFile, READ_MAX);
            const Load b = load(i % 2 ? craftedFile : randomFile, READ_MAX);
            // In odd rounds the random list was loaded first, so `a` and `b` change places here to
            // bring each time back to its own list.
            const double ct = i % 2 ? b.ms : a.ms;
            const double rt = i % 2 ? a.ms : b.ms;
            c.values.push_back(ct);
            r.values.push_back(rt);
            ratio.values.push_back(ct / rt);
        }
        std::printf("  %s, %zu keys: crafted %.2f ms, random %.2f ms, crafted / random %.2f (min %.2f, max %.2f)\n",
                    label, std::min(count, crafted.size()), c.median(), r.median(), ratio.median(), ratio.min(),
                    ratio.max());
        return true;
    };
    std::printf("\nkeys crafted to collide under a fixed hash key, against random keys (medians of %d):\n", scaleRuns);
    if (!compare(keyCount, "with the process's own key"))
        return 1;
    const vantrel::detail::HashKey ownKey = vantrel::detail::hash_key();
    // No filled index lives across this change: load builds and drops its own, and the one in main
    // was cleared. The result of the comparison is kept in fixedOk and tested only after the
    // process's key is back in place.
    vantrel::detail::set_hash_key(fixedKey);
    const bool fixedOk = compare(fixedCount, "with that fixed key (the attack)");
    vantrel::detail::set_hash_key(ownKey);
    if (!fixedOk)
        return 1;

    // Input that decodes far past the limit, or to nothing.
    std::printf("\nbounded cost, limit READ_MAX (against the list of READ_MAX characters above):\n");
    // Peak memory comes from a separate load whose time is not counted. The ratio is taken against
    // the READ_MAX-sized list, with a tiny floor under the divisor so that it cannot be zero. A
    // peak of -1 means it could not be measured.
    const auto bounded = [&](const char *label, const QString &file) {
        const Memory m = measure_memory(file, READ_MAX);
        const Figures t = load_runs(file, READ_MAX, scaleRuns);
        std::printf("  %-34s %9.2f ms (min %.2f, max %.2f), %5.2f x the full list, peak +%.1f MiB, %s\n", label,
                    t.median(), t.min(), t.max(), t.median() / std::max(1e-9, fullTime.median()), m.peakMiB,
                    kind_name(m.status.kind));
    };
    {
        std::string bomb;
        const std::string line = "abc:cab\n";
        // At 8 characters a line, 256 MiB is 33554432 lines and 268435456 characters, about 18
        // times READ_MAX. The quick size of 4194304 characters stays below the limit.
        const std::size_t bombBytes = quick ? (std::size_t(4) << 20) : (std::size_t(256) << 20);
        bomb.reserve(bombBytes);
        while (bomb.size() < bombBytes)
            bomb += line;
        const QString file = tmp.filePath(QStringLiteral("bomb.xz"));
        if (!write_file(file, compress_blocks(bomb, 0)))
            return 1;
        bounded(qPrintable(QStringLiteral("bomb, %1 MiB in blocks").arg(bombBytes >> 20)), file);
    }
    {
        const QString file = tmp.filePath(QStringLiteral("padded.xz"));
        const std::string list = compress_blocks("abc:cab\n", 0);
        const off_t size = quick ? (off_t(64) << 20) : (off_t(16) << 30);
        const QByteArray name = QFile::encodeName(file);
        // Extending the file with truncate adds zero bytes without writing them, so 16 GiB take
        // almost no disk space where the file system supports holes. The xz format allows zero
        // padding after a stream in multiples of four bytes, which this size keeps to.
        if (!write_file(file, list) || ::truncate(name.constData(), size) != 0)
            return 1;
        bounded(qPrintable(QStringLiteral("stream padding, %1 MiB (sparse)").arg(size >> 20)), file);
    }
    {
        lzma_stream strm = LZMA_STREAM_INIT;
        // With no input the encoder writes a 12-byte header, an 8-byte index and a 12-byte footer.
        // These 32 bytes fit the buffer, and 64 MiB then hold 2097152 such streams.
        std::string empty(64, '\0');
        if (lzma_easy_encoder(&strm, 0, LZMA_CHECK_CRC32) != LZMA_OK)
            return 1;
        strm.next_out = reinterpret_cast<std::uint8_t *>(&empty[0]);
        strm.avail_out = empty.size();
        while (lzma_code(&strm, LZMA_FINISH) == LZMA_OK) {
        }
        empty.resize(empty.size() - strm.avail_out);
        lzma_end(&strm);
        const std::size_t bytes = quick ? (std::size_t(2) << 20) : (std::size_t(64) << 20);
        std::string file;
        file.reserve(bytes + empty.size());
        while (file.size() < bytes)
            file += empty;
        const QString name = tmp.filePath(QStringLiteral("empty.xz"));
        if (!write_file(name, file))
            return 1;
        bounded(qPrintable(QStringLiteral("empty streams, %1 MiB").arg(bytes >> 20)), name);
    }
    return 0;
}
