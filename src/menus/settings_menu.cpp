/*
 * Shows the player's settings row by row and passes changes to the world's SettingsService, which
 * holds the current values. Increase and Decrease both go through Change, which steps a copy,
 * hands it to the service and redraws the rows; Close asks the service to save. Open and Close
 * share hidden_, the list of objects to bring back.
 */
#include "menus/settings_menu.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/brightness_curve.h"
#include "platform/settings/settings_service.h"

void SettingsRow::Reflect(engine::TypeBuilder<SettingsRow>& type) {
    type.Field("field", &SettingsRow::field);
    type.Field("value", &SettingsRow::value);
}

void SettingsMenu::Awake() {
    // A wrong name is only reported, with its index and object path; the row stays in the list.
    for (size_t i = 0; i < rows.size(); ++i)
        if (!engine::PlayerSettings::HasField(rows[i].field))
            engine::Log::Error("SettingsMenu on '" + gameObject().path() + "': rows[" +
                               std::to_string(i) + "].field '" + rows[i].field +
                               "' is not a setting");
}

void SettingsMenu::Open() {
    // Labels and mark are updated before the panel appears, so it does not open on old values.
    Refresh();
    if (engine::GameObject* p = panel.Get()) p->SetActive(true);
    for (const auto& ref : hideWhileOpen) {
        engine::GameObject* o = ref.Get();
        // With one object active and another already inactive, only the first goes into hidden_. A
        // second Open before Close finds that one inactive and does not add it twice.
        if (!o || !o->activeSelf()) continue;
        o->SetActive(false);
        hidden_.push_back(ref);
    }
}

void SettingsMenu::Close() {
    if (engine::GameObject* p = panel.Get()) p->SetActive(false);
    // Only what Open hid comes back: what was hidden already stays so.
    for (const auto& ref : hidden_)
        if (engine::GameObject* o = ref.Get()) o->SetActive(true);
    // Emptied so that the next Open starts a fresh list; old entries would otherwise be shown
    // again by a later Close.
    hidden_.clear();
    gameObject().world().GetFacility<engine::SettingsService>().Save();
}

void SettingsMenu::Increase(const std::string& field) {
    Change(field, +1);
}
void SettingsMenu::Decrease(const std::string& field) {
    Change(field, -1);
}

void SettingsMenu::Change(const std::string& field, int direction) {
    auto& service = gameObject().world().GetFacility<engine::SettingsService>();
    // Works on a copy: if Step returns false, the service keeps its settings and the labels are
    // not redrawn.
    engine::PlayerSettings settings = service.current();
    if (!settings.Step(field, direction)) return;
    service.Change(settings);
    Refresh();
}

void SettingsMenu::Refresh() {
    const engine::PlayerSettings& settings =
        gameObject().world().GetFacility<engine::SettingsService>().current();
    for (const SettingsRow& row : rows)
        if (engine::Label* label = row.value.Get()) label->SetText(settings.Shown(row.field));
    // The UI is not brightened with the picture, so the mark takes the curve itself.
    const float shade = engine::BrightnessCurve(settings.brightness)(markShade);
    for (const auto& mark : brightnessMark)
        if (engine::Image* image = mark.Get()) image->color = {shade, shade, shade, 1};
}

void SettingsMenu::Reflect(engine::TypeBuilder<SettingsMenu>& type) {
    type.Field("panel", &SettingsMenu::panel);
    type.Field("hideWhileOpen", &SettingsMenu::hideWhileOpen);
    type.Field("rows", &SettingsMenu::rows);
    type.Field("brightnessMark", &SettingsMenu::brightnessMark);
    type.Field("markShade", &SettingsMenu::markShade).Range(0, 1);
    type.Method("Open", &SettingsMenu::Open);
    type.Method("Close", &SettingsMenu::Close);
    type.Method("Increase", &SettingsMenu::Increase);
    type.Method("Decrease", &SettingsMenu::Decrease);
}

ENGINE_REGISTER_TYPE(SettingsRow)
ENGINE_REGISTER_TYPE(SettingsMenu)
