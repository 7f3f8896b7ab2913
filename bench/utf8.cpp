// UTF-8 to internal text and back over 1 MB of mixed text, beside iconv
// (glibc) doing the same round trip through its Macintosh character set, which
// shares the internal set's codes 0x80 to 0xDD (0xC6 apart: iconv reads it as
// a Greek letter). Prints the time ratio.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/common.h"
#include "core/strings.h"
#include "core/unicode.h"

namespace {

// About 1 MB of UTF-8: mostly ASCII words with accented letters, symbols and
// punctuation of the internal set mixed in.
const std::string& mixedUtf8()
{
    // Built once, on the first call, and shared by both benchmarks; the fixed seed gives the same
    // text in every run.
    static const std::string text = [] {
        std::string internal;
        unsigned seed = 12345;
        while (internal.size() < (1u << 20) * 3 / 4) {
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 to 30, since the low bits of this kind of generator repeat after short
            // periods.
            unsigned r = (seed >> 16) & 0x7FFF;
            // A skipped 0xC6 falls through to the other branches: r = 164 is divisible by 4, but
            // 164 % 94 = 70 gives 0xC6, so it ends as 'a' + 8, an 'i'.
            if (r % 4 == 0 && 0x80 + r % 0x5E != 0xC6)
                internal += static_cast<char>(0x80 + r % 0x5E);  // codes 0x80..0xDD
            else if (r % 9 == 0)
                internal += ' ';
            else
                internal += static_cast<char>('a' + r % 26);
        }
        CHRconvToOs utf8(true, internal.data(), static_cast<std::int32_t>(internal.size()), STRtagInternal);
        return std::string(reinterpret_cast<const char*>(utf8.dataPtr()), utf8.len());
    }();
    return text;
}

std::size_t zarvoRoundTrip(const std::string& utf8)
{
    CHRconvFromOs internal(true, utf8.data(), static_cast<std::int32_t>(utf8.size()), STRtagInternal);
    CHRconvToOs back(true, internal.dataPtr(), internal.len(), STRtagInternal);
    benchmark::DoNotOptimize(back.dataPtr());
    // The callers compare this with the input's length, so that is what a round trip is judged by.
    return static_cast<std::size_t>(back.len());
}

struct iconvPair {
    iconv_t toMac = iconv_open("MACINTOSH", "UTF-8");
    iconv_t toUtf8 = iconv_open("UTF-8", "MACINTOSH");
    // One byte per character, so the UTF-8 length is always enough room.
    std::vector<char> mac = std::vector<char>(mixedUtf8().size());
    // A Macintosh character takes at most 3 bytes in UTF-8.
    std::vector<char> utf8 = std::vector<char>(mixedUtf8().size() * 3);
    ~iconvPair()
    {
        iconv_close(toMac);
        iconv_close(toUtf8);
    }
};

std::size_t convert(iconv_t cd, const char* in, std::size_t n, char* out, std::size_t room)
{
    // A call without buffers puts the descriptor back in its initial state, as it is reused for
    // every iteration.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    char* dst = out;
    // iconv moves src and dst and counts n and room down as it goes. Invalid or cut-off input and
    // a full output buffer all give -1, reported here as length 0.
    if (iconv(cd, &src, &n, &dst, &room) == static_cast<std::size_t>(-1))
        return 0;
    // iconv's own result counts inexact conversions, not bytes, so the length comes from how far
    // dst moved.
    return static_cast<std::size_t>(dst - out);
}

std::size_t iconvRoundTrip(iconvPair& p, const std::string& utf8)
{
    std::size_t n = convert(p.toMac, utf8.data(), utf8.size(), p.mac.data(), p.mac.size());
    // After a failed first step n is 0, so k is 0 too and the caller sees a length mismatch.
    std::size_t k = convert(p.toUtf8, p.mac.data(), n, p.utf8.data(), p.utf8.size());
    benchmark::DoNotOptimize(p.utf8.data());
    return k;
}

void BM_ZarvoUtf8RoundTrip(benchmark::State& state)
{
    // Fetched before the loop so that generating the text is not timed.
    const std::string& text = mixedUtf8();
    for (auto _ : state)
        if (zarvoRoundTrip(text) != text.size())
            state.SkipWithError("round trip changed the text");
    // Counts the UTF-8 input once per round trip, though it is converted twice.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ZarvoUtf8RoundTrip)->Unit(benchmark::kMillisecond);

void BM_IconvUtf8RoundTrip(benchmark::State& state)
{
    const std::string& text = mixedUtf8();
    // Opening the descriptors and allocating the buffers stays outside the timed loop.
    iconvPair p;
    if (p.toMac == reinterpret_cast<iconv_t>(-1) || p.toUtf8 == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv has no MACINTOSH conversion");
        return;
    }
    for (auto _ : state)
        if (iconvRoundTrip(p, text) != text.size())
            state.SkipWithError("iconv round trip changed the text");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IconvUtf8RoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    bench::keepingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    // The names must match the functions registered with BENCHMARK above.
    bench::printRatios(reporter, "zarvo / iconv time ratio (below 1: zarvo faster)",
                       {{"utf8 round trip", "BM_ZarvoUtf8RoundTrip", "BM_IconvUtf8RoundTrip"}});
    return 0;
}
