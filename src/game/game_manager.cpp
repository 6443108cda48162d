/*
 * Runs the session around the player: how the scene opens, pausing, the day count and random
 * cutscenes. PauseResumeGame is the one place that flips isPaused, and it carries the new state to
 * the canvas, player control, cursor, sounds and time scale together. Update calls it when the app
 * goes away, and other components reach it through Instance or by its reflected name.
 */
#include "game/game_manager.h"

#include <string>

#include "game/player_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/render/lightmapper.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"

engine::Ref<GameManager> GameManager::instance_;

void GameManager::Awake() {
    instance_ = this;
}

void GameManager::Start() {
    engine::Lightmapper::Get().RequestFullRefresh();
    engine::Cursor::SetVisible(false);
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    // Opening with the cutscene also blocks pausing and takes control from the player. Pausing
    // stays blocked until SetPausableState(false) is called, and control stays off until
    // PlayerManager::ChangeState(true).
    if (!instantStart) {
        if (auto* cutscene = wakeUpCutscene.Get()) cutscene->Play();
        _cantPause = true;
        if (auto* pm = PlayerManager::Instance()) pm->TeleportToSpawnRoom();
    }
}

void GameManager::Update() {
    // Without the isPaused check, leaving the app on the pause screen would resume the game.
    if (engine::Input::appWentAway() && !isPaused) PauseResumeGame();
}

void GameManager::OnDestroy() {
    // Leaving the game from the pause screen: the next scene's sounds are not held.
    if (isPaused) gameObject().world().GetFacility<engine::AudioSystem>().ResumeAll();
}

void GameManager::SetPausableState(bool state) {
    // Passing true forbids pausing and false allows it.
    _cantPause = state;
}

void GameManager::PauseResumeGame() {
    // The block works both ways: a game already paused cannot be resumed while it holds.
    if (_cantPause) return;
    isPaused = !isPaused;
    if (auto* canvas = pauseCanvas.Get()) canvas->SetEnabled(isPaused);
    if (auto* pm = PlayerManager::Instance()) pm->ChangeState(!isPaused);
    engine::Cursor::SetVisible(isPaused);
    engine::Cursor::SetLockState(isPaused ? engine::CursorLockMode::None
                                          : engine::CursorLockMode::Locked);
    engine::World& world = gameObject().world();
    for (engine::AudioSource* source : world.FindObjectsByType<engine::AudioSource>()) {
        if (isPaused)
            source->Pause();
        else
            source->UnPause();
    }
    // A source's Pause holds its main clip only; the one-shots it layers over it (doors,
    // landings, beeps, voices, steps) and clips played at a point are held with the whole mix.
    engine::AudioSystem& audio = world.GetFacility<engine::AudioSystem>();
    if (isPaused)
        audio.PauseAll();
    else
        audio.ResumeAll();
    engine::Time::SetTimeScale(isPaused ? 0.0f : 1.0f);
}

void GameManager::QuitToMainMenu() {
    engine::Cursor::SetVisible(true);
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
    // On the pause screen the time scale is 0, and the next scene would start with game time
    // standing still.
    engine::Time::SetTimeScale(1);
    engine::SceneManager::LoadScene(0);
}

void GameManager::UpdateRemainingDays() {
    // From 3 days, successive calls show "2 days remaining", "Last Day", then a red "Game Over".
    // The count drops even when there is no label.
    days -= 1;
    engine::Label* label = daysRemainingText.Get();
    if (!label) return;
    if (days <= 0) {
        label->SetColor(engine::Color::Red());
        label->SetText("Game Over");
    } else if (days == 1) {
        label->SetText("Last Day");
    } else {
        label->SetText(std::to_string(days) + " days remaining");
    }
}

void GameManager::GameOver() {
    // Has no effect while days remain, so UpdateRemainingDays must bring the count to 0 first.
    if (days <= 0) QuitToMainMenu();
}

void GameManager::PlayMorvaneScene() {
    // With no cutscenes set there is nothing to play.
    if (morvaneCutscenes.empty()) return;
    // Each draw is independent, so the same cutscene can come twice in a row; an empty entry plays
    // nothing.
    int index = engine::Random::Range(0, static_cast<int>(morvaneCutscenes.size()));
    if (auto* cutscene = morvaneCutscenes[static_cast<size_t>(index)].Get()) cutscene->Play();
}

void GameManager::Reflect(engine::TypeBuilder<GameManager>& type) {
    type.Field("pauseCanvas", &GameManager::pauseCanvas);
    type.Field("wakeUpCutscene", &GameManager::wakeUpCutscene);
    type.Field("morvaneCutscenes", &GameManager::morvaneCutscenes);
    type.Field("daysRemainingText", &GameManager::daysRemainingText);
    type.Field("days", &GameManager::days);
    type.Field("instantStart", &GameManager::instantStart);
    type.Field("_cantPause", &GameManager::_cantPause);
    type.Method("SetPausableState", &GameManager::SetPausableState);
    type.Method("PauseResumeGame", &GameManager::PauseResumeGame);
    type.Method("QuitToMainMenu", &GameManager::QuitToMainMenu);
    type.Method("UpdateRemainingDays", &GameManager::UpdateRemainingDays);
    type.Method("GameOver", &GameManager::GameOver);
    // Scene events name methods by these strings, as ApparitionGate's onPass does with this one,
    // so changing a string breaks such bindings.
    type.Method("PlayMorvaneScene", &GameManager::PlayMorvaneScene);
}

ENGINE_REGISTER_TYPE(GameManager)
