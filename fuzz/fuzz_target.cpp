/*
 * Collects fuzz targets as their static constructors run, and keeps the latest refusal's reason
 * for a replay to print.
 */
#include "fuzz/fuzz_target.h"

namespace abismo_fuzz {
namespace {
// Built on first use, because static constructors in different files run in no fixed order.
std::vector<const FuzzTarget*>& Registry() {
    static std::vector<const FuzzTarget*> targets;
    return targets;
}
std::string& Why() {
    static std::string why;
    return why;
}
}  // namespace

Outcome Refused(const std::string& why) {
    Why() = why;
    return Outcome::Refused;
}
const std::string& LastRefusal() {
    return Why();
}

FuzzTarget::FuzzTarget(const char* targetName, Entry targetEntry)
    : name(targetName), entry(targetEntry) {
    // Stores the address, not a copy, so a target must outlive every lookup.
    Registry().push_back(this);
}

const std::vector<const FuzzTarget*>& FuzzTarget::All() {
    return Registry();
}

const FuzzTarget* FuzzTarget::Find(const std::string& name) {
    for (const FuzzTarget* t : Registry())
        if (name == t->name) return t;
    return nullptr;
}

}  // namespace abismo_fuzz
