// The search index: look-up, replacement, growth, copies, batches filed on several threads, and
// batches taken as a text is read.

#include "indexdump.h"
#include "words/wordindex.h"

#include <QScopeGuard>
#include <QTest>

#include <cstring>

#include <string>
#include <utility>
#include <vector>

using vantrel::EntryBatch;
using vantrel::WordIndex;

class TestWordIndex : public QObject
{
    Q_OBJECT

private slots:
    void basics();
    void replaceAndEmpty();
    void manyKeys();
    void reserve();
    void appendCommit();
    void copyMove();
    void batches_data();
    void batches();
    void intake_data();
    void intake();
    void crowdedPart_data();
    void crowdedPart();
    void textLines();
    void anyHashKey();
    void everyByteOfTheKeyCounts();
};

void TestWordIndex::basics()
{
    WordIndex index;
    QCOMPARE(index.size(), 0);
    QVERIFY(index.isEmpty());
    QVERIFY(!index.find(QStringLiteral("opst")).has_value());
    QVERIFY(!index.find(QString()).has_value());
    index.set("opst", {"stop", "pots", "tops"});
    QCOMPARE(index.size(), 1);
    QCOMPARE(*index.find(QStringLiteral("opst")),
             (QStringList{QStringLiteral("stop"), QStringLiteral("pots"), QStringLiteral("tops")}));
    QVERIFY(!index.find(QStringLiteral("OPST")).has_value()); // case-sensitive
    QVERIFY(!index.find(QStringLiteral("ops")).has_value());
    QVERIFY(!index.find(QStringLiteral("opst ")).has_value());
    QStringList seen;
    QVERIFY(index.forEachWord("opst", [&](std::string_view w) { seen.append(show_utf8(w)); }));
    QCOMPARE(seen.size(), 3);
    QVERIFY(!index.forEachWord("nope", [&](std::string_view) { QFAIL("called for a missing key"); }));
    index.set("\xc3\xa9t\xc3\xa9", {"\xc3\xa9t\xc3\xa9"});
    QCOMPARE(*index.find(QStringLiteral("\u00e9t\u00e9")), QStringList{QStringLiteral("\u00e9t\u00e9")});
    index.clear();
    QCOMPARE(index.size(), 0);
    QVERIFY(!index.find(QStringLiteral("opst")).has_value());
}

void TestWordIndex::replaceAndEmpty()
{
    WordIndex index;
    index.set("abc", {"cab"});
    index.set("abc", {"bca", "acb"});
    QCOMPARE(index.size(), 1);
    QCOMPARE(*index.find(QStringLiteral("abc")), (QStringList{QStringLiteral("bca"), QStringLiteral("acb")}));
    index.set("abc", {});
    const std::optional<QStringList> words = index.find(QStringLiteral("abc"));
    QVERIFY(words.has_value());
    QVERIFY(words->isEmpty());
    index.set("", {"xyz"});
    QCOMPARE(*index.find(QString()), QStringList{QStringLiteral("xyz")});
    QCOMPARE(index.size(), 2);
    // Words may be empty or hold any bytes through set().
    index.set("k", {"", "a b", std::string_view("\0", 1)});
    QCOMPARE(index.find(QStringLiteral("k"))->size(), 3);
}

void TestWordIndex::manyKeys()
{
    WordIndex index;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const std::string k = "key" + std::to_string(i);
        const std::string w = "w" + std::to_string(i * 7);
        index.set(k, {w});
    }
    QCOMPARE(index.size(), n);
    for (int i = 0; i < n; i += 97)
        QCOMPARE(*index.find(QStringLiteral("key%1").arg(i)), QStringList{QStringLiteral("w%1").arg(i * 7)});
    QVERIFY(!index.find(QStringLiteral("key%1").arg(n)).has_value());
    qsizetype keys = 0;
    index.forEachKey([&](std::string_view, qsizetype count) {
        QCOMPARE(count, 1);
        ++keys;
    });
    QCOMPARE(keys, n);
}

void TestWordIndex::reserve()
{
    WordIndex index;
    index.set("abc", {"cab"});
    index.reserve(100000, 1 << 20);
    QCOMPARE(*index.find(QStringLiteral("abc")), QStringList{QStringLiteral("cab")});
    for (int i = 0; i < 100000; ++i)
        index.append("k" + std::to_string(i), {"w"});
    index.commit();
    QCOMPARE(index.size(), 100001);
    QCOMPARE(*index.find(QStringLiteral("k99999")), QStringList{QStringLiteral("w")});
    index.reserve(10, 10); // never shrinks
    QCOMPARE(index.size(), 100001);
    QCOMPARE(*index.find(QStringLiteral("abc")), QStringList{QStringLiteral("cab")});
}

