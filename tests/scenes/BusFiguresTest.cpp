#include <array>

#include "BusTrial.h"
#include "SceneFixture.h"

namespace sky::test {
namespace {

// The six buses differ as their cards in the bus selection say, by margins a player feels: measured on
// the gameplay scene's own buses through the real physics.
struct BusFiguresTest : SceneFixture {
    std::array<BusFigures, 7> figures; // by bus number

    void measureAll() {
        for (int bus = 1; bus <= 6; ++bus) {
            play(2, bus); // no help page on level 2
            std::string why = BusTrial(*game, "Bus" + std::to_string(bus)).measure(figures[size_t(bus)]);
            ASSERT_EQ(why, "") << "bus " << bus;
        }
    }
};

enum Figure { ZeroTo40, Top, Brake, Circle };
float value(const BusFigures& f, Figure which) {
    switch (which) {
    case ZeroTo40:
        return float(f.zeroTo40Seconds);
    case Top:
        return f.topKmh;
    case Brake:
        return f.brakeFrom50Metres;
    case Circle:
        return f.turningCircleMetres;
    }
    return NAN;
}
const char* const kFigureNames[] = {"0 to 40 km/h (s)", "top speed (km/h)", "braking from 50 (m)",
                                    "turning circle (m)"};

// Bus `bus` has the least (or the most) of a figure, ahead of every other bus by at least `margin`; or,
// with `than` set, less (or more) of it than that one bus.
struct Claim {
    Figure figure;
    int bus;
    bool most;
    float margin;
    const char* card; // what the card says that this shows
    int than = 0;
};

TEST_F(BusFiguresTest, DifferAsTheirCardsSay) {
    ASSERT_NO_FATAL_FAILURE(measureAll());
    const Claim claims[] = {
        {ZeroTo40, 2, false, 0.25f, "Red Liner: longest and strongest"},
        {Circle, 2, true, 3, "Red Liner: turns the widest"},
        {ZeroTo40, 3, false, 0.5f, "Blue Metro: light and brisk", 1},
        {Circle, 3, false, 5, "Blue Metro: turns tight", 1},
        {Circle, 4, false, 4, "Green Hopper: the nimblest"},
        {ZeroTo40, 5, true, 1, "White Shuttle: gentle pull"},
        {Top, 6, true, 3.5f, "Purple Express: the fastest"},
        {Brake, 2, true, 0.8f, "the heaviest stops the longest way"},
        {Brake, 4, false, 0.8f, "the lightest stops the shortest way"},
    };
    for (const Claim& c : claims) {
        float mine = value(figures[size_t(c.bus)], c.figure);
        for (int other = 1; other <= 6; ++other) {
            if (other == c.bus || (c.than && other != c.than)) continue;
            float theirs = value(figures[size_t(other)], c.figure);
            EXPECT_GE(c.most ? mine - theirs : theirs - mine, c.margin)
                << kFigureNames[c.figure] << ": bus " << c.bus << " " << mine << ", bus " << other << " "
                << theirs << " (\"" << c.card << "\")";
        }
    }
    // Across the six, each figure spreads far enough to feel.
    const float spread[] = {1.5f, 10, 3, 12};
    for (Figure f : {ZeroTo40, Top, Brake, Circle}) {
        float lo = INFINITY, hi = -INFINITY;
        for (int bus = 1; bus <= 6; ++bus) {
            lo = std::min(lo, value(figures[size_t(bus)], f));
            hi = std::max(hi, value(figures[size_t(bus)], f));
        }
        EXPECT_GE(hi - lo, spread[f]) << kFigureNames[f];
    }
    // "Runs on to 80 km/h."
    EXPECT_NEAR(figures[6].topKmh, 80, 1.5f);
    // The longest bus takes every level's tightest corner with the circle it had when it first managed
    // them all; a wider one would not.
    EXPECT_LE(figures[2].turningCircleMetres, 39.5f);
    // Under the autopilot, a bus that needs 16.7 m from 50 km/h overruns the drop-off on two levels.
    for (int bus = 1; bus <= 6; ++bus)
        EXPECT_LT(figures[size_t(bus)].brakeFrom50Metres, 16) << "bus " << bus;
}

} // namespace
} // namespace sky::test
