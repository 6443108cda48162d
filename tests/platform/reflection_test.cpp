#include "platform/core/reflection.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/testing/headless_world.h"

namespace test {
// The helper of the same name in reflection_namesake_test.cpp.
const engine::TypeInfo& OtherNamesake();
}  // namespace test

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

// A fixture helper never registered by name; reflection_namesake_test.cpp has one of its own.
class Namesake : public engine::Component {
public:
    int here = 1;
    static void Reflect(engine::TypeBuilder<Namesake>& type) {
        type.Field("here", &Namesake::here);
    }
};

TEST(TypeRegistry, SameNamedHelpersInTwoFilesAnonymousNamespacesAreTwoTypes) {
    const engine::TypeInfo& mine = engine::TypeRegistry::Get<Namesake>();
    const engine::TypeInfo& theirs = test::OtherNamesake();
    ASSERT_NE(&mine, &theirs);
    EXPECT_EQ(&engine::TypeRegistry::Get<Namesake>(), &mine);
    EXPECT_NE(mine.FindField("here"), nullptr);
    EXPECT_EQ(mine.FindField("there"), nullptr);
    EXPECT_NE(theirs.FindField("there"), nullptr);
    EXPECT_EQ(theirs.FindField("here"), nullptr);
    std::unique_ptr<engine::Component> a = mine.create(), b = theirs.create();
    EXPECT_NE(dynamic_cast<Namesake*>(a.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Namesake*>(b.get()), nullptr);
    EXPECT_TRUE(theirs.isInstance(b.get()));
    EXPECT_FALSE(theirs.isInstance(a.get()));
}

// Two types that scene files would know by one name: the program stops at once and says which.
TEST(TypeRegistryDeathTest, TwoTypesRegisteredUnderOneNameStopTheProgramNamingBoth) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct First : engine::Component {};
    struct Second : engine::Component {};
    EXPECT_DEATH(
        {
            engine::TypeRegistry::Register<First>("Twin", "first.cpp");
            engine::TypeRegistry::Register<Second>("Twin", "second.cpp");
        },
        "two types registered as 'Twin': .*First \\(first\\.cpp\\) and .*Second "
        "\\(second\\.cpp\\)");
    // A type used before its registration line claims its name when the line runs.
    struct Early : engine::Component {};
    struct Holder : engine::Component {};
    EXPECT_DEATH(
        {
            engine::TypeRegistry::Get<Early>();
            engine::TypeRegistry::Register<Holder>("Claimed", "holder.cpp");
            engine::TypeRegistry::Register<Early>("Claimed", "early.cpp");
        },
        "two types registered as 'Claimed': .*Holder \\(holder\\.cpp\\) and .*Early "
        "\\(early\\.cpp\\)");
}

// A traced call names its arguments, so a trace shows where a warp or a look went.
class Beacon : public engine::Component {
public:
    void Aim(engine::Vector3, float, bool, std::string) {}
    static void Reflect(engine::TypeBuilder<Beacon>& type) { type.Method("Aim", &Beacon::Aim); }
};

TEST(BindingTrace, ACallNamesEachArgument) {
    engine::testing::HeadlessWorld world;
    auto& beacon = world.Spawn<Beacon>("Beacon");
    engine::Binding call;
    call.target = &beacon.gameObject();
    call.component = "Beacon";
    call.method = "Aim";
    call.type = &engine::TypeRegistry::Get<Beacon>();
    call.args = {engine::Vector3(1.5f, -2, 0), 0.25f, true, std::string("north")};
    call.hasArgs = true;
    engine::LogCapture log;
    call.Invoke();
    EXPECT_TRUE(
        log.Contains("call Beacon.Aim on 'Beacon' ((1.500000, -2.000000, 0.000000), "
                     "0.250000, true, \"north\")"))
        << (log.entries.empty() ? "" : log.entries.back().message);
}

}  // namespace
