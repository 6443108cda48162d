// cutscene_system.h — advances every playing cutscene at frame step 10 and holds the screen fade
// (0 clear .. 1 black) the renderer draws over the view.
#pragma once

#include <vector>

#include "platform/core/facility.h"

namespace engine {

class CutscenePlayer;
class World;

class CutsceneSystem : public Facility {
public:
    explicit CutsceneSystem(World&) {}
    int Order() const override { return 100; }
    void Advance(float dt, float unscaledDt) override;

    float screenFade() const { return screenFade_; }
    void SetScreenFade(float alpha) { screenFade_ = alpha; }

    void Register(CutscenePlayer* player);
    void Unregister(CutscenePlayer* player);

private:
    std::vector<CutscenePlayer*> playing_;
    float screenFade_ = 0;
};

}  // namespace engine
