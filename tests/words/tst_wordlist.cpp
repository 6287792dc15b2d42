// The shipped word list data/anagramByKey.txt.xz: it reads without a message, every key is the
// sorted lower-case letters of each of its words, its text stays under READ_MAX characters, and it
// is made of independent blocks of at most 256 KiB, so that the reader decodes them on all cores.

#include "words/search.h"
#include "words/wordindex.h"
#include "words/wordlistreader.h"

#include <QFile>
#include <QTest>

#include <lzma.h>

#include <memory>

namespace {

// Counted in characters, not bytes, and handed to read_word_list() when the shared index is
// filled.
constexpr qint64 READ_MAX = 15000000;

QString shipped_list()
{
    return QStringLiteral(VANTREL_SOURCE_DIR "/data/anagramByKey.txt.xz");
}

// A file that cannot be opened gives an empty array, so callers check the size before they decode.
QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The length is passed along because a string_view need not end in a null byte.
QString show(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// Qt Test runs initTestCase() first and skips the rest if it fails, so the tests that use m_index
// can rely on a filled index. The two tests of the compressed file read it again themselves.
class TestWordList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsWithoutMessage();
    void keysAreSortedLettersOfTheirWords();
    void textStaysUnderReadMax();
    void retains();
    void blocksForParallelDecoding();

private:
    vantrel::WordIndex m_index;
};

void TestWordList::initTestCase()
{
    QVERIFY2(QFile::exists(shipped_list()), qPrintable(shipped_list()));
    const vantrel::ReadStatus status = vantrel::read_word_list(shipped_list(), m_index, READ_MAX);
    QCOMPARE(status.kind, vantrel::ReadStatus::Ok);
}

void TestWordList::readsWithoutMessage()
{
    // Ok alone does not tell how much was read; this sets a floor on the index's size.
    QVERIFY2(m_index.size() > 400000, qPrintable(QString::number(m_index.size())));
}

// Faults are collected and checked after the walk, because a failing QVERIFY inside a lambda would
// return only from the lambda.
void TestWordList::keysAreSortedLettersOfTheirWords()
{
    qsizetype words = 0;
    QStringList wrong;
    m_index.forEachKey([&](std::string_view key, qsizetype count) {
        // The inner callback never runs for a key without words, so that case is recorded here.
        if (count == 0)
            wrong.append(show(key) + QStringLiteral(": no words"));
        const QString k = show(key);
        m_index.forEachWord(key, [&](std::string_view word) {
            ++words;
            const QString w = show(word);
            // The first test lower-cases the word, so "Stop" would still match the key "opst"; the
            // second one catches the capital.
            if (vantrel::sort_letters(w.toLower()) != k || w != w.toLower())
                wrong.append(k + QStringLiteral(": ") + w);
        });
    });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(QLatin1Char('\n'))));
    // Guards against a walk that visits too few words, which would leave the list of faults empty
    // too.
    QVERIFY(words >= m_index.size());
}

