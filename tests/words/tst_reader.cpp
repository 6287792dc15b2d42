// The word-list reader, through read_word_list on small xz fixtures: each case read as a stream
// (from a single-block and a multi-block file) and by blocks on the reader's threads.

#include "indexdump.h"
#include "testfiles.h"
#include "words/wordindex.h"
#include "words/wordlistreader.h"
#include "xzfixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>

#include <new>

#include <sys/stat.h>
#include <unistd.h>

using vantrel::ReadStatus;
using vantrel::WordIndex;

Q_DECLARE_METATYPE(ReadStatus::Kind)

namespace {

constexpr qint64 READ_MAX = 15000000;
constexpr qint64 UNLIMITED = std::numeric_limits<qint64>::max();

// Expected entries, written as UTF-8.
QStringList L(std::initializer_list<const char *> lines = {})
{
    QStringList list;
    for (const char *l : lines)
        list.append(QString::fromUtf8(l));
    return list;
}

// Sets the stream path's buffer sizes for one scope (0: the default), and whether a file of
// blocks may take the block path.
struct Buffers
{
    Buffers(std::size_t in, std::size_t out, bool blocks = true)
    {
        vantrel::detail::reader_tuning.blocks = blocks;
        if (in)
            vantrel::detail::reader_tuning.in = in;
        if (out)
            vantrel::detail::reader_tuning.out = out;
    }
    ~Buffers() { vantrel::detail::reader_tuning = vantrel::detail::ReaderTuning(); }
    Buffers(const Buffers &) = delete;
    Buffers &operator=(const Buffers &) = delete;
};

std::size_t block_files()
{
    return vantrel::detail::reader_tuning.blockFiles;
}

// Reads `file` with the block path's threads at `threads`; `byBlocks` tells whether it took
// that path.
ReadStatus read_on_threads(const QString &file, WordIndex &index, qint64 readMax, unsigned threads, bool &byBlocks)
{
    vantrel::detail::reader_tuning.threads = threads;
    const std::size_t before = block_files();
    const ReadStatus status = vantrel::read_word_list(file, index, readMax);
    vantrel::detail::reader_tuning.threads = 0;
    byBlocks = block_files() != before;
    return status;
}

const char *kindName(ReadStatus::Kind k)
{
    return k == ReadStatus::Ok ? "Ok" : k == ReadStatus::TooLarge ? "TooLarge" : "Failed";
}

} // namespace

class TestReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void cases_data();
    void cases();

    void firstBlockMisleads_data();
    void firstBlockMisleads();
    void plainLines_data();
    void plainLines();
    void crlfAcrossBuffers();
    void lineLongerThanBuffer();
    void hugeLineStopsAtLimit();
    void smallBuffersOnLongText();
    void readMaxReal_data();
    void readMaxReal();

    void fileErrors_data();
    void fileErrors();
    void damagedXz_data();
    void damagedXz();
    void outOfMemoryIsNoReadFailure_data();
    void outOfMemoryIsNoReadFailure();
    void inputWithoutText_data();
    void inputWithoutText();
    void textPastTheStopIsGivenBack_data();
    void textPastTheStopIsGivenBack();
    void concatenatedStreams();
    void xzToolSingleBlock();
    void addsWithoutClearing();
    void fdIsNotClosed();

private:
    ReadStatus readText(const QByteArray &text, qint64 readMax, WordIndex &index, XzLayout layout);
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

ReadStatus TestReader::readText(const QByteArray &text, qint64 readMax, WordIndex &index, XzLayout layout)
{
    const QString file = path(QStringLiteral("list.txt.xz"));
    if (!write_xz_file(file, text, layout))
        qFatal("cannot write the xz fixture");
    return vantrel::read_word_list(file, index, readMax);
}

