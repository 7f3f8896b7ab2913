// Sorting a list by one numeric and one text key, beside std::stable_sort over the same data
// held in a std::vector, in the same run. Two sizes: 10000 rows (their keys fit the sort's key
// block) and 1M rows (beyond it: every comparison builds the keys of the rows it compares).
// Prints the time ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "bench/common.h"
#include "rows/keydesc.h"
#include "rows/listsort.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

struct dataset {
    std::vector<std::pair<std::int32_t, std::string>> rows;
    qlist* list = nullptr;
};

// Numbers 0..999 (many equal, so the text decides often) and 20-character texts.
dataset& data(std::int32_t n)
{
    static std::vector<std::pair<std::int32_t, dataset>> made;
    for (auto& m : made)
        if (m.first == n)
            return m.second;
    made.emplace_back(n, dataset{});
    dataset& d = made.back().second;
    std::mt19937 g(static_cast<unsigned>(n));
    auto* l = new qlist(LSTstandard);
    int error = 0;
    recdef* def = RECDEFinit(error);
    RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 20});
    l->setRecordDefinition(def, true, false);
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t key = static_cast<std::int32_t>(g() % 1000);
        std::string t(20, ' ');
        for (char& c : t)
            c = static_cast<char>('a' + g() % 26);
        d.rows.emplace_back(key, t);
        std::int32_t row = 0;
        l->addRow(&row);
        fldvalbuf v;
        v.setLong(key);
        l->putColVal(row, 1, v);
        v.setCharData(STRtagInternal, t.data(), 20, 0);
        l->putColVal(row, 2, v);
    }
    d.list = l;
    return d;
}

void BM_Sort_list(benchmark::State& state)
{
    dataset& d = data(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        qlist work;
        work.copyFrom(*d.list);
        DMkeyDesc key;
        const int columns[2] = {1, 2};
        key.fromSortColumns(work, 2, columns, nullptr, nullptr);
        state.ResumeTiming();
        work.sort(key, false);
        state.PauseTiming();
        state.counters["with_keys"] = LSTlastSortStats().withKeys ? 1 : 0;
        work.clearAllRows();
        state.ResumeTiming();
    }
}

void BM_Sort_std(benchmark::State& state)
{
    dataset& d = data(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto work = d.rows;
        state.ResumeTiming();
        std::stable_sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
}

void registerTurns(int turns)
{
    for (int turn = 0; turn < turns; ++turn) {
        benchmark::RegisterBenchmark("BM_Sort10k_list", BM_Sort_list)->Arg(10000)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Sort10k_std", BM_Sort_std)->Arg(10000)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Sort1M_list", BM_Sort_list)
            ->Arg(1000000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_Sort1M_std", BM_Sort_std)
            ->Arg(1000000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    APPregisterLayers();
    bench::keepingReporter reporter;
    registerTurns(2);
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    bench::printRatios(reporter, "list sort / std::stable_sort time ratio (below 1: the list faster)",
                       {{"10000 rows (key block)", "BM_Sort10k_list", "BM_Sort10k_std"},
                        {"1M rows (keys per comparison)", "BM_Sort1M_list", "BM_Sort1M_std"}});
    return 0;
}
