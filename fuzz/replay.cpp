// Replays a corpus without libFuzzer: every file of a folder (or every file named) goes through
// one target, as the fuzzer would hand it over. A fault aborts the process, so CTest sees it.
//
//   fuzz_replay <target> <folder or file>...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define ZVFUZZ_TARGET(name) extern "C" int ZVfuzz_##name(const std::uint8_t* data, std::size_t size);
#include "fuzztargets.inc"
#undef ZVFUZZ_TARGET

namespace {

struct target {
    const char* name;
    int (*run)(const std::uint8_t*, std::size_t);
};

const target targets[] = {
#define ZVFUZZ_TARGET(name) {#name, ZVfuzz_##name},
#include "fuzztargets.inc"
#undef ZVFUZZ_TARGET
};

std::vector<std::filesystem::path> filesOf(const char* argument)
{
    std::vector<std::filesystem::path> files;
    std::filesystem::path p(argument);
    if (std::filesystem::is_directory(p)) {
        for (const auto& entry : std::filesystem::directory_iterator(p))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(p);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    const target* chosen = nullptr;
    for (const target& t : targets)
        if (argc > 1 && std::strcmp(argv[1], t.name) == 0)
            chosen = &t;
    if (!chosen || argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <folder or file>...\ntargets:", argv[0]);
        for (const target& t : targets)
            std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        for (const auto& file : filesOf(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
                return 1;
            }
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The fuzzer hands over a block of exactly the input's size: so does the replay, so
            // that a read past the end is seen.
            std::uint8_t* copy = new std::uint8_t[bytes.size()];
            std::copy(bytes.begin(), bytes.end(), copy);
            chosen->run(copy, bytes.size());
            delete[] copy;
            ++count;
        }
    }
    std::printf("%s: %d inputs replayed\n", chosen->name, count);
    return count > 0 ? 0 : 1;
}
