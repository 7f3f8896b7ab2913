// A list of 1M rows of (integer, 30-character text, number): build it, read
// every cell, serialise it and read it back; beside a std::vector of
// std::tuple doing the same in the same run. Prints the time per row of each
// step and the bytes per row held in memory and serialised, and the ratios.
// The list's cells are read in place through row views (read_ns) and as values
// through getColVal (read_value_ns; beside the vector's own read again).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "app/startup.h"
#include "bench/common.h"
#include "rows/cellview.h"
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

// The time per row of each step and the sizes per row.
struct perRow {
    double build, read, readValue, write, readback, memory, stored;
};

void report(benchmark::State& state, const perRow& r)
{
    state.counters["build_ns"] = r.build;
    state.counters["read_ns"] = r.read;
    state.counters["read_value_ns"] = r.readValue;
    state.counters["write_ns"] = r.write;
    state.counters["readback_ns"] = r.readback;
    state.counters["mem_B"] = r.memory;
    state.counters["stored_B"] = r.stored;
}

// A read over every row, in ns per row, run twice keeping the faster pass: on some virtual
// machines the first touch of memory that a reallocation has just moved costs more than reading
// it (a plain sweep of the list's row bytes takes tens of times longer the first time), which says
// nothing about reading cells.
template <class F>
double bestOfTwo(F&& pass)
{
    double best = 1e300;
    for (int k = 0; k < 2; ++k) {
        auto from = clock_type::now();
        pass();
        best = std::min(best, nsPerRow(from, clock_type::now()));
    }
    return best;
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
        perRow r{};
        r.build = nsPerRow(t0, t1);
        r.read = bestOfTwo([&] {
            std::int64_t sum = 0;
            double total = 0;
            LSTrowView view;
            LSTcell a, b, c;
            for (std::int32_t row = 1; row <= rows; ++row) {
                if (!(row == 1 ? view.open(list, row) : view.moveTo(row)) || !view.cell(1, a) || !view.cell(2, b) ||
                    !view.cell(3, c) || a.kind != LSTcellKind::integer || b.kind != LSTcellKind::text ||
                    c.kind != LSTcellKind::number) {
                    state.SkipWithError("a row view declined a cell");
                    break;
                }
                sum += a.integer + b.length + b.text[b.length - 1];
                total += c.number;
            }
            benchmark::DoNotOptimize(sum);
            benchmark::DoNotOptimize(total);
        });
        r.readValue = bestOfTwo([&] {
            std::int64_t sum = 0;
            double total = 0;
            for (std::int32_t row = 1; row <= rows; ++row) {
                list.getColVal(row, 1, fftInteger, 0, v);
                sum += v.getLong();
                list.getColVal(row, 2, fftChar, 0, v);
                const unsigned char* data;
                std::int32_t n;
                int encoding;
                v.getCharPtr(data, n, encoding);
                sum += n + data[n - 1];
                list.getColVal(row, 3, fftNumber, 24, v);
                total += v.getNum();
            }
            benchmark::DoNotOptimize(sum);
            benchmark::DoNotOptimize(total);
        });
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
        r.write = nsPerRow(t2, t3);
        r.readback = nsPerRow(t3, t4);
        r.memory = (static_cast<double>(list.usedBytes()) + 4.0 * (rows + 1)) / rows;
        r.stored = static_cast<double>(bytes.size()) / rows;
        report(state, r);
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
        perRow pr{};
        pr.build = nsPerRow(t0, t1);
        pr.read = pr.readValue = bestOfTwo([&] {
            std::int64_t sum = 0;
            double total = 0;
            for (const record& r : list) {
                sum += std::get<0>(r);
                sum += static_cast<std::int64_t>(std::get<1>(r).size()) + std::get<1>(r).back();
                total += std::get<2>(r);
            }
            benchmark::DoNotOptimize(sum);
            benchmark::DoNotOptimize(total);
        });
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
        pr.write = nsPerRow(t2, t3);
        pr.readback = nsPerRow(t3, t4);
        pr.memory = static_cast<double>(list.capacity() * sizeof(record)) / rows + 32.0;
        pr.stored = static_cast<double>(bytes.size()) / rows;
        report(state, pr);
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
    for (const char* k : {"build_ns", "read_ns", "read_value_ns", "write_ns", "readback_ns", "mem_B", "stored_B"}) {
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
