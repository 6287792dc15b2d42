// vantrel_make_wordlist: makes the shipped word list anagramByKey.txt.xz from a plain word list
// of one word a line (Debian's wamerican-insane: /usr/share/dict/american-english-insane).
//
//   vantrel_make_wordlist DICT OUTPUT.xz   write the word list
//   vantrel_make_wordlist --cat FILE.xz    write the decompressed text of FILE.xz to stdout
//
// Only words made solely of the letters a-z and A-Z are kept, lower-cased. They are grouped by
// key, the word's letters sorted; a word already under its key is dropped. One line per key,
// "key:word word ...", keys in ascending byte order, words in order of first appearance. The
// text is compressed as xz in independent blocks of 256 KiB (LZMA2 dictionary of 256 KiB, CRC64),
// so that the reader decodes the blocks in parallel with little memory per thread.

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// 256 << 10 is 262144 bytes. The encoder takes both its block size and its dictionary size from
// this constant, so changing it changes the two together.
constexpr std::uint64_t BLOCK_SIZE = std::uint64_t(256) << 10;

// The empty check is needed because all_of is true for an empty range. The explicit ranges do not
// depend on the locale, and a word with an apostrophe, digit or byte above 127 fails as a whole.
bool is_letters(const std::string &w)
{
    return !w.empty()
           && std::all_of(w.begin(), w.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool read_file(const char *path, std::string &data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Groups are collected in order of first appearance and sorted only at the end. The map stores
// indexes rather than pointers because the vector may reallocate as it grows. Sorting makes those
// indexes stale, so no lookup may follow it.
std::string make_text(const std::string &dict, std::size_t &wordCount, std::size_t &keyCount)
{
    struct Group
    {
        std::string key;
        std::vector<std::string> words;
    };
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> byKey;
    wordCount = 0;

    std::size_t pos = 0;
    while (pos < dict.size()) {
        std::size_t end = dict.find('\n', pos);
        // A last line without a newline runs to the end of the data; pos then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos)
            end = dict.size();
        std::string word = dict.substr(pos, end - pos);
        pos = end + 1;
        if (!word.empty() && word.back() == '\r')
            word.pop_back();
        if (!is_letters(word))
            continue;
        for (char &c : word)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        // "Listen" has become "listen" by now and gets the key "eilnst", the same as "silent", so
        // both land in one group.
        std::string key = word;
        std::sort(key.begin(), key.end());
        // groups.size() is the index a new group will get, so the push_back must follow before the
        // vector changes otherwise. For a known key try_emplace leaves the stored index alone.
        auto [it, added] = byKey.try_emplace(key, groups.size());
        if (added)
            groups.push_back(Group{key, {}});
        std::vector<std::string> &words = groups[it->second].words;
        // The comparison comes after lower-casing, so "Polish" and "polish" count as one word.
        if (std::find(words.begin(), words.end(), word) == words.end()) {
            words.push_back(std::move(word));
            ++wordCount;
        }
    }

    // Keys are unique across groups, so the unstable sort still gives one definite order.
    std::sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) { return a.key < b.key; });
    keyCount = groups.size();
    std::string text;
    for (const Group &g : groups) {
        text += g.key;
        text += ':';
        for (std::size_t i = 0; i < g.words.size(); ++i) {
            if (i)
                text += ' ';
            text += g.words[i];
        }
        text += '\n';
    }
    return text;
}

bool compress(const std::string &text, std::string &out)
{
    lzma_options_lzma opt;
    if (lzma_lzma_preset(&opt, 9))
        return false;
    // Preset 9 brings a far larger dictionary. Blocks are independent and matches cannot reach
    // past a block's start, so the excess would only cost memory.
    opt.dict_size = std::uint32_t(BLOCK_SIZE); // no larger than a block
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_mt mt;
    std::memset(&mt, 0, sizeof mt);
    // lzma_cputhreads returns 0 when the number of processors is unknown, but the encoder needs at
    // least one thread.
    mt.threads = std::max<std::uint32_t>(1, lzma_cputhreads());
    mt.block_size = BLOCK_SIZE;
    mt.filters = filters;
    mt.check = LZMA_CHECK_CRC64;
    lzma_stream strm = LZMA_STREAM_INIT;
    lzma_ret ret = lzma_stream_encoder_mt(&strm, &mt);
    if (ret != LZMA_OK) {
        std::cerr << "vantrel_make_wordlist: cannot start the xz encoder (liblzma code " << int(ret) << ")\n";
        return false;
    }
    // The bound is meant for single-block encoding; the extra 64 KiB leaves room for the headers
    // and index entries of many blocks.
    out.resize(lzma_stream_buffer_bound(text.size()) + 65536);
    strm.next_in = reinterpret_cast<const std::uint8_t *>(text.data());
    strm.avail_in = text.size();
    strm.next_out = reinterpret_cast<std::uint8_t *>(&out[0]);
    strm.avail_out = out.size();
    // All input is present from the start, so every call can pass LZMA_FINISH. If the buffer fills
    // before the end, ret stays LZMA_OK and is reported below as a failure.
    do
        ret = lzma_code(&strm, LZMA_FINISH);
    while (ret == LZMA_OK && strm.avail_out > 0);
    out.resize(out.size() - strm.avail_out);
    lzma_end(&strm);
    if (ret != LZMA_STREAM_END) {
        std::cerr << "vantrel_make_wordlist: xz encoding failed (liblzma code " << int(ret) << ")\n";
        return false;
    }
    return true;
}

int cat(const char *path)
{
    std::string data;
    if (!read_file(path, data)) {
        std::cerr << "vantrel_make_wordlist: cannot read " << path << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    lzma_stream strm = LZMA_STREAM_INIT;
    // UINT64_MAX lifts the memory limit. With LZMA_CONCATENATED the decoder reports the end only
    // once it is told by LZMA_FINISH that no more input follows.
    if (lzma_stream_decoder(&strm, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK)
        return 1;
    strm.next_in = reinterpret_cast<const std::uint8_t *>(data.data());
    strm.avail_in = data.size();
    std::vector<char> buf(1 << 16);
    lzma_ret ret;
    do {
        strm.next_out = reinterpret_cast<std::uint8_t *>(buf.data());
        strm.avail_out = buf.size();
        ret = lzma_code(&strm, LZMA_FINISH);
        // Each round writes just the bytes produced, including those before an error, so a damaged
        // file can yield partial text along with exit status 1.
        std::cout.write(buf.data(), std::streamsize(buf.size() - strm.avail_out));
    } while (ret == LZMA_OK);
    lzma_end(&strm);
    if (ret != LZMA_STREAM_END) {
        std::cerr << "vantrel_make_wordlist: " << path << ": not an intact xz file (liblzma code " << int(ret) << ")\n";
        return 1;
    }
    return std::cout.flush() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--cat") == 0)
        return cat(argv[2]);
    // argc is tested first, so argv[1] exists when its first character is read. A dictionary whose
    // name starts with a dash has to be given as "./-name".
    if (argc != 3 || argv[1][0] == '-') {
        std::cerr << "usage: vantrel_make_wordlist DICT OUTPUT.xz\n"
                     "       vantrel_make_wordlist --cat FILE.xz\n";
        return 2;
    }
    std::string dict;
    if (!read_file(argv[1], dict)) {
        std::cerr << "vantrel_make_wordlist: cannot read " << argv[1] << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    std::size_t words = 0, keys = 0;
    const std::string text = make_text(dict, words, keys);
    std::string xz;
    if (!compress(text, xz))
        return 1;

    const std::string output = argv[2];
    // The temporary file sits beside the output, so the rename stays within one directory and an
    // existing output is not touched until the new data is written.
    const std::string temp = output + ".tmp";
    {
        // The enclosing block destroys the stream, and so closes the file, before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(xz.data(), std::streamsize(xz.size())) || !out.flush()) {
            std::cerr << "vantrel_make_wordlist: cannot write " << temp << '\n';
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
        std::cerr << "vantrel_make_wordlist: cannot rename " << temp << " to " << output << ": " << std::strerror(errno)
                  << '\n';
        std::remove(temp.c_str());
        return 1;
    }
    std::cout << output << ": " << words << " words under " << keys << " keys, " << text.size() << " characters, "
              << xz.size() << " bytes compressed\n";
    return 0;
}
