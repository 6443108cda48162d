/*
 * Counts each noise reported through Attract and keeps only the latest position; the log line is
 * written just while tracing is on.
 */
#include "noise/noise_listener.h"

#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

void NoiseListener::Attract(engine::Vector3 position) {
    ++heardCount_;
    lastHeard_ = position;
    if (engine::Log::Tracing()) {
        char where[96];
        // The size limit cuts the text at 95 characters, so huge coordinates cannot overrun the
        // buffer.
        std::snprintf(where, sizeof where, "(%.2f, %.2f, %.2f)", position.x, position.y,
                      position.z);
        engine::Log::Info("'" + gameObject().path() + "' heard a noise from " + where);
    }
}

void NoiseListener::Reflect(engine::TypeBuilder<NoiseListener>&) {}

ENGINE_REGISTER_TYPE(NoiseListener)
