/*
 * Runs a tree of nodes that remember where they are, so one run can stretch over many frames.
 * BehaviourTree's Update passes the frame's time to the root, and BtNode::Tick recurses into the
 * child under way and hands its status back up. Running leaves the counters in place for the next
 * tick, while a finished child is reset by its parent so that it starts afresh when its turn comes
 * again.
 */
#include "platform/ai/behaviour_tree.h"

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace engine {

void BtNode::Reset() {
    current = 0;
    done = 0;
    waited = 0;
    entered = false;
    for (BtNode& c : children) c.Reset();
}

BtStatus BtNode::Tick(float dt) {
    switch (kind) {
        case BtKind::Sequence:
        case BtKind::Selector: {
            // A sequence goes on through successes, a selector through failures.
            BtStatus goOn = kind == BtKind::Sequence ? BtStatus::Success : BtStatus::Failure;
            // Children that finish at once are passed within one tick; a Running child is resumed
            // through `current` without asking the earlier ones again.
            while (current < children.size()) {
                BtStatus s = children[current].Tick(dt);
                if (s == BtStatus::Running) return s;
                children[current].Reset();
                if (s != goOn) {
                    current = 0;
                    return s;
                }
                ++current;
            }
            // Also reached with no children: an empty sequence succeeds, an empty selector fails.
            current = 0;
            return goOn;
        }
        case BtKind::Inverter: {
            if (children.empty()) return BtStatus::Failure;
            BtStatus s = children[0].Tick(dt);
            if (s == BtStatus::Running) return s;
            children[0].Reset();
            return s == BtStatus::Success ? BtStatus::Failure : BtStatus::Success;
        }
        case BtKind::Repeat: {
            if (children.empty()) return BtStatus::Failure;
            BtStatus s = children[0].Tick(dt);
            if (s == BtStatus::Running) return s;
            children[0].Reset();
            // The child's failure counts as a run just like its success. With `count` 0 the test
            // stops before `done` is touched, so the node stays Running.
            if (count > 0 && ++done >= count) {
                done = 0;
                return BtStatus::Success;
            }
            return BtStatus::Running;  // the next run starts on the next tick
        }
        case BtKind::Condition:
            return HasCall() && call.Test() ? BtStatus::Success : BtStatus::Failure;
        case BtKind::WaitUntil:
            return HasCall() && call.Test() ? BtStatus::Success : BtStatus::Running;
        case BtKind::Action:
        case BtKind::Wait:
            if (!entered) {
                entered = true;
                waited = 0;
                if (kind == BtKind::Action && HasCall()) call.Invoke();
            } else {
                waited += dt;
            }
            // The entering tick adds no time: 0.05 s at 0.02 s a tick gives 0, 0.02, 0.04, 0.06
            // and succeeds on the fourth tick, while 0 s succeeds on the first.
            if (waited < seconds) return BtStatus::Running;
            entered = false;
            return BtStatus::Success;
    }
    return BtStatus::Failure;
}

void BtNode::Reflect(TypeBuilder<BtNode>& type) {
    type.Field("kind", &BtNode::kind);
    type.Field("children", &BtNode::children);
    type.Field("seconds", &BtNode::seconds).Range(0, 1e6);
    type.Field("count", &BtNode::count).Range(0, 1e9);
    type.Field("call", &BtNode::call);
}

BtStatus BehaviourTree::Tick(float dt) {
    if (status_ != BtStatus::Running) {
        // Without a restart the root rests and its last status is repeated until the component is
        // enabled again.
        if (!restartWhenComplete) return status_;
        root.Reset();
    }
    status_ = root.Tick(dt);
    return status_;
}

void BehaviourTree::OnEnable() {
    root.Reset();
    status_ = BtStatus::Running;
}

void BehaviourTree::OnDisable() {
    root.Reset();
    status_ = BtStatus::Running;
}

void BehaviourTree::Update() {
    Tick(Time::deltaTime());
}

void BehaviourTree::Reflect(TypeBuilder<BehaviourTree>& type) {
    type.Field("treeName", &BehaviourTree::treeName);
    type.Field("root", &BehaviourTree::root);
    type.Field("restartWhenComplete", &BehaviourTree::restartWhenComplete);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::BtNode)
ENGINE_REGISTER_TYPE(engine::BehaviourTree)
