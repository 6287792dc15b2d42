// libFuzzer target: arbitrary bytes through read_word_list_fd (memfd), with a differential check.
//
// Input: two control bytes, then the payload.
//   bit 0 of the control byte: 0 = the payload is the file itself (raw bytes, mostly not xz);
//                              1 = the payload is the text, compressed here before reading.
//   bit 1: how a text is compressed: 0 = one block with its sizes in the header (the threaded
//          decoder's path), 1 = a stream written by the streaming encoder (single-threaded path)
//          split into up to three concatenated streams at payload-chosen points.
//   bits 2-4: the read limit (see READ_MAX_CHOICES).
//   bits 5-6: the block path's threads (see THREAD_CHOICES).
//   bit 7: 1 = common lines are read 16 bytes at a time even where 32 could be.
// Second control byte: bits 0-2 the stream path's decoded-buffer size, bits 3-5 its read() size
// (see OUT_CHOICES, IN_CHOICES), so that line ends and characters fall on buffer boundaries;
// bits 6-7, for a text: 0 as bit 1 says, else one stream of small blocks with an index (see
// BLOCK_CHOICES), which the reader reads block by block on its threads, so that lines, CR LF and
// characters cross block edges, a failure comes in a later block and the limit inside one; the
// largest hold lines that are read 16 bytes at a time.
// Every file is read by both paths where it can take both. Whenever the file is an intact xz
// stream, its decoded text is also read by a small, separate reference implementation of the
// word-list rules, and the results (kind, line of the failure, every index entry) must agree.

#include "words/wordindex.h"
#include "words/wordlistreader.h"

#include <QString>
#include <QStringList>

#include <lzma.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using vantrel::ReadStatus;

const qint64 READ_MAX_CHOICES[8] = {std::numeric_limits<qint64>::max(), 15000000, 0, 1, 5, 17, 100, 1000};

const std::size_t OUT_CHOICES[8] = {0, 1, 2, 3, 5, 8, 16, 100}; // 0: the default
const std::size_t IN_CHOICES[8] = {0, 1, 2, 3, 7, 12, 64, 4096};
const std::uint32_t BLOCK_CHOICES[4] = {0, 1, 7, 128};
// One thread reads the blocks itself, and takes their entries as it goes; several have workers.
const unsigned THREAD_CHOICES[4] = {2, 4, 1, 3};

using Map = std::map<std::string, std::vector<std::string>>;

struct Result
{
    ReadStatus::Kind kind = ReadStatus::Ok;
    qint64 failLine = 0; // for a malformed entry or bad UTF-8: its line
    Map entries;
};

[[noreturn]] void mismatch(const char *what)
{
    std::fprintf(stderr, "reader and reference disagree: %s\n", what);
    std::abort();
}

// Strict UTF-8, decoded by value: returns false at the first ill-formed sequence; `before` is then
// the number of code points ahead of it.
bool decode_utf8(const std::string &s, std::u32string &out, qint64 &before)
{
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int len;
        char32_t cp;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            before = qint64(out.size());
            return false;
        }
        if (i + std::size_t(len) > s.size()) {
            before = qint64(out.size());
            return false;
        }
        for (int k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((d & 0xc0) != 0x80) {
                before = qint64(out.size());
                return false;
            }
            cp = (cp << 6) | (d & 0x3f);
        }
        static const char32_t MIN[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < MIN[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            before = qint64(out.size());
            return false;
        }
        out.push_back(cp);
        i += std::size_t(len);
    }
    return true;
}

Result reference(const std::string &text, qint64 readMax)
{
    Result r;
    qint64 total = 0;
    qint64 lineNo = 0;
    std::size_t pos = 0;
    std::u32string cps;
    while (pos < text.size()) {
        const std::size_t q = text.find_first_of("\r\n", pos);
        const std::size_t end = q == std::string::npos ? text.size() : q;
        std::size_t eol = 0;
        if (q != std::string::npos)
            eol = (text[q] == '\r' && q + 1 < text.size() && text[q + 1] == '\n') ? 2 : 1;
        const std::string line = text.substr(pos, end - pos);
        pos = end + eol;
        ++lineNo;

        qint64 before = 0;
        if (!decode_utf8(line, cps, before)) {
            r.kind = total + before > readMax ? ReadStatus::TooLarge : ReadStatus::Failed;
            r.failLine = r.kind == ReadStatus::Failed ? lineNo : 0;
            return r;
        }
        total += qint64(cps.size()) + (eol ? 1 : 0);
        if (total > readMax) {
            r.kind = ReadStatus::TooLarge;
            return r;
        }
        const QString s = QString::fromUcs4(cps.data(), qsizetype(cps.size())).trimmed().toLower();
        const QStringList parts = s.split(QLatin1Char(':'));
        if (s.isEmpty() || parts.size() < 2) {
            r.kind = ReadStatus::Failed;
            r.failLine = lineNo;
            return r;
        }
        std::vector<std::string> words;
        const QString &w = parts.at(1);
        QString cur;
        for (qsizetype i = 0; i <= w.size(); ++i) {
            if (i == w.size() || w.at(i).isSpace()) {
                if (!cur.isEmpty())
                    words.push_back(cur.toStdString());
                cur.clear();
            } else {
                cur.append(w.at(i));
            }
        }
        r.entries[parts.at(0).toStdString()] = std::move(words);
    }
    return r;
}

