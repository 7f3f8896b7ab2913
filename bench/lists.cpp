// A list of 1M rows of (integer, 30-character text, number): build it, read
// every cell, serialise it and read it back; beside a std::vector of
// std::tuple doing the same in the same run. Prints the time per row of each
// step and the bytes per row held in memory and serialised, and the ratios.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "app/startup.h"
#include "bench/common.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

constexpr std::int32_t rows = 1000000;

// The 30-character texts of rows 1 to rows, made before the clock starts.
std::vector<std::string> rowTexts()
{
    std::vector<std::string> texts;
    char buf[40];
    for (std::int32_t i = 1; i <= rows; ++i) {
        std::snprintf(buf, sizeof buf, "row %08d of the benchmark....", i);
        texts.emplace_back(buf, 30);
    }
    return texts;
}

using clock_type = std::chrono::steady_clock;

double nsPerRow(clock_type::time_point from, clock_type::time_point to)
{
    return std::chrono::duration<double, std::nano>(to - from).count() / rows;
}

// The time per row of each step, from the times taken before the build (t[0])
// and after the build, the reading, the writing and the reading back.
void report(benchmark::State& state, const clock_type::time_point (&t)[5], double memory, double stored)
{
    const char* steps[4] = {"build_ns", "read_ns", "write_ns", "readback_ns"};
    for (int i = 0; i < 4; ++i)
        state.counters[steps[i]] = nsPerRow(t[i], t[i + 1]);
    state.counters["mem_B"] = memory;
    state.counters["stored_B"] = stored;
}

void BM_ZarvoList(benchmark::State& state)
{
    APPregisterLayers();
    const std::vector<std::string> texts = rowTexts();
    for (auto _ : state) {
        auto t0 = clock_type::now();
        int error = 0;
        recdef* def = RECDEFinit(error);
        RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
        RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 30});
        RECDEFsetColumnType(*def, 3, fftdesc{fftNumber, 24, 0});
        qlist list(LSTstandard);
        list.setRecordDefinition(def, true, false);
        fldvalbuf v;
        for (std::int32_t i = 1; i <= rows; ++i) {
            std::int32_t row = 0;
            list.addRow(&row);
            v.setLong(i);
            list.putColVal(row, 1, v);
            const std::string& t = texts[static_cast<std::size_t>(i - 1)];
            v.setCharData(STRtagInternal, t.data(), 30, 0);
            list.putColVal(row, 2, v);
            v.setNum(i * 0.5, 255);
            list.putColVal(row, 3, v);
        }
        list.unloadRow();
        auto t1 = clock_type::now();
        std::int64_t sum = 0;
        double total = 0;
        for (std::int32_t r = 1; r <= rows; ++r) {
            list.getColVal(r, 1, fftInteger, 0, v);
            sum += v.getLong();
            list.getColVal(r, 2, fftChar, 0, v);
            const unsigned char* data;
            std::int32_t n;
            int encoding;
            v.getCharPtr(data, n, encoding);
            sum += n + data[n - 1];
            list.getColVal(r, 3, fftNumber, 24, v);
            total += v.getNum();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
        auto t2 = clock_type::now();
        std::vector<unsigned char> bytes(static_cast<std::size_t>(list.packedSize(false)));
        list.packInto(bytes.data(), false);
        auto t3 = clock_type::now();
        qlist* back =
            qlist::qlistFromData(bytes.data(), static_cast<std::int32_t>(bytes.size()), false, nullptr, error);
        auto t4 = clock_type::now();
        if (error != 0 || back->rowCount() != rows)
            state.SkipWithError("the list did not read back");
        delete back;
        double memory = (static_cast<double>(list.usedBytes()) + 4.0 * (rows + 1)) / rows;
        report(state, {t0, t1, t2, t3, t4}, memory, static_cast<double>(bytes.size()) / rows);
    }
}

using record = std::tuple<std::int32_t, std::string, double>;

void BM_VectorOfTuples(benchmark::State& state)
{
    const std::vector<std::string> texts = rowTexts();
    for (auto _ : state) {
        auto t0 = clock_type::now();
        std::vector<record> list;
        for (std::int32_t i = 1; i <= rows; ++i)
            list.emplace_back(i, texts[static_cast<std::size_t>(i - 1)], i * 0.5);
        auto t1 = clock_type::now();
        std::int64_t sum = 0;
        double total = 0;
        for (const record& r : list) {
            sum += std::get<0>(r);
            sum += static_cast<std::int64_t>(std::get<1>(r).size()) + std::get<1>(r).back();
            total += std::get<2>(r);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
        auto t2 = clock_type::now();
        // The same information in a plain byte form: integer, length-prefixed text, double.
        std::vector<unsigned char> bytes;
        bytes.reserve(list.size() * (4 + 1 + 30 + 8) + 4);
        auto put = [&](const void* p, std::size_t n) {
            const auto* c = static_cast<const unsigned char*>(p);
            bytes.insert(bytes.end(), c, c + n);
        };
        std::uint32_t count = static_cast<std::uint32_t>(list.size());
        put(&count, 4);
        for (const record& r : list) {
            put(&std::get<0>(r), 4);
            unsigned char n = static_cast<unsigned char>(std::get<1>(r).size());
            put(&n, 1);
            put(std::get<1>(r).data(), n);
            put(&std::get<2>(r), 8);
        }
        auto t3 = clock_type::now();
        std::vector<record> back;
        std::size_t at = 4;
        std::memcpy(&count, bytes.data(), 4);
        back.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::int32_t x;
            double d;
            std::memcpy(&x, &bytes[at], 4);
            unsigned char n = bytes[at + 4];
            std::string s(reinterpret_cast<const char*>(&bytes[at + 5]), n);
            std::memcpy(&d, &bytes[at + 5 + n], 8);
            at += 4 + 1 + n + 8;
            back.emplace_back(x, std::move(s), d);
        }
        auto t4 = clock_type::now();
        if (back.size() != list.size())
            state.SkipWithError("the vector did not read back");
        // Each text of 30 characters lives in its own heap block (31 bytes, rounded to 32).
        double memory = static_cast<double>(list.capacity() * sizeof(record)) / rows + 32.0;
        report(state, {t0, t1, t2, t3, t4}, memory, static_cast<double>(bytes.size()) / rows);
    }
}
// Each contender in alternating turns; each keeps its best.
void registerTurns(int turns)
{
    for (int turn = 0; turn < turns; ++turn) {
        benchmark::RegisterBenchmark("BM_ZarvoList", BM_ZarvoList)->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark("BM_VectorOfTuples", BM_VectorOfTuples)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

double counter(const benchmark::UserCounters& all, const char* name)
{
    auto it = all.find(name);
    return it == all.end() ? 0.0 : it->second.value;
}

// The per-row counters of both, side by side, with the ratio of each.
void printCounters(const bench::keepingReporter& reporter)
{
    const auto* ours = reporter.find("BM_ZarvoList");
    const auto* theirs = reporter.find("BM_VectorOfTuples");
    if (!ours || !theirs)
        return;
    std::printf("%-12s %12s %12s %8s\n", "per row", "list", "vector", "ratio");
    for (const char* k : {"build_ns", "read_ns", "write_ns", "readback_ns", "mem_B", "stored_B"}) {
        double a = counter(ours->counters, k), b = counter(theirs->counters, k);
        std::printf("%-12s %12.1f %12.1f %8.2f\n", k, a, b, b > 0 ? a / b : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bench::keepingReporter reporter;
    registerTurns(3);
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    printCounters(reporter);
    return 0;
}
