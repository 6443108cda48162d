#include "bot/autoplay.h"

#include <algorithm>

#include "enemy/enemy_ai.h"
#include "game/game_manager.h"
#include "game/player_manager.h"
#include "interaction/interactions_manager.h"
#include "interaction/item.h"
#include "interaction/keycard_panel.h"
#include "interaction/layers.h"
#include "interaction/notes_manager.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/world.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_system.h"
#include "puzzles/action_button.h"
#include "puzzles/dialer.h"
#include "puzzles/sentence_machine.h"
#include "puzzles/word_button.h"
#include "puzzles/word_dialer.h"

namespace bot {
namespace {
constexpr int kMenuScene = 0;
constexpr int kIntroScene = 1;
constexpr int kGameScene = 2;
constexpr uint64_t kTapCooldown = 30;
constexpr uint64_t kCalmFrames = 150;   // no sign of Morvane for this long ends a flight
constexpr uint64_t kRefugeFrames = 45;  // how often the refuge is chosen again
constexpr uint64_t kMaxWaitFrames =
    3600;  // a minute of waiting for Morvane to pass, then go anyway
constexpr uint64_t kJudgeFrames = 10;
// Seconds the bot stands at each kind of errand.
constexpr float kPickUpSeconds = 1.5f, kDialerSeconds = 7, kMachineSeconds = 5;

// Where to look to use an object: the middle of its first collider.
engine::Vector3 AimPoint(const engine::GameObject& object) {
    if (auto* c = object.GetComponent<engine::Collider>())
        return c->transform().TransformPoint(c->center);
    return object.transform().position();
}

template <class T>
T* Find(engine::World& world) {
    return world.FindFirstObjectByType<T>();
}

Item* ItemNamed(engine::World& world, const std::string& name, const Item* except) {
    for (Item* item : world.FindObjectsByType<Item>())
        if (item->itemName == name && item != except) return item;
    return nullptr;
}

bool IsPrefix(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}
}  // namespace

void Autoplay::Reach(const std::string& what) {
    milestones_.push_back({frame_, what});
    if (onMilestone) onMilestone(milestones_.back());
}

void Autoplay::Tick(engine::World& world, uint64_t frame) {
    frame_ = frame;
    if (done_) return;
    int scene = world.scenes().activeIndex;
    if (scene != lastScene_) {
        lastScene_ = scene;
        body_.Detach();
        if (scene == kMenuScene) {
            if (inGame_ && (escaped_ || gameOver_)) {
                done_ = true;
                Reach("back at the main menu");
                return;
            }
            Reach("main menu");
        } else if (scene == kIntroScene) {
            Reach("intro");
        } else if (scene == kGameScene) {
            inGame_ = true;
            hadControl_ = captured_ = finale_ = fleeing_ = sentenceSolved_ = false;
            doorStart_.reset();
            step_.clear();
            threat_.Attach(world);
            Reach("in the building");
        }
    }
    if (CoveredByAd(world)) {
        // A full-screen ad: closed as a player closes one, with its close button where it shows
        // one, otherwise with the back key.
        if (TapButton(world, "", "Close Button")) return;
        if (frame_ - lastEscape_ > 60) {
            world.input().QueuePress(engine::KeyCode::Escape);
            lastEscape_ = frame_;
        }
        return;
    }
    if (scene == kMenuScene)
        TickMenu(world);
    else if (scene == kIntroScene)
        TickIntro(world);
    else if (scene == kGameScene)
        TickGame(world);
}

bool Autoplay::CoveredByAd(engine::World& world) const {
    auto* network = world.FindFacility<engine::SimulatedAdNetwork>();
    return network && network->shownAd().has_value();
}

bool Autoplay::TapButton(engine::World& world, const std::string& text,
                         const std::string& objectName) {
    if (frame_ - lastTap_ < kTapCooldown) return false;
    auto& ui = world.GetFacility<engine::UISystem>();
    for (engine::Button* button : world.FindObjectsByType<engine::Button>()) {
        if (!button->visible() || !button->interactable) continue;
        if (!objectName.empty() && button->gameObject().name() != objectName) continue;
        auto* label = button->gameObject().GetComponentInChildren<engine::Label>();
        if (!text.empty() && (!label || label->text != text)) continue;
        engine::Rect r = button->ScreenRect(ui.screenSize());
        ui.Tap({r.x + r.width / 2, r.y + r.height / 2});
        lastTap_ = frame_;
        return true;
    }
    return false;
}

void Autoplay::TickMenu(engine::World& world) {
    // The tap cooldown gives the menu half a second on screen first, as a player would.
    if (TapButton(world, "Play")) Reach("taps Play");
}

void Autoplay::TickIntro(engine::World& world) {
    if (TapButton(world, "Tap to continue")) Reach("taps \"Tap to continue\"");
}

void Autoplay::TickGame(engine::World& world) {
    GameManager* game = GameManager::Instance();
    if (!game || !body_.Attach(world)) return;

    // What the screen shows first: a capture, the finale, the pause screen, a note.
    EnemyAi* enemy = Find<EnemyAi>(world);
    engine::CutscenePlayer* kill = enemy ? enemy->killCutscene.Get() : nullptr;
    bool capturedNow = kill && kill->isPlaying();
    if (capturedNow && !captured_) {
        ++captures_;
        Reach("captured by Morvane (" + std::to_string(captures_) + ")");
        fleeing_ = false;
    }
    captured_ = capturedNow;
    if (game->days <= 0 && !gameOver_) {
        gameOver_ = true;
        Reach("Game Over");
    }
    auto* panel = Find<KeycardPanel>(world);
    engine::CutscenePlayer* finale = panel ? panel->finaleDirector.Get() : nullptr;
    if (finale && finale->isPlaying() && !finale_) {
        finale_ = escaped_ = true;
        Reach("escaped: the exit doors open");
    }
    if (game->IsPaused()) {
        if (TapButton(world, "Resume")) Reach("resumes from the pause screen");
        return;
    }
    NotesManager* notes = NotesManager::Instance();
    if (notes && notes->canvas && notes->canvas->enabled()) {
        TapButton(world, "Close");
        return;
    }
    PlayerManager* rig = PlayerManager::Instance();
    engine::GameObject* player = rig ? rig->player.Get() : nullptr;
    bool control = player && player->CompareTag("Player");
    if (control != hadControl_) {
        hadControl_ = control;
        if (control) Reach("has control");
    }
    if (!control || finale_) {
        body_.Flush();
        return;
    }
    if (mode_ == AutoplayMode::Reckless)
        Recklessly(world);
    else
        PlayTheGame(world);
    body_.Flush();
}

void Autoplay::Recklessly(engine::World& world) {
    threat_.Update(body_);
    if (!threat_.present()) return;
    engine::Vector3 at = threat_.position();
    if (step_ != "walks at Morvane") {
        step_ = "walks at Morvane";
        Reach(step_);
    }
    if (body_.WalkTo(at, 0.6f)) body_.LookAt(at + engine::Vector3(0, 1.7f, 0));
}

bool Autoplay::Wary(const engine::Vector3& goal, float dwell) {
    // Morvane's walk would cross the bot's: wait, out of its sight, until it has passed. The
    // look ahead is costly, so it is judged a few times a second.
    if (frame_ - waryJudged_ >= kJudgeFrames || glm::distance(goal, waryGoal_) > 0.5f) {
        waryJudged_ = frame_;
        waryGoal_ = goal;
        bool safe = threat_.RouteSafe(body_, goal, dwell);
        // Once waiting, the way must look clear twice running: a wait that flickers on and off
        // walks the bot to and fro in its hiding place.
        safeRuns_ = safe ? safeRuns_ + 1 : 0;
        inTheWay_ = !safe || (inTheWay_ && safeRuns_ < 2);
    }
    // A wait starts afresh after any frame not spent on the way (a flight, a cutscene).
    if (!inTheWay_ || frame_ != waryLast_ + 1) waryFrom_ = frame_;
    waryLast_ = frame_;
    if (!inTheWay_ || frame_ - waryFrom_ > kMaxWaitFrames) return false;
    if (frame_ == waryFrom_) Reach("waits for Morvane to pass");
    if (threat_.SeenSoon(body_.feet(), 20)) {
        if (frame_ - refugeFrame_ >= kRefugeFrames) {
            refugeFrame_ = frame_;
            threat_.Refuge(body_, refuge_, false);
        }
        body_.WalkTo(refuge_, 0.5f);
    } else {
        body_.Halt();
    }
    return true;
}

void Autoplay::PlayTheGame(engine::World& world) {
    // Running from Morvane comes before anything else.
    threat_.Update(body_);
    if (threat_.danger()) {
        if (!fleeing_) {
            fleeing_ = true;
            refugeFrame_ = 0;
            Reach(std::string(threat_.chasing() ? "chased" : "sees Morvane") + "; runs to hide");
        }
        calmSince_ = frame_;
    } else if (fleeing_ && frame_ - calmSince_ > kCalmFrames && !threat_.CouldSee(body_.feet()) &&
               threat_.distance() > 9) {
        fleeing_ = false;
        Reach("Morvane is gone; back to work");
        step_.clear();
    }
    if (fleeing_) {
        if (frame_ - refugeFrame_ >= kRefugeFrames) {
            refugeFrame_ = frame_;
            threat_.Refuge(body_, refuge_, true);
        }
        body_.WalkTo(refuge_, 0.8f);
        return;
    }

    auto step = [&](const std::string& what) {
        if (what != step_) {
            step_ = what;
            Reach(what);
        }
    };
    InteractionsManager* hands = InteractionsManager::Instance();
    Item* held = hands ? hands->EquippedItem() : nullptr;
    auto holding = [&](const char* name) { return held && held->itemName == name; };
    auto use = [&](engine::GameObject& object, const std::string& what) {
        step(what);
        if (!Wary(AimPoint(object), kPickUpSeconds)) body_.Use(object, AimPoint(object));
    };
    auto pickUp = [&](const char* name) {
        if (Item* item = ItemNamed(world, name, held))
            use(item->gameObject(), std::string("fetches the ") + name);
    };

    // 1. The word dialers by Cell 3.
    if (WordDialer* machine = Find<WordDialer>(world)) {
        engine::GameObject* missing = machine->disabledDialer.Get();
        if (missing && !missing->activeInHierarchy()) {
            if (holding("Dialer")) {
                if (engine::GameObject* slot = machine->insertionPointObject.Get())
                    use(*slot, "puts the Dialer in its slot");
            } else {
                pickUp("Dialer");
            }
            return;
        }
        for (const auto& ref : machine->dialers) {
            Dialer* dialer = ref.Get();
            if (!dialer || dialer->isMatched) continue;
            engine::GameObject& drum = dialer->gameObject();
            step("turns " + drum.name() + " to \"" + dialer->targetWord + "\"");
            if (Wary(AimPoint(drum), kDialerSeconds)) return;
            // A drum on the busy layer is still turning: watch it.
            if (drum.layer() == Layers::kUsable)
                body_.Use(drum, AimPoint(drum));
            else
                body_.LookAt(AimPoint(drum));
            return;
        }
    }

    // 2. The sentence machine in Office A.
    if (auto* machine = Find<SentenceMachine>(world)) {
        engine::GameObject* door = machine->door.Get();
        if (!doorStart_) doorStart_ = door ? door->transform().localPosition().y : 0.0f;
        bool open = door && door->transform().localPosition().y > *doorStart_ + 0.5f;
        if (!open) {
            const auto& typed = machine->currentSentence;
            const auto& wanted = machine->correctSentence;
            engine::GameObject* key = nullptr;
            std::string what;
            if (typed == wanted) {
                for (ActionButton* b : world.FindObjectsByType<ActionButton>())
                    if (b->isForward) key = &b->gameObject();
                what = "submits the sentence";
            } else if (IsPrefix(typed, wanted)) {
                const std::string& next = wanted[typed.size()];
                for (WordButton* b : world.FindObjectsByType<WordButton>())
                    if (b->word == next) key = &b->gameObject();
                what = "types \"" + next + "\"";
            } else {
                for (ActionButton* b : world.FindObjectsByType<ActionButton>())
                    if (!b->isForward) key = &b->gameObject();
                what = "deletes a word";
            }
            if (!key) return;
            step(what);
            if (Wary(AimPoint(*key), kMachineSeconds)) return;
            // A key on the busy layer is still going down; a submitted sentence waits for the
            // door, which takes a while. The body's own pause between uses spaces the presses.
            bool waiting = typed == wanted && frame_ - submitted_ < 240;
            if (key->layer() == Layers::kUsable && !waiting) {
                if (body_.Use(*key, AimPoint(*key)) && typed == wanted) submitted_ = frame_;
            } else {
                body_.LookAt(AimPoint(*key));
            }
            return;
        }
        if (!sentenceSolved_) {
            sentenceSolved_ = true;
            Reach("the server room opens");
        }
    }

    // 3. The keycard, then the panel by the exit.
    if (!holding("Keycard")) {
        pickUp("Keycard");
        return;
    }
    if (auto* panel = Find<KeycardPanel>(world)) use(panel->gameObject(), "uses the keycard panel");
}

}  // namespace bot