void TestReader::cases_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("readMax");
    QTest::addColumn<ReadStatus::Kind>("kind");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("detail"); // for Failed: text the description contains

    const ReadStatus::Kind ok = ReadStatus::Ok, big = ReadStatus::TooLarge, bad = ReadStatus::Failed;
    const QString none;

    QTest::newRow("one entry") << QByteArray("opst:stop pots\n") << UNLIMITED << ok << L({"[opst]=stop|pots"}) << none;
    QTest::newRow("no final line end") << QByteArray("opst:stop pots") << UNLIMITED << ok << L({"[opst]=stop|pots"})
                                       << none;
    QTest::newRow("final line end makes no empty line")
        << QByteArray("a:b\nc:d\n") << UNLIMITED << ok << L({"[a]=b", "[c]=d"}) << none;
    QTest::newRow("empty text") << QByteArray("") << qint64(0) << ok << L() << none;

    // Line ends count one character each, whichever they are.
    for (const char *eol : {"\n", "\r\n", "\r"}) {
        const QByteArray e(eol);
        const QByteArray name = e == "\n" ? "LF" : e == "\r\n" ? "CRLF" : "CR";
        const QByteArray text = "ab:ba" + e + "cd:dc" + e; // 12 characters
        QTest::newRow((name + " exactly readMax").constData())
            << text << qint64(12) << ok << L({"[ab]=ba", "[cd]=dc"}) << none;
        QTest::newRow((name + " one over readMax").constData()) << text << qint64(11) << big << L({"[ab]=ba"}) << none;
    }
    QTest::newRow("mixed line ends") << QByteArray("a:b\rc:d\r\ne:f\ng:h") << qint64(15) << ok
                                     << L({"[a]=b", "[c]=d", "[e]=f", "[g]=h"}) << none;
    QTest::newRow("mixed line ends, one over")
        << QByteArray("a:b\rc:d\r\ne:f\ng:h") << qint64(14) << big << L({"[a]=b", "[c]=d", "[e]=f"}) << none;
    QTest::newRow("CR CR is two line ends")
        << QByteArray("a:b\r\rc:d\n") << UNLIMITED << bad << L({"[a]=b"}) << QStringLiteral("line 2");
    QTest::newRow("unterminated last line exactly readMax")
        << QByteArray("ab:ba\ncd:dc") << qint64(11) << ok << L({"[ab]=ba", "[cd]=dc"}) << none;
    QTest::newRow("unterminated last line one over")
        << QByteArray("ab:ba\ncd:dc") << qint64(10) << big << L({"[ab]=ba"}) << none;
    QTest::newRow("crossing line is not parsed: no colon")
        << QByteArray("ab:ba\nno colon here\n") << qint64(10) << big << L({"[ab]=ba"}) << none;
    QTest::newRow("crossing line is not parsed: empty")
        << QByteArray("ab:ba\n\n") << qint64(6) << big << L({"[ab]=ba"}) << none;
    QTest::newRow("the first line crosses") << QByteArray("ab:ba\n") << qint64(0) << big << L() << none;

    // Characters are code points, not bytes.
    QTest::newRow("two-byte characters, exactly")
        << QByteArray("\xc3\xa9:\xc3\xa9\n") << qint64(4) << ok << L({"[\xc3\xa9]=\xc3\xa9"}) << none;
    QTest::newRow("two-byte characters, one over")
        << QByteArray("\xc3\xa9:\xc3\xa9\n") << qint64(3) << big << L() << none;
    QTest::newRow("four-byte character, exactly")
        << QByteArray("\xf0\x9d\x94\x9e:x\n") << qint64(4) << ok << L({"[\xf0\x9d\x94\x9e]=x"}) << none;
    QTest::newRow("four-byte character, one over")
        << QByteArray("\xf0\x9d\x94\x9e:x\n") << qint64(3) << big << L() << none;

    // Parsing an entry.
    QTest::newRow("blank before the colon stays in the key")
        << QByteArray("abc :cab\n") << UNLIMITED << ok << L({"[abc ]=cab"}) << none;
    QTest::newRow("second colon ends the words")
        << QByteArray("abc:cab:bca\n") << UNLIMITED << ok << L({"[abc]=cab"}) << none;
    QTest::newRow("no words") << QByteArray("abc:\n") << UNLIMITED << ok << L({"[abc]="}) << none;
    QTest::newRow("only white space after the colon")
        << QByteArray("abc: \t :x\n") << UNLIMITED << ok << L({"[abc]="}) << none;
    QTest::newRow("empty key") << QByteArray(":xyz\n") << UNLIMITED << ok << L({"[]=xyz"}) << none;
    QTest::newRow("only a colon") << QByteArray(" : \n") << UNLIMITED << ok << L({"[]="}) << none;
    QTest::newRow("later line replaces") << QByteArray("abc:cab\nx:y\nabc:bca\n") << UNLIMITED << ok
                                         << L({"[abc]=bca", "[x]=y"}) << none;
    QTest::newRow("later empty list replaces")
        << QByteArray("abc:cab\nabc:\n") << UNLIMITED << ok << L({"[abc]="}) << none;
    QTest::newRow("words differing in case are both entered")
        << QByteArray("opst:Pots POTS stop\n") << UNLIMITED << ok << L({"[opst]=pots|pots|stop"}) << none;
    QTest::newRow("key is lower-cased") << QByteArray("OPST:Stop\n") << UNLIMITED << ok << L({"[opst]=stop"}) << none;
    // Lower-casing works on eight bytes at once: capitals at every position of long key and
    // words, and the characters next to 'A' to 'Z', which stay as they are.
    QTest::newRow("long lines lower-cased, neighbours of the capitals kept")
        << QByteArray("@AZ[`az{QRSTUVWXYZ:ABCDEFGHIJK @[`{~AbCdEfGhIjKlMnOpQrStUvWxYz\n") << UNLIMITED << ok
        << L({"[@az[`az{qrstuvwxyz]=abcdefghijk|@[`{~abcdefghijklmnopqrstuvwxyz"}) << none;
    QTest::newRow("white space trimmed and split")
        << QByteArray("  \t opst \t:  stop \t\v\f pots  \t\n") << UNLIMITED << ok << L({"[opst \t]=stop|pots"}) << none;
    QTest::newRow("non-ASCII lower-casing") << QByteArray("\xc3\x84"
                                                          "B:\xc3\x84"
                                                          "b BE\xc3\x9f\n")
                                            << UNLIMITED << ok
                                            << L({"[\xc3\xa4"
                                                  "b]=\xc3\xa4"
                                                  "b|be\xc3\x9f"})
                                            << none;
    QTest::newRow("non-ASCII white space") << QByteArray("\xc2\xa0"
                                                         "ab:\xc2\xa0x\xe2\x80\x83y \xe3\x80\x80z\xc2\xa0\n")
                                           << UNLIMITED << ok << L({"[ab]=x|y|z"}) << none;
    QTest::newRow("U+001F is no white space")
        << QByteArray("ab:x\x1fy\n") << UNLIMITED << ok << L({"[ab]=x\x1fy"}) << none;
    QTest::newRow("NUL is an ordinary character")
        << QByteArray("a\0b:c\n", 6) << UNLIMITED << ok << QStringList{QString::fromUtf8("[a\0b]=c", 7)} << none;

    // Malformed entries end the reading; the entries above stay.
    QTest::newRow("no colon in the middle") << QByteArray("a:b\nno colon here\nc:d\n") << UNLIMITED << bad
                                            << L({"[a]=b"}) << QStringLiteral("line 2: no colon");
    QTest::newRow("empty line in the middle") << QByteArray("a:b\ne:f\n\nc:d\n") << UNLIMITED << bad
                                              << L({"[a]=b", "[e]=f"}) << QStringLiteral("line 3: empty line");
    QTest::newRow("white space line in the middle") << QByteArray("a:b\n \t \nc:d\n") << UNLIMITED << bad
                                                    << L({"[a]=b"}) << QStringLiteral("line 2: line of white space");
    QTest::newRow("CRLF empty line") << QByteArray("a:b\r\n\r\nc:d\r\n") << UNLIMITED << bad << L({"[a]=b"})
                                     << QStringLiteral("line 2");
    QTest::newRow("non-ASCII line without colon") << QByteArray("a:b\n\xc3\xa9t\xc3\xa9\n") << UNLIMITED << bad
                                                  << L({"[a]=b"}) << QStringLiteral("line 2: no colon");
    QTest::newRow("non-ASCII white space only") << QByteArray("a:b\n\xc2\xa0\xe2\x80\x83\n") << UNLIMITED << bad
                                                << L({"[a]=b"}) << QStringLiteral("line 2: line of white space");
    QTest::newRow("malformed last line without line end")
        << QByteArray("a:b\nc") << UNLIMITED << bad << L({"[a]=b"}) << QStringLiteral("line 2");

    // Text that is not UTF-8.
    QTest::newRow("invalid byte") << QByteArray("a:b\nab\xff:x\n") << UNLIMITED << bad << L({"[a]=b"})
                                  << QStringLiteral("line 2: invalid UTF-8");
    QTest::newRow("lone continuation byte")
        << QByteArray("a:\x80\n") << UNLIMITED << bad << L() << QStringLiteral("line 1: invalid UTF-8");
    QTest::newRow("overlong form") << QByteArray("a:b\nc:\xc0\xaf\n") << UNLIMITED << bad << L({"[a]=b"})
                                   << QStringLiteral("overlong");
    QTest::newRow("overlong three-byte form")
        << QByteArray("c:\xe0\x80\xaf\n") << UNLIMITED << bad << L() << QStringLiteral("overlong");
    QTest::newRow("surrogate") << QByteArray("a:b\nc:\xed\xa0\x80\n") << UNLIMITED << bad << L({"[a]=b"})
                               << QStringLiteral("surrogate");
    QTest::newRow("above U+10FFFF") << QByteArray("c:\xf4\x90\x80\x80\n") << UNLIMITED << bad << L()
                                    << QStringLiteral("U+10FFFF");
    QTest::newRow("start byte F5") << QByteArray("c:\xf5\x80\x80\x80\n") << UNLIMITED << bad << L()
                                   << QStringLiteral("invalid UTF-8");
    QTest::newRow("sequence cut by the line end") << QByteArray("a:b\nc:\xe2\x82\nd:e\n") << UNLIMITED << bad
                                                  << L({"[a]=b"}) << QStringLiteral("line 2: invalid UTF-8");
    QTest::newRow("sequence cut by the end of the text")
        << QByteArray("a:b\nc:\xe2\x82") << UNLIMITED << bad << L({"[a]=b"}) << QStringLiteral("line 2: invalid UTF-8");
    QTest::newRow("largest code point is valid")
        << QByteArray("c:\xf4\x8f\xbf\xbf\n") << UNLIMITED << ok << L({"[c]=\xf4\x8f\xbf\xbf"}) << none;
    // Characters are taken in order: a bad sequence within the limit fails, past it the limit wins.
    QTest::newRow("bad byte before the limit")
        << QByteArray("ab:ba\ncd:\xff\n") << qint64(9) << bad << L({"[ab]=ba"}) << QStringLiteral("line 2");
    QTest::newRow("bad byte past the limit")
        << QByteArray("ab:ba\ncd:\xff\n") << qint64(8) << big << L({"[ab]=ba"}) << none;
}