void TestWordList::textStaysUnderReadMax()
{
    // Decoded independently of the reader; characters are code points, CR LF is one.
    const QByteArray xz = read_all(shipped_list());
    QVERIFY(!xz.isEmpty());
    lzma_stream strm = LZMA_STREAM_INIT;
    // With LZMA_CONCATENATED the decoder reports LZMA_STREAM_END only when it is called with
    // LZMA_FINISH, as the loop below does.
    QCOMPARE(lzma_stream_decoder(&strm, UINT64_MAX, LZMA_CONCATENATED), LZMA_OK);
    strm.next_in = reinterpret_cast<const uint8_t *>(xz.constData());
    strm.avail_in = std::size_t(xz.size());
    std::unique_ptr<uint8_t[]> buf(new uint8_t[1 << 16]);
    qint64 chars = 0;
    // Kept across buffers, since a CR may end one and its LF begin the next.
    bool lastCr = false;
    lzma_ret ret;
    do {
        strm.next_out = buf.get();
        strm.avail_out = 1 << 16;
        ret = lzma_code(&strm, LZMA_FINISH);
        for (const uint8_t *p = buf.get(); p < strm.next_out; ++p) {
            // UTF-8 continuation bytes have the top bits 10 and are not counted: C3 A9 is one
            // character. "a", CR, LF makes two.
            if ((*p & 0xc0) != 0x80 && !(lastCr && *p == '\n'))
                ++chars;
            lastCr = *p == '\r';
        }
    } while (ret == LZMA_OK);
    // Freed before the checks, because a failing QCOMPARE leaves the function.
    lzma_end(&strm);
    QCOMPARE(ret, LZMA_STREAM_END);
    QVERIFY2(chars < READ_MAX, qPrintable(QString::number(chars)));
    // The reader agrees: one character less than that is already too much.
    vantrel::WordIndex index;
    // The limit is inclusive: a text of exactly `chars` characters is still accepted.
    QCOMPARE(vantrel::read_word_list(shipped_list(), index, chars).kind, vantrel::ReadStatus::Ok);
    vantrel::WordIndex index2;
    QCOMPARE(vantrel::read_word_list(shipped_list(), index2, chars - 1).kind, vantrel::ReadStatus::TooLarge);
}

void TestWordList::retains()
{
    const QString key = vantrel::sort_letters(QStringLiteral("retains"));
    QCOMPARE(key, QStringLiteral("aeinrst"));
    const std::optional<QStringList> words = m_index.find(key);
    QVERIFY(words.has_value());
    QStringList expected;
    for (const char *w : {"tersina", "anestri", "antsier", "asterin", "eranist", "nastier", "ratines", "resiant",
                          "restain", "retains", "retinas", "retsina", "stainer", "starnie", "stearin"})
        expected.append(QString::fromLatin1(w));
    // The order counts as well: the words must come back exactly in this sequence.
    QCOMPARE(*words, expected);
    QCOMPARE(words->size(), 15);
}

void TestWordList::blocksForParallelDecoding()
{
    // The stream's index, found through its footer: many blocks, none over 256 KiB of text.
    const QByteArray xz = read_all(shipped_list());
    QVERIFY(xz.size() > 2 * LZMA_STREAM_HEADER_SIZE);
    const auto *data = reinterpret_cast<const uint8_t *>(xz.constData());
    lzma_stream_flags footer;
    QCOMPARE(lzma_stream_footer_decode(&footer, data + xz.size() - LZMA_STREAM_HEADER_SIZE), LZMA_OK);
    QCOMPARE(footer.check, LZMA_CHECK_CRC64);
    // The index lies directly before the footer. With 1000 bytes, a 12-byte footer and a
    // backward_size of 100 it starts at 888.
    const std::size_t indexPos = std::size_t(xz.size()) - LZMA_STREAM_HEADER_SIZE - std::size_t(footer.backward_size);
    lzma_index *index = nullptr;
    uint64_t memlimit = UINT64_MAX;
    std::size_t pos = indexPos;
    // The last argument is the end position in `data`, not a length. On success the index is
    // allocated and must be released with lzma_index_end().
    QCOMPARE(lzma_index_buffer_decode(&index, &memlimit, nullptr, data, &pos, indexPos + footer.backward_size), LZMA_OK);
    const lzma_vli blocks = lzma_index_block_count(index);
    lzma_index_iter iter;
    lzma_index_iter_init(&iter, index);
    lzma_vli largest = 0;
    // lzma_index_iter_next() returns true when no block is left, hence the negation.
    while (!lzma_index_iter_next(&iter, LZMA_INDEX_ITER_BLOCK))
        largest = std::max(largest, iter.block.uncompressed_size);
    lzma_index_end(index, nullptr);
    QVERIFY2(blocks >= 32, qPrintable(QString::number(blocks)));
    QVERIFY(largest <= (256u << 10));
}

// Needs no display: only a QCoreApplication is made.
QTEST_GUILESS_MAIN(TestWordList)
#include "tst_wordlist.moc"
