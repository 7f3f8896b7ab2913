// Values beside the standard library, in one run:
//   - 1M numbers to text and back: a number value (a calculation stack entry)
//     converted to character and back to number, beside std::to_chars and strtod;
//   - 1M pairs of character values compared in collation order (the
//     character-set-aware comparison), beside strcoll in the C.UTF-8 locale.
// Prints the time ratios at the end; below 1 means values are faster.
#include <benchmark/benchmark.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common.h"
#include "core/strings.h"
#include "core/unicode.h"
#include "values/fldval.h"

namespace {

constexpr int kCount = 1000000;

struct lcg {
    std::uint32_t s = 12345;
    std::uint32_t next()
    {
        s = s * 1103515245u + 12345u;
        return s >> 8;
    }
};

const std::vector<double>& numbers()
{
    static const std::vector<double> all = [] {
        std::vector<double> v;
        lcg r;
        for (int i = 0; i < kCount; ++i)
            v.push_back((static_cast<double>(r.next() % 20000000) - 10000000) / 100.0);
        return v;
    }();
    return all;
}

// A pool of words of 3 to 18 letters, some with accented letters of the
// internal set, in the internal set (for values) and in UTF-8 (for strcoll),
// and 1M pairs of them to compare.
constexpr int kPool = 4096;

struct words {
    std::vector<std::string> internal;
    std::vector<std::string> utf8;
    std::vector<std::pair<int, int>> pairs;
};

const words& wordList()
{
    static const words all = [] {
        words w;
        lcg r;
        for (int i = 0; i < kPool; ++i) {
            std::string s;
            int n = 3 + static_cast<int>(r.next() % 16);
            for (int k = 0; k < n; ++k) {
                std::uint32_t x = r.next();
                if (x % 10 == 0)
                    s += static_cast<char>(0x80 + x % 0x40);
                else
                    s += static_cast<char>((x % 3 == 0 ? 'A' : 'a') + (x >> 4) % 26);
            }
            w.internal.push_back(s);
            CHRconvToOs u(true, s.data(), static_cast<std::int32_t>(s.size()), STRtagInternal);
            w.utf8.emplace_back(reinterpret_cast<const char*>(u.dataPtr()), static_cast<std::size_t>(u.len()));
        }
        for (int i = 0; i < kCount; ++i)
            w.pairs.emplace_back(r.next() % kPool, r.next() % kPool);
        return w;
    }();
    return all;
}

void BM_NumberText_values(benchmark::State& state)
{
    const std::vector<double>& in = numbers();
    double sum = 0;
    for (auto _ : state) {
        fldvalbuf v;  // as on the calculation stack
        for (double d : in) {
            v.setNum(d, 2);
            v.conv(fftChar, 255);
            v.conv(fftNumber, 255);
            sum += v.getNum();
        }
    }
    benchmark::DoNotOptimize(sum);
}

void BM_NumberText_std(benchmark::State& state)
{
    const std::vector<double>& in = numbers();
    double sum = 0;
    char buf[64];
    for (auto _ : state) {
        for (double d : in) {
            auto r = std::to_chars(buf, buf + sizeof buf - 1, d, std::chars_format::fixed, 2);
            *r.ptr = 0;
            sum += std::strtod(buf, nullptr);
        }
    }
    benchmark::DoNotOptimize(sum);
}

void BM_Collate_values(benchmark::State& state)
{
    const words& w = wordList();
    std::vector<fldval> values(w.internal.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i].setCharData(STRtagInternal, w.internal[i].data(), static_cast<std::int32_t>(w.internal[i].size()), 0);
    long order = 0;
    for (auto _ : state)
        for (auto [a, b] : w.pairs)
            order += values[a].compareChars(values[b], 0);
    benchmark::DoNotOptimize(order);
}

void BM_Collate_strcoll(benchmark::State& state)
{
    const words& w = wordList();
    if (!std::setlocale(LC_COLLATE, "C.UTF-8"))
        std::setlocale(LC_COLLATE, "C.utf8");
    long order = 0;
    for (auto _ : state)
        for (auto [a, b] : w.pairs)
            order += std::strcoll(w.utf8[a].c_str(), w.utf8[b].c_str());
    std::setlocale(LC_COLLATE, "C");
    benchmark::DoNotOptimize(order);
}

// Each contender in alternating turns.
void registerTurns(int turns)
{
    for (int turn = 0; turn < turns; ++turn) {
        benchmark::RegisterBenchmark("BM_NumberText_values", BM_NumberText_values)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_NumberText_std", BM_NumberText_std)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Collate_values", BM_Collate_values)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Collate_strcoll", BM_Collate_strcoll)->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bench::keepingReporter reporter;
    registerTurns(5);
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    bench::printRatios(reporter, "values / standard library time ratio (below 1: values faster)",
                       {{"numbers to text and back", "BM_NumberText_values", "BM_NumberText_std"},
                        {"collation compare", "BM_Collate_values", "BM_Collate_strcoll"}});
    return 0;
}
