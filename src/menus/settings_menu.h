// settings_menu.h — the settings screen, opened from the main menu and the pause screen. Each row
// names one of the player's settings (by its name in the settings file) and the label that shows
// its value; the row's arrows call Increase/Decrease, which change it at once. Back (or Escape)
// closes the screen and saves the settings. Beside the brightness row a calibration mark (dark
// symbols on black) shows what the chosen brightness makes of the building's darkest surfaces.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

struct SettingsRow {
    std::string field;
    engine::Ref<engine::Label> value;

    static void Reflect(engine::TypeBuilder<SettingsRow>& type);
};

class SettingsMenu : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;  // shown by Open, hidden by Close
    // What the screen it opens from shows under it: stepped aside while the settings show, so a
    // see-through panel over the paused game shows the game itself (a brightness or graphics
    // change as it will look), and back as it was when they close.
    std::vector<engine::Ref<engine::GameObject>> hideWhileOpen;
    std::vector<SettingsRow> rows;
    // The calibration mark's symbols: drawn in `markShade` (a display value, the shade of a
    // wall far from any lamp) through the player's brightness, so they are barely visible
    // when the brightness suits the screen.
    std::vector<engine::Ref<engine::Image>> brightnessMark;
    float markShade = 0.035f;

    void Open();
    void Close();
    void Increase(const std::string& field);
    void Decrease(const std::string& field);

    static void Reflect(engine::TypeBuilder<SettingsMenu>& type);

protected:
    void Awake() override;

private:
    void Change(const std::string& field, int direction);
    void Refresh();

    std::vector<engine::Ref<engine::GameObject>> hidden_;  // what Open stepped aside
};
