// spawn_point.h — marks a place where a toy may appear; only its object's position counts.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class SpawnPoint : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<SpawnPoint>& type);
};
