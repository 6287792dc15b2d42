// vantrel_bench [--runs N] [--searches N] [FILE]
//
// On one word-list file (default: the shipped list), in one run:
//  1. liblzma alone decompressing the file on one thread to nowhere (best of N runs);
//  2. read_word_list filling a WordIndex (best of N runs);
//  3. the resident memory that the filled index adds (RSS from /proc/self/statm before and
//     after, with the decoder freed and malloc_trim);
//  4. a search for the largest entry into a filled QListWidget, as on_Vantrel does it
//     (listWidget->clear(); addItems(*index.find(key))), on the offscreen platform.
// Prints each figure and the ratio load / decompress.

#include "words/wordindex.h"
#include "words/wordlistreader.h"

#include <QApplication>
#include <QListWidget>

#include <lzma.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// liblzma alone: the file decoded on one thread into a buffer that is thrown away.
bool decompress_only(const char *path, std::uint64_t &textBytes)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&strm, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
        ::close(fd);
        return false;
    }
    std::vector<std::uint8_t> in(std::size_t(1) << 20), out(std::size_t(256) << 10);
    lzma_action action = LZMA_RUN;
    lzma_ret ret = LZMA_OK;
    textBytes = 0;
    while (ret == LZMA_OK) {
        if (strm.avail_in == 0 && action == LZMA_RUN) {
            const ssize_t n = ::read(fd, in.data(), in.size());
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
        textBytes += out.size() - strm.avail_out;
    }
    lzma_end(&strm);
    ::close(fd);
    return ret == LZMA_STREAM_END;
}

// Resident bytes of the process, or -1 where /proc/self/statm is missing.
long long resident_bytes()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    long long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lld %lld", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

void trim_heap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

const char *kind_name(vantrel::ReadStatus::Kind k)
{
    switch (k) {
    case vantrel::ReadStatus::Ok:
        return "Ok";
    case vantrel::ReadStatus::TooLarge:
        return "TooLarge";
    case vantrel::ReadStatus::Failed:
        break;
    }
    return "Failed";
}

constexpr qint64 READ_MAX = 15000000;

} // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    int searches = 200;
    std::string path = VANTREL_SHIPPED_LIST;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--searches") == 0 && i + 1 < argc)
            searches = std::max(1, std::atoi(argv[++i]));
        else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: vantrel_bench [--runs N] [--searches N] [FILE]\n");
            return 2;
        } else
            path = argv[i];
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString qpath = QString::fromLocal8Bit(path.c_str());

    std::printf("file: %s\n", path.c_str());
    std::printf("decoder threads available (lzma_cputhreads): %u\n", lzma_cputhreads());

    // 1. liblzma alone, one thread.
    double bestDecode = 1e300;
    std::uint64_t textBytes = 0;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = Clock::now();
        if (!decompress_only(path.c_str(), textBytes)) {
            std::fprintf(stderr, "vantrel_bench: %s: cannot decompress\n", path.c_str());
            return 1;
        }
        bestDecode = std::min(bestDecode, ms_since(t0));
    }
    std::printf("decompress, liblzma alone, 1 thread:  %9.2f ms (best of %d), %" PRIu64 " bytes of text, %.0f MB/s\n",
                bestDecode, runs, textBytes, double(textBytes) / 1e3 / bestDecode);

    // 2. read_word_list into a fresh index.
    double bestLoad = 1e300;
    for (int r = 0; r < runs; ++r) {
        vantrel::WordIndex index;
        const auto t0 = Clock::now();
        const vantrel::ReadStatus st = vantrel::read_word_list(qpath, index, READ_MAX);
        const double t = ms_since(t0);
        if (st.kind != vantrel::ReadStatus::Ok) {
            std::fprintf(stderr, "vantrel_bench: read_word_list: %s %s\n", kind_name(st.kind), qPrintable(st.detail));
            return 1;
        }
        bestLoad = std::min(bestLoad, t);
    }
    std::printf("load, read_word_list into WordIndex:   %9.2f ms (best of %d)\n", bestLoad, runs);
    std::printf("ratio load / decompress:               %9.3f\n", bestLoad / bestDecode);

    // 3. Resident memory that the index adds.
    trim_heap();
    const long long before = resident_bytes();
    auto index = std::make_unique<vantrel::WordIndex>();
    const vantrel::ReadStatus st = vantrel::read_word_list(qpath, *index, READ_MAX);
    trim_heap();
    const long long after = resident_bytes();
    if (st.kind != vantrel::ReadStatus::Ok)
        return 1;
    if (before >= 0 && after >= 0)
        std::printf("index: %lld keys, resident memory added: %.2f MiB (index holds %.2f MiB)\n",
                    static_cast<long long>(index->size()), double(after - before) / 1048576.0,
                    double(index->memoryBytes()) / 1048576.0);
    else
        std::printf("index: %lld keys, resident memory: n/a (index holds %.2f MiB)\n",
                    static_cast<long long>(index->size()), double(index->memoryBytes()) / 1048576.0);

    // 4. A search for the largest entry with a filled QListWidget.
    std::string largest;
    qsizetype largestCount = -1;
    index->forEachKey([&](std::string_view key, qsizetype count) {
        if (count > largestCount || (count == largestCount && std::string(key) < largest)) {
            largestCount = count;
            largest.assign(key);
        }
    });
    if (largestCount < 0) {
        std::printf("search: the index is empty\n");
        return 0;
    }
    QApplication app(argc, argv);
    QListWidget listWidget;
    listWidget.show();
    const QString key = QString::fromUtf8(largest.data(), qsizetype(largest.size()));
    listWidget.addItems(*index->find(key));
    QCoreApplication::processEvents();
    std::vector<double> times;
    times.reserve(std::size_t(searches));
    for (int s = 0; s < searches; ++s) {
        const auto t0 = Clock::now();
        listWidget.clear();
        listWidget.addItems(*index->find(key));
        times.push_back(ms_since(t0) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    std::printf("search for largest entry \"%s\" (%lld words), clear + addItems: %.1f us best, %.1f us median of %d\n",
                largest.c_str(), static_cast<long long>(largestCount), times.front(), times[times.size() / 2], searches);
    if (listWidget.count() != largestCount)
        return 1;
    return 0;
}
