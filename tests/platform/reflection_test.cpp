#include "platform/core/reflection.h"

#include <gtest/gtest.h>

#include "platform/core/component.h"

namespace {

class EarlyBase : public engine::Component {
public:
    float speed = 1;
    static void Reflect(engine::TypeBuilder<EarlyBase>& type) {
        type.Field("speed", &EarlyBase::speed);
    }
};

class LateChild : public EarlyBase {
public:
    static void Reflect(engine::TypeBuilder<LateChild>& type) { type.Inherit<EarlyBase>(); }
};

TEST(TypeRegistry, ABaseUsedBeforeItsOwnRegistrationLineStillGetsItsName) {
    // Files register in no fixed order: the child may name its base first.
    engine::TypeRegistry::Register<LateChild>("LateChild");
    engine::TypeRegistry::Register<EarlyBase>("EarlyBase");
    const engine::TypeInfo* base = engine::TypeRegistry::Instance().Find("EarlyBase");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base, &engine::TypeRegistry::Get<EarlyBase>());
    ASSERT_NE(engine::TypeRegistry::Instance().Find("LateChild"), nullptr);
    EXPECT_NE(engine::TypeRegistry::Instance().Find("LateChild")->FindField("speed"), nullptr);
}

}  // namespace