void TestWordIndex::appendCommit()
{
    WordIndex index;
    for (int i = 0; i < 100; ++i)
        index.append("k" + std::to_string(i % 40), {std::to_string(i)});
    index.commit();
    QCOMPARE(index.size(), 40);
    for (int i = 0; i < 40; ++i)
        QCOMPARE(*index.find(QStringLiteral("k%1").arg(i)), QStringList{QString::number(i < 20 ? i + 80 : i + 40)});
}

void TestWordIndex::copyMove()
{
    WordIndex a;
    a.set("abc", {"cab"});
    WordIndex b(a);
    a.set("abc", {"bca"});
    QCOMPARE(*b.find(QStringLiteral("abc")), QStringList{QStringLiteral("cab")});
    WordIndex c(std::move(a));
    QCOMPARE(*c.find(QStringLiteral("abc")), QStringList{QStringLiteral("bca")});
    QCOMPARE(a.size(), 0); // NOLINT(bugprone-use-after-move): moved-from is empty
    b = c;
    QCOMPARE(*b.find(QStringLiteral("abc")), QStringList{QStringLiteral("bca")});
    a = std::move(b);
    QCOMPARE(a.size(), 1);
    a.set("x", {"y"});
    QCOMPARE(a.size(), 2);
}

void TestWordIndex::batches_data()
{
    QTest::addColumn<unsigned>("threads");
    QTest::newRow("one thread") << 1u;
    QTest::newRow("five threads") << 5u;
    QTest::newRow("a thread per part") << WordIndex::PARTS;
}

void TestWordIndex::batches()
{
    // Batches filed after what the index holds, in order: a later entry of a key replaces an
    // earlier one, within a batch, across batches and across the entries added after sorting,
    // just as appending them one by one gives.
    QFETCH(unsigned, threads);
    WordIndex index, expected;
    index.set("old", {"entry"});
    expected.set("old", {"entry"});
    std::vector<EntryBatch> batches(4);
    for (int i = 0; i < 20000; ++i) {
        const std::string key = "k" + std::to_string(i % 7000);
        const std::string word = std::to_string(i);
        EntryBatch &batch = batches[std::size_t(i / 5000)];
        batch.add(key, {word});
        expected.set(key, {word});
        if (i % 5000 == 2500)
            batch.sort_by_part(); // the rest of this batch comes after its sorted entries
    }
    batches[3].add("old", {"replaced"});
    expected.set("old", {"replaced"});
    batches.emplace_back(); // an empty batch is no entry
    index.add_batches(batches, threads);
    QCOMPARE(index.size(), expected.size());
    QCOMPARE(dump_index(index), dump_index(expected));
    QCOMPARE(*index.find(QStringLiteral("k0")), QStringList{QStringLiteral("14000")});
    // The index grows on as before, every part out of the tables the filing gave it.
    index.set("new", {"one"});
    QCOMPARE(*index.find(QStringLiteral("new")), QStringList{QStringLiteral("one")});
    QCOMPARE(index.size(), expected.size() + 1);
    for (int i = 0; i < 30000; ++i)
        index.set("g" + std::to_string(i), {"grown"});
    QCOMPARE(index.size(), expected.size() + 30001);
    QCOMPARE(*index.find(QStringLiteral("k0")), QStringList{QStringLiteral("14000")});
    QCOMPARE(*index.find(QStringLiteral("old")), QStringList{QStringLiteral("replaced")});
    QCOMPARE(*index.find(QStringLiteral("g29999")), QStringList{QStringLiteral("grown")});
}

void TestWordIndex::intake_data()
{
    QTest::addColumn<std::size_t>("expected");
    QTest::newRow("as many entries as come") << std::size_t(90000);
    QTest::newRow("none: the entries of every part run past its table") << std::size_t(0);
    QTest::newRow("far too many: every part takes a table of its own") << std::size_t(10000000);
}

