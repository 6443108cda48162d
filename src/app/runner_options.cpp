#include "app/runner_options.h"

#include <limits>
#include <string_view>
#include <type_traits>

#include "platform/core/number_text.h"

namespace app {
namespace {
// The whole word must be the number, in the range of the type it lands in: "12x", "+3", " 4" and
// a value that would wrap ("--scene 4294967296" as scene 0) are typos, not numbers.
template <class T>
bool ParseWhole(std::string_view word, T& out) {
    return engine::ParseNumber(word, out);
}
}  // namespace

const char* RunnerUsage() {
    return "usage: abismo [--headless] [--scene N | --scene-file PATH] [--frames K] [--seed S]\n"
           "              [--trace [FILE]] [--script FILE] [--screenshot FILE.png]\n"
           "              [--record FILE.wav] [--assets DIR] [--touch]\n"
           "              [--render-scale S] [--window WxH] [--autoplay [reckless]]\n";
}

bool ParseRunnerOptions(int argc, char** argv, RunnerOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            dst = argv[++i];
            return true;
        };
        auto number = [&](auto& dst) {
            using T = std::remove_reference_t<decltype(dst)>;
            std::string v;
            if (!value(v)) return false;
            T n{};
            bool ok = ParseWhole(v, n);
            if constexpr (std::is_signed_v<T>) ok = ok && n >= 0;
            if (!ok) {
                error = std::string(a) + ": '" + v + "' is not a whole number from 0 to " +
                        std::to_string(std::numeric_limits<T>::max());
                return false;
            }
            dst = n;
            return true;
        };
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--scene") {
            int n = 0;
            if (!number(n)) return false;
            out.scene = n;
        } else if (a == "--scene-file") {
            if (!value(out.sceneFile)) return false;
        } else if (a == "--frames") {
            uint64_t n = 0;
            if (!number(n)) return false;
            out.frames = n;
        } else if (a == "--seed") {
            if (!number(out.seed)) return false;
        } else if (a == "--trace") {
            out.trace = true;
            if (i + 1 < argc && argv[i + 1][0] != '-') out.traceFile = argv[++i];
        } else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--record") {
            if (!value(out.record)) return false;
        } else if (a == "--assets") {
            if (!value(out.assetsDir)) return false;
        } else if (a == "--render-scale") {
            std::string v;
            if (!value(v)) return false;
            float f = 0;
            if (!ParseWhole(v, f) || !(f > 0 && f <= 1)) {
                error = "--render-scale: '" + v + "' is not a number in (0, 1]";
                return false;
            }
            out.renderScale = f;
        } else if (a == "--autoplay") {
            out.autoplay = true;
            if (i + 1 < argc && std::string_view(argv[i + 1]) == "reckless") {
                out.reckless = true;
                ++i;
            }
        } else if (a == "--window") {
            std::string v;
            if (!value(v)) return false;
            int w = 0, h = 0;
            const size_t x = v.find('x');
            if (x == std::string::npos || !ParseWhole(std::string_view(v).substr(0, x), w) ||
                !ParseWhole(std::string_view(v).substr(x + 1), h) || w < 160 || h < 120 ||
                w > 8192 || h > 8192) {
                error = "--window: '" + v + "' is not a size like 844x390";
                return false;
            }
            out.windowWidth = w;
            out.windowHeight = h;
        } else if (a == "--touch") {
            out.touch = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else {
            error = "unknown option '" + std::string(a) + "'";
            return false;
        }
    }
    if (out.scene && !out.sceneFile.empty()) {
        error = "--scene and --scene-file exclude each other";
        return false;
    }
    return true;
}

}  // namespace app
