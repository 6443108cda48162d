// An input script (--script), parsed as the runner parses it and fed to a world frame by frame:
// every command reaches the input queue or the UI at its frame.
#include "fuzz/fuzz_target.h"
#include "platform/script/input_script.h"
#include "platform/testing/headless_world.h"

ABISMO_FUZZ_TARGET(input_script) {
    engine::InputScript script;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!script.Parse(text, "fuzz.txt", error)) return abismo_fuzz::Refused(error);
    engine::testing::HeadlessWorld world;
    world.StartScene();
    // Frames may lie far apart: each frame that has a command is fed and run, the others skipped.
    for (const engine::InputScript::Command& c : script.commands()) {
        if (world.quitRequested()) break;
        script.Feed(world, c.frame);
        world.StepFrame();
    }
    return abismo_fuzz::kLoaded;
}