void TestReader::cases()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, readMax);
    QFETCH(ReadStatus::Kind, kind);
    QFETCH(QStringList, entries);
    QFETCH(QString, detail);

    const auto check = [&](const WordIndex &index, const ReadStatus &status, const QString &how) {
        QVERIFY2(status.kind == kind, qPrintable(QStringLiteral("%1 instead of %2 (%4): %3")
                                                     .arg(QLatin1String(kindName(status.kind)),
                                                          QLatin1String(kindName(kind)), status.detail, how)));
        QCOMPARE(dump_index(index), entries);
        QCOMPARE(index.size(), entries.size());
        if (kind == ReadStatus::Failed)
            QVERIFY2(status.detail.contains(detail), qPrintable(status.detail));
        else
            QVERIFY(status.detail.isEmpty());
    };
    // The stream path: a single-block and a multi-block file, with the buffers at their sizes
    // and at a few bytes, so that line ends and characters straddle buffer boundaries.
    const std::pair<std::size_t, std::size_t> buffers[] = {{0, 0}, {1, 1}, {3, 2}, {7, 5}, {0, 3}};
    for (XzLayout layout : {XzLayout::SingleBlock, XzLayout::MultiBlock}) {
        for (const auto &[in, out] : buffers) {
            const Buffers set(in, out, false);
            WordIndex index;
            const ReadStatus status = readText(text, readMax, index, layout);
            check(index, status, QStringLiteral("stream, buffers %1/%2").arg(in).arg(out));
        }
    }
    // The block path: blocks of a few bytes, so that lines, CR LF and characters cross their
    // edges, on one thread and on several.
    const QString file = path(QStringLiteral("blocks.txt.xz"));
    for (std::uint32_t blockSize : {1u, 2u, 3u, 5u, 8u, 64u}) {
        const QByteArray xz = xz_compress_blocks(text, blockSize);
        QVERIFY(write_raw_file(file, xz));
        for (unsigned threads : {1u, 3u}) {
            WordIndex index;
            bool byBlocks = false;
            const ReadStatus status = read_on_threads(file, index, readMax, threads, byBlocks);
            QCOMPARE(byBlocks, text.size() > qsizetype(blockSize));
            check(index, status, QStringLiteral("blocks of %1 on %2 threads").arg(blockSize).arg(threads));
        }
    }
}

