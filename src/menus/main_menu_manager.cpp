/*
 * Switches the menu's panels and starts the game through methods exposed in Reflect. PlayGame
 * shows the loading panel at once and leaves the scene load to a sequence. The credits toggle
 * reads its state from the panel itself, so no separate flag has to be kept in step.
 */
#include "menus/main_menu_manager.h"

#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"

void MainMenuManager::PlayGame() {
    if (engine::GameObject* panel = loadingPanel.Get()) panel->SetActive(true);
    StartSequence(LoadIntroScene());
}

engine::Sequence MainMenuManager::LoadIntroScene() {
    co_await engine::WaitEndOfFrame{};  // the loading panel gets drawn first
    engine::SceneManager::LoadScene(1);
}

void MainMenuManager::OpenCloseCreditsPanel() {
    engine::GameObject* credits = creditsPanel.Get();
    // Without a credits panel the main panel is left alone, so the menu does not go blank.
    if (!credits) return;
    credits->SetActive(!credits->activeInHierarchy());
    // Read again after the toggle: when the credits have just come on, main goes off, and the
    // other way round.
    if (engine::GameObject* main = mainPanel.Get()) main->SetActive(!credits->activeInHierarchy());
}

void MainMenuManager::QuitGame() {
    engine::Application::Quit();
}

void MainMenuManager::Reflect(engine::TypeBuilder<MainMenuManager>& type) {
    type.Field("loadingPanel", &MainMenuManager::loadingPanel);
    type.Field("creditsPanel", &MainMenuManager::creditsPanel);
    type.Field("mainPanel", &MainMenuManager::mainPanel);
    type.Method("PlayGame", &MainMenuManager::PlayGame);
    type.Method("OpenCloseCreditsPanel", &MainMenuManager::OpenCloseCreditsPanel);
    type.Method("QuitGame", &MainMenuManager::QuitGame);
}

ENGINE_REGISTER_TYPE(MainMenuManager)
