#include <functional>

#include "SceneFixture.h"

namespace sky::test {
namespace {

// A level left for the menu and played again leaves nothing behind: the objects' slots are reused,
// not added to, and the level's objects and bodies all go with it. The counts after the second round
// are those after the first, however many rounds follow.
struct SceneLoads : SceneFixture {};

TEST_F(SceneLoads, LevelsPlayedAgainMakeNoMoreSlotsObjectsOrBodies) {
    struct Counts {
        size_t slots, live, bodies;
        bool operator==(const Counts&) const = default;
    };
    SceneLoads& f = *this;
    f.play(20, 1);
    ASSERT_EQ(f.run("autopilot on"), "ok");
    f.frames(120);
    auto counts = [&] {
        return Counts{f.world().slotCount(), f.world().liveCount(), f.game->physics().bodyCount()};
    };
    std::vector<Counts> inLevel, inMenu;
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(f.run("load Menu"), "ok");
        f.frames(30);
        ASSERT_EQ(f.scene(), "Menu");
        inMenu.push_back(counts());
        ASSERT_EQ(f.run("set CurrentLevel " + std::to_string(round % 2 ? 1 : 20)), "ok");
        ASSERT_EQ(f.run("load MainGameScene"), "ok");
        f.frames(120);
        ASSERT_EQ(f.run("autopilot on"), "ok");
        f.frames(120);
        inLevel.push_back(counts());
    }
    EXPECT_LT(inMenu[0].live, inLevel[0].live / 4) << "the menu holds a small share of a level's objects";
    EXPECT_EQ(inMenu[1], inMenu[0]);
    EXPECT_EQ(inMenu[2], inMenu[0]);
    EXPECT_EQ(inLevel[2], inLevel[0]) << "level 20 the third time as the first";
    EXPECT_EQ(inLevel[1].slots, inLevel[0].slots) << "level 1 fits in the slots level 20 made";
}

// A window reads the gameplay scene's files in a frame of its own and builds it in the next: what that
// builds is what the one-frame load builds, object for object, with the same bodies.
TEST_F(SceneLoads, TheGameplaySceneReadAheadIsBuiltAsInOneFrame) {
    SceneLoads& f = *this;
    f.boot("Menu");
    ASSERT_EQ(f.run("set CurrentLevel 7"), "ok");
    auto snapshot = [&] {
        std::vector<std::string> objects;
        std::function<void(ObjectId, const std::string&)> walk = [&](ObjectId id, const std::string& at) {
            const GameObject& o = f.world().at(id);
            std::string path = at + "/" + o.name();
            objects.push_back(path + (o.activeInHierarchy() ? " on " : " off ") +
                              std::to_string(o.components().size()));
            for (ObjectId c : o.children())
                walk(c, path);
        };
        for (ObjectId r : f.world().roots())
            walk(r, "");
        objects.push_back("bodies " + std::to_string(f.game->physics().bodyCount()));
        return objects;
    };
    std::vector<std::vector<std::string>> built;
    for (bool readAhead : {false, true}) {
        ASSERT_EQ(f.run("load MainGameScene"), "ok");
        if (readAhead) {
            size_t menu = f.world().liveCount();
            ASSERT_TRUE(f.game->engine().prepareSceneLoad());
            EXPECT_LT(f.world().liveCount(), menu) << "the menu is gone before the build";
        }
        f.frames(1);
        ASSERT_EQ(f.scene(), "MainGameScene");
        built.push_back(snapshot());
        ASSERT_EQ(f.run("load Menu"), "ok");
        f.frames(2);
    }
    EXPECT_GT(built[0].size(), 10000u);
    EXPECT_EQ(built[1], built[0]);
}

} // namespace
} // namespace sky::test
