// toy_spawner.h — scatters toys through the building once, at the end of the scene's first
// frame: for each room, its count of copies of randomly drawn toy templates at randomly drawn
// spawn points of that room.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_loader.h"

class SpawnPoint;

class ToySpawner : public engine::Component {
public:
    engine::Ref<engine::GameObject> corridorParent;
    engine::Ref<engine::GameObject> meetingRoomParent;
    engine::Ref<engine::GameObject> cafeParent;
    engine::Ref<engine::GameObject> officeParent;
    std::vector<std::shared_ptr<engine::Template>> toyTemplates;
    int toysSpawnedCorridor = 0;
    int toysSpawnedMeetingRoom = 0;
    int toysSpawneCafe = 0;
    int toysSpawnedOffice = 0;

    static void Reflect(engine::TypeBuilder<ToySpawner>& type);

private:
    void Start() override;
    engine::Sequence SpawnToys();
    void SpawnIn(const std::vector<engine::Ref<SpawnPoint>>& points, int count);

    std::vector<engine::Ref<SpawnPoint>> corridorPoints;
    std::vector<engine::Ref<SpawnPoint>> meetingRoomPoints;
    std::vector<engine::Ref<SpawnPoint>> cafePoints;
    std::vector<engine::Ref<SpawnPoint>> officePoints;
};
