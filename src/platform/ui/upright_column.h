// upright_column.h — on a screen taller than wide (a phone held upright), lays a panel made for
// landscape out as one column instead, grown to fill the screen: its blocks (`blocks`, top to
// bottom; a title, each row of a list, a button) stack with `gap` reference pixels between them,
// each centred across, each keeping its own layout inside, scaled, type and all. Back on a
// landscape screen everything is where the scene put it. Sits on the panel, whose blocks' widgets
// are anchored at its middle.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace engine {

class Widget;

class UprightColumn : public Component {
public:
    std::vector<Ref<GameObject>> blocks;
    float gap = 6;          // reference pixels between blocks, before the column's scale
    float margin = 0.03f;   // of the screen's width and height, kept clear on every side
    float maxScale = 2.5f;  // the most the column grows

    // The column's scale on the last screen it was laid out for; 0 in the scene's own layout.
    float scale() const { return scale_; }
    // Lays the panel out for `screen` (pixels): the column when upright, else the scene's own.
    void LayOut(Vector2 screen);

    static void Reflect(TypeBuilder<UprightColumn>& type);

private:
    void OnEnable() override;
    void Update() override;
    void Restore();

    struct Saved {
        Ref<Widget> widget;
        Vector2 offsetMin, offsetMax;
        float fontSize = 0;  // a label's; 0 for other widgets
        int block = -1;      // the block it is laid out in, -1 inside another widget
    };
    std::vector<Saved> saved_;  // the scene's own layout, taken at the first column
    float scale_ = 0;
    Vector2 laidOutFor_{0, 0};
};

}  // namespace engine
