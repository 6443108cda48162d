#include "platform/core/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/files/file_source.h"

namespace engine {
namespace {

// Scene content is built recursively, so both kinds of nesting are bounded: a file past these
// limits is refused with an error rather than taking the stack down.
constexpr size_t kMaxTemplateDepth = 16;  // templates inside templates (and template loads)
constexpr int kMaxObjectDepth = 256;      // objects inside objects, across template instances

// "a.json -> b.json -> a.json", for messages about templates inside templates.
std::string ChainText(const std::vector<std::string>& chain, const std::string& last) {
    std::string text;
    for (const std::string& p : chain) text += p + " -> ";
    return text + last;
}

std::string NormalPath(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

std::string ReadText(const std::string& path, bool& ok) {
    std::string text, error;
    ok = FileSource::Current().ReadText(path, text, error);
    return text;
}

// One build: the objects made so far, the references waiting for them, and where we are.
class BuildContext final : public LoadContext {
public:
    BuildContext(World& world, std::string filePath) : world_(world) { file = std::move(filePath); }

    struct Deferred {
        std::string path;
        GameObject* from;
        std::function<void(GameObject*)> assign;
        std::string where;
    };

    void DeferObjectRef(const std::string& path, std::function<void(GameObject*)> assign) override {
        deferred_.push_back({path, current, std::move(assign), Where()});
    }
    std::string AssetPath(const std::string& relative) const override {
        if (!relative.empty() && relative[0] == '/') return relative;
        return world_.assetsDir() + "/" + relative;
    }

    GameObject* Resolve(const Deferred& d) const {
        std::string_view p = d.path;
        GameObject* at = nullptr;
        if (p == "." || p.starts_with("./") || p.starts_with("../")) {
            at = d.from;
            while (at && !p.empty()) {
                size_t slash = p.find('/');
                std::string_view part = p.substr(0, slash);
                p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
                if (part == ".") continue;
                if (part == "..") {
                    Transform* parent = at->transform().parent();
                    at = parent ? &parent->gameObject() : nullptr;
                    continue;
                }
                Transform* t = at->transform().Find(part);
                at = t ? &t->gameObject() : nullptr;
            }
            return at;
        }
        size_t slash = p.find('/');
        auto named = rootsByName_.find(p.substr(0, slash));
        if (named == rootsByName_.end()) return nullptr;
        for (GameObject* r : named->second) {  // roots sharing a name: in scene order
            if (slash == std::string_view::npos) return r;
            if (Transform* t = r->transform().Find(p.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    }

    void ResolveAll() {
        // One index of the roots by name, not a walk over every root for every reference.
        if (scope)
            for (GameObject* r : *scope) rootsByName_[r->name()].push_back(r);
        for (const Deferred& d : deferred_) {
            GameObject* go = Resolve(d);
            if (!go) throw SceneError{d.where + ": dangling reference '" + d.path + "'"};
            d.assign(go);
        }
        deferred_.clear();
        rootsByName_.clear();
    }

    std::unordered_map<std::string_view, std::vector<GameObject*>> rootsByName_;

    World& world_;
    GameObject* current = nullptr;
    std::vector<GameObject*>* scope = nullptr;
    std::vector<std::unique_ptr<GameObject>> built;
    std::vector<Deferred> deferred_;
    // The templates whose objects enclose the one being built, outermost first (normalised
    // full paths), and how many ancestors that object has in the finished tree.
    std::vector<std::string> chain;
    int depth = 0;
};

std::shared_ptr<Template> LoadTemplate(World& world, const std::string& fullPath,
                                       const std::vector<std::string>& chain, int depth,
                                       std::string& error);
void BuildTemplateInto(BuildContext& ctx, const Template& source);

void ReadComponentFields(const TypeInfo& type, Component& c, const json& desc, BuildContext& ctx,
                         bool skipType) {
    void* self = type.self(&c);
    for (auto it = desc.begin(); it != desc.end(); ++it) {
        const std::string& key = it.key();
        if (skipType && (key == "type" || key == "object")) continue;
        ctx.field = key;
        if (key == "enabled") {
            if (!it->is_boolean()) ctx.Fail("expected a bool, got " + detail::JsonKind(*it));
            c.SetEnabled(it->get<bool>());
            continue;
        }
        const FieldInfo* f = type.FindField(key);
        if (!f) ctx.Fail("unknown field");
        if (f->hidden) ctx.Fail("field is filled at run time, not in scene files");
        detail::CheckRange(*f, *it, ctx);
        f->read(self, *it, ctx);
    }
    ctx.field.clear();
}

GameObject* BuildObject(const json& desc, Transform* parent, BuildContext& ctx);

void ApplyPose(const json& desc, GameObject& go, BuildContext& ctx) {
    ctx.component.clear();
    auto vec = [&](const char* key, Vector3& v) {
        if (!desc.contains(key)) return false;
        ctx.field = key;
        FieldCodec<Vector3>::Read(desc[key], v, ctx);
        ctx.field.clear();
        return true;
    };
    Vector3 v;
    if (vec("position", v)) go.transform().SetLocalPosition(v);
    if (vec("rotation", v)) go.transform().SetLocalEulerAngles(v);
    if (vec("scale", v)) go.transform().SetLocalScale(v);
}

void ApplyHeader(const json& desc, GameObject& go, BuildContext& ctx) {
    if (desc.contains("tag")) {
        ctx.field = "tag";
        std::string tag;
        FieldCodec<std::string>::Read(desc["tag"], tag, ctx);
        go.SetTag(tag);
    }
    if (desc.contains("layer")) {
        ctx.field = "layer";
        go.SetLayer(static_cast<int>(detail::ReadInteger(desc["layer"], 0, 31, ctx)));
    }
    if (desc.contains("active")) {
        ctx.field = "active";
        bool active = true;
        FieldCodec<bool>::Read(desc["active"], active, ctx);
        go.SetActive(active);
    }
    if (desc.contains("persistent")) {
        ctx.field = "persistent";
        bool persistent = false;
        FieldCodec<bool>::Read(desc["persistent"], persistent, ctx);
        go.SetPersistent(persistent);
    }
    ctx.field.clear();
}

void BuildComponents(const json& list, GameObject& go, BuildContext& ctx) {
    ctx.field = "components";
    if (!list.is_array()) ctx.Fail("expected an array, got " + detail::JsonKind(list));
    for (size_t i = 0; i < list.size(); ++i) {
        const json& cd = list[i];
        ctx.component.clear();
        ctx.field = "components[" + std::to_string(i) + "]";
        if (!cd.is_object()) ctx.Fail("expected a component object");
        if (!cd.contains("type") || !cd["type"].is_string())
            ctx.Fail("a component needs a \"type\"");
        std::string typeName = cd["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
        ctx.component = typeName;
        ctx.field.clear();
        if (!type || !type->isComponent) ctx.Fail("unknown component type");
        if (!type->create) ctx.Fail("component type cannot be created");
        Component& c = go.AddComponentForLoad(*type);
        ReadComponentFields(*type, c, cd, ctx, true);
        // Only here, where the component is made: a template's overrides ("set") give a few.
        for (const FieldInfo& f : type->fields)
            if (f.required && (!cd.contains(f.name) || cd[f.name].is_null())) {
                ctx.field = f.name;
                ctx.Fail("required field missing");
            }
    }
    go.AddMissingRequired();
    ctx.component.clear();
    ctx.field.clear();
}

// "set": [ { "object": "./Child", "type": "Item", "itemName": "Keycard" } ] — field overrides
// on a template's objects, applied once it is built.
void ApplyOverrides(const json& list, GameObject& root, BuildContext& ctx) {
    ctx.field = "set";
    if (!list.is_array()) ctx.Fail("expected an array, got " + detail::JsonKind(list));
    for (size_t i = 0; i < list.size(); ++i) {
        const json& od = list[i];
        ctx.field = "set[" + std::to_string(i) + "]";
        if (!od.is_object() || !od.contains("type") || !od["type"].is_string())
            ctx.Fail("an override needs a \"type\"");
        std::string where = od.contains("object") && od["object"].is_string()
                                ? od["object"].get<std::string>()
                                : ".";
        GameObject* target = &root;
        if (where != ".") {
            std::string rel = where.starts_with("./") ? where.substr(2) : where;
            Transform* t = root.transform().Find(rel);
            if (!t) ctx.Fail("no object '" + where + "' in the template");
            target = &t->gameObject();
        }
        std::string typeName = od["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
        if (!type) ctx.Fail("unknown component type '" + typeName + "'");
        Component* c = nullptr;
        for (const auto& comp : target->components())
            if (type->isInstance(comp.get())) {
                c = comp.get();
                break;
            }
        if (!c) ctx.Fail("no " + typeName + " on '" + target->path() + "'");
        GameObject* saved = ctx.current;
        std::string savedPath = ctx.objectPath;
        ctx.current = target;
        ctx.objectPath = target->path();
        ctx.component = typeName;
        ReadComponentFields(*type, *c, od, ctx, true);
        ctx.current = saved;
        ctx.objectPath = savedPath;
        ctx.component.clear();
    }
    ctx.field.clear();
}

GameObject* BuildFromTemplate(const json& desc, Transform* parent, BuildContext& ctx) {
    std::string parentPath = ctx.objectPath;
    ctx.objectPath =
        (parentPath.empty() ? "" : parentPath + "/") +
        (desc.contains("name") && desc["name"].is_string() ? desc["name"].get<std::string>() : "?");
    ctx.field = "template";
    if (!desc["template"].is_string()) ctx.Fail("expected a template path");
    std::string rel = desc["template"].get<std::string>();
    std::string full = NormalPath(ctx.AssetPath(rel));
    // Checked before loading it: loading builds it, and a template inside itself never ends.
    if (std::find(ctx.chain.begin(), ctx.chain.end(), full) != ctx.chain.end())
        ctx.Fail("template '" + rel + "' includes itself: " + ChainText(ctx.chain, full));
    if (ctx.chain.size() >= kMaxTemplateDepth)
        ctx.Fail("templates nest deeper than " + std::to_string(kMaxTemplateDepth) + ": " +
                 ChainText(ctx.chain, full));
    std::vector<std::string> chain = ctx.chain;
    chain.push_back(full);
    std::string err;
    std::shared_ptr<Template> t = LoadTemplate(ctx.world_, full, chain, ctx.depth, err);
    if (!t) ctx.Fail("cannot load template '" + rel + "': " + err);

    // The template's own references resolve inside the template.
    BuildContext inner(ctx.world_, t->path);
    inner.chain = std::move(chain);
    inner.depth = ctx.depth;
    BuildTemplateInto(inner, *t);
    GameObject* root = inner.built.front().get();
    for (auto& o : inner.built) ctx.built.push_back(std::move(o));
    ctx.objectPath = parentPath;

    if (parent) root->transform().SetParent(parent, false);
    std::string savedPath = ctx.objectPath;
    GameObject* savedCurrent = ctx.current;
    if (desc.contains("name")) {
        ctx.field = "name";
        std::string name;
        FieldCodec<std::string>::Read(desc["name"], name, ctx);
        root->SetName(name);
    }
    ctx.objectPath = root->path();
    ctx.current = root;
    ApplyHeader(desc, *root, ctx);
    ApplyPose(desc, *root, ctx);
    if (desc.contains("set")) ApplyOverrides(desc["set"], *root, ctx);
    if (desc.contains("components")) BuildComponents(desc["components"], *root, ctx);
    if (desc.contains("children")) {
        ctx.field = "children";
        if (!desc["children"].is_array()) ctx.Fail("expected an array");
        ++ctx.depth;
        for (const json& child : desc["children"]) BuildObject(child, &root->transform(), ctx);
        --ctx.depth;
    }
    ctx.objectPath = savedPath;
    ctx.current = savedCurrent;
    return root;
}

GameObject* BuildObject(const json& desc, Transform* parent, BuildContext& ctx) {
    std::string parentPath = ctx.objectPath;
    ctx.component.clear();
    ctx.field.clear();
    if (!desc.is_object()) ctx.Fail("expected an object description");
    if (ctx.depth >= kMaxObjectDepth) {
        ctx.field = "children";
        ctx.Fail("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    }
    static const char* kKeys[] = {"name",       "tag",      "layer",    "active",
                                  "position",   "rotation", "scale",    "persistent",
                                  "components", "children", "template", "set"};
    for (auto it = desc.begin(); it != desc.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known = known || it.key() == k;
        if (!known) {
            ctx.objectPath =
                (parentPath.empty() ? "" : parentPath + "/") +
                (desc.contains("name") && desc["name"].is_string() ? desc["name"].get<std::string>()
                                                                   : "?");
            ctx.field = it.key();
            ctx.Fail("unknown key");
        }
    }
    if (desc.contains("template")) {
        GameObject* root = BuildFromTemplate(desc, parent, ctx);
        ctx.objectPath = parentPath;
        return root;
    }
    if (desc.contains("set")) {
        ctx.field = "set";
        ctx.Fail("\"set\" only applies to a template instance");
    }
    std::string name = "GameObject";
    if (desc.contains("name")) {
        ctx.field = "name";
        FieldCodec<std::string>::Read(desc["name"], name, ctx);
        ctx.field.clear();
    }
    auto owned = std::make_unique<GameObject>(ctx.world_, name);
    GameObject* go = owned.get();
    ctx.built.push_back(std::move(owned));
    if (parent) go->transform().SetParent(parent, false);
    ctx.objectPath = go->path();
    GameObject* savedCurrent = ctx.current;
    ctx.current = go;

    ApplyHeader(desc, *go, ctx);
    ApplyPose(desc, *go, ctx);
    if (desc.contains("components")) BuildComponents(desc["components"], *go, ctx);
    if (desc.contains("children")) {
        ctx.field = "children";
        if (!desc["children"].is_array()) ctx.Fail("expected an array");
        ctx.field.clear();
        ++ctx.depth;
        for (const json& child : desc["children"]) BuildObject(child, &go->transform(), ctx);
        --ctx.depth;
    }
    ctx.current = savedCurrent;
    ctx.objectPath = parentPath;
    return go;
}

// Finds the first number too large for a double: the parser stops there and names it.
class OverflowLocator final : public json::json_sax_t {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override {
        if (ex.id == 406) {
            end = position;
            token = lastToken;
        }
        return false;
    }
    std::size_t end = 0;
    std::string token;
};

// What a too-large number becomes in the text: a string no scene writes (it starts with a NUL),
// turned into detail::OverflowedNumber as the text is read.
constexpr char kOverflowMark = '\0';

bool MarkOverflowedNumber(std::string& text) {
    OverflowLocator locator;
    json::sax_parse(text, &locator, json::input_format_t::json, true, /*ignore_comments=*/true);
    if (locator.token.empty()) return false;
    size_t at = text.rfind(locator.token, locator.end);
    if (at == std::string::npos) return false;
    text.replace(at, locator.token.size(), "\"\\u0000" + locator.token + "\"");
    return true;
}

bool OverflowMarkerToValue(int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::value && parsed.is_string()) {
        const std::string& s = parsed.get_ref<const std::string&>();
        if (!s.empty() && s[0] == kOverflowMark) parsed = detail::OverflowedNumber(s.substr(1));
    }
    return true;
}

// A number beyond a double stops the parser: each one is marked and the text read again, so the
// field it was meant for refuses it with the object and field named.
json ParseText(std::string& text) {
    json::parser_callback_t markers = nullptr;
    for (;;) {
        try {
            return json::parse(text, markers, true, /*ignore_comments=*/true);
        } catch (const json::out_of_range& e) {
            if (e.id != 406 || !MarkOverflowedNumber(text)) throw;
            markers = OverflowMarkerToValue;
        }
    }
}

std::map<std::string, std::shared_ptr<Template>>& TemplateCache() {
    static std::map<std::string, std::shared_ptr<Template>> cache;
    return cache;
}

// Templates being loaded (parsed, their test build under way), by normalised full path.
std::map<std::string, std::shared_ptr<Template>>& TemplatesLoading() {
    static std::map<std::string, std::shared_ptr<Template>> loading;
    return loading;
}

// Builds a template's objects into `ctx`, its root first; `ctx.chain` ends with the template.
void BuildTemplateInto(BuildContext& ctx, const Template& source) {
    std::vector<GameObject*> scope;
    ctx.scope = &scope;
    size_t first = ctx.built.size();
    GameObject* root = BuildObject(source.root, nullptr, ctx);
    scope.push_back(root);
    ctx.ResolveAll();
    ctx.scope = nullptr;
    // The root first: callers treat it as the instance.
    for (size_t i = first; i < ctx.built.size(); ++i)
        if (ctx.built[i].get() == root) std::swap(ctx.built[first], ctx.built[i]);
}

// Loads a template once, building it as a test so that a broken template fails the file that
// names it. `chain` and `depth` say where its objects are going (templates enclosing them,
// ancestors above them), so the test build meets the same limits as the real one.
std::shared_ptr<Template> LoadTemplate(World& world, const std::string& fullPath,
                                       const std::vector<std::string>& chain, int depth,
                                       std::string& error) {
    std::string key = NormalPath(fullPath);
    auto& cache = TemplateCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto& loading = TemplatesLoading();
    // Named again while its own load is under way, by a field (a template holding its own
    // template, to make copies of itself later) or by the objects of a template that such a
    // field names: it gets the one being loaded. Its objects inside its own objects are refused
    // by the chain check before they get here, so this cannot go round for ever.
    if (auto it = loading.find(key); it != loading.end()) return it->second;
    if (loading.size() >= kMaxTemplateDepth) {
        error = "template loads nest deeper than " + std::to_string(kMaxTemplateDepth) + ": " +
                ChainText(chain, key);
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->path = fullPath;
    try {
        t->root = SceneBuilder::ParseFile(fullPath);
    } catch (const SceneError& e) {
        error = e.message;
        return nullptr;
    }
    struct Loading {  // leaves the list however the test build ends
        std::map<std::string, std::shared_ptr<Template>>& list;
        std::string key;
        ~Loading() { list.erase(key); }
    } mark{loading, key};
    loading.emplace(key, t);
    try {
        BuildContext ctx(world, fullPath);
        ctx.chain = chain;
        if (ctx.chain.empty() || ctx.chain.back() != key) ctx.chain.push_back(key);
        ctx.depth = depth;
        BuildTemplateInto(ctx, *t);
    } catch (const SceneError& e) {
        error = e.message;
        return nullptr;
    }
    cache[key] = t;
    return t;
}

}  // namespace

json SceneBuilder::ParseFile(const std::string& path) {
    bool ok = false;
    std::string text = ReadText(path, ok);
    if (!ok) throw SceneError{path + ": cannot open the file"};
    try {
        return ParseText(text);
    } catch (const json::parse_error& e) {
        // Turn the byte offset into a line and column.
        size_t line = 1, col = 1;
        for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string what = e.what();
        size_t colon = what.find("syntax error");
        throw SceneError{
            path + ":" + std::to_string(line) + ":" + std::to_string(col) +
            ": malformed JSON: " + (colon == std::string::npos ? what : what.substr(colon))};
    } catch (const json::exception& e) {
        throw SceneError{path + ": " + e.what()};
    }
}

std::vector<std::unique_ptr<GameObject>> SceneBuilder::BuildJson(World& world, const json& scene,
                                                                 const std::string& path) {
    BuildContext ctx(world, path);
    std::vector<GameObject*> roots;
    ctx.scope = &roots;
    if (!scene.is_object()) ctx.Fail("a scene file holds an object with an \"objects\" array");
    for (auto it = scene.begin(); it != scene.end(); ++it)
        if (it.key() != "objects" && it.key() != "name") {
            ctx.field = it.key();
            ctx.Fail("unknown key");
        }
    if (!scene.contains("objects") || !scene["objects"].is_array()) {
        ctx.field = "objects";
        ctx.Fail("a scene file needs an \"objects\" array");
    }
    for (const json& desc : scene["objects"]) roots.push_back(BuildObject(desc, nullptr, ctx));
    ctx.ResolveAll();
    return std::move(ctx.built);
}

std::vector<std::unique_ptr<GameObject>> SceneBuilder::BuildFile(World& world,
                                                                 const std::string& path) {
    try {
        return BuildJson(world, ParseFile(path), path);
    } catch (const json::exception& e) {
        // Every value is checked before it is read; should one slip through, it still fails
        // this file alone rather than the game.
        throw SceneError{path + ": " + e.what()};
    }
}

std::vector<std::unique_ptr<GameObject>> SceneBuilder::BuildTemplate(World& world,
                                                                     const Template& source) {
    BuildContext ctx(world, source.path);
    ctx.chain = {NormalPath(source.path)};
    BuildTemplateInto(ctx, source);
    return std::move(ctx.built);
}

void SceneBuilder::ForgetTemplates() {
    TemplateCache().clear();
}

std::shared_ptr<Template> AssetTraits<Template>::Load(const std::string& fullPath,
                                                      std::string& error) {
    // A template named by a field is made as a root of its own later (a copy at run time).
    return LoadTemplate(World::Current(), fullPath, {}, 0, error);
}

}  // namespace engine
