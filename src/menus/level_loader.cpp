/*
 * Hides and locks the cursor, then polls the Space key every frame. A press starts a sequence that
 * swaps the phone panel for the black one, raises isLoading and, after the frame ends, asks for
 * scene 2. Nothing here lowers isLoading again, so later presses are ignored.
 */
#include "menus/level_loader.h"

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/scene_manager.h"

void LevelLoader::Start() {
    engine::Cursor::SetVisible(false);
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
}

void LevelLoader::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Space) && !isLoading)
        StartSequence(ContinueToGame());
}

engine::Sequence LevelLoader::ContinueToGame() {
    if (engine::GameObject* phone = phonePanel.Get()) phone->SetActive(false);
    if (engine::GameObject* black = blackScreenPanel.Get()) black->SetActive(true);
    // Set before the wait, so a press in a following frame does not start a second load.
    isLoading = true;
    co_await engine::WaitEndOfFrame{};  // the black screen gets drawn first
    LoadScene(2);
}

void LevelLoader::LoadScene(int index) {
    engine::SceneManager::LoadSceneAsync(index);
}

void LevelLoader::Reflect(engine::TypeBuilder<LevelLoader>& type) {
    type.Field("phonePanel", &LevelLoader::phonePanel);
    type.Field("blackScreenPanel", &LevelLoader::blackScreenPanel);
    type.Field("isLoading", &LevelLoader::isLoading);
    type.Method("LoadScene", &LevelLoader::LoadScene);
}

ENGINE_REGISTER_TYPE(LevelLoader)
