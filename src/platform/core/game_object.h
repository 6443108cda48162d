// game_object.h — a scene object: name, tag, layer, active flag, a Transform and an ordered list
// of components. Look-ups search the object, the object then its ancestors (nearest first), or
// the object then its active descendants (depth first).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflection.h"
#include "platform/core/transform.h"

namespace engine {

class World;
struct TypeInfo;

class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);
    // Counts every change of any object's layer, so an index kept by layer (physics queries)
    // knows when to look again.
    static uint64_t layerChanges() { return layerChanges_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }
    // "Root/Child/Grandchild"
    std::string path() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // This object, then its ancestors, nearest first.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    // This object, then its active descendants, depth first.
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* c = GetComponent<T>()) return c;
        for (Transform* child : transform_.children()) {
            GameObject& go = child->gameObject();
            if (!go.activeInHierarchy()) continue;
            if (auto* c = go.GetComponentInChildren<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        GetComponents(out);
        for (Transform* child : transform_.children()) {
            GameObject& go = child->gameObject();
            if (!includeInactive && !go.activeInHierarchy()) continue;
            go.GetComponentsInChildren(out, includeInactive);
        }
    }

    // Adds a component; its Awake (and OnEnable) run at once when the object is active.
    template <class T>
    T& AddComponent() {
        return static_cast<T&>(AddComponent(TypeOf<T>()));
    }
    Component& AddComponent(const TypeInfo& type);
    // Scene building: attaches without adding required types (the loader adds those after the
    // listed ones).
    Component& AddComponentForLoad(const TypeInfo& type);
    void AddMissingRequired();

    bool persistent() const { return persistent_; }
    void SetPersistent(bool persistent) { persistent_ = persistent; }

private:
    template <class T>
    static const TypeInfo& TypeOf();
    Component& Attach(std::unique_ptr<Component> component, const TypeInfo& type);
    void RefreshActiveInHierarchy(bool parentActive);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static inline uint64_t layerChanges_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;
    bool inScene_ = false;  // false while a scene load is still building it
    // The world's bookkeeping: where this object sits in its list of owned objects and in its
    // list of roots (npos: not there), so adding and removing it never searches the lists.
    size_t ownedIndex_ = static_cast<size_t>(-1);
    size_t rootIndex_ = static_cast<size_t>(-1);
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    friend class World;
    friend class Transform;
    friend class Component;
    friend class SceneBuilder;
};

}  // namespace engine

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren() const {
    return gameObject_->GetComponentInChildren<T>();
}
}  // namespace engine

template <class T>
const engine::TypeInfo& engine::GameObject::TypeOf() {
    return engine::TypeRegistry::Get<T>();
}

// Component references resolve to the first component of type T on the object at the path.
template <class T>
void engine::FieldCodec<engine::Ref<T>, std::enable_if_t<!std::is_same_v<T, engine::GameObject>>>::
    Read(const json& j, Ref<T>& out, LoadContext& ctx) {
    std::string path;
    if (!detail::ReadPath(j, path, "an object path", ctx)) {
        out.Reset();
        return;
    }
    std::string where = ctx.Where();
    ctx.DeferObjectRef(path, [&out, path, where](GameObject* go) {
        T* c = go->GetComponent<T>();
        if (!c) throw SceneError{where + ": '" + path + "' has no such component"};
        out.Reset(c);
    });
}