void TestWordIndex::intake()
{
    // Batches taken one after another, their entries waiting in the memory of the tables-to-be,
    // whatever number of them was expected: a later entry of a key replaces an earlier one,
    // within a batch, across batches and across the entries added after sorting, as appending
    // them one by one gives; a key repeated more often than a part is sorted for is filed in
    // line order.
    QFETCH(std::size_t, expected);
    const auto fill = [](WordIndex &index, std::size_t expect, WordIndex *reference) {
        index.begin_intake(vantrel::TextArena());
        EntryBatch batch;
        for (int i = 0; i < 90000; ++i) {
            const std::string key = i % 9 < 7 ? std::string("often") : "k" + std::to_string(i % 5000);
            const std::string word = std::to_string(i);
            batch.add(key, {word});
            if (reference)
                reference->set(key, {word});
            if (i == 35000)
                batch.sort_by_part(); // the rest of this batch comes after its sorted entries
            if (i % 10000 == 9999)
                index.take_batch(batch, expect);
        }
        index.take_batch(batch, expect);
        index.end_intake(0);
    };
    WordIndex index, reference, exact;
    fill(index, expected, &reference);
    fill(exact, 90000, nullptr);
    QCOMPARE(index.size(), reference.size());
    QCOMPARE(dump_index(index), dump_index(reference));
    QCOMPARE(*index.find(QStringLiteral("often")), QStringList{QStringLiteral("89997")});
    // A wrong estimate costs no memory once the tables are filled.
    QVERIFY2(index.memoryBytes() <= exact.memoryBytes() * 3 / 2,
             qPrintable(QStringLiteral("%1 against %2 bytes").arg(index.memoryBytes()).arg(exact.memoryBytes())));
    // The index grows on as before, every part out of the tables the intake gave it.
    for (int i = 0; i < 30000; ++i)
        index.set("g" + std::to_string(i), {"grown"});
    QCOMPARE(index.size(), reference.size() + 30000);
    QCOMPARE(*index.find(QStringLiteral("k8")), *reference.find(QStringLiteral("k8")));
    QCOMPARE(*index.find(QStringLiteral("g29999")), QStringList{QStringLiteral("grown")});
}

void TestWordIndex::crowdedPart_data()
{
    QTest::addColumn<unsigned>("tagTop"); // the top six bits of every key's tag
    QTest::newRow("homes at the table's end: the keys run on from its start") << 63u;
    QTest::newRow("homes at the table's start: one long run") << 0u;
}

void TestWordIndex::crowdedPart()
{
    // Keys of one part whose homes all lie in one 64th of its table, filed from batches or taken
    // as read: in every order of homes, with runs that wrap around, each key is found with its
    // last entry.
    QFETCH(unsigned, tagTop);
    const vantrel::detail::HashKey own = vantrel::detail::hash_key();
    const auto restore = qScopeGuard([own] { vantrel::detail::set_hash_key(own); });
    vantrel::detail::set_hash_key(vantrel::detail::make_hash_key(11));
    std::vector<std::string> keys;
    std::string k = "aaaaaaa";
    for (std::uint64_t n = 0; keys.size() < 300; ++n) {
        for (std::size_t i = 0; i < k.size(); ++i)
            k[i] = char('a' + (n >> (4 * i)) % 16);
        const std::uint64_t h = vantrel::detail::process_key_hash(k);
        if ((h >> (64 - WordIndex::PART_BITS)) == 0 && (std::uint32_t(h) >> 26) == tagTop)
            keys.push_back(k);
    }
    WordIndex index, expected;
    QVERIFY(vantrel::detail::process_key_hash("elsewhere") >> (64 - WordIndex::PART_BITS) != 0);
    index.set("elsewhere", {"in another part"});
    expected.set("elsewhere", {"in another part"});
    // Every key twice, the batches taking the entries a third each, in line order.
    const std::size_t entries = keys.size() * 2;
    const auto make_batches = [&](WordIndex *reference) {
        std::vector<EntryBatch> batches(3);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::string &key = keys[(i * 7) % keys.size()];
            const std::string word = std::to_string(i);
            batches[i * 3 / entries].add(key, {word});
            if (reference)
                reference->set(key, {word});
        }
        return batches;
    };
    std::vector<EntryBatch> batches = make_batches(&expected);
    index.add_batches(batches, 2);
    QCOMPARE(index.size(), qsizetype(keys.size() + 1));
    QCOMPARE(dump_index(index), dump_index(expected));
    for (const std::string &key : keys)
        QCOMPARE(index.find(key), expected.find(key));
    QVERIFY(!index.find(std::string_view("zzzzzzz")).has_value());
    // The same batches taken as read, the part's entries running past its table.
    WordIndex taken;
    taken.begin_intake(vantrel::TextArena());
    for (EntryBatch &batch : make_batches(nullptr))
        taken.take_batch(batch, 0);
    taken.end_intake(0);
    QCOMPARE(taken.size(), qsizetype(keys.size()));
    for (const std::string &key : keys)
        QCOMPARE(taken.find(key), expected.find(key));
}

