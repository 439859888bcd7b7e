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

} // namespace
} // namespace sky::test
