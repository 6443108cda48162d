// facility.h — an engine service with hooks into the frame loop (physics, sensors, audio,
// cutscenes, ...). A world creates each facility on first use; hooks run in Order().
#pragma once

namespace engine {

class World;

class Facility {
public:
    virtual ~Facility() = default;
    virtual int Order() const { return 0; }
    // Step 2, once the input is polled: the UI takes the keys its buttons answer to.
    virtual void AfterInput() {}
    // Step 5: one fixed step of `dt` scaled seconds (not called at time scale 0).
    virtual void FixedStep(float dt) {}
    // Step 5, after the fixed steps of this frame: sensors pulse here.
    virtual void AfterPhysics() {}
    // Step 10: advance by the frame's scaled and unscaled time.
    virtual void Advance(float dt, float unscaledDt) {}
    // Before the objects of a scene are destroyed by a load.
    virtual void BeforeSceneUnload() {}
    // Step 13, once the frame is over.
    virtual void EndFrame() {}
    // While an activity covers the app (World::Cover) only facilities that serve it, or that must
    // keep the device fed, get their Advance (at a game time of 0); the others are held.
    virtual bool RunsWhileCovered() const { return false; }
    // At the start of the first frame held by a cover (true) and of the first one after it (false).
    virtual void OnAppCovered(bool covered) {}
};

}  // namespace engine
