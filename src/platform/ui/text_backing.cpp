/*
 * Refits the Image to the Label on the same object at each update, estimating the text's width
 * from its character count.
 */
#include "platform/ui/text_backing.h"

#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace engine {

void TextBacking::Update() {
    Image* plate = gameObject().GetComponent<Image>();
    const Label* label = gameObject().GetComponent<Label>();
    if (!plate || !label) return;
    // Only the Image is switched off, so this component keeps updating and shows it again when
    // text returns.
    plate->SetEnabled(!label->text.empty());
    if (label->text.empty()) return;
    size_t characters = 0;  // code points: a UTF-8 lead byte each
    for (unsigned char ch : label->text) characters += (ch & 0xC0) != 0x80;
    // Ten characters at size 28 with padding 12 give 10 * 28 * 0.56 / 2 + 12 = 90.4 on each side.
    const float half = characters * label->fontSize * kAdvance / 2 + padding;
    const float centre = (label->offsetMin.x + label->offsetMax.x) / 2;
    plate->anchorMin = label->anchorMin;
    plate->anchorMax = label->anchorMax;
    plate->offsetMin = {centre - half, label->offsetMin.y};
    plate->offsetMax = {centre + half, label->offsetMax.y};
}

void TextBacking::Reflect(TypeBuilder<TextBacking>& type) {
    type.Order(100);  // after the game has written its prompt for the frame
    type.Field("padding", &TextBacking::padding).Range(0, 200);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::TextBacking)
