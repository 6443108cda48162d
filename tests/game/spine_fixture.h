// spine_fixture.h — a small game scene built in code: a floor, the player rig (head first, view
// ray in the head), the spawn point, the managers, the prompt and days labels, the pause canvas
// and a wake-up cutscene.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_manager.h"
#include "game/player_manager.h"
#include "interaction/i_interactable.h"
#include "interaction/interactions_manager.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/player/camera_look.h"
#include "platform/player/first_person_controller.h"
#include "platform/sensors/ray_sensor.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"

namespace test {

// A usable object that records what the loop asks of it.
class Probe : public engine::Component, public Interfaces::IInteractable {
public:
    std::string prompt = "Probe";
    // When false, ShowText leaves the label's colour as it was, so a test can see a colour that
    // something else put there.
    bool setsColour = true;
    engine::Color colour = engine::Color::White();
    // Not owned, and null turns recording off. Probes that share one journal write to it in call
    // order, so a test can check the sequence across several objects.
    std::vector<std::string>* journal = nullptr;
    bool highlighted = false;
    int uses = 0;

    void Interact() override {
        ++uses;
        Note("use");
    }
    // The flag keeps just the latest state, while the journal also shows repeated or reordered
    // calls.
    void Highlight(bool state) override {
        highlighted = state;
        Note(state ? "highlight on" : "highlight off");
    }
    void ShowText(engine::Label& text) override {
        text.SetText(prompt);
        if (setsColour) text.SetColor(colour);
    }

private:
    // Entries are the object's name, a colon and the event, for example "Panel: highlight on" for
    // a probe named "Panel".
    void Note(const std::string& what) {
        if (journal) journal->push_back(gameObject().name() + ": " + what);
    }
};

// The references are bound by the member initialisers in declaration order, so world must stay
// first and each parent must come before its children, as player does before head. The constructor
// body runs once these objects exist and then gives them their components.
struct Spine {
    engine::testing::HeadlessWorld world;
    engine::GameObject& floor = world.SpawnObject("Floor");
    engine::GameObject& player = world.SpawnObject("Player");
    engine::GameObject& head = world.SpawnObject("Head", &player.transform());
    engine::GameObject& spawn = world.SpawnObject("Spawn Point");
    engine::GameObject& ui = world.SpawnObject("HUD");
    engine::Label& prompt =
        world.AddTo<engine::Label>(world.SpawnObject("Prompt", &ui.transform()));
    engine::Label& days = world.AddTo<engine::Label>(world.SpawnObject("Days", &ui.transform()));
    engine::GameObject& pauseObject = world.SpawnObject("Pause");
    engine::Canvas& pauseCanvas = world.AddTo<engine::Canvas>(pauseObject);
    engine::CutscenePlayer& wakeUp = world.Spawn<engine::CutscenePlayer>(
        "Wake Up", [](engine::CutscenePlayer& c) { c.timeline.duration = 4; });
    engine::GameObject& managers = world.SpawnObject("Game");
    PlayerManager* pm = nullptr;
    GameManager* gm = nullptr;
    InteractionsManager* im = nullptr;
    std::vector<std::string> journal;

    // The scene is not started here. Tests and derived fixtures first add their own objects, then
    // call world.StartScene() themselves.
    explicit Spine(bool instantStart = false) {
        floor.SetLayer(20);
        // Centred at -0.1 with a thickness of 0.2, the floor has its top at y = 0, which the
        // heights below rely on.
        floor.transform().SetLocalPosition({0, -0.1f, 0});
        floor.transform().SetLocalScale({40, 0.2f, 40});
        world.AddTo<engine::BoxCollider>(floor);

        player.SetLayer(8);
        player.SetTag("Player");
        // Half the capsule's 1.8 height is 0.9, so the player starts with its feet exactly on the
        // floor.
        player.transform().SetLocalPosition({3, 0.9f, 3});
        world.AddTo<engine::Rigidbody>(player, [](engine::Rigidbody& rb) { rb.mass = 70; });
        world.AddTo<engine::CapsuleCollider>(player, [](engine::CapsuleCollider& c) {
            c.radius = 0.3f;
            c.height = 1.8f;
        });
        world.AddTo<engine::FirstPersonController>(player);
        world.AddTo<engine::CameraLook>(player);
        // The eye height in the world is 0.9 + 0.7 = 1.6. AddProbe repeats that number and the
        // player's x and z, so moving the head or the player means changing AddProbe too.
        head.transform().SetLocalPosition({0, 0.7f, 0});
        world.AddTo<engine::RaySensor>(head, [](engine::RaySensor& r) {
            r.length = 4;
            // These are bit masks: bit 10 is the layer AddProbe gives its objects, and the
            // blocking mask holds bit 0, which is layer 0. The floor on layer 20 is in neither
            // mask.
            r.detectedLayers = 1u << 10;
            r.blockingLayers = 1u;
        });

        // The spawn point differs from the player's start in both position and heading, so being
        // moved there can be told from staying put.
        spawn.transform().SetLocalPosition({-2, 0.9f, 1});
        spawn.transform().SetLocalEulerAngles({0, 135, 0});

        pauseCanvas.SetEnabled(false);
        pm = &world.AddTo<PlayerManager>(managers, [this](PlayerManager& p) {
            p.player = &player;
            p.playerSpawnPoint = &spawn;
        });
        // instantStart is captured by value, while the objects are reached through this, since
        // they are members of the fixture.
        gm = &world.AddTo<GameManager>(managers, [this, instantStart](GameManager& g) {
            g.pauseCanvas = &pauseCanvas;
            g.wakeUpCutscene = &wakeUp;
            g.daysRemainingText = &days;
            g.instantStart = instantStart;
        });
        im = &world.AddTo<InteractionsManager>(
            managers, [this](InteractionsManager& i) { i.interactText = &prompt; });
        world.scenes().buildList = {"scenes/main_menu.json", "scenes/intro.json"};
    }

    // A usable probe `distance` in front of where the head starts (the rig looks along -Z).
    Probe& AddProbe(const std::string& name, float distance) {
        engine::GameObject& go = world.SpawnObject(name);
        go.SetLayer(10);
        // The cube sits on the view ray. With distance 1 its centre is at (3, 1.6, 2), and its
        // near face is 0.85 from the head because it is 0.3 deep. The ray is 4 long, so a much
        // larger distance puts the probe out of reach.
        go.transform().SetLocalPosition({3, 1.6f, 3 - distance});
        go.transform().SetLocalScale({0.3f, 0.3f, 0.3f});
        world.AddTo<engine::BoxCollider>(go);
        // The name is copied into the setup lambda, and the journal is the fixture's own. Fixtures
        // that need another interactable in this place keep the object and destroy the Probe.
        return world.AddTo<Probe>(go, [this, name](Probe& p) {
            p.prompt = name;
            p.journal = &journal;
        });
    }

    // Dereferenced without a check, because the constructor always adds this component; a test
    // must not remove it before calling this.
    engine::FirstPersonController& controller() {
        return *player.GetComponent<engine::FirstPersonController>();
    }
    engine::CameraLook& look() { return *player.GetComponent<engine::CameraLook>(); }
};

}  // namespace test
