// The libFuzzer side of one target: its executable links this file and one *_fuzz.cpp.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const abismo_fuzz::FuzzTarget* target = [] {
        const auto& all = abismo_fuzz::FuzzTarget::All();
        if (all.size() != 1) {
            std::fprintf(stderr, "fuzz: %zu targets linked into one fuzzer; expected 1\n",
                         all.size());
            std::abort();
        }
        return all.front();
    }();
    target->entry({data, size});  // loaded or refused, both are fine
    return 0;
}
