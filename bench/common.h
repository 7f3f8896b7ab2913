// bench/common: what every side-by-side benchmark shares. A console reporter
// that also keeps each benchmark's best timed run by function name (the name
// without arguments or iteration counts), so main can print how ours compares
// with the peer once the table is shown; and the run itself. A benchmark
// registered for several turns, alternating with its peer, keeps its best turn:
// a busy machine then slows both alike.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace bench {

class keepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                // A benchmark registered for several turns keeps its best one.
                auto it = runs_.find(r.run_name.function_name);
                if (it == runs_.end() || r.GetAdjustedRealTime() < it->second.GetAdjustedRealTime())
                    runs_[r.run_name.function_name] = r;
            }
    }

    // The kept run of a benchmark, or null when it did not run or failed.
    const Run* find(const std::string& name) const
    {
        auto it = runs_.find(name);
        return it == runs_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Run> runs_;
};

// One line of a ratio table: our benchmark's time over the peer's. A line with a name is also
// printed as "ratio NAME VALUE" after the table, for scripts that read the goals.
struct ratioLine {
    const char* label;
    const char* ours;
    const char* theirs;
    const char* name = nullptr;
};

// Prints the title, then "label ratio" for each pair that both ran, then the named lines.
inline void printRatios(const keepingReporter& rep, const char* title, std::initializer_list<ratioLine> lines)
{
    int width = 0;
    for (const ratioLine& l : lines)
        width = std::max(width, static_cast<int>(std::string(l.label).size()));
    std::printf("\n%s\n", title);
    for (const ratioLine& l : lines) {
        const auto* a = rep.find(l.ours);
        const auto* b = rep.find(l.theirs);
        if (a && b && b->GetAdjustedRealTime() > 0)
            std::printf("  %-*s %.2f\n", width, l.label, a->GetAdjustedRealTime() / b->GetAdjustedRealTime());
    }
    for (const ratioLine& l : lines) {
        const auto* a = rep.find(l.ours);
        const auto* b = rep.find(l.theirs);
        if (l.name && a && b && b->GetAdjustedRealTime() > 0)
            std::printf("ratio %s %.2f\n", l.name, a->GetAdjustedRealTime() / b->GetAdjustedRealTime());
    }
}

// Reads the benchmark flags and runs what they select through rep. False
// when an argument was not understood (nothing has run then).
inline bool runBenchmarks(int argc, char** argv, keepingReporter& rep)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    return true;
}

// One figure timed by hand on both sides, in milliseconds.
struct figureLine {
    const char* label;
    const char* name;
    double ours, theirs;
};

// Prints a table of figures (ours, the peer's, their ratio), then "ratio NAME VALUE" for each.
inline void printFigures(const char* title, std::initializer_list<figureLine> lines)
{
    std::printf("%-44s %12s %12s %8s\n", title, "zarvo", "peer", "ratio");
    for (const figureLine& l : lines)
        std::printf("%-44s %12.1f %12.1f %8.2f\n", l.label, l.ours, l.theirs, l.ours / l.theirs);
    for (const figureLine& l : lines)
        std::printf("ratio %s %.2f\n", l.name, l.ours / l.theirs);
}

}  // namespace bench
