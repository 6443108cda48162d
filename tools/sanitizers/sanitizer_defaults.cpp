// The sanitizer runtimes' defaults for every executable of a sanitized build (ABISMO_SANITIZE).
// ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS in the environment still override them.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#define ABISMO_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

// Leaks are checked at exit; a global read before its own file has initialised it is a fault.
ABISMO_SANITIZER_HOOK const char* __asan_default_options() {
    return "detect_leaks=1:check_initialization_order=1";
}

// Leaks of the system's own libraries are suppressed in lsan.supp, each with its reason.
ABISMO_SANITIZER_HOOK const char* __lsan_default_options() {
    return "suppressions=" ABISMO_SOURCE_DIR "/tools/sanitizers/lsan.supp:print_suppressions=0";
}

// The whole stack of the undefined behaviour, not only the line.
ABISMO_SANITIZER_HOOK const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

// Mesa's DRI driver (swrast_dri.so under SDL's offscreen driver) keeps allocations in its own
// globals for good and is unloaded when SDL closes EGL. Unmapped, those allocations would read as
// leaks whose frames nothing can name. Mesa's drivers stay mapped to the end of the process
// instead: what they still hold counts as reachable, and a leak of their own is reported by name.
ABISMO_SANITIZER_HOOK int dlclose(void* handle) {
    using Close = int (*)(void*);
    static const auto close = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* library = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &library) == 0 && library != nullptr &&
        std::strstr(library->l_name, "/dri/") != nullptr &&
        std::strstr(library->l_name, "_dri.so") != nullptr)
        return 0;
    return close(handle);
}
