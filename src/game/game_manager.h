// game_manager.h — the state of one play-through: pause, whether pausing is allowed, the days
// left and their label, the wake-up cutscene that opens the game, the random apparition
// cutscenes, and the way back to the main menu. The app going to the background (or losing the
// focus) pauses the game as the pause button does, where pausing is allowed, so the player comes
// back to the pause screen.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class Canvas;
class CutscenePlayer;
class Label;
}  // namespace engine

class GameManager : public engine::Component {
public:
    engine::Ref<engine::Canvas> pauseCanvas;
    engine::Ref<engine::CutscenePlayer> wakeUpCutscene;
    std::vector<engine::Ref<engine::CutscenePlayer>> morvaneCutscenes;
    engine::Ref<engine::Label> daysRemainingText;
    int days = 3;
    bool instantStart = false;
    bool _cantPause = false;

    static GameManager* Instance() { return instance_.Get(); }
    bool IsPaused() const { return isPaused; }

    void SetPausableState(bool state);
    void PauseResumeGame();
    void QuitToMainMenu();
    void UpdateRemainingDays();
    void GameOver();
    void PlayMorvaneScene();

    static void Reflect(engine::TypeBuilder<GameManager>& type);

private:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static engine::Ref<GameManager> instance_;
    bool isPaused = false;
};
