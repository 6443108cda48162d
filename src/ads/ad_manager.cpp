/*
 * Decides when interstitials are tried and which unit the ad controller uses. Start finds the
 * controller and the rotator, sets the first unit and draws the first deadline; Update then tries
 * an ad whenever the deadline passes during play. Level events go through ShowLevelInter with a
 * unit of their own. The manager writes the controller's _adUnitId directly, and whether an ad
 * really appears is up to the controller's readiness check.
 */
#include "ads/ad_manager.h"

#include "ads/ad_controller.h"
#include "ads/ad_data_rotator.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

engine::Ref<AdManager> AdManager::_Instance;

void AdManager::Awake() {
    // A second manager removes its whole game object, not just itself, so the first one stays in
    // charge.
    if (_Instance && _Instance.Get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    _Instance = this;
}

// Without a controller or a rotator the steps that need them are skipped.
void AdManager::Start() {
    // A reference set beforehand wins; the children are searched only when it is empty.
    if (!adRotator) adRotator = GetComponentInChildren<AdDataRotator>();
    if (!adController) adController = GetComponentInChildren<AdController>();
    offset = engine::Random::Range(adsClamp.x, adsClamp.y);
    nextAdTime = engine::Time::time() + offset;
    currentGameState = GameState::Playing;
    // The unit is set before the show, because ShowInterstitial asks about the current unit.
    if (AdController* controller = adController.Get()) {
        if (AdDataRotator* rotator = adRotator.Get())
            controller->_adUnitId = rotator->getMiddleInterData();
        controller->InitializeRewardedInterstitialAds();
        controller->ShowInterstitial();
    }
    // A second try 5 seconds later, which shows nothing if the unit is still not ready.
    Invoke([this] { firstGameInvoke(); }, 5);
}

void AdManager::firstGameInvoke() {
    if (AdController* controller = adController.Get()) controller->ShowInterstitial();
}

void AdManager::Update() {
    if (!useTimedAds || currentGameState != GameState::Playing) return;
    if (!(engine::Time::time() > nextAdTime)) return;
    // The next gap is drawn whether or not an ad appears, so a missed show waits for the next
    // deadline. With adsClamp 30 to 60, a draw of 45 at time 100 sets it to 145.
    offset = engine::Random::Range(adsClamp.x, adsClamp.y);
    nextAdTime = engine::Time::time() + offset;
    showMidInterAd();
}

void AdManager::showMidInterAd() {
    AdController* controller = adController.Get();
    if (!controller) return;
    // Shows before drawing: the current unit is the one that has had time to load. The new unit is
    // loaded once this ad is dismissed.
    controller->ShowInterstitial();
    if (AdDataRotator* rotator = adRotator.Get())
        controller->_adUnitId = rotator->getMiddleInterData();
    controller->InitializeRewardedInterstitialAds();
}

// The level unit stays current afterwards, so later reloads ask for it until the next mid-game
// draw replaces it.
void AdManager::ShowLevelInter(const std::string& adUnit) {
    AdController* controller = adController.Get();
    if (!controller) return;
    controller->_adUnitId = adUnit;
    controller->InitializeRewardedInterstitialAds();
    controller->ShowInterstitial();
}

void AdManager::showLevelStartInter() {
    ShowLevelInter(getLevelStartInterData());
}
void AdManager::showLevelWinInter() {
    ShowLevelInter(getLevelWinInterData());
}
void AdManager::showLevelLooseInter() {
    ShowLevelInter(getLevelLooseInterData());
}

// The deadline is not moved: if it passed while play was ended, the next Update tries an ad at
// once.
void AdManager::startPlay() {
    currentGameState = GameState::Playing;
}
void AdManager::endPlaying() {
    currentGameState = GameState::End;
}
bool AdManager::isPlaying() {
    return currentGameState == GameState::Playing;
}

// Not a plain getter: each call makes a new draw and moves the rotator's index. The level getters
// below only read.
std::string AdManager::getMiddleInterData() {
    AdDataRotator* rotator = adRotator.Get();
    return rotator ? rotator->getMiddleInterData() : std::string();
}
std::string AdManager::getLevelStartInterData() {
    AdDataRotator* rotator = adRotator.Get();
    return rotator ? rotator->levelStartInter : std::string();
}
std::string AdManager::getLevelWinInterData() {
    AdDataRotator* rotator = adRotator.Get();
    return rotator ? rotator->levelWinInter : std::string();
}
std::string AdManager::getLevelLooseInterData() {
    AdDataRotator* rotator = adRotator.Get();
    return rotator ? rotator->levelLooseInter : std::string();
}

void AdManager::Reflect(engine::TypeBuilder<AdManager>& type) {
    type.Field("adRotator", &AdManager::adRotator);
    type.Field("adController", &AdManager::adController);
    type.Field("useTimedAds", &AdManager::useTimedAds);
    type.Field("adsClamp", &AdManager::adsClamp).Range(0, 100000);
    // Start overwrites this field and the two after it, so values set in a scene do not last.
    type.Field("offset", &AdManager::offset);
    type.Field("nextAdTime", &AdManager::nextAdTime);
    type.Field("currentGameState", &AdManager::currentGameState).Range(0, 2);
    type.Method("showMidInterAd", &AdManager::showMidInterAd);
    type.Method("showLevelStartInter", &AdManager::showLevelStartInter);
    type.Method("showLevelWinInter", &AdManager::showLevelWinInter);
    type.Method("showLevelLooseInter", &AdManager::showLevelLooseInter);
    type.Method("startPlay", &AdManager::startPlay);
    type.Method("endPlaying", &AdManager::endPlaying);
    type.Method("isPlaying", &AdManager::isPlaying);
    type.Method("getMiddleInterData", &AdManager::getMiddleInterData);
    type.Method("getLevelStartInterData", &AdManager::getLevelStartInterData);
    type.Method("getLevelWinInterData", &AdManager::getLevelWinInterData);
    type.Method("getLevelLooseInterData", &AdManager::getLevelLooseInterData);
}

ENGINE_REGISTER_TYPE(AdManager)
