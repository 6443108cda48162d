// ad_manager.h — when interstitials come and which unit the ad controller uses for each: one
// when the scheduler's scene starts and again 5 seconds later, one at random intervals while
// the game is Playing, and the level-start, win and loss placements the scene calls. One
// scheduler is registered; one created while it is alive removes its own object.
#pragma once

#include <string>

#include "ads/game_state.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

class AdController;
class AdDataRotator;

class AdManager : public engine::Component {
public:
    // The registered scheduler; reads null once its object is gone.
    static engine::Ref<AdManager> _Instance;

    engine::Ref<AdDataRotator> adRotator;
    engine::Ref<AdController> adController;
    bool useTimedAds = false;
    engine::Vector2 adsClamp{60, 120};  // shortest and longest seconds between timed ads
    float offset = 0;
    float nextAdTime = 0;  // game time of the next timed ad
    GameState currentGameState = GameState::Wait;

    void showMidInterAd();
    void showLevelStartInter();
    void showLevelWinInter();
    void showLevelLooseInter();
    void startPlay();
    void endPlaying();
    bool isPlaying();
    std::string getMiddleInterData();
    std::string getLevelStartInterData();
    std::string getLevelWinInterData();
    std::string getLevelLooseInterData();

    static void Reflect(engine::TypeBuilder<AdManager>& type);

private:
    void Awake() override;
    void Start() override;
    void Update() override;
    void firstGameInvoke();
    void ShowLevelInter(const std::string& adUnit);
};
