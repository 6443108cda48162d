// SimulatedAdNetwork's test ads on the desktop: a full-screen overlay for the full-screen formats,
// a standard-size view for a banner or MRec, and the cursor freed while an ad holds the game.
#include "platform/ads/simulated_ad_network.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace engine {

namespace {
constexpr int kFullscreenSortOrder = 1000;
constexpr int kViewSortOrder = 900;

template <class W>
W& AddWidget(GameObject& go, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin,
             Vector2 offsetMax) {
    W& w = go.AddComponent<W>();
    w.anchorMin = anchorMin;
    w.anchorMax = anchorMax;
    w.offsetMin = offsetMin;
    w.offsetMax = offsetMax;
    return w;
}

Label& AddText(World& world, GameObject& parent, const std::string& text, float size) {
    GameObject& go = world.CreateObject("Text", &parent.transform());
    Label& label = AddWidget<Label>(go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    label.text = text;
    label.fontSize = size;
    label.color = Color{0.9f, 0.9f, 0.9f, 1};
    return label;
}
}  // namespace

void SimulatedAdNetwork::BuildFullscreenOverlay() {
    DropFullscreenOverlay();
    GameObject& root = world_.CreateObject("Test Ad");
    root.SetPersistent(true);  // stays on screen across a scene load, like the SDK's own screen
    root.AddComponent<Canvas>().sortOrder = kFullscreenSortOrder;

    GameObject& body = world_.CreateObject("Body", &root.transform());
    AddWidget<Image>(body, {0, 0}, {1, 1}, {0, 0}, {0, 0}).color = Color{0.05f, 0.05f, 0.08f, 1};
    // The whole ad is pressable, so no tap reaches the game's controls beneath it.
    AddWidget<Button>(body, {0, 0}, {1, 1}, {0, 0}, {0, 0}).onClick.AddListener([this](auto) {
        ClickShownAd();
    });
    AddText(world_, body, std::string("Test ad: ") + AdFormatName(shown_->format), 48);

    GameObject& close = world_.CreateObject("Close Button", &root.transform());
    AddWidget<Image>(close, {1, 0}, {1, 0}, {-100, 20}, {-20, 100}).color =
        Color{0.25f, 0.25f, 0.28f, 1};
    AddWidget<Button>(close, {1, 0}, {1, 0}, {-100, 20}, {-20, 100})
        .onClick.AddListener([this](auto) { CloseShownAd(); });
    AddText(world_, close, "X", 44);

    shownOverlay_ = &root;
}

void SimulatedAdNetwork::DropFullscreenOverlay() {
    GameObject* overlay = shownOverlay_.Get();
    if (!overlay) return;
    shownOverlay_.Reset();
    world_.Destroy(*overlay);
}

void SimulatedAdNetwork::OnAppCovered(bool covered) {
    if (world_.config().headless) return;
    // The cursor is freed for the overlay, and given back, where the game is held and let go:
    // whatever the game did to it in the rest of the frame that showed the ad is what it gets back.
    if (covered) {
        savedCursorVisible_ = Cursor::visible();
        savedCursorLock_ = static_cast<int>(Cursor::lockState());
        Cursor::SetVisible(true);
        Cursor::SetLockState(CursorLockMode::None);
    } else {
        Cursor::SetVisible(savedCursorVisible_);
        Cursor::SetLockState(static_cast<CursorLockMode>(savedCursorLock_));
    }
}

void SimulatedAdNetwork::RefreshViewOverlay(AdFormat format, const std::string& adUnitId,
                                            View& view) {
    if (world_.config().headless) return;
    bool wanted = view.visible && view.loaded;
    GameObject* overlay = view.overlay.Get();
    if (!wanted) {
        if (overlay) world_.Destroy(*overlay);
        view.overlay.Reset();
        return;
    }
    if (overlay) return;
    // Standard sizes in reference pixels: a 320 x 50 banner, a 300 x 250 medium rectangle.
    Vector2 size = format == AdFormat::MRec ? Vector2{300, 250} : Vector2{320, 50};
    int p = static_cast<int>(view.position);
    Vector2 anchor{(p == 0 || p == 4 || p == 6)   ? 0.0f
                   : (p == 2 || p == 5 || p == 8) ? 1.0f
                                                  : 0.5f,
                   p <= 2   ? 0.0f
                   : p >= 6 ? 1.0f
                            : 0.5f};
    Vector2 offsetMin{-size.x * anchor.x, -size.y * anchor.y};

    GameObject& root = world_.CreateObject(format == AdFormat::MRec ? "MRec Ad" : "Banner Ad");
    root.SetPersistent(true);
    root.AddComponent<Canvas>().sortOrder = kViewSortOrder;
    GameObject& body = world_.CreateObject("Body", &root.transform());
    AddWidget<Image>(body, anchor, anchor, offsetMin, offsetMin + size).color =
        format == AdFormat::Banner && view.background.a > 0 ? view.background
                                                            : Color{0.1f, 0.1f, 0.12f, 1};
    AddWidget<Button>(body, anchor, anchor, offsetMin, offsetMin + size)
        .onClick.AddListener([this, format, adUnitId](auto) { ClickAdView(format, adUnitId); });
    AddText(world_, body, std::string("Test ") + AdFormatName(format), 24);
    view.overlay = &root;
}

}  // namespace engine