void TestWordIndex::textLines()
{
    // Lines of a text kept as the records themselves: the key runs to the first colon, the words
    // to the next colon or the line end, whichever that is; the index then copies, grows and
    // looks up as with records of its own.
    const std::string text = "opst:stop pots\nabc :cab\nabc:cab:bca\r\nempty:\r:xyz\nx:a\tb  \nlast:word";
    vantrel::TextArena arena(text.size() + 1);
    std::memcpy(arena.data(), text.data(), text.size());
    arena.data()[text.size()] = '\n'; // the last line's end, as a reader adds it
    std::vector<EntryBatch> batches(2);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r')
            continue;
        if (i > lineStart) {
            const std::size_t colon = text.find(':', lineStart);
            const std::string_view key(text.data() + lineStart, colon - lineStart);
            batches[lineStart < 20 ? 0 : 1].add_line(vantrel::detail::process_key_hash(key), lineStart);
        }
        lineStart = i + 1;
    }
    batches[0].add("own", {"record"});
    WordIndex index;
    index.set("before", {"it"});
    index.add_batches(batches, 2, std::move(arena), text.size() + 1);
    const QStringList expected{QStringLiteral("[]=xyz"),           QStringLiteral("[abc ]=cab"),
                               QStringLiteral("[abc]=cab"),        QStringLiteral("[before]=it"),
                               QStringLiteral("[empty]="),         QStringLiteral("[last]=word"),
                               QStringLiteral("[opst]=stop|pots"), QStringLiteral("[own]=record"),
                               QStringLiteral("[x]=a|b")};
    QCOMPARE(dump_index(index), expected);
    const WordIndex copy(index);
    QCOMPARE(dump_index(copy), expected);
    index.set("after", {"them"});
    index.set("opst", {"tops"});
    QCOMPARE(*index.find(QStringLiteral("after")), QStringList{QStringLiteral("them")});
    QCOMPARE(*index.find(QStringLiteral("opst")), QStringList{QStringLiteral("tops")});
    QCOMPARE(index.size(), expected.size() + 1);
    QCOMPARE(dump_index(copy), expected);
}

void TestWordIndex::everyByteOfTheKeyCounts()
{
    // Keys are read eight bytes at a time and the rest in pieces that may overlap: a change to
    // any one byte, at any length, gives another hash, and bytes after the key play no part.
    const vantrel::detail::HashKey key = vantrel::detail::make_hash_key(7);
    const std::string text = "abcdefghijklmnopqrstuvwxyz";
    for (std::size_t n = 0; n <= 20; ++n) {
        std::string a = text;
        const std::uint64_t h = vantrel::detail::key_hash(std::string_view(a.data(), n), key);
        a[n] = '#';
        QCOMPARE(vantrel::detail::key_hash(std::string_view(a.data(), n), key), h);
        for (std::size_t i = 0; i < n; ++i) {
            std::string b = text;
            b[i] = '#';
            QVERIFY2(vantrel::detail::key_hash(std::string_view(b.data(), n), key) != h,
                     qPrintable(QStringLiteral("byte %1 of %2").arg(i).arg(n)));
        }
    }
}

void TestWordIndex::anyHashKey()
{
    // The hash key differs from process to process; the index must work under any key, and the
    // key must change where a key falls.
    const vantrel::detail::HashKey own = vantrel::detail::hash_key();
    const vantrel::detail::HashKey zero = vantrel::detail::make_hash_key(0);
    QVERIFY(vantrel::detail::key_hash("opst", zero)
            != vantrel::detail::key_hash("opst", vantrel::detail::make_hash_key(1)));
    for (const vantrel::detail::HashKey &key : {zero, own}) {
        vantrel::detail::set_hash_key(key);
        WordIndex index;
        for (int i = 0; i < 5000; ++i)
            index.set("k" + std::to_string(i), {std::to_string(i)});
        QCOMPARE(index.size(), 5000);
        QCOMPARE(*index.find(QStringLiteral("k4999")), QStringList{QStringLiteral("4999")});
        QVERIFY(!index.find(QStringLiteral("k5000")).has_value());
    }
    vantrel::detail::set_hash_key(own);
}

QTEST_GUILESS_MAIN(TestWordIndex)
#include "tst_wordindex.moc"