void TestReader::firstBlockMisleads_data()
{
    QTest::addColumn<QByteArray>("text");
    const auto lines = [](const char *prefix, int from, int to, const QByteArray &words) {
        QByteArray text;
        for (int i = from; i < to; ++i)
            text += prefix + QByteArray::number(i) + ':' + words + '\n';
        return text;
    };
    QTest::newRow("long lines first, then many short ones, some keys again")
        << lines("long", 0, 400, QByteArray(80, 'w')) + lines("s", 0, 30000, "w") + lines("s", 0, 30000, "again");
    QTest::newRow("short lines first, then long ones")
        << lines("s", 0, 3000, "w") + lines("long", 0, 3000, QByteArray(200, 'w'));
    // Keys again in later blocks (the later line wins), and lines that are not ASCII, which the
    // index keeps as records of their own.
    QTest::newRow("keys again, and lines not ASCII")
        << lines("k", 0, 5000, "first") + lines("\xc3\xa9", 0, 2000, "\xc3\xa0") + lines("k", 0, 5000, "second")
               + lines("\xc3\xa9", 1000, 3000, "\xc3\xa8");
}

void TestReader::firstBlockMisleads()
{
    // On one thread the tables are sized from the first block's lines: lists whose first block
    // says little about the rest read by blocks just as they read as a stream, and take no more
    // memory than on several threads, where the tables are sized from every line.
    QFETCH(QByteArray, text);
    WordIndex stream;
    {
        const Buffers set(0, 0, false);
        QCOMPARE(readText(text, READ_MAX, stream, XzLayout::SingleBlock).kind, ReadStatus::Ok);
    }
    const QString file = path(QStringLiteral("misleads.txt.xz"));
    QVERIFY(write_raw_file(file, xz_compress_blocks(text, 4096)));
    WordIndex one, three;
    bool byBlocks = false;
    QCOMPARE(read_on_threads(file, one, READ_MAX, 1, byBlocks).kind, ReadStatus::Ok);
    QVERIFY(byBlocks);
    QCOMPARE(read_on_threads(file, three, READ_MAX, 3, byBlocks).kind, ReadStatus::Ok);
    QCOMPARE(one.size(), stream.size());
    QCOMPARE(dump_index(one), dump_index(stream));
    QCOMPARE(dump_index(three), dump_index(stream));
    QVERIFY2(one.memoryBytes() <= three.memoryBytes() * 3 / 2,
             qPrintable(QStringLiteral("%1 against %2 bytes").arg(one.memoryBytes()).arg(three.memoryBytes())));
}

void TestReader::plainLines_data()
{
    // Lines among many of the common form (ASCII, a colon, nothing to trim), which the block path
    // reads 16 or 32 bytes at a time: every form that needs the general rules, and lengths about
    // the edges of 16, 32, 48 and 64 bytes.
    QTest::addColumn<QByteArray>("line");
    for (int n : {2, 3, 15, 16, 17, 31, 32, 33, 47, 48, 49, 62, 63, 64, 65, 100}) {
        QByteArray line = "k" + QByteArray::number(n) + ":";
        while (line.size() < n)
            line += line.size() % 5 ? 'w' : ' ';
        QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(n))) << line + '\n';
    }
    for (int at : {0, 15, 16, 31, 32, 47, 62}) {
        QByteArray line = "abcdefghij:klmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcdefghij";
        line[at] = char(line[at] - 'a' + 'A');
        QTest::newRow(qPrintable(QStringLiteral("capital at byte %1").arg(at))) << line + '\n';
        if (at > 0 && at < 50) { // in a line that ends within 64 bytes
            line = "abcdefghij:klmnopqrstuvwxyz abcdefghijklmnopqrstu";
            line[at] = char(line[at] - 'a' + 'A');
            QTest::newRow(qPrintable(QStringLiteral("capital at byte %1 of 50").arg(at))) << line + '\n';
        }
    }
    QTest::newRow("@ and [ next to the capitals") << QByteArray("@[`{:AZaz\n");
    QTest::newRow("blank first") << QByteArray(" ab:ba\n");
    QTest::newRow("tab first") << QByteArray("\tab:ba\n");
    QTest::newRow("blank last") << QByteArray("ab:ba \n");
    QTest::newRow("form feed last") << QByteArray("ab:ba\f\n");
    QTest::newRow("CR") << QByteArray("ab:ba\r");
    QTest::newRow("CR LF") << QByteArray("ab:ba\r\n");
    QTest::newRow("empty") << QByteArray("\n");
    QTest::newRow("white space only") << QByteArray(" \t \n");
    QTest::newRow("no colon") << QByteArray("abba\n");
    QTest::newRow("the colon at byte 64") << QByteArray(64, 'a') + ":b\n";
    QTest::newRow("the colon first") << QByteArray(":ba\n");
    QTest::newRow("a two-byte character at byte 40") << QByteArray(40, 'a') + ":\xc3\xa9\n";
    QTest::newRow("invalid UTF-8 at byte 17") << QByteArray(16, 'a') + ":\xff\n";
    QTest::newRow("DEL and NUL") << QByteArray("a\x7f\0b:c\n", 7);
    QTest::newRow("a key of the lines around") << QByteArray("k150:replaced\n");
}

