// title_card.h — a line shown large for a moment. Each time its source label's text changes (and
// once when the scene starts, for the text the source has then), the label on the card's own
// object takes that text and colour, fades in, holds and fades out again, in game time. The game
// shows the days left this way over the black of a capture and of a wake-up, while the HUD that
// keeps them in its corner is hidden.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/label.h"

namespace engine {

class TitleCard : public Component {
public:
    Ref<Label> source;
    float fadeIn = 0.5f;  // seconds
    float hold = 2.0f;
    float fadeOut = 0.8f;

    // How strongly the card shows now, 0 to 1.
    float opacity() const;

    static void Reflect(TypeBuilder<TitleCard>& type);

private:
    void Start() override;
    void Update() override;
    void Show();

    std::string shown_;
    float age_ = -1;  // seconds since the card last showed; below 0 while it has not
};

}  // namespace engine
