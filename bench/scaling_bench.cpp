// scaling_bench — how the game scene's frame grows with what it holds. From assets/scenes/game.json
// it makes, for each kind of thing below, scenes with none of them, and with 1, 10 and 100 times as
// many as the game has (the other kinds as in the game):
//   enemies       root objects with an EnemyAi (Morvane), copies a step apart around the original
//   noise_makers  objects with a NoiseMaker
//   lamps         the fittings under "Lamps" (light, flicker, hum)
//   rotators      objects with a RotateObject or an ObjectRotate
// and prints, per kind and factor, the headless frame's cost and the cost per instance:
//   <kind>_<f>x_ms_per_frame: X
//   <kind>_<f>x_us_per_instance: X   (frame at f times less frame with none, over the instances)
//   per_instance_ratio_100x_<kind>: X  (per instance at 100 times over per instance at 1 time;
//                                      1 is linear, the goal for enemies is 1.5 at most)
//
// Method: the five worlds of a kind are loaded side by side and warmed up (2 s of game time), then
// run in turns of 6 frames (0.1 s, five physics steps) each, timed with the steady clock; each
// figure is the median of its world's turns. Interleaving the turns spreads any drift of the
// machine over every world alike. --rounds N sets the number of turns (60 by default),
// --kind K runs one kind only.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/scene_manager.h"
#include "platform/files/asset_root.h"
#include "platform/testing/headless_world.h"

namespace {

using nlohmann::json;

constexpr int kTurnFrames = 6;
constexpr int kWarmupFrames = 120;

struct Kind {
    const char* name;
    // Whether this object (with its subtree) is one instance; `parent` is null for roots.
    std::function<bool(const json& object, const json* parent)> is;
    float spacing;  // metres between copies
    double goal;    // for per_instance_ratio_100x, or 0 for none
};

bool HasComponent(const json& object, std::initializer_list<const char*> types) {
    if (!object.contains("components")) return false;
    for (const json& c : object["components"])
        for (const char* t : types)
            if (c.value("type", "") == t) return true;
    return false;
}

const Kind kKinds[] = {
    {"enemies", [](const json& o, const json* p) { return !p && HasComponent(o, {"EnemyAi"}); },
     0.8f, 1.5},
    {"noise_makers", [](const json& o, const json*) { return HasComponent(o, {"NoiseMaker"}); },
     0.05f, 0},
    {"lamps", [](const json&, const json* p) { return p && p->value("name", "") == "Lamps"; },
     0.05f, 0},
    {"rotators",
     [](const json& o, const json*) {
         return HasComponent(o, {"RotateObject", "ObjectRotate"});
     },
     0.05f, 0},
};

// Copies each instance of `kind` until there are `factor` times as many, beside the original in
// its parent's list; with factor 0 the instances stay, inactive, so whatever names them still
// finds them. Returns the number of instances in the scene.
void Rename(json& value, const std::string& from, const std::string& to) {
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s == from)
            value = to;
        else if (s.size() > from.size() && s.compare(0, from.size(), from) == 0 &&
                 s[from.size()] == '/')
            value = to + s.substr(from.size());
    } else if (value.is_structured()) {
        for (json& v : value) Rename(v, from, to);
    }
}

