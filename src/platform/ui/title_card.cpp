/*
 * Copies a source label's text to the card's own label and fades it by one clock, age_: Show sets
 * it to 0, Update advances it and opacity turns it into an alpha. A negative age keeps the card
 * invisible.
 */
#include "platform/ui/title_card.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace engine {

float TitleCard::opacity() const {
    if (age_ < 0) return 0;
    const float in = fadeIn > 0 ? age_ / fadeIn : 1;
    const float left = fadeIn + hold + fadeOut - age_;
    // With the default times, at age 2.9 left is 0.4 and out is 0.4 / 0.8 = 0.5; a zero fadeOut
    // cuts straight to 0.
    const float out = fadeOut > 0 ? left / fadeOut : (left > 0 ? 1.0f : 0.0f);
    return std::clamp(std::min(in, out), 0.0f, 1.0f);
}

void TitleCard::Start() {
    if (!gameObject().GetComponent<Label>())
        Log::Warning("TitleCard on '" + gameObject().path() + "': no Label to show on");
    Show();
}

void TitleCard::Update() {
    // A new text restarts the card even in mid-fade.
    if (const Label* s = source.Get(); s && s->text != shown_)
        Show();
    else if (age_ >= 0)
        age_ += Time::deltaTime();
    if (Label* label = gameObject().GetComponent<Label>()) {
        // Starting from the source's colour each frame keeps the fade from compounding on the
        // alpha written last time.
        Color c = source.Get() ? source.Get()->color : label->color;
        c.a *= opacity();
        label->color = c;
    }
}

void TitleCard::Show() {
    const Label* s = source.Get();
    Label* label = gameObject().GetComponent<Label>();
    if (!s || !label) return;
    shown_ = s->text;
    label->SetText(shown_);
    // An empty text shows nothing; the next one shows afresh.
    age_ = shown_.empty() ? -1 : 0;
}

void TitleCard::Reflect(TypeBuilder<TitleCard>& type) {
    type.Field("source", &TitleCard::source);
    type.Field("fadeIn", &TitleCard::fadeIn).Range(0, 60);
    type.Field("hold", &TitleCard::hold).Range(0, 60);
    type.Field("fadeOut", &TitleCard::fadeOut).Range(0, 60);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::TitleCard)