void TestReader::plainLines()
{
    // The block path reads the text as the stream path, whose rules go line by line: entries,
    // failure and message, with the limit before, at and after the line.
    QFETCH(QByteArray, line);
    QByteArray before, after;
    for (int i = 0; i < 300; ++i) {
        before += "k" + QByteArray::number(i) + ":w" + QByteArray::number(i * 7) + (i % 4 ? " v\n" : "\n");
        after += "z" + QByteArray::number(i) + ":y\n";
    }
    const QByteArray text = before + line + after;
    const QString file = path(QStringLiteral("plain.txt.xz"));
    QVERIFY(write_raw_file(file, xz_compress_blocks(text, 1024)));
    const qint64 atLine = before.size() + line.size();
    for (qint64 readMax : {UNLIMITED, atLine, atLine - 1}) {
        WordIndex expected;
        ReadStatus streamed;
        {
            const Buffers set(0, 0, false);
            streamed = readText(text, readMax, expected, XzLayout::SingleBlock);
        }
        for (bool wide : {true, false}) {
            vantrel::detail::wide_line_scan = wide;
            for (unsigned threads : {1u, 3u}) {
                WordIndex index;
                bool byBlocks = false;
                const ReadStatus status = read_on_threads(file, index, readMax, threads, byBlocks);
                QVERIFY(byBlocks);
                QCOMPARE(kindName(status.kind), kindName(streamed.kind));
                QCOMPARE(status.detail, streamed.detail);
                QCOMPARE(dump_index(index), dump_index(expected));
            }
        }
        vantrel::detail::wide_line_scan = true;
    }
}

void TestReader::crlfAcrossBuffers()
{
    // The reader takes 256 KiB of decoded text per decoder call; a single-block file is decoded
    // into exactly that much at the first call. Put a CR as its last byte and the LF after it.
    const int bufferSize = 256 * 1024;
    // Lines of 6 bytes, blanks (trimmed away), then "c:d" ending at the CR in the last byte.
    QByteArray text;
    for (int i = 0; i < (bufferSize - 4) / 6; ++i)
        text += "ab:ba\n";
    text += QByteArray(bufferSize - 4 - text.size(), ' ');
    text += "c:d\r\ne:f\n";
    QCOMPARE(text.at(bufferSize - 1), '\r');
    QCOMPARE(text.at(bufferSize), '\n');
    const qint64 chars = text.size() - 1; // CR LF is one character

    for (XzLayout layout : {XzLayout::SingleBlock, XzLayout::MultiBlock}) {
        WordIndex index;
        ReadStatus status = readText(text, chars, index, layout);
        QCOMPARE(status.kind, ReadStatus::Ok);
        QCOMPARE(dump_index(index), L({"[ab]=ba", "[c]=d", "[e]=f"}));
        WordIndex index2;
        status = readText(text, chars - 1, index2, layout);
        QCOMPARE(status.kind, ReadStatus::TooLarge);
        QCOMPARE(dump_index(index2), L({"[ab]=ba", "[c]=d"}));
    }
    // A lone CR as the buffer's last byte.
    text[bufferSize] = 'g';
    text.insert(bufferSize + 1, ":h\n");
    QCOMPARE(text.mid(bufferSize - 4, 10), QByteArray("c:d\rg:h\ne:"));
    for (XzLayout layout : {XzLayout::SingleBlock, XzLayout::MultiBlock}) {
        WordIndex index;
        const ReadStatus status = readText(text, text.size(), index, layout);
        QCOMPARE(status.kind, ReadStatus::Ok);
        QCOMPARE(dump_index(index), L({"[ab]=ba", "[c]=d", "[e]=f", "[g]=h"}));
    }
}

void TestReader::lineLongerThanBuffer()
{
    // One entry of 1.2 MB of words, and one with a long multi-byte key, amid short ones.
    QByteArray text = "a:b\nwords:";
    for (int i = 0; i < 200000; ++i)
        text += "w" + QByteArray::number(i % 10) + "xyz ";
    text += "\n";
    QByteArray key;
    for (int i = 0; i < 150000; ++i)
        key += "\xc3\xa9"; // é
    text += key + ":x\nc:d";
    for (XzLayout layout : {XzLayout::SingleBlock, XzLayout::MultiBlock}) {
        WordIndex index;
        const ReadStatus status = readText(text, UNLIMITED, index, layout);
        QCOMPARE(status.kind, ReadStatus::Ok);
        QCOMPARE(index.size(), 4);
        qsizetype n = 0;
        QVERIFY(index.forEachWord("words", [&](std::string_view w) {
            QCOMPARE(w.size(), std::size_t(5));
            ++n;
        }));
        QCOMPARE(n, 200000);
        QCOMPARE(*index.find(QString::fromUtf8(key)), QStringList{QStringLiteral("x")});
        QCOMPARE(*index.find(QStringLiteral("c")), QStringList{QStringLiteral("d")});
    }
    // The same text counted: the long key line is 150002 + 1 characters, not bytes.
    const qint64 chars = 4 + 6 + 200000 * 6 + 1 + 150000 + 2 + 1 + 3; // words end in a blank
    WordIndex index;
    QCOMPARE(readText(text, chars, index, XzLayout::MultiBlock).kind, ReadStatus::Ok);
    WordIndex index2;
    QCOMPARE(readText(text, chars - 1, index2, XzLayout::MultiBlock).kind, ReadStatus::TooLarge);
    QCOMPARE(index2.size(), 3);
}

