/*
 * Renders one loaded scene under four presets in turn, then compares the pictures by their mean
 * colour and by the colour at chosen world points. SetUp() loads the scene, show() takes a frame
 * per preset, and at() looks up a world position in a frame already taken. Sampling starts only
 * after all four renders, so it relies on the camera standing where it stood for each of them.
 */
#include "GlFixture.h"
#include "app/GameComponents.h"
#include "engine/data/SceneFiles.h"
#include "tests/ObjectPath.h"

namespace sky::test {
namespace {

// The game's street and street lights with a bus and a stop marker, under the four times of day a level
// can carry. The scene keeps the presets as inactive priority-1 environments over a base one.
class TimesOfDay : public GlTest {
  protected:
    static constexpr int kW = 640, kH = 360;
    Engine engine;
    World& w = engine.world();
    void SetUp() override {
        GlTest::SetUp();
        ComponentParsers parsers;
        addGameComponents(parsers);
        SceneFiles files(std::string(SKYPORT_SOURCE_DIR) + "/tests/render/scenes", parsers);
        ASSERT_EQ(files.load(engine, "TimesOfDay"), "");
    }
    // The preset is active for this one render only; left on, it would still be active in the next
    // preset's frame.
    Frame show(const char* preset) {
        ObjectId id = objectAtPath(w, std::string("World/") + preset);
        EXPECT_TRUE(id) << preset;
        w.setActive(id, true);
        Frame f = render(w, kW, kH, preset);
        w.setActive(id, false);
        return f;
    }
    // Projects with the world as it is now, at the size show() renders with; another size would
    // pick the wrong pixel.
    Vec3 at(const Frame& f, Vec3 p) { return f.at(project(w, p, kW, kH)); }
};

// Needs a frame with at least one pixel, since the sum is divided by the pixel count.
Vec3 mean(const Frame& f) {
    Vec3 sum(0.0f);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            sum += f.at(x, y);
    return sum / float(f.width * f.height);
}

TEST_F(TimesOfDay, EachPresetLooksItsOwnAndNightStaysReadable) {
    const char* names[] = {"Morning", "Noon", "Evening", "Night"};
    std::vector<Frame> frames;
    for (const char* n : names)
        frames.push_back(show(n));
    // Starting b at a + 1 takes each pair once: four frames give six comparisons.
    for (size_t a = 0; a < frames.size(); ++a)
        for (size_t b = a + 1; b < frames.size(); ++b)
            EXPECT_GT(distance255(mean(frames[a]), mean(frames[b])), 12) << names[a] << " vs " << names[b];
    // These indices follow the order of names above.
    const Frame& noon = frames[1];
    const Frame& night = frames[3];
    // Relative to noon: a noon mean of 150 needs a night below 60.
    EXPECT_LT(brightness(mean(night)), 0.4f * brightness(mean(noon))) << "night is dark";

    // Same x and height, so only the distance along z separates the two samples.
    Vec3 underLamp = at(night, {-2.5f, 0.04f, 0}), betweenLamps = at(night, {-2.5f, 0.04f, -13.5f});
    EXPECT_GT(brightness(underLamp), brightness(betweenLamps) + 25) << "street lights make pools on the road";
    Vec3 bus = at(night, {2.2f, 1.6f, 11.05f}), roadBeside = at(night, {-0.2f, 0.04f, 12});
    EXPECT_GT(distance255(bus, roadBeside), 30) << "the bus stands out from the road at night";
    EXPECT_GT(bus.r, bus.b + 30) << "and is yellow";
    Vec3 beacon = at(night, {2.2f, 4, -40}), besideBeacon = at(night, {-1.5f, 4, -40});
    EXPECT_GT(distance255(beacon, besideBeacon), 12) << "the stop's beacon shows down the street";
    EXPECT_NEAR(brightness(at(noon, {-2.5f, 0.04f, 0})), brightness(at(noon, {-2.5f, 0.04f, -13.5f})), 8)
        << "by day the lamps add nothing";
}

} // namespace
} // namespace sky::test
