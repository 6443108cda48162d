// game_probe.h — what a test outside the process reads of a running game (a browser test, through
// the web build's exported abismo_probe): the frame, the scene, whether the game is paused or held,
// and where the player stands and faces, and where on the screen a finger finds the buttons and
// the touch controls. One JSON object, e.g.
//   {"frame":812,"scene":"game","sceneIndex":2,"paused":false,"held":false,
//    "player":{"x":1.5,"y":0.9,"z":-4.25,"yaw":92.5,"pitch":-10},"screen":{"w":2532,"h":1170},
//    "buttons":[{"name":"Play Button","text":"Play","x":1066,"y":480,"w":400,"h":90}],
//    "touch":{"stick":{"x":300,"y":880,"r":170},"lookPad":{...},"use":{...},"pause":{...}}}
// "player" is null where there is no player (the menu, the intro); yaw is in degrees, [0, 360),
// pitch the head's tilt in degrees, up positive.
// Screen positions are in the front end's drawable pixels, y down. "buttons" are those a tap
// presses now (shown, interactable, not under a cover), with the text of their first label;
// "touch" is null while the touch controls are hidden.
#pragma once

#include <string>

namespace engine {
class World;
}

namespace app {

class GameProbe {
public:
    static std::string Describe(engine::World& world);
};

}  // namespace app