void TestReader::hugeLineStopsAtLimit()
{
    // A 4 MB line with no line end and a limit of 1000: the limit ends reading (the reader does
    // not hold the whole line first), even though the line would be malformed.
    QByteArray text = "a:b\n";
    text += QByteArray(4 * 1024 * 1024, 'x');
    for (XzLayout layout : {XzLayout::SingleBlock, XzLayout::MultiBlock}) {
        WordIndex index;
        const ReadStatus status = readText(text, 1000, index, layout);
        QCOMPARE(status.kind, ReadStatus::TooLarge);
        QCOMPARE(dump_index(index), L({"[a]=b"}));
        WordIndex index2;
        const ReadStatus status2 = readText(text, UNLIMITED, index2, layout);
        QCOMPARE(status2.kind, ReadStatus::Failed);
        QVERIFY2(status2.detail.contains(QStringLiteral("line 2: no colon")), qPrintable(status2.detail));
    }
}

void TestReader::smallBuffersOnLongText()
{
    // Many lines, all three line ends, multi-byte characters, read through buffers of 1 to 13
    // bytes: the same index as with the default buffers.
    QByteArray text;
    for (int i = 0; i < 3000; ++i) {
        text += "k" + QByteArray::number(i) + (i % 3 ? "\xc3\xa9" : "") + ":w" + QByteArray::number(i)
                + (i % 5 ? " \xe2\x82\xac" : "")
                + (i % 3 == 0   ? "\r\n"
                   : i % 3 == 1 ? "\r"
                                : "\n");
    }
    WordIndex expected;
    QCOMPARE(readText(text, UNLIMITED, expected, XzLayout::MultiBlock).kind, ReadStatus::Ok);
    QCOMPARE(expected.size(), 3000);
    for (std::size_t out : {std::size_t(1), std::size_t(2), std::size_t(13)}) {
        const Buffers set(out + 2, out);
        WordIndex index;
        QCOMPARE(readText(text, UNLIMITED, index, XzLayout::MultiBlock).kind, ReadStatus::Ok);
        QCOMPARE(dump_index(index), dump_index(expected));
    }
}

void TestReader::readMaxReal_data()
{
    QTest::addColumn<bool>("oneMore");
    QTest::newRow("exactly READ_MAX characters") << false;
    QTest::newRow("one character more") << true;
}

void TestReader::readMaxReal()
{
    QFETCH(bool, oneMore);
    // 1874999 lines of 8 characters, then "xyz:zyx\n": exactly 15000000 characters.
    const QByteArray line = "abc:cab\n";
    QByteArray text;
    text.reserve(READ_MAX + 1);
    for (qint64 i = 0; i < READ_MAX / 8 - 1; ++i)
        text += line;
    text += oneMore ? "xyz:zyx \n" : "xyz:zyx\n";
    QCOMPARE(text.size(), READ_MAX + (oneMore ? 1 : 0));
    WordIndex index;
    const ReadStatus status = readText(text, READ_MAX, index, XzLayout::MultiBlock);
    QCOMPARE(status.kind, oneMore ? ReadStatus::TooLarge : ReadStatus::Ok);
    QCOMPARE(dump_index(index), oneMore ? L({"[abc]=cab"}) : L({"[abc]=cab", "[xyz]=zyx"}));
}

void TestReader::fileErrors_data()
{
    QTest::addColumn<QString>("name");     // the path read, in the test's folder
    QTest::addColumn<QByteArray>("bytes"); // written there as they are, unless null
    QTest::addColumn<ReadStatus::Kind>("kind");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("entries");

    const ReadStatus::Kind bad = ReadStatus::Failed;
    const QString format = QStringLiteral("File format not recognized");
    const QString list = QStringLiteral("list.xz");
    // A file of no bytes at all reads as an empty text, like an xz file of an empty text.
    QTest::newRow("empty file") << list << QByteArray("") << ReadStatus::Ok << QString() << L();
    QTest::newRow("missing file") << QStringLiteral("no-such-file.xz") << QByteArray() << bad
                                  << QStringLiteral("No such file or directory") << L();
    QTest::newRow("directory") << QString() << QByteArray() << bad << QStringLiteral("Is a directory") << L();
    // Opening a FIFO must not wait for a writer.
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QByteArray() << bad << QStringLiteral("Not a regular file")
                          << L();
    QTest::newRow("not xz: a line") << list << QByteArray("opst:stop\n") << bad << format << L();
    QTest::newRow("not xz: longer text") << list << QByteArray("opst:stop pots tops spot post\n") << bad << format
                                         << L();
    QTest::newRow("not xz: gzip") << list << QByteArray("\x1f\x8b\x08\x00gzip data") << bad << format << L();
    QTest::newRow("first byte of the magic only")
        << list << QByteArray("\xfd") << bad << QStringLiteral("Unexpected end of input") << L();
    QTest::newRow("trailing garbage") << list << xz_compress("a:b\n") + "garbage!" << bad
                                      << QStringLiteral("Unexpected end of input") << L({"[a]=b"});
}

