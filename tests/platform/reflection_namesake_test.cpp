// A fixture helper named as one in reflection_test.cpp, each in its file's anonymous namespace:
// the registry keeps them apart, and a helper never registered by name is none a scene can use.
#include <gtest/gtest.h>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/testing/headless_world.h"

namespace {

class Namesake : public engine::Component {
public:
    float there = 2;
    static void Reflect(engine::TypeBuilder<Namesake>& type) {
        type.Field("there", &Namesake::there);
    }
};

TEST(TypeRegistry, AHelperNeverRegisteredByNameIsNoTypeScenesCanName) {
    engine::testing::HeadlessWorld world;
    Namesake& helper = world.Spawn<Namesake>("Helper");
    EXPECT_EQ(helper.gameObject().GetComponent<Namesake>(), &helper);
    const engine::TypeInfo& type = engine::TypeRegistry::Get<Namesake>();
    EXPECT_TRUE(type.autoNamed);
    EXPECT_EQ(engine::TypeRegistry::Instance().Find(type.name), nullptr);
    EXPECT_EQ(engine::TypeRegistry::Instance().Find("Namesake"), nullptr);
}

}  // namespace

namespace test {
const engine::TypeInfo& OtherNamesake() {
    return engine::TypeRegistry::Get<Namesake>();
}
}  // namespace test
