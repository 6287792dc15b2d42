#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <string_view>
#include <vector>

namespace vantrel {

class EntryBatch;

namespace detail {
struct HashKey;
// For the tests: when set to n > 0, the n-th entry read from now on fails as if memory ran out
// (std::bad_alloc), on whichever thread reads it.
extern std::atomic<qint64> entries_before_bad_alloc;
// For the tests and the fuzzer: false keeps the reader of common lines to 16 bytes at a time on
// a processor that could read 32.
extern bool wide_line_scan;
} // namespace detail

struct ReadStatus
{
    enum Kind { Ok, TooLarge, Failed };
    Kind kind = Ok;
    // For Failed: the description that follows "Cannot open/read file "name":\n" in the message.
    QString detail;
};

// Where the line rules put each entry of a text read as a stream: a key and its words,
// lower-cased UTF-8, in line order.
class EntrySink
{
public:
    virtual ~EntrySink() = default;
    virtual void add(std::string_view key, const std::vector<std::string_view> &words) = 0;
    // An entry of ASCII text is written in place, as the index stores it: room for `bytes` bytes
    // of record (see WordIndex::textRecordSize), and eight more that the writer may overwrite.
    virtual char *record_space(std::size_t bytes) = 0;
    // The record written in the room given, of `bytes` bytes, with its key inside it.
    virtual void record_written(std::size_t bytes, std::string_view key) = 0;
};

// The rules of the word list's text: what a line is, how its characters count against the limit,
// how an entry is trimmed, lower-cased and cut into key and words, and the failure descriptions.
// Text is fed in pieces; the counts (characters, lines) run on across pieces.
class LineRules
{
public:
    enum Step { Go, Stop };

    // Entries go into `sink`, or, once set_lines is called, into a batch.
    LineRules(EntrySink *sink, qint64 readMax);

    // Reads the complete lines of [buf + consumed, buf + n), advancing `consumed` past them; at
    // the end of the text (`atEnd`) the last, unterminated line too. A CR as the last byte waits
    // for the next piece unless `atEnd`.
    Step feed(const char *buf, std::size_t n, bool atEnd, std::size_t &consumed);

    // Tests the line still unterminated in [b, e) against the limit and the UTF-8 rules, as far
    // as it goes; it is not entered.
    Step check_unfinished(const char *b, const char *e);

    Step fail(const QString &detail);
    Step too_large();

    // Takes the counts of lines read by other rules into this run, so that the limit and the line
    // numbers go on from them.
    void advance(qint64 chars, qint64 lines)
    {
        m_total += chars;
        m_lineNo += lines;
    }
    // Entries go into `batch`: an ASCII line as the line itself, in the text that starts at
    // `textBase` (lower-cased there, in place), any other as a record of the batch's own. The
    // text may be read up to `readEnd`, past the end of what is fed, so that lines are searched
    // eight bytes at a time.
    void set_lines(EntryBatch &batch, const char *textBase, const char *readEnd)
    {
        m_batch = &batch;
        m_textBase = textBase;
        m_readEnd = readEnd;
    }
    qint64 total() const { return m_total; }
    qint64 lines() const { return m_lineNo; }
    const ReadStatus &status() const { return m_status; }

private:
    Step bad_utf8(std::size_t validBytes, const char *problem, qint64 lineNo);
    Step malformed(bool blank, bool whiteSpace);
    // Enters the lines from p on while they are of the common form (ASCII, a LF at the end, a
    // colon, nothing to trim), as the rules for each line would; returns the first line not.
    const char *plain_lines(const char *p, const char *end);
    // The same, 32 bytes at a time; built for x86-64 only, and called where the processor has AVX2.
    const char *plain_lines_avx2(const char *p, const char *end);
    // Enters the line from p of the common form if it is one, given the bits of where line ends,
    // colons, bytes >= 0x80 and capitals are from p on (a line end among them), and moves p past it.
    bool plain_line(const char *&p, const char *end, std::uint64_t ends, std::uint64_t colons, std::uint64_t high,
                    std::uint64_t caps);
    Step line(const char *b, const char *e, bool hasEnd, bool nonAscii, bool upper);
    Step ascii_line(const char *b, const char *e, bool hasEnd, bool upper);
    Step text_entry(const char *b, const char *e);
    Step line_entry(char *b, char *e, bool upper);
    // Enters the line [b, e), whose key ends at `colon`, into the batch, lower-cased in place
    // when it has capitals.
    void enter_line(char *b, char *e, const char *colon, bool upper);
    Step other_line(const char *b, const char *e, bool hasEnd);
    void enter(std::string_view key);
    static void lower_in_place(char *b, char *e);
    void out_of_memory_hook();

    EntrySink *m_sink;
    EntryBatch *m_batch = nullptr;
    const char *m_textBase = nullptr;
    const char *m_readEnd = nullptr;
    const qint64 m_readMax;
    qint64 m_total = 0;  // characters so far, line ends included
    qint64 m_lineNo = 0; // lines read so far
    ReadStatus m_status;
    std::vector<std::string_view> m_words;
    const detail::HashKey &m_hashKey;
};

} // namespace vantrel
