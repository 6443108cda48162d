// behaviour_tree.h — a named behaviour tree on an object, read from the scene file and ticked once
// a frame (frame step 6) while the component is enabled: enabling starts it from its root,
// disabling stops it, forgetting where it was. Several trees may sit on one object; whoever
// switches them finds them by `treeName`.
//
// Nodes ("kind"):
//   sequence   children in order until one fails          (fails with it, else succeeds)
//   selector   children in order until one succeeds       (succeeds with it, else fails)
//   inverter   its one child, success and failure swapped
//   repeat     its one child again and again, `count` times (0: for ever); a run per tick at most
//   condition  `call` must name a method answering bool: success when it answers true
//   action     `call` is invoked, then the node waits `seconds` of scaled time, then succeeds
//   wait       waits `seconds` of scaled time, then succeeds
//   waitUntil  asks `call` every tick and runs until it answers true (walking to a waypoint)
// A tree whose root finishes starts again on the next tick when `restartWhenComplete` is on.
//
//   { "type": "BehaviourTree", "treeName": "Patrol", "root": { "kind": "sequence", "children": [
//       { "kind": "action", "call": { "target": ".", "component": "NavAgent",
//                                     "method": "SetDestination", "args": [[4, 0, 2]] } },
//       { "kind": "wait", "seconds": 3 } ] } }
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/reflection.h"

namespace engine {

enum class BtKind { Sequence, Selector, Inverter, Repeat, Condition, Action, Wait, WaitUntil };
template <>
struct EnumNames<BtKind> {
    static constexpr const char* names[] = {"sequence",  "selector", "inverter", "repeat",
                                            "condition", "action",   "wait",     "waitUntil"};
};

enum class BtStatus { Running, Success, Failure };

struct BtNode {
    BtKind kind = BtKind::Action;
    std::vector<BtNode> children;
    Binding call;  // none when the node was read without "call"
    float seconds = 0;
    int count = 0;

    // Where a run of this node is: the child being run, the repeats done, the time waited.
    size_t current = 0;
    int done = 0;
    float waited = 0;
    bool entered = false;

    bool HasCall() const { return !call.method.empty(); }
    BtStatus Tick(float dt);
    void Reset();
    static void Reflect(TypeBuilder<BtNode>& type);
};

class BehaviourTree : public Component {
public:
    std::string treeName;
    BtNode root;
    bool restartWhenComplete = true;

    // The status of the last tick (Running before the first).
    BtStatus status() const { return status_; }
    // One tick now (Update does this every frame).
    BtStatus Tick(float dt);

    static void Reflect(TypeBuilder<BehaviourTree>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    BtStatus status_ = BtStatus::Running;
};

}  // namespace engine
