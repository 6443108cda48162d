// A structure-aware mutator for the targets whose inputs are JSON (scenes, templates, timelines):
// most mutations parse the input, change one value, key or subtree, and write it out again, so
// they reach the fields of components instead of stopping at the parser. The rest are
// libFuzzer's own byte mutations, which reach the parser's faults.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "nlohmann/json.hpp"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using json = nlohmann::json;

void Collect(json& node, std::vector<json*>& out) {
    out.push_back(&node);
    if (node.is_structured())
        for (json& child : node) Collect(child, out);
}

// Numbers at the edges of what the fields hold: floats, ints, unsigned, layers, times.
const double kNumbers[] = {0,
                           -0.0,
                           1,
                           -1,
                           0.5,
                           2,
                           31,
                           32,
                           3600,
                           3601,
                           1e6,
                           -1e6,
                           1e-45,
                           3.4028e38,
                           -3.4028e38,
                           1e39,
                           2147483647,
                           2147483648.0,
                           -2147483649.0,
                           4294967295.0,
                           4294967296.0,
                           1e19,
                           100000,
                           255};

json Interesting(std::mt19937& rng, const std::vector<json*>& nodes) {
    switch (rng() % 6) {
        case 0:
            return nullptr;
        case 1:
            return rng() % 2 == 0;
        case 2:
            return json::array();
        case 3:
            return json::object();
        case 4:
            return kNumbers[rng() % std::size(kNumbers)];
        default:
            return *nodes[rng() % nodes.size()];  // a copy of another part of the file
    }
}

bool MutateJson(json& doc, std::mt19937& rng) {
    std::vector<json*> nodes;
    Collect(doc, nodes);
    json& n = *nodes[rng() % nodes.size()];
    switch (rng() % 7) {
        case 0:  // another value of any kind
            n = Interesting(rng, nodes);
            return true;
        case 1:  // a number nudged or replaced
            if (!n.is_number()) return false;
            if (rng() % 2)
                n = kNumbers[rng() % std::size(kNumbers)];
            else
                n = n.get<double>() * (rng() % 2 ? -1.0 : 2.0) + static_cast<double>(rng() % 3);
            return true;
        case 2:  // a key dropped
            if (!n.is_object() || n.empty()) return false;
            n.erase(std::next(n.begin(), static_cast<long>(rng() % n.size())));
            return true;
        case 3:  // an element dropped or doubled
            if (!n.is_array() || n.empty()) return false;
            if (rng() % 2) {
                n.erase(n.begin() + static_cast<long>(rng() % n.size()));
            } else {
                json copy = n[rng() % n.size()];
                n.push_back(std::move(copy));
            }
            return true;
        case 4: {  // a key of another object, with its value
            const json* from = nodes[rng() % nodes.size()];
            if (!n.is_object() || !from->is_object() || from->empty()) return false;
            auto it = std::next(from->begin(), static_cast<long>(rng() % from->size()));
            json value = it.value();
            n[it.key()] = std::move(value);
            return true;
        }
        case 5: {  // a string of another place (a type, a field, an object path)
            const json* from = nodes[rng() % nodes.size()];
            if (!n.is_string() || !from->is_string()) return false;
            n = *from;
            return true;
        }
        default:  // a string cut short or doubled
            if (!n.is_string()) return false;
            {
                std::string s = n.get<std::string>();
                n = rng() % 2 ? s.substr(0, s.empty() ? 0 : rng() % s.size()) : s + s;
            }
            return true;
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    std::mt19937 rng(seed);
    if (rng() % 5 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    json doc;
    try {
        doc = json::parse(data, data + size, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::exception&) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    bool changed = false;
    for (int tries = 0; tries < 16 && !changed; ++tries) changed = MutateJson(doc, rng);
    if (!changed) return LLVMFuzzerMutate(data, size, maxSize);
    // An edit may cut a string inside a UTF-8 sequence: written with U+FFFD, not thrown.
    const std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}