// liblzma alone, single-threaded, in one buffer: the decoded text of an intact file, or nothing.
std::optional<std::string> decode_whole(const std::string &file)
{
    if (file.empty())
        return std::string(); // the reader takes a file of no bytes for an empty text
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&strm, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK)
        return std::nullopt;
    strm.next_in = reinterpret_cast<const uint8_t *>(file.data());
    strm.avail_in = file.size();
    std::string out;
    std::vector<uint8_t> buf(4096);
    lzma_ret ret;
    do {
        strm.next_out = buf.data();
        strm.avail_out = buf.size();
        ret = lzma_code(&strm, LZMA_FINISH);
        out.append(reinterpret_cast<const char *>(buf.data()), buf.size() - strm.avail_out);
        if (out.size() > (std::size_t(64) << 20))
            ret = LZMA_MEMLIMIT_ERROR; // too big to compare
    } while (ret == LZMA_OK);
    lzma_end(&strm);
    if (ret != LZMA_STREAM_END)
        return std::nullopt;
    return out;
}

// Small encoder settings (4 KiB dictionary, fast mode): cheap to set up for every input.
struct SmallFilters
{
    lzma_options_lzma opt;
    lzma_filter filters[2];
    SmallFilters()
    {
        lzma_lzma_preset(&opt, 0);
        opt.dict_size = LZMA_DICT_SIZE_MIN;
        opt.mf = LZMA_MF_HC3;
        opt.depth = 4;
        filters[0] = {LZMA_FILTER_LZMA2, &opt};
        filters[1] = {LZMA_VLI_UNKNOWN, nullptr};
    }
};

// One stream of one block whose header holds its sizes (the threaded decoder's path).
bool encode_block(const std::string &text, std::string &out)
{
    SmallFilters f;
    out.resize(lzma_stream_buffer_bound(text.size()));
    std::size_t pos = 0;
    if (lzma_stream_buffer_encode(f.filters, LZMA_CHECK_CRC32, nullptr, reinterpret_cast<const uint8_t *>(text.data()),
                                  text.size(), reinterpret_cast<uint8_t *>(&out[0]), &pos, out.size())
        != LZMA_OK)
        return false;
    out.resize(pos);
    return true;
}

// Runs a started encoder over `text` and appends what it writes to `out`; `room`: the bytes
// beyond the bound of one block that its headers may take.
bool finish_encoding(lzma_stream &strm, const std::string &text, std::size_t room, std::string &out)
{
    std::string buf(lzma_stream_buffer_bound(text.size()) + room, '\0');
    strm.next_in = reinterpret_cast<const uint8_t *>(text.data());
    strm.avail_in = text.size();
    strm.next_out = reinterpret_cast<uint8_t *>(&buf[0]);
    strm.avail_out = buf.size();
    lzma_ret ret;
    do
        ret = lzma_code(&strm, LZMA_FINISH);
    while (ret == LZMA_OK);
    const std::size_t n = buf.size() - strm.avail_out;
    lzma_end(&strm);
    if (ret != LZMA_STREAM_END)
        return false;
    out.append(buf.data(), n);
    return true;
}

// One stream from the streaming encoder, appended to `out` (no sizes in the block header: the
// decoder's single-threaded path).
bool encode_stream(const std::string &text, std::string &out)
{
    SmallFilters f;
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_stream_encoder(&strm, f.filters, LZMA_CHECK_CRC64) != LZMA_OK)
        return false;
    return finish_encoding(strm, text, 64, out);
}

// One stream of blocks of `blockSize` bytes of text, sizes in their headers, with an index.
bool encode_blocks(const std::string &text, std::uint32_t blockSize, std::string &out)
{
    SmallFilters f;
    lzma_mt mt;
    std::memset(&mt, 0, sizeof mt);
    mt.threads = 1;
    mt.block_size = blockSize;
    mt.filters = f.filters;
    mt.check = LZMA_CHECK_CRC32;
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_stream_encoder_mt(&strm, &mt) != LZMA_OK)
        return false;
    out.clear();
    return finish_encoding(strm, text, 64 * (text.size() / blockSize + 2), out);
}

Map dump(const vantrel::WordIndex &index)
{
    Map m;
    index.forEachKey([&](std::string_view key, qsizetype) {
        std::vector<std::string> &words = m[std::string(key)];
        index.forEachWord(key, [&](std::string_view w) { words.emplace_back(w); });
    });
    return m;
}

