// Bodies and colliders from scene data: the keys, their defaults and their errors.
#include <fstream>

#include "../ObjectPath.h"
#include "../TestFolder.h"
#include "PhysicsFixture.h"
#include "engine/data/SceneFiles.h"
#include "engine/physics/PhysicsParsers.h"

namespace sky::test {
namespace {

struct PhysicsScene : PhysicsFixture {
    std::filesystem::path dir;
    ComponentParsers parsers;
    std::unique_ptr<SceneFiles> files;

    void SetUp() override {
        PhysicsFixture::SetUp();
        dir = freshTestFolder("physics");
        addBuiltinParsers(parsers);
        addPhysicsParsers(parsers);
        files = std::make_unique<SceneFiles>(dir.string(), parsers);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        PhysicsFixture::TearDown();
    }
    std::string load(const std::string& text) {
        std::ofstream(dir / "Fixture.json") << text;
        return files->loadFile(engine, (dir / "Fixture.json").string());
    }
};

TEST_F(PhysicsScene, KeysAndDefaults) {
    ASSERT_EQ(load(R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "collider": {"size": [40, 1, 40]}},
        {"name": "Ball", "position": [0, 4, 0],
         "rigidbody": {"mass": 2.5, "friction": 0.9, "restitution": 0.3, "linearDamping": 0.1,
                       "angularDamping": 0.2, "continuous": true},
         "collider": {"shape": "sphere", "radius": 0.5, "center": [0, 0.5, 0]}},
        {"name": "Post", "rigidbody": {"kind": "kinematic"},
         "collider": {"shape": "capsule", "radius": 0.3, "height": 2, "trigger": true}},
        {"name": "Drum", "position": [5, 3, 0], "rigidbody": {},
         "collider": {"shape": "cylinder", "radius": 0.5, "height": 1}}
    ]})"),
              "");
    const World& w = world();
    const Rigidbody& ball = componentOf<Rigidbody>(w, w.find("Ball"), "Ball");
    EXPECT_EQ(ball.kind, BodyKind::Dynamic);
    EXPECT_FLOAT_EQ(ball.mass, 2.5f);
    EXPECT_FLOAT_EQ(ball.friction, 0.9f);
    EXPECT_FLOAT_EQ(ball.restitution, 0.3f);
    EXPECT_FLOAT_EQ(ball.linearDamping, 0.1f);
    EXPECT_FLOAT_EQ(ball.angularDamping, 0.2f);
    EXPECT_TRUE(ball.continuous);
    const Collider& post = componentOf<Collider>(w, w.find("Post"), "Post");
    EXPECT_EQ(post.shape, ColliderShape::Capsule);
    EXPECT_TRUE(post.trigger);
    EXPECT_EQ(componentOf<Rigidbody>(w, w.find("Post"), "Post").kind, BodyKind::Kinematic);
    const Rigidbody& drum = componentOf<Rigidbody>(w, w.find("Drum"), "Drum");
    EXPECT_EQ(drum.kind, BodyKind::Dynamic); // the defaults
    EXPECT_FLOAT_EQ(drum.mass, 1.0f);
    EXPECT_FALSE(drum.continuous);
    const Collider& ground = componentOf<Collider>(w, w.find("Ground"), "Ground");
    EXPECT_EQ(ground.shape, ColliderShape::Box);
    EXPECT_FALSE(ground.trigger);

    run(3);
    // The ball's sphere sits above its origin: the origin comes to rest on the ground.
    EXPECT_NEAR(at(w.find("Ball")).y, 0.0f, 0.05f);
    EXPECT_NEAR(at(w.find("Drum")).y, 0.5f, 0.05f);
    EXPECT_TRUE(physics->hasBody(w.find("Post")));
    EXPECT_FALSE(physics->hasBody(w.find("Ground"))); // a collider, but no rigid body
}

TEST_F(PhysicsScene, BadValuesAreLoadErrors) {
    struct Case {
        const char* object;
        const char* error;
    } cases[] = {
        {R"("rigidbody": {"kind": "floating"})", "floating"},
        {R"("rigidbody": {"weight": 3})", "weight"},
        {R"("collider": {"shape": "cone"})", "cone"},
        {R"("collider": {"size": "big"})", "three numbers"},
        // Sizes and masses of no use to the simulation (the ranges are tried in tests/vehicle).
        {R"("rigidbody": {"mass": -4}, "collider": {})", "\"mass\" of \"rigidbody\" must be from 0.01 to"},
        {R"("collider": {"size": [1, -1, 1]})",
         "\"size\" of \"collider\" must be from 0.01 to 10000 m, found -1"},
        {R"("collider": {"size": [1, 1, 1e30]})", "found 1e+30"},
    };
    for (const Case& c : cases) {
        std::string err = load(std::string(R"({"objects": [{"name": "Thing", )") + c.object + "}]}");
        EXPECT_NE(err.find(c.error), std::string::npos) << c.object << " -> " << err;
        EXPECT_NE(err.find("Fixture.json:"), std::string::npos) << err;
        EXPECT_NE(err.find("Thing"), std::string::npos) << err;
    }
}

// Each collider with no rigid body above it is a body of its own, moved with its parent: past the bound,
// one parent's many such children are a load error that says how to join them; at the bound, or on a
// rigid body, they load.
TEST_F(PhysicsScene, ManyLoneCollidersUnderOneObjectAreBounded) {
    auto scene = [](const char* parent, size_t children, const char* parentKeys) {
        std::string list;
        for (size_t i = 0; i < children; ++i)
            list += std::string(i ? "," : "") + R"({"name": "Box)" + std::to_string(i) +
                    R"(", "position": [0, 0, 0], "collider": {}})";
        return std::string(R"({"objects": [{"name": ")") + parent + "\", " + parentKeys + R"("children": [)" +
               list + "]}]}";
    };
    std::string err = load(scene("Mover", kMaxLoneCollidersPerObject + 1, ""));
    EXPECT_NE(
        err.find("/Mover: " + std::to_string(kMaxLoneCollidersPerObject + 1) + " children carry colliders"),
        std::string::npos)
        << err;
    EXPECT_NE(err.find("kinematic \"rigidbody\""), std::string::npos) << err;
    EXPECT_NE(err.find("Fixture.json:"), std::string::npos) << err;
    EXPECT_EQ(load(scene("AtTheBound", kMaxLoneCollidersPerObject, "")), "");
    EXPECT_EQ(
        load(scene("OnABody", 4 * kMaxLoneCollidersPerObject, R"("rigidbody": {"kind": "kinematic"}, )")),
        "");
}

} // namespace
} // namespace sky::test
