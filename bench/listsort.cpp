// Sorting a list by one numeric and one text key, beside std::stable_sort over the same data
// held in a std::vector with the same comparison, in the same run. Three cases: 10000 rows
// (their keys fit the sort's key block), 1M rows (the keys take a larger block) and 1M rows whose
// text column sorts in national order (std::stable_sort comparing the texts by national rank).
// Prints the time ratios, and each as "ratio NAME VALUE".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "bench/common.h"
#include "core/locale.h"
#include "rows/keydesc.h"
#include "rows/listsort.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

struct dataset {
    std::vector<std::pair<std::int32_t, std::string>> rows;
    qlist* list = nullptr;
};

// The letters of the texts: plain ones, and for national order also capitals and accented ones
// (internal character set), whose ranks differ from their codes.
const std::string plainLetters = "abcdefghijklmnopqrstuvwxyz";
const std::string nationalLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\xE0\xE1\xE4\xE7\xE8\xE9\xF1\xF6\xFC";

// Numbers 0..999 (many equal, so the text decides often) and 20-character texts.
dataset& data(std::int32_t n, bool national = false)
{
    static std::vector<std::pair<std::int64_t, dataset>> made;
    const std::int64_t id = std::int64_t{n} * 2 + (national ? 1 : 0);
    for (auto& m : made)
        if (m.first == id)
            return m.second;
    made.emplace_back(id, dataset{});
    dataset& d = made.back().second;
    std::mt19937 g(static_cast<unsigned>(n));
    auto* l = new qlist(LSTstandard);
    int error = 0;
    recdef* def = RECDEFinit(error);
    RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*def, 2, fftdesc{fftChar, static_cast<std::int16_t>(national ? 1 : 0), 20});
    l->setRecordDefinition(def, true, false);
    const std::string& letters = national ? nationalLetters : plainLetters;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t key = static_cast<std::int32_t>(g() % 1000);
        std::string t(20, ' ');
        for (char& c : t)
            c = letters[g() % letters.size()];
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
    dataset& d = data(static_cast<std::int32_t>(state.range(0)), state.range(1) != 0);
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
    const bool national = state.range(1) != 0;
    dataset& d = data(static_cast<std::int32_t>(state.range(0)), national);
    using row = std::pair<std::int32_t, std::string>;
    for (auto _ : state) {
        state.PauseTiming();
        auto work = d.rows;
        state.ResumeTiming();
        if (national)
            std::stable_sort(work.begin(), work.end(), [](const row& a, const row& b) {
                if (a.first != b.first)
                    return a.first < b.first;
                return LOCcompareBytes(a.second.data(), static_cast<std::int32_t>(a.second.size()), b.second.data(),
                                       static_cast<std::int32_t>(b.second.size())) < 0;
            });
        else
            std::stable_sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
}

void registerTurns(int turns)
{
    for (int turn = 0; turn < turns; ++turn) {
        benchmark::RegisterBenchmark("BM_Sort10k_list", BM_Sort_list)->Args({10000, 0})->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Sort10k_std", BM_Sort_std)->Args({10000, 0})->Unit(benchmark::kMillisecond);
        for (int national : {0, 1}) {
            benchmark::RegisterBenchmark(national ? "BM_Sort1MNational_list" : "BM_Sort1M_list", BM_Sort_list)
                ->Args({1000000, national})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark(national ? "BM_Sort1MNational_std" : "BM_Sort1M_std", BM_Sort_std)
                ->Args({1000000, national})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    APPregisterLayers();
    bench::keepingReporter reporter;
    registerTurns(3);
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    bench::printRatios(
        reporter, "list sort / std::stable_sort time ratio (below 1: the list faster)",
        {{"10000 rows (key block)", "BM_Sort10k_list", "BM_Sort10k_std", "sort_10k"},
         {"1M rows (a larger block)", "BM_Sort1M_list", "BM_Sort1M_std", "sort_1m"},
         {"1M rows, national order", "BM_Sort1MNational_list", "BM_Sort1MNational_std", "sort_1m_national"}});
    return 0;
}
