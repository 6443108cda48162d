// main_menu_manager.h — the menu's three actions for its buttons: play (loading panel, then the
// intro scene), open/close the credits, quit.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class MainMenuManager : public engine::Component {
public:
    engine::Ref<engine::GameObject> loadingPanel;
    engine::Ref<engine::GameObject> creditsPanel;
    engine::Ref<engine::GameObject> mainPanel;

    void PlayGame();
    void OpenCloseCreditsPanel();
    void QuitGame();

    static void Reflect(engine::TypeBuilder<MainMenuManager>& type);

private:
    engine::Sequence LoadIntroScene();
};