int Multiply(json& objects, const json* parent, const std::string& parentPath, const Kind& kind,
             int factor) {
    int count = 0;
    json out = json::array();
    for (json& o : objects) {
        if (kind.is(o, parent)) {
            ++count;
            if (factor == 0) {
                o["active"] = false;
                out.push_back(o);
                continue;
            }
            out.push_back(o);
            json position = o.value("position", json::array({0, 0, 0}));
            for (int i = 1; i < factor; ++i) {
                json copy = o;
                std::string name = o.value("name", "");
                copy["name"] = name + " " + std::to_string(i);
                // What the instance says of itself (its bindings' targets, its references) now
                // names the copy.
                Rename(copy, name, copy["name"]);
                if (!parentPath.empty())
                    Rename(copy, parentPath + "/" + name,
                           parentPath + "/" + copy["name"].get<std::string>());
                // A square around the original, a step apart.
                int side = 1;
                while (side * side < factor) ++side;
                float dx = static_cast<float>(i % side - side / 2) * kind.spacing;
                float dz = static_cast<float>(i / side - side / 2) * kind.spacing;
                copy["position"] = {position[0].get<float>() + dx, position[1].get<float>(),
                                    position[2].get<float>() + dz};
                out.push_back(std::move(copy));
            }
        } else {
            if (o.contains("children")) {
                std::string path = parentPath.empty() ? o.value("name", "")
                                                      : parentPath + "/" + o.value("name", "");
                count += Multiply(o["children"], &o, path, kind, factor);
            }
            out.push_back(o);
        }
    }
    objects = std::move(out);
    return count;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The game scene with `factor` times the kind, loaded headless and warmed up.
std::unique_ptr<engine::testing::HeadlessWorld> Load(const Kind& kind, const json& scene,
                                                     int factor, int& instances) {
    json copy = scene;
    int base = Multiply(copy["objects"], nullptr, "", kind, factor);
    instances = base * factor;
    if (base == 0) {
        std::fprintf(stderr, "scaling_bench: the game scene has no %s\n", kind.name);
        return nullptr;
    }
    std::string path = (std::filesystem::temp_directory_path() /
                        ("scaling_bench_" + std::to_string(getpid()) + "_" + kind.name + "_" +
                         std::to_string(factor) + ".json"))
                           .string();
    std::ofstream(path) << copy.dump();
    engine::WorldConfig config;
    config.headless = true;
    auto world = std::make_unique<engine::testing::HeadlessWorld>(config);
    std::string error;
    bool ok = engine::SceneManager::LoadSceneFileNow(*world, path, 2, error);
    std::filesystem::remove(path);
    if (!ok) {
        std::fprintf(stderr, "scaling_bench: %s at %dx: %s\n", kind.name, factor, error.c_str());
        return nullptr;
    }
    world->StepFrames(kWarmupFrames);
    return world;
}

struct Figures {
    int factor = 0;
    int instances = 0;
    double perFrame = 0;  // seconds or instructions
};

void Print(const Kind& kind, const std::vector<Figures>& figures, bool instructions) {
    double none = figures[0].perFrame;
    double unit = instructions ? 1 : 1e6;  // per instance: instructions or microseconds
    const char* name = instructions ? "instructions" : "us";
    if (instructions)
        std::printf("%s_none_instructions_per_frame: %.0f\n", kind.name, none);
    else
        std::printf("%s_none_ms_per_frame: %.4f\n", kind.name, none * 1e3);
    std::vector<double> perInstance;
    for (size_t i = 1; i < figures.size(); ++i) {
        const Figures& f = figures[i];
        double each = (f.perFrame - none) / f.instances;
        perInstance.push_back(each);
        if (instructions)
            std::printf("%s_%dx_instructions_per_frame: %.0f\n", kind.name, f.factor, f.perFrame);
        else
            std::printf("%s_%dx_ms_per_frame: %.4f\n", kind.name, f.factor, f.perFrame * 1e3);
        std::printf("%s_%dx_%s_per_instance: %.3f  (%d instances)\n", kind.name, f.factor, name,
                    each * unit, f.instances);
    }
    double ratio = perInstance.back() / perInstance.front();
    if (kind.goal > 0)
        std::printf("per_instance_ratio_100x_%s: %.2f  (goal: <= %.1f)\n", kind.name, ratio,
                    kind.goal);
    else
        std::printf("per_instance_ratio_100x_%s: %.2f\n", kind.name, ratio);
    std::fflush(stdout);
}

constexpr int kFactors[] = {0, 1, 10, 100};

bool MeasureTime(const Kind& kind, const json& scene, int rounds) {
    struct Run {
        Figures figures;
        std::unique_ptr<engine::testing::HeadlessWorld> world;
        std::vector<double> turns;  // seconds per frame
    };
    std::vector<Run> runs;
    for (int factor : kFactors) {
        Run r;
        r.figures.factor = factor;
        r.world = Load(kind, scene, factor, r.figures.instances);
        if (!r.world) return false;
        runs.push_back(std::move(r));
    }
    for (int round = 0; round < rounds; ++round)
        for (Run& r : runs) {
            auto start = std::chrono::steady_clock::now();
            r.world->StepFrames(kTurnFrames);
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            r.turns.push_back(took.count() / kTurnFrames);
        }
    std::vector<Figures> figures;
    for (Run& r : runs) {
        r.figures.perFrame = Median(r.turns);
        figures.push_back(r.figures);
    }
    Print(kind, figures, false);
    return true;
}

// Counted by callgrind (--toggle-collect names it): only these frames are measured.
__attribute__((noinline)) void CountedFrames(engine::testing::HeadlessWorld& world, int frames) {
    world.StepFrames(frames);
}

// In a child under callgrind: one world, counted over `frames` frames.
int CountChild(const Kind& kind, const json& scene, int factor, int frames) {
    int instances = 0;
    auto world = Load(kind, scene, factor, instances);
    if (!world) return 1;
    CountedFrames(*world, frames);
    std::printf("%d\n", instances);
    return 0;
}

bool MeasureInstructions(const Kind& kind, int frames) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = 0;
    struct Child {
        Figures figures;
        std::string out;
        FILE* pipe = nullptr;
    };
    std::vector<Child> children;
    // The four worlds of a kind are counted side by side, each in its own process.
    for (int factor : kFactors) {
        Child c;
        c.figures.factor = factor;
        c.out = (std::filesystem::temp_directory_path() /
                 ("scaling_bench_" + std::to_string(getpid()) + "_" + kind.name + "_" +
                  std::to_string(factor) + ".callgrind"))
                    .string();
        std::string command =
            "valgrind --tool=callgrind --collect-atstart=no "
            "'--toggle-collect=*CountedFrames*' --callgrind-out-file=" +
            c.out + " '" + self + "' --count " + kind.name + " " + std::to_string(factor) + " " +
            std::to_string(frames) + " 2>/dev/null";
        c.pipe = popen(command.c_str(), "r");
        if (!c.pipe) return false;
        children.push_back(std::move(c));
    }
    bool ok = true;
    std::vector<Figures> figures;
    for (Child& c : children) {
        char line[64] = {};
        if (!std::fgets(line, sizeof line, c.pipe)) ok = false;
        c.figures.instances = std::atoi(line);
        if (pclose(c.pipe) != 0) ok = false;
        std::ifstream in(c.out);
        std::string l;
        double total = -1;
        while (std::getline(in, l))
            if (l.rfind("totals:", 0) == 0 || l.rfind("summary:", 0) == 0)
                total = std::atof(l.c_str() + l.find(':') + 1);
        std::filesystem::remove(c.out);
        if (total < 0) ok = false;
        c.figures.perFrame = total / frames;
        figures.push_back(c.figures);
    }
    if (!ok) {
        std::fprintf(stderr, "scaling_bench: counting %s under callgrind failed\n", kind.name);
        return false;
    }
    Print(kind, figures, true);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 60;
    int frames = 60;
    std::string only;
    bool timed = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
            timed = true;
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--kind") && i + 1 < argc) {
            only = argv[++i];
        } else if (!std::strcmp(argv[i], "--time")) {
            timed = true;
        } else if (!std::strcmp(argv[i], "--count") && i + 3 < argc) {
            only = argv[++i];
            int factor = std::atoi(argv[++i]);
            frames = std::max(1, std::atoi(argv[++i]));
            timed = false;
            rounds = -factor - 1;  // marks the child
        } else {
            std::fprintf(stderr,
                         "usage: scaling_bench [--kind K] [--frames N] [--time] [--rounds N]\n");
            return 2;
        }
    }
    std::string assets = engine::AssetRoot::Find("");
    std::ifstream in(assets + "/scenes/game.json");
    std::stringstream text;
    text << in.rdbuf();
    json scene = json::parse(text.str(), nullptr, false, /*ignore_comments=*/true);
    if (scene.is_discarded() || !scene.contains("objects")) {
        std::fprintf(stderr, "scaling_bench: cannot read %s/scenes/game.json\n", assets.c_str());
        return 1;
    }
    if (rounds < 0) {  // a counting child
        for (const Kind& kind : kKinds)
            if (only == kind.name) return CountChild(kind, scene, -rounds - 1, frames);
        return 2;
    }
    if (!timed && std::system("valgrind --version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "scaling_bench: no valgrind, timing interleaved runs instead\n");
        timed = true;
    }
    std::printf("method: %s\n",
                timed ? "medians of interleaved timed runs" : "instructions counted by callgrind");
    bool ok = true;
    for (const Kind& kind : kKinds)
        if (only.empty() || only == kind.name)
            ok = (timed ? MeasureTime(kind, scene, rounds) : MeasureInstructions(kind, frames)) &&
                 ok;
    return ok ? 0 : 1;
}
