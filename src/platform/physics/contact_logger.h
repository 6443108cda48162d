// contact_logger.h — a debugging aid: logs every contact-begin and trigger-enter its object gets,
//   contact: Box hit Floor (layer 20)
//   trigger: Box touched Zone (layer 9)
// so a headless run with --trace shows what touched what.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class ContactLogger : public Component {
public:
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

    static void Reflect(TypeBuilder<ContactLogger>& type) {}
};

}  // namespace engine
