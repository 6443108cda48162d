// transform_observer.h — what follows a transform's moves as they happen: told of every change of
// its world pose (its own or an ancestor's), with the key it gave when it began to follow. The
// physics world follows the transforms its colliders sit on, so a sync visits only what moved.
#pragma once

namespace engine {

class TransformObserver {
public:
    virtual void OnTransformChanged(int key) = 0;

protected:
    ~TransformObserver() = default;
};

}  // namespace engine