qint64 line_of(const QString &detail)
{
    if (!detail.startsWith(QStringLiteral("line ")))
        return 0;
    const qsizetype colon = detail.indexOf(QLatin1Char(':'));
    return colon > 5 ? QStringView(detail).mid(5, colon - 5).toLongLong() : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const unsigned control = data[0];
    const unsigned buffers = data[1];
    const std::string payload(reinterpret_cast<const char *>(data + 2), size - 2);
    const qint64 readMax = READ_MAX_CHOICES[(control >> 2) & 7];
    const vantrel::detail::ReaderTuning defaults;
    vantrel::detail::reader_tuning.out = OUT_CHOICES[buffers & 7] ? OUT_CHOICES[buffers & 7] : defaults.out;
    vantrel::detail::reader_tuning.in = IN_CHOICES[(buffers >> 3) & 7] ? IN_CHOICES[(buffers >> 3) & 7] : defaults.in;

    std::string file;
    const std::uint32_t blockSize = BLOCK_CHOICES[(buffers >> 6) & 3];
    if ((control & 1) && blockSize) {
        if (!encode_blocks(payload, blockSize, file))
            return 0;
    } else if (control & 1) {
        if (!(control & 2)) {
            if (!encode_block(payload, file))
                return 0;
        } else {
            // Up to three streams, cut where the payload's first bytes say (anywhere in a line).
            const std::size_t a = payload.empty()
                                      ? 0
                                      : std::size_t(static_cast<unsigned char>(payload[0])) % (payload.size() + 1);
            const std::size_t b = payload.size() < 2 ? a
                                                     : std::max(a, std::size_t(static_cast<unsigned char>(payload[1]))
                                                                       * 7 % (payload.size() + 1));
            if (!encode_stream(payload.substr(0, a), file) || !encode_stream(payload.substr(a, b - a), file)
                || !encode_stream(payload.substr(b), file))
                return 0;
        }
    } else {
        file = payload;
    }

    const int fd = memfd_create("vantrel-fuzz", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (!file.empty() && ::write(fd, file.data(), file.size()) != ssize_t(file.size())) {
        ::close(fd);
        return 0;
    }
    // The stream path, and the block path where the file has blocks to take it.
    vantrel::detail::reader_tuning.blocks = false;
    vantrel::WordIndex index;
    ::lseek(fd, 0, SEEK_SET);
    const ReadStatus status = vantrel::read_word_list_fd(fd, index, readMax);
    vantrel::detail::reader_tuning.blocks = true;
    vantrel::detail::reader_tuning.threads = THREAD_CHOICES[(control >> 5) & 3];
    vantrel::detail::wide_line_scan = !(control & 0x80);
    vantrel::WordIndex blockIndex;
    ::lseek(fd, 0, SEEK_SET);
    const std::size_t before = vantrel::detail::reader_tuning.blockFiles;
    const ReadStatus blockStatus = vantrel::read_word_list_fd(fd, blockIndex, readMax);
    const bool byBlocks = vantrel::detail::reader_tuning.blockFiles != before;
    ::close(fd);
    vantrel::detail::reader_tuning = defaults;
    vantrel::detail::wide_line_scan = true;
    if ((control & 1) && blockSize && payload.size() > blockSize && !byBlocks)
        mismatch("a file of blocks not read by blocks");

    if (status.kind == ReadStatus::Failed && status.detail.isEmpty())
        mismatch("a failure without a description");
    if (status.kind != ReadStatus::Failed && !status.detail.isEmpty())
        mismatch("a description without a failure");
    if ((blockStatus.kind == ReadStatus::Failed) != !blockStatus.detail.isEmpty())
        mismatch("a failure by blocks without a description, or a description without a failure");

    const std::optional<std::string> text = decode_whole(file);
    if (!text) {
        if (control & 1)
            mismatch("our own xz file did not decode");
        if (status.kind == ReadStatus::Ok)
            mismatch("a damaged file read without an error");
        return 0;
    }
    const Result expected = reference(*text, readMax);
    if (status.kind != expected.kind) {
        std::fprintf(stderr, "reader %d (%s), reference %d\n", int(status.kind), qPrintable(status.detail),
                     int(expected.kind));
        mismatch("kind");
    }
    if (expected.kind == ReadStatus::Failed && line_of(status.detail) != expected.failLine) {
        std::fprintf(stderr, "reader: %s; reference: line %lld\n", qPrintable(status.detail),
                     static_cast<long long>(expected.failLine));
        mismatch("line of the failure");
    }
    if (dump(index) != expected.entries)
        mismatch("index entries");
    if (index.size() != qsizetype(expected.entries.size()))
        mismatch("index size");
    // An intact file reads the same by blocks as by stream, message included.
    if (byBlocks) {
        if (blockStatus.kind != status.kind || blockStatus.detail != status.detail) {
            std::fprintf(stderr, "blocks %d (%s), stream %d (%s)\n", int(blockStatus.kind),
                         qPrintable(blockStatus.detail), int(status.kind), qPrintable(status.detail));
            mismatch("block path and stream path");
        }
        if (dump(blockIndex) != expected.entries || blockIndex.size() != index.size())
            mismatch("index entries by blocks");
    }
    return 0;
}
