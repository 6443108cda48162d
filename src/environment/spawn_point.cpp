/*
 * Registers a marker component that exposes no fields and holds no state.
 */
#include "environment/spawn_point.h"

void SpawnPoint::Reflect(engine::TypeBuilder<SpawnPoint>&) {}

ENGINE_REGISTER_TYPE(SpawnPoint)
