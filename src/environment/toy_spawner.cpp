/*
 * Fills rooms with toys in two stages. Start gathers the spawn points under the four room parents
 * into one list per room, then starts a sequence that waits for the end of the frame and hands
 * each list with its count to SpawnIn. The lists must be filled before the sequence starts, as it
 * does not gather points itself.
 */
#include "environment/toy_spawner.h"

#include "environment/spawn_point.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/world.h"

namespace {
// An unset parent gives an empty list, which SpawnIn later skips, so a scene may leave a room out.
std::vector<engine::Ref<SpawnPoint>> Collect(engine::GameObject* parent) {
    std::vector<engine::Ref<SpawnPoint>> out;
    if (!parent) return out;
    std::vector<SpawnPoint*> found;
    parent->GetComponentsInChildren(found);  // the parent, then its active descendants
    out.assign(found.begin(), found.end());
    return out;
}
}  // namespace

void ToySpawner::Start() {
    corridorPoints = Collect(corridorParent.Get());
    meetingRoomPoints = Collect(meetingRoomParent.Get());
    cafePoints = Collect(cafeParent.Get());
    officePoints = Collect(officeParent.Get());
    StartSequence(SpawnToys());
}

engine::Sequence ToySpawner::SpawnToys() {
    co_await engine::WaitEndOfFrame{};
    SpawnIn(corridorPoints, toysSpawnedCorridor);
    SpawnIn(meetingRoomPoints, toysSpawnedMeetingRoom);
    SpawnIn(cafePoints, toysSpawneCafe);
    SpawnIn(officePoints, toysSpawnedOffice);
}

void ToySpawner::SpawnIn(const std::vector<engine::Ref<SpawnPoint>>& points, int count) {
    // A room with toys but no points, or no templates, lies outside what a scene may ask.
    if (count <= 0 || points.empty() || toyTemplates.empty()) return;
    for (int i = 0; i < count; ++i) {
        // The draw is used as an index, so Range must leave out its upper bound: with 3 templates,
        // t is 0, 1 or 2. Draws are independent, so two toys can land on the same point.
        int t = engine::Random::Range(0, static_cast<int>(toyTemplates.size()));
        int p = engine::Random::Range(0, static_cast<int>(points.size()));
        SpawnPoint* point = points[static_cast<size_t>(p)].Get();
        const auto& toy = toyTemplates[static_cast<size_t>(t)];
        // A draw that hits an empty reference is not repeated; the room then gets fewer toys than
        // its count.
        if (!point || !toy) continue;
        gameObject().world().Instantiate(*toy, point->transform().position(),
                                         engine::Quaternion(1, 0, 0, 0));
    }
}

void ToySpawner::Reflect(engine::TypeBuilder<ToySpawner>& type) {
    type.Field("corridorParent", &ToySpawner::corridorParent);
    type.Field("meetingRoomParent", &ToySpawner::meetingRoomParent);
    type.Field("cafeParent", &ToySpawner::cafeParent);
    type.Field("officeParent", &ToySpawner::officeParent);
    type.Field("toyTemplates", &ToySpawner::toyTemplates);
    type.Field("toysSpawnedCorridor", &ToySpawner::toysSpawnedCorridor).Range(0, 10);
    type.Field("toysSpawnedMeetingRoom", &ToySpawner::toysSpawnedMeetingRoom).Range(0, 10);
    type.Field("toysSpawneCafe", &ToySpawner::toysSpawneCafe).Range(0, 10);
    type.Field("toysSpawnedOffice", &ToySpawner::toysSpawnedOffice).Range(0, 10);
}

ENGINE_REGISTER_TYPE(ToySpawner)
