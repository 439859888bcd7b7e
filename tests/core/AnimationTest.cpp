/*
 * Checks keyframe animation from single key lookups up to clips that move objects in a running
 * engine. One fixture builds a small walker in code and another writes scene JSON to a temporary
 * folder and loads it. Both then start a clip, by a call, a script or autoplay, step whole frames
 * and read the pose back from the world. A played clip shows in the pose only once a frame has
 * run, so the order is play, frames, read. The expected numbers follow from frames divided by 60,
 * which gives the clip's time in seconds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../TestFolder.h"
#include "Probe.h"
#include "engine/core/Animation.h"
#include "engine/core/Visuals.h"
#include "engine/data/SceneFiles.h"

namespace sky::test {
namespace {

// Takes pairs of seconds and degrees. Only the second angle is set, the same component legPitch()
// reads back as .y, so a key of 40 reads as 40.
AnimationKeys<Quat> pitchKeys(std::vector<std::pair<double, float>> keys) {
    AnimationKeys<Quat> out;
    for (auto [t, deg] : keys)
        out.add(t, quatFromYawPitchRoll(Vec3(0, deg, 0)));
    return out;
}

// The angle between two rotations, in degrees.
float degreesApart(Quat a, Quat b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, hence
    // the doubling: 80 degrees apart gives cos 40. abs() is there because q and -q are the same
    // rotation, and min() because rounding can push the product just above 1, where acos gives
    // NaN.
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

TEST(AnimationKeys, SampleMixesBetweenKeysAndHoldsTheEnds) {
    AnimationKeys<Vec3> move;
    move.add(0.25, Vec3(0, 0, 0));
    move.add(0.5, Vec3(2, 4, -8));
    move.add(1.0, Vec3(2, 0, -8));
    // Times 0 and 7 lie outside the keys and take the nearest end. 0.375 is halfway between the
    // first two keys, and 0.625 is a quarter of the way from 0.5 to 1, so y falls from 4 to 3.
    struct Case {
        double t;
        Vec3 expect;
    } cases[] = {{0, {0, 0, 0}},      {0.25, {0, 0, 0}}, {0.375, {1, 2, -4}}, {0.5, {2, 4, -8}},
                 {0.625, {2, 3, -8}}, {1.0, {2, 0, -8}}, {7, {2, 0, -8}}};
    for (auto& c : cases) {
        Vec3 v = sampleKeys(move, c.t);
        EXPECT_NEAR(glm::distance(v, c.expect), 0, 1e-5) << "at " << c.t;
    }
    // Rotations turn at an even rate by the shortest way.
    AnimationKeys<Quat> turn = pitchKeys({{0, -30}, {1, 50}});
    // The turn spans 80 degrees, so a quarter of the time gives -30 + 20 = -10 and three quarters
    // give 30.
    EXPECT_LT(degreesApart(sampleKeys(turn, 0.25), quatFromYawPitchRoll(Vec3(0, -10, 0))), 0.01f);
    EXPECT_LT(degreesApart(sampleKeys(turn, 0.75), quatFromYawPitchRoll(Vec3(0, 30, 0))), 0.01f);
}

// A walker built in code: Walker / LegL, Walker / Body / ArmR, with a player of two clips.
struct AnimationFixture : ::testing::Test {
    // The engine must stay declared before w and anim: members are initialised in order of
    // declaration, and both references are taken from it.
    Engine engine;
    World& w = engine.world();
    AnimationControl& anim = *engine.service<AnimationControl>();
    ObjectId walker, legL, body, armR;

    void SetUp() override {
        walker = w.create("Walker");
        legL = w.create("LegL", walker);
        body = w.create("Body", walker);
        armR = w.create("ArmR", body);
        auto player = std::make_unique<AnimationPlayer>();
        // "swing": the leg to 40 degrees and back each second, the arm up one metre and snapping back.
        AnimationClip& swing = player->clips.emplace_back();
        swing.name = "swing";
        swing.length = 1;
        swing.loop = true;
        // The leg's angle is a triangle over the second: 20 degrees at 0.25 s, 40 at 0.5 s and 8
        // at 0.9 s. The empty braces leave its other channels without keys.
        swing.tracks.push_back({"LegL", {}, pitchKeys({{0, 0}, {0.5, 40}, {1, 0}}), {}});
        // The path starts below the object that carries the player and names each child on the
        // way, so the walker itself is not in it.
        AnimationTrack arm{"Body/ArmR", {}, {}, {}};
        arm.position.add(0, Vec3(0));
        // One metre in one second makes armY() equal to the clip's phase in seconds, which the
        // tests use to tell where the loop stands.
        arm.position.add(1, Vec3(0, 1, 0));
        swing.tracks.push_back(arm);
        // "grow": the walker itself from scale 1 to 2 in half a second, once.
        AnimationClip& grow = player->clips.emplace_back();
        grow.name = "grow";
        // The loop flag is left at its default here; the tests rely on this clip ending.
        grow.length = 0.5;
        AnimationTrack self{".", {}, {}, {}};
        self.scale.add(0, Vec3(1));
        self.scale.add(0.5, Vec3(2));
        grow.tracks.push_back(self);
        w.attach(walker, std::move(player));
        w.commit(walker);
    }
    // Looks the player up afresh on each call and does not check for null, so the walker must be
    // alive and still carry its player.
    AnimationPlayer& player() { return *w.at(walker).get<AnimationPlayer>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kFrame);
    }
    float legPitch() const { return yawPitchRollFromQuat(w.at(legL).localRotation()).y; }
    float armY() const { return w.at(armR).localPosition().y; }
    // One axis is enough, since the keys of "grow" scale all three alike.
    float scale() const { return w.at(walker).localScale().x; }
};

TEST_F(AnimationFixture, TheEngineProvidesTheControlAndPlaysBetweenKeysFromTheNextFrame) {
    ASSERT_EQ(engine.service<AnimationControl>(), &engine.animations());
    ASSERT_TRUE(anim.play(walker, "swing"));
    EXPECT_EQ(anim.playing(walker), "swing");
    EXPECT_EQ(armY(), 0) << "nothing moves before the frame";
    frames(15); // 0.25 s
    EXPECT_NEAR(legPitch(), 20, 0.01);
    EXPECT_NEAR(armY(), 0.25, 1e-5);
    frames(15); // 0.5 s: on the key
    EXPECT_NEAR(legPitch(), 40, 0.01);
    // 54 frames in all. The leg is four fifths of the way back from 40 to 0, hence 8, while the
    // arm is still rising.
    frames(24); // 0.9 s
    EXPECT_NEAR(legPitch(), 8, 0.01);
    EXPECT_NEAR(armY(), 0.9, 1e-5);
}

TEST_F(AnimationFixture, ALoopWrapsExactlyOverMinutesOfPlay) {
    ASSERT_TRUE(anim.play(walker, "swing"));
    frames(66); // 1.1 s: into the second round
    EXPECT_NEAR(armY(), 0.1, 1e-5);
    EXPECT_NEAR(legPitch(), 8, 0.01);
    // Takes off the 66 frames already run, so the total is 18015 frames or 300.25 s, which leaves
    // a phase of 0.25 s after 300 rounds.
    frames(60 * 300 - 66 + 15); // five minutes and a quarter second
    EXPECT_EQ(anim.playing(walker), "swing");
    EXPECT_NEAR(legPitch(), 20, 0.01) << "the phase has not drifted";
    EXPECT_NEAR(armY(), 0.25, 1e-4);
}

TEST_F(AnimationFixture, AClipThatDoesNotLoopStopsOnItsLastKeyAndStaysThere) {
    ASSERT_TRUE(anim.play(walker, "grow"));
    // One frame short of the end: 29/60 s of a 0.5 s clip is 29/30 of the way from scale 1 to 2.
    frames(29);
    EXPECT_EQ(anim.playing(walker), "grow");
    EXPECT_NEAR(scale(), 1 + 29.0 / 30, 1e-5);
    frames(1);
    EXPECT_EQ(scale(), 2) << "exactly on the last key";
    EXPECT_EQ(anim.playing(walker), "");
    // A value no key holds, so a later write by the ended clip would show.
    w.setLocalScale(walker, Vec3(3));
    frames(30);
    EXPECT_EQ(scale(), 3) << "an ended clip writes no more";
}

// Undrawn (headless), a loop that moves only meshes keeps its time and places nothing; a loop that moves
// anything else, and a clip that ends, play as drawn.
TEST_F(AnimationFixture, UndrawnALoopOfMeshesOnlyPlacesNothing) {
    engine.animations().setDrawn(false);
    w.attach(legL, std::make_unique<MeshRenderer>());
    ASSERT_TRUE(anim.play(walker, "swing"));
    frames(15);
    // Both targets still stand at their starting pose although 0.25 s of the clip has passed.
    EXPECT_EQ(legPitch(), 0);
    EXPECT_EQ(armY(), 0);
    EXPECT_EQ(anim.playing(walker), "swing");
    engine.animations().setDrawn(true);
    // 15 undrawn and 15 drawn frames make 0.5 s, the leg's 40 degree key. Had the clock stood
    // still while undrawn, the leg would be at 20.
    frames(15);
    EXPECT_NEAR(legPitch(), 40, 0.01) << "on time once drawn again";

    engine.animations().setDrawn(false);
    w.attach(armR, std::make_unique<Camera>()); // not a mesh: what moves with it may count
    // Starts the loop over. The arm was left at 0.5 by the drawn frames, so 0.25 below shows that
    // it is being placed again.
    ASSERT_TRUE(anim.play(walker, "swing"));
    frames(15);
    EXPECT_NEAR(armY(), 0.25, 1e-5);

    ASSERT_TRUE(anim.play(walker, "grow"));
    frames(30);
    EXPECT_EQ(scale(), 2) << "a clip that ends lands on its last key";
}

TEST_F(AnimationFixture, PlayingAgainRestartsAndPlayingAnotherReplaces) {
    ASSERT_TRUE(anim.play(walker, "grow"));
    frames(15);
    EXPECT_NEAR(scale(), 1.5, 1e-5);
    ASSERT_TRUE(anim.play(walker, "grow"));
    // A single frame tells a restart from a clip that ran on: 1/30 of the way, against 16/30
    // without the restart.
    frames(1);
    EXPECT_NEAR(scale(), 1 + 1.0 / 30, 1e-5) << "from the start again";
    // More than the 29 frames the clip has left, so it has ended before the next play.
    frames(40);
    ASSERT_EQ(anim.playing(walker), "");
    ASSERT_TRUE(anim.play(walker, "grow")) << "an ended clip plays again";
    frames(6);
    EXPECT_NEAR(scale(), 1.2, 1e-5);

    ASSERT_TRUE(anim.play(walker, "swing"));
    EXPECT_EQ(anim.playing(walker), "swing");
    frames(30);
    EXPECT_NEAR(scale(), 1.2, 1e-5) << "the replaced clip left off where it stood";
    EXPECT_NEAR(legPitch(), 40, 0.01);
}

TEST_F(AnimationFixture, StopAndAStandingClockHoldThePose) {
    ASSERT_TRUE(anim.play(walker, "swing"));
    frames(15);
    // The 45 frames run with this set add no clip time, so 15 more after it is lifted reach 0.5 s,
    // not 1.25 s.
    engine.clock().timeScale = 0;
    frames(45);
    EXPECT_NEAR(legPitch(), 20, 0.01) << "no game time, no motion";
    EXPECT_EQ(anim.playing(walker), "swing");
    engine.clock().timeScale = 1;
    frames(15);
    EXPECT_NEAR(legPitch(), 40, 0.01) << "it goes on from where it stood";

    anim.stop(walker);
    EXPECT_EQ(anim.playing(walker), "");
    frames(15);
    EXPECT_NEAR(legPitch(), 40, 0.01);
    EXPECT_NEAR(armY(), 0.5, 1e-5);
    anim.stop(walker); // stopping twice, or with nothing playing, is harmless
}

TEST_F(AnimationFixture, ADestroyedOrDeactivatedObjectOrTargetStopsTheClip) {
    struct Case {
        const char* what;
        std::function<void()> act;
        // False where the arm is destroyed along with the walker, since armY() would then read an
        // object that is gone.
        bool armFrozen; // the arm stays where it stood
    } cases[] = {
        {"destroy the walker", [&] { w.destroy(walker); }, false},
        {"deactivate the walker", [&] { w.setActive(walker, false); }, true},
        {"destroy the leg", [&] { w.destroy(legL); }, true},
        {"deactivate the body", [&] { w.setActive(body, false); }, true},
    };
    // Each case wrecks the walker, so the scene is cleared and SetUp() builds a new one in the
    // same engine. The lambdas read the fixture's ids when they run, and so act on the new
    // objects.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        engine.world().destroyScene();
        engine.frame(0);
        SetUp();
        ASSERT_TRUE(anim.play(walker, "swing"));
        frames(15);
        c.act();
        frames(15);
        EXPECT_EQ(anim.playing(walker), "");
        // Asks for the count as well, so a dead clip that playing() merely hides would be noticed.
        EXPECT_EQ(engine.animations().size(), 0u);
        if (c.armFrozen)
            EXPECT_NEAR(armY(), 0.25, 1e-5);
        else
            EXPECT_FALSE(anim.play(walker, "swing")) << "a destroyed object plays nothing";
    }
}

TEST_F(AnimationFixture, AutoplayStartsWheneverTheObjectBecomesActive) {
    // The walker was committed in SetUp() with no autoplay name, so it has to be switched off and
    // on for this one to count.
    player().autoplay = "grow";
    w.setActive(walker, false);
    w.setActive(walker, true);
    EXPECT_EQ(anim.playing(walker), "grow");
    frames(15);
    EXPECT_NEAR(scale(), 1.5, 1e-5);
    w.setActive(walker, false);
    w.setActive(walker, true);
    // 3 frames are a tenth of the clip, hence 1.1; going on from the earlier 15 would give 1.6.
    frames(3);
    EXPECT_NEAR(scale(), 1.1, 1e-5) << "from its start again";
}

TEST_F(AnimationFixture, PlayIsFalseOnlyForNoPlayerOrNoSuchClip) {
    EXPECT_FALSE(anim.play(walker, "run"));
    EXPECT_FALSE(anim.play(legL, "swing")) << "the leg carries no player";
    EXPECT_EQ(anim.playing(legL), "");
    w.setActive(walker, false);
    // True says only that the clip was found. A caller that must know whether it runs has to ask
    // playing().
    EXPECT_TRUE(anim.play(walker, "swing")) << "the clip exists";
    EXPECT_EQ(anim.playing(walker), "") << "but an inactive object does not play it";
    std::vector<std::string> lines = engine.log().drain();
    // One line in all: the refused plays above are told by their return value and add nothing to
    // the log.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/Walker not played: the object is inactive"), std::string::npos) << lines[0];
}

// A script that walks its own object, as the passengers do.
class Walk : public ScriptOf<Walk, Script> {
  public:
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type = ScriptTypeBuilder<Walk>("Walk").field("clip", &Walk::clip).build();
        return type;
    }
    // Read in start(), not when the script is added, so a test can still change it before the next
    // frame.
    std::string clip = "swing";
    void start() override { playAnimation(gameObject(), clip); }
};

TEST_F(AnimationFixture, ScriptsPlayClipsThroughTheEngineAndHearOfUnknownOnes) {
    engine.add<Walk>(walker);
    frames(16); // the first frame starts the script, which plays the clip from that frame's time
    EXPECT_NEAR(legPitch(), 20, 0.01);
    Walk& lost = engine.add<Walk>(walker);
    lost.clip = "run";
    frames(1);
    std::vector<std::string> lines = engine.log().drain();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/Walker has no animation clip \"run\""), std::string::npos) << lines[0];
    // A failed request leaves the clip that was already running alone.
    EXPECT_EQ(anim.playing(walker), "swing");
}

namespace fs = std::filesystem;

struct AnimationFiles : ::testing::Test {
    fs::path dir = freshTestFolder("anim");
    Engine engine;
    ComponentParsers parsers;
    std::unique_ptr<SceneFiles> files;

    void SetUp() override {
        fs::create_directories(dir / "prefabs");
        addBuiltinParsers(parsers);
        // Made here and not as a plain member, because the folder and the parsers have to be
        // filled first.
        files = std::make_unique<SceneFiles>(dir.string(), parsers);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string load(const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the loader opens the file. Each call overwrites the scene before it.
        std::ofstream(dir / "Test.json") << text;
        return files->load(engine, "Test");
    }
    std::string file() const { return (dir / "Test.json").string(); }
};

// Lines: 1 {"objects": [, 2 the walker, 3 its animation, 4 the clip, 5 the tracks, 6 LegL's keys.
std::string walkerScene(const std::string& animation, const std::string& clip, const std::string& tracks) {
    // The pieces are pasted in as they are, so a non-empty animation or clip piece must end with
    // its own comma. Line breaks at the start of the tracks push later lines down, which the
    // expected error lines count on.
    return "{\"objects\": [\n"
           "{\"name\": \"Walker\", \"children\": [{\"name\": \"LegL\"}, {\"name\": \"Body\", \"children\": "
           "[{\"name\": "
           "\"ArmR\"}]}],\n"
           "  \"animation\": {" +
           animation + "\"clips\": {\n" + "    \"walk\": {" + clip + "\n" + "      \"tracks\": {" + tracks +
           "}}}}}]}";
}

TEST_F(AnimationFiles, AClipFromSceneDataPlaysAsWritten) {
    std::string err =
        load(walkerScene("\"autoplay\": \"walk\", ", "\"length\": 1, \"loop\": true,",
                         "\n        \"LegL\": {\"rotation\": [[0, 0, 0, 0], [0.5, 0, 40, 0]]},\n"
                         "        \"Body/ArmR\": {\"position\": [[0, 0, 0, 0], [1, 0, 1, 0]], "
                         "\"scale\": [[0, 1, 1, 1], [1, 3, 3, 3]]}"));
    ASSERT_EQ(err, "");
    World& w = engine.world();
    ObjectId walker = w.find("Walker"), leg = w.find("LegL"), arm = w.find("ArmR");
    EXPECT_EQ(engine.animations().playing(walker), "walk") << "autoplay";
    for (int i = 0; i < 15; ++i)
        engine.frame(kFrame);
    EXPECT_NEAR(yawPitchRollFromQuat(w.at(leg).localRotation()).y, 20, 0.01);
    EXPECT_NEAR(w.at(arm).localPosition().y, 0.25, 1e-5);
    EXPECT_NEAR(w.at(arm).localScale().z, 1.5, 1e-5);
}

TEST_F(AnimationFiles, LoadErrorsNameTheFileLineObjectAndWhatIsWrong) {
    std::string okClip = "\"length\": 1, \"loop\": true,";
    std::string okTrack = "\"LegL\": {\"rotation\": [[0, 0, 0, 0], [1, 0, 40, 0]]}";
    struct Case {
        std::string animation, clip, tracks;
        int line;
        std::string message;
    } cases[] = {
        {"", okClip, "\n\n\"Body/Arm\": {\"position\": [[0, 0, 0, 0]]}", 7,
         "/Walker: the clip \"walk\" has a track for \"Body/Arm\", which names no child"},
        {"", okClip, "\"LegR\": {}", 5, "track for \"LegR\", which names no child"},
        {"\"autoplay\": \"run\", ", okClip, okTrack, 3, "/Walker: \"autoplay\" names no clip \"run\""},
        {"", "\"length\": 0,", okTrack, 4, "the clip \"walk\" must last longer than 0 s"},
        {"", "\"loop\": true,", okTrack, 4, "the clip \"walk\" needs \"length\" (seconds) and \"tracks\""},
        {"", "\"length\": 1, \"speed\": 2,", okTrack, 4, "unknown key \"speed\" in the clip \"walk\""},
        {"", okClip, "\"LegL\": {\"rotation\": [[0, 0, 0, 0], [0.5, 0, 40, 0], [0.5, 0, 0, 0]]}", 5,
         "animation key times rise from 0 to the clip's length"},
        {"", okClip, "\"LegL\": {\"rotation\": [[0, 0, 0, 0], [2, 0, 40, 0]]}", 5,
         "animation key times rise from 0"},
        {"", okClip, "\"LegL\": {\"rotation\": [[0, 0, 40]]}", 5, "an animation key is [time, x, y, z]"},
        {"", okClip, "\"LegL\": {\"turn\": []}", 5, "unknown key \"turn\" in the track \"LegL\""},
        {"", okClip, "\"LegL\": {\"rotation\": []}", 5, "expected a list of keys"},
    };
    for (auto& c : cases) {
        std::string err = load(walkerScene(c.animation, c.clip, c.tracks));
        std::string where = file() + ":" + std::to_string(c.line) + ": /Walker: ";
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix.
        EXPECT_EQ(err.rfind(where, 0), 0u) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(engine.world().find("Walker"), ObjectId{}) << "nothing of a failed load stays";
    }
    std::string err = load(R"({"objects": [{"name": "Walker", "animation": {"autoplay": "walk"}}]})");
    EXPECT_NE(err.find("\"animation\" needs \"clips\""), std::string::npos) << err;
}

TEST_F(AnimationFiles, ThePassengerWalksAStrideASecondWithItsFeetOnTheGround) {
    // The prefab comes from the project's own scenes folder, while the scene that places it is
    // written to the temporary one and loaded by its path.
    SceneFiles game(std::string(SKYPORT_SOURCE_DIR) + "/scenes", parsers);
    std::ofstream(dir / "Street.json")
        << R"({"objects": [{"name": "P", "prefab": "Passenger", "position": [3, 0, 0]}]})";
    ASSERT_EQ(game.loadFile(engine, (dir / "Street.json").string()), "");
    World& w = engine.world();
    ObjectId p = w.find("P");
    EXPECT_EQ(engine.animations().playing(p), "") << "it stands until told to walk";
    ASSERT_TRUE(engine.animations().play(p, "walk"));
    auto pitch = [&](const char* limb) { return yawPitchRollFromQuat(w.at(w.find(limb)).localRotation()).y; };
    // Follows a point 0.88 below the leg's origin through the leg's world matrix and gives its
    // height. The last component is 1 so that the leg's position counts, not just its rotation.
    auto foot = [&](const char* leg) { return (w.worldMatrix(w.find(leg)) * Vec4(0, -0.88f, 0, 1)).y; };
    float widest = 0, lowest = 1, highest = -1;
    std::vector<float> firstSecond;
    for (int f = 1; f <= 120; ++f) {
        engine.frame(kFrame);
        float left = pitch("LegL"), right = pitch("LegR");
        EXPECT_NEAR(left, -right, 0.01) << "the legs swing against each other, frame " << f;
        // Near the upright pose the angles pass through zero and their signs say little, so the
        // arms are compared only once the leg is clearly out.
        if (std::abs(left) > 5) {
            EXPECT_LT(left * pitch("ArmL"), 0) << "each arm swings against the leg of its side, frame " << f;
            EXPECT_LT(right * pitch("ArmR"), 0) << "frame " << f;
        }
        widest = std::max(widest, std::abs(left));
        // Only the lower foot has to be near the ground; the other may lift.
        float down = std::min(foot("LegL"), foot("LegR"));
        lowest = std::min(lowest, down);
        highest = std::max(highest, down);
        // Frames 1 to 60 fill entries 0 to 59, and frame 61 is then held against entry 0, one full
        // second earlier.
        if (f <= 60)
            firstSecond.push_back(left);
        else
            EXPECT_NEAR(left, firstSecond[size_t(f - 61)], 0.01) << "one stride a second, frame " << f;
    }
    // Without this lower bound a figure that never moved would pass the checks on opposite swing
    // and on repetition.
    EXPECT_GT(widest, 15);
    EXPECT_LT(widest, 40);
    EXPECT_GT(lowest, -0.03) << "no foot sinks into the ground";
    EXPECT_LT(highest, 0.05) << "and the body never floats";
}

} // namespace
} // namespace sky::test
