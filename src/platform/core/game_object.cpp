/*
 * Keeps an object's place in the hierarchy, its active state and its components, and tells the
 * world when these change. SetActive recomputes the state of the whole subtree before it calls the
 * world. Components arrive by AddComponent, or during a load by AddComponentForLoad followed by
 * AddMissingRequired; both ways end in Attach.
 */
#include "platform/core/game_object.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Children are owned by the world's list too; only unhook the hierarchy here.
    for (Transform* c : transform_.children_) c->parent_ = nullptr;
    if (transform_.parent_) transform_.parent_->RemoveChild(&transform_);
}

void GameObject::SetLayer(int layer) {
    // Values outside 0 to 31 are ignored without a message, and layerChanges_ counts real changes
    // only.
    if (layer < 0 || layer > 31 || layer == layer_) return;
    layer_ = layer;
    ++layerChanges_;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

// Each child combines this result with its own activeSelf_, so one switched off itself stays
// inactive when its parent comes back.
void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (Transform* c : transform_.children_)
        c->gameObject().RefreshActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool wasActive = activeInHierarchy_;
    activeSelf_ = active;
    Transform* parent = transform_.parent();
    // A root has no parent to hold it back, so it counts as under an active one.
    RefreshActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy() : true);
    // Outside a scene, or once destroyed, only the flags change. Switching on under an inactive
    // parent notifies nobody either, as the effective state stays false.
    if (!inScene_ || !alive()) return;
    if (!wasActive && activeInHierarchy_) world_->OnActivated(*this);
    if (wasActive && !activeInHierarchy_) world_->OnDeactivated(*this);
}

Component& GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("cannot add component '" + type.name + "': the type cannot be created");
        std::abort();
    }
    for (const auto& req : type.required) {
        const TypeInfo& r = req();
        bool present = false;
        for (const auto& c : components_)
            if (r.isInstance(c.get())) present = true;
        // Recursion adds a requirement's own requirements first, so they get lower creation
        // indices. Types must not require each other in a circle.
        if (!present) AddComponent(r);
    }
    return Attach(type.create(), type);
}

Component& GameObject::AddComponentForLoad(const TypeInfo& type) {
    return Attach(type.create(), type);
}

void GameObject::AddMissingRequired() {
    // Goes by index and reads the size again each turn: added components land at the end, where
    // their own requirements are checked in turn, and growth would invalidate iterators.
    for (size_t i = 0; i < components_.size(); ++i) {
        const TypeInfo& type = components_[i]->type();
        for (const auto& req : type.required) {
            const TypeInfo& r = req();
            bool present = false;
            for (const auto& c : components_)
                if (r.isInstance(c.get())) present = true;
            if (!present) AddComponentForLoad(r);
        }
    }
}

Component& GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo& type) {
    Component& c = *component;
    c.gameObject_ = this;
    c.type_ = &type;
    c.executionOrder_ = type.executionOrder;
    c.creationIndex_ = world_->NextCreationIndex();
    components_.push_back(std::move(component));
    // Comes last, so the world sees a component that is fully set up and already in the list.
    if (inScene_) world_->OnComponentAdded(c);
    return c;
}

}  // namespace engine
