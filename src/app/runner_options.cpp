#include "app/runner_options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace app {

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
            std::string v;
            if (!value(v)) return false;
            try {
                size_t used = 0;
                long long n = std::stoll(v, &used);
                if (used != v.size() || n < 0) throw 0;
                dst = static_cast<std::remove_reference_t<decltype(*&dst)>>(n);
            } catch (...) {
                error = std::string(a) + ": '" + v + "' is not a non-negative number";
                return false;
            }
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
            char* end = nullptr;
            float f = std::strtof(v.c_str(), &end);
            if (end == v.c_str() || *end || !(f > 0 && f <= 1)) {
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
            char tail = 0;
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 160 || h < 120 ||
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