void TestReader::fileErrors()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(ReadStatus::Kind, kind);
    QFETCH(QString, detail);
    QFETCH(QStringList, entries);
    const QString file = name.isEmpty() ? m_dir.path() : path(name);
    if (name == QLatin1String("fifo"))
        QVERIFY(QFile::exists(file) || ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    else if (!bytes.isNull())
        QVERIFY(write_raw_file(file, bytes));
    WordIndex index;
    const ReadStatus status = vantrel::read_word_list(file, index, READ_MAX);
    QCOMPARE(status.kind, kind);
    QCOMPARE(status.detail, detail);
    QCOMPARE(dump_index(index), entries);
}

void TestReader::damagedXz_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("blocks");    // the block path allowed
    QTest::addColumn<bool>("flip");      // a byte changed, else the file cut
    QTest::addColumn<int>("at");         // negative: from the end; 0: the middle
    QTest::addColumn<QString>("detail"); // exact, or empty for either failure of damaged data

    for (int layout : {int(XzLayout::SingleBlock), int(XzLayout::MultiBlock)}) {
        const QByteArray name = layout == int(XzLayout::SingleBlock) ? "single block" : "multi-block";
        for (int at : {1, 30, 0, -13})
            QTest::newRow((name + ", cut at " + QByteArray::number(at)).constData())
                << layout << true << false << at << QString();
        for (bool blocks : {true, false}) {
            const QByteArray how = blocks ? "" : ", as a stream";
            // A damaged block header: its CRC32 no longer matches.
            QTest::newRow((name + ", block header" + how).constData())
                << layout << blocks << true << 13 << QStringLiteral("Compressed data is corrupt");
            // Damaged compressed data may first give garbage text, which the UTF-8 check or the
            // entry rules catch.
            QTest::newRow((name + ", data" + how).constData()) << layout << blocks << true << 0 << QString();
        }
    }
}

void TestReader::damagedXz()
{
    QFETCH(int, layout);
    QFETCH(bool, blocks);
    QFETCH(bool, flip);
    QFETCH(int, at);
    QFETCH(QString, detail);
    const int lines = flip ? 2000 : 20000;
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "k" + QByteArray::number(i) + ":w" + QByteArray::number(i) + "\n";
    QByteArray xz = xz_compress(text, XzLayout(layout));
    QVERIFY(!xz.isEmpty());
    const qsizetype pos = at > 0 ? at : at < 0 ? xz.size() + at : xz.size() / 2;
    if (flip)
        xz[pos] = char(xz.at(pos) ^ 0x55);
    else
        xz.truncate(pos);
    const QString file = path(QStringLiteral("damaged.xz"));
    QVERIFY(write_raw_file(file, xz));
    const Buffers set(0, 0, blocks);
    WordIndex index;
    const ReadStatus status = vantrel::read_word_list(file, index, READ_MAX);
    QCOMPARE(status.kind, ReadStatus::Failed);
    if (!detail.isEmpty())
        QCOMPARE(status.detail, detail);
    else if (!flip)
        QVERIFY2(status.detail == QStringLiteral("Unexpected end of input")
                     || status.detail == QStringLiteral("Compressed data is corrupt"),
                 qPrintable(status.detail));
    // A cut in the index or the footer may come after all the text.
    QVERIFY(flip ? index.size() < lines : index.size() <= lines);
    // Whatever was entered is a true prefix of the list.
    if (!flip) {
        for (int i = 0; i < index.size(); ++i)
            QCOMPARE(*index.find(QStringLiteral("k%1").arg(i)), QStringList{QStringLiteral("w%1").arg(i)});
    }
}

void TestReader::outOfMemoryIsNoReadFailure_data()
{
    QTest::addColumn<bool>("blocks");
    QTest::addColumn<unsigned>("threads");
    QTest::newRow("stream") << false << 3u;
    QTest::newRow("blocks on three threads") << true << 3u;
    QTest::newRow("blocks on one thread") << true << 1u;
}

void TestReader::outOfMemoryIsNoReadFailure()
{
    // Memory running out is the program's failure, not the file's: it leaves the reader as the
    // exception, for the top-level handler, on either path (from a worker thread too), and the
    // index is left fit for use.
    QFETCH(bool, blocks);
    QFETCH(unsigned, threads);
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "k" + QByteArray::number(i) + ":w\n";
    const QString file = path(QStringLiteral("oom.xz"));
    QVERIFY(write_raw_file(file, xz_compress_blocks(text, 512)));
    const Buffers set(0, 0, blocks);
    vantrel::detail::reader_tuning.threads = threads;
    const std::size_t before = block_files();
    vantrel::detail::entries_before_bad_alloc = 1500;
    WordIndex index;
    bool thrown = false;
    try {
        vantrel::read_word_list(file, index, READ_MAX);
    } catch (const std::bad_alloc &) {
        thrown = true;
    }
    vantrel::detail::entries_before_bad_alloc = 0;
    QVERIFY(thrown);
    QCOMPARE(block_files(), before + (blocks ? 1 : 0));
    index.set("after", {"it"});
    const QStringList entries = dump_index(index);
    QCOMPARE(entries.size(), index.size());
    QVERIFY(entries.contains(QStringLiteral("[after]=it")));
}

void TestReader::inputWithoutText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ReadStatus::Kind>("kind");
    const QByteArray list = xz_compress("a:b\n");
    const QByteArray empty = xz_compress(QByteArray(), XzLayout::SingleBlock);
    const auto streams = [&](qsizetype bytes) {
        QByteArray all = list;
        while (all.size() < bytes)
            all += empty;
        return all;
    };
    QTest::newRow("some stream padding") << list + QByteArray(64 << 10, '\0') << ReadStatus::Ok;
    QTest::newRow("stream padding past the room") << list + QByteArray(3 << 20, '\0') << ReadStatus::TooLarge;
    QTest::newRow("some empty streams") << streams(64 << 10) << ReadStatus::Ok;
    QTest::newRow("empty streams past the room") << streams(3 << 20) << ReadStatus::TooLarge;
}

