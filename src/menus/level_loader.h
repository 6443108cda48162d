// level_loader.h — the intro scene: waits for the continue key, then shows the black screen and
// loads the game scene in the background.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class LevelLoader : public engine::Component {
public:
    engine::Ref<engine::GameObject> phonePanel;
    engine::Ref<engine::GameObject> blackScreenPanel;
    bool isLoading = false;

    // Background load of a scene by build index; no panel changes.
    void LoadScene(int index);

    static void Reflect(engine::TypeBuilder<LevelLoader>& type);

private:
    void Start() override;
    void Update() override;
    engine::Sequence ContinueToGame();
};
