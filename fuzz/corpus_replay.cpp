// abismo_corpus_replay — every fuzz target over every file of its corpus, without libFuzzer:
//   abismo_corpus_replay                       each target over fuzz/corpus/<target>/
//   abismo_corpus_replay TARGET [DIR|FILE]...  one target over the given folders or files
//   -v first: also says why each refused input was refused
// Prints per target how many inputs loaded and how many were refused. A refused input passes;
// a crash or a sanitizer report fails the run, and so does a target with no inputs at all.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace fs = std::filesystem;

namespace {

bool gVerbose = false;

std::vector<fs::path> Inputs(const std::vector<std::string>& places) {
    std::vector<fs::path> files;
    for (const std::string& p : places) {
        if (fs::is_directory(p)) {
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (fs::is_regular_file(p)) {
            files.emplace_back(p);
        } else {
            std::fprintf(stderr, "corpus: %s: no such file or folder\n", p.c_str());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool Replay(const abismo_fuzz::FuzzTarget& target, const std::vector<std::string>& places) {
    const std::vector<fs::path> files = Inputs(places);
    int loaded = 0, refused = 0;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "corpus: %s: cannot read\n", f.c_str());
            return false;
        }
        // Named first, so whatever takes the process down is seen with the input that did it.
        std::fprintf(stderr, "corpus: %s: %s\n", target.name, f.c_str());
        if (target.entry(bytes) == abismo_fuzz::kLoaded) {
            ++loaded;
        } else {
            ++refused;
            if (gVerbose)
                std::printf("refused %s: %.300s\n", f.filename().c_str(),
                            abismo_fuzz::LastRefusal().c_str());
        }
    }
    std::printf("%s: %zu inputs, %d loaded, %d refused\n", target.name, files.size(), loaded,
                refused);
    std::fflush(stdout);
    if (files.empty()) std::fprintf(stderr, "corpus: %s: no inputs\n", target.name);
    return !files.empty();
}

}  // namespace

int main(int argc, char** argv) {
    const auto& all = abismo_fuzz::FuzzTarget::All();
    if (argc >= 2 && std::string(argv[1]) == "-v") {
        gVerbose = true;
        --argc;
        ++argv;
    }
    if (argc >= 2) {
        const abismo_fuzz::FuzzTarget* target = abismo_fuzz::FuzzTarget::Find(argv[1]);
        if (!target) {
            std::fprintf(stderr, "corpus: no target '%s'; the targets are:", argv[1]);
            for (const auto* t : all) std::fprintf(stderr, " %s", t->name);
            std::fprintf(stderr, "\n");
            return 1;
        }
        std::vector<std::string> places(argv + 2, argv + argc);
        if (places.empty())
            places.push_back(std::string(ABISMO_SOURCE_DIR) + "/fuzz/corpus/" + target->name);
        return Replay(*target, places) ? 0 : 1;
    }
    bool ok = true;
    for (const auto* t : all)
        ok = Replay(*t, {std::string(ABISMO_SOURCE_DIR) + "/fuzz/corpus/" + t->name}) && ok;
    return ok ? 0 : 1;
}