void TestReader::inputWithoutText()
{
    // Input that decodes to no text ends the reading once it passes what the text so far could
    // take and 1 MiB of room: no file costs more than a list within the limit.
    QFETCH(QByteArray, file);
    QFETCH(ReadStatus::Kind, kind);
    const QString name = path(QStringLiteral("padded.xz"));
    QVERIFY(write_raw_file(name, file));
    WordIndex index;
    const ReadStatus status = vantrel::read_word_list(name, index, READ_MAX);
    QCOMPARE(status.kind, kind);
    QCOMPARE(dump_index(index), L({"[a]=b"}));
}

void TestReader::textPastTheStopIsGivenBack_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("entries before the failure") << QByteArray("a:b\nno colon\n") << L({"[a]=b"});
    QTest::newRow("no entry") << QByteArray("no colon\n") << L();
}

void TestReader::textPastTheStopIsGivenBack()
{
    // The lines read by blocks stay in memory as the entries: a reading that stops early keeps
    // only the text up to where it stopped, or none when no entry lies in it.
    QFETCH(QByteArray, head);
    QFETCH(QStringList, entries);
    QByteArray text = head;
    while (text.size() < (8 << 20))
        text += "abcdefgh:ghfedcba\n";
    const QString file = path(QStringLiteral("long.xz"));
    QVERIFY(write_xz_file(file, text));
    const std::size_t blockFiles = vantrel::detail::reader_tuning.blockFiles;
    WordIndex index;
    const ReadStatus status = vantrel::read_word_list(file, index, READ_MAX);
    QCOMPARE(vantrel::detail::reader_tuning.blockFiles, blockFiles + 1);
    QCOMPARE(status.kind, ReadStatus::Failed);
    QCOMPARE(dump_index(index), entries);
    const std::size_t most = entries.isEmpty() ? 0 : std::size_t(1) << 20;
    QVERIFY2(index.memoryBytes() <= most, qPrintable(QString::number(index.memoryBytes())));
}

void TestReader::concatenatedStreams()
{
    // Two streams, the first ending inside a line, and stream padding between them.
    const QString file = path(QStringLiteral("two.xz"));
    const QByteArray padding(8, '\0');
    QVERIFY(write_raw_file(file, xz_compress("a:b\nc:", XzLayout::SingleBlock) + padding + xz_compress("d\ne:f\n")));
    WordIndex index;
    const ReadStatus status = vantrel::read_word_list(file, index, READ_MAX);
    QCOMPARE(status.kind, ReadStatus::Ok);
    QCOMPARE(dump_index(index), L({"[a]=b", "[c]=d", "[e]=f"}));
}

void TestReader::xzToolSingleBlock()
{
    const QString xz = QStandardPaths::findExecutable(QStringLiteral("xz"));
    if (xz.isEmpty())
        QSKIP("the xz tool is not installed");
    QByteArray text;
    for (int i = 0; i < 50000; ++i)
        text += "k" + QByteArray::number(i) + ":w" + QByteArray::number(i) + " v\n";
    QProcess p;
    p.start(xz, {QStringLiteral("-z"), QStringLiteral("-c"), QStringLiteral("-T1"), QStringLiteral("-6")});
    QVERIFY(p.waitForStarted());
    p.write(text);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    const QString file = path(QStringLiteral("tool.xz"));
    QVERIFY(write_raw_file(file, p.readAllStandardOutput()));
    WordIndex index;
    const ReadStatus status = vantrel::read_word_list(file, index, READ_MAX);
    QCOMPARE(status.kind, ReadStatus::Ok);
    QCOMPARE(index.size(), 50000);
    QCOMPARE(*index.find(QStringLiteral("k49999")), (QStringList{QStringLiteral("w49999"), QStringLiteral("v")}));
}

void TestReader::addsWithoutClearing()
{
    WordIndex index;
    index.set("old", {"entry"});
    index.set("abc", {"x"});
    QCOMPARE(readText("abc:cab\n", READ_MAX, index, XzLayout::MultiBlock).kind, ReadStatus::Ok);
    QCOMPARE(dump_index(index), L({"[abc]=cab", "[old]=entry"}));
    // By blocks, on one thread and on several.
    const QString file = path(QStringLiteral("adds.txt.xz"));
    QVERIFY(write_raw_file(file, xz_compress_blocks("abc:bca\nnew:wen\n", 4)));
    for (unsigned threads : {1u, 3u}) {
        WordIndex more = index;
        bool byBlocks = false;
        QCOMPARE(read_on_threads(file, more, READ_MAX, threads, byBlocks).kind, ReadStatus::Ok);
        QVERIFY(byBlocks);
        QCOMPARE(dump_index(more), L({"[abc]=bca", "[new]=wen", "[old]=entry"}));
    }
}

void TestReader::fdIsNotClosed()
{
    const QString file = path(QStringLiteral("fd.xz"));
    QVERIFY(write_xz_file(file, "a:b\n"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    WordIndex index;
    QCOMPARE(vantrel::read_word_list_fd(f.handle(), index, READ_MAX).kind, ReadStatus::Ok);
    QCOMPARE(dump_index(index), L({"[a]=b"}));
    QVERIFY(::lseek(f.handle(), 0, SEEK_SET) == 0); // still open
}

QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
