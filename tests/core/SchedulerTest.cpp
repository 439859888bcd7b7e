/*
 * Checks when delayed script calls run, in what order, and what cancelling takes away. The fixture
 * puts two scripts, a and b, into one engine; a test schedules their operations by name, steps the
 * engine in fixed frames and compares the shared journal with the expected sequence. Per-frame
 * calls such as update land in the same journal, so the tests look at it through a filter.
 */
#include <gtest/gtest.h>

#include "Probe.h"

namespace sky::test {
namespace {

struct SchedulerFixture : ::testing::Test {
    Engine engine;
    std::vector<std::string> journal;
    Probe* a = nullptr;
    Probe* b = nullptr;
    void SetUp() override {
        Probe::journal = &journal;
        for (auto [name, slot] : {std::pair{"a", &a}, std::pair{"b", &b}}) {
            ObjectId id = engine.world().create(name);
            *slot = &engine.add<Probe>(id);
            (*slot)->label = name;
            engine.world().commit(id);
        }
        // This frame and the clear drop what creation wrote, so a test sees only what it caused.
        engine.frame(kFrame);
        journal.clear();
    }
    // The journal is destroyed before the engine, which is declared first, so the static pointer
    // must be null before the engine takes its scripts down.
    void TearDown() override { Probe::journal = nullptr; }
    std::vector<std::string> stepsOnly() const {
        std::vector<std::string> out;
        for (auto& j : journal)
            if (j.ends_with("Ping") || j.ends_with("Pong")) out.push_back(j);
        return out;
    }
    // Frames until game time has advanced `seconds`.
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 0.5 s gives int(30.5) = 30.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i)
            engine.frame(kFrame);
    }
};

TEST_F(SchedulerFixture, DueOrderThenScheduleOrder) {
    a->invoke("Pong", 0.5);
    b->invoke("Ping", 0.2);
    a->invoke("Ping", 0.5);
    b->invoke("Pong", 0.5);
    run(1);
    EXPECT_EQ(stepsOnly(), (std::vector<std::string>{"b:Ping", "a:Pong", "a:Ping", "b:Pong"}));
}

TEST_F(SchedulerFixture, StepLandsOnTheFrameOfItsDueTime) {
    a->invoke("Ping", 1.0);
    int frame = 0;
    while (stepsOnly().empty()) {
        engine.frame(kFrame);
        ++frame;
    }
    EXPECT_EQ(frame, 60) << "sixty frames of 1/60 s reach a 1 s delay exactly";
}

TEST_F(SchedulerFixture, CancelByNameOrAllOnlyForThatScript) {
    a->invoke("Ping", 0.1);
    a->invoke("Pong", 0.1);
    a->invoke("Ping", 0.2);
    b->invoke("Ping", 0.1);
    // Takes away both waiting Pings of a, due at 0.1 and 0.2, but not the one of b.
    a->cancelInvoke("Ping");
    run(0.5);
    EXPECT_EQ(stepsOnly(), (std::vector<std::string>{"a:Pong", "b:Ping"}));
    journal.clear();
    a->invoke("Ping", 0.1);
    a->invoke("Pong", 0.1);
    b->invoke("Pong", 0.1);
    a->cancelInvoke();
    run(0.5);
    EXPECT_EQ(stepsOnly(), (std::vector<std::string>{"b:Pong"}));
}

TEST_F(SchedulerFixture, AStepCancelledByAnEarlierStepOfTheSameFrameDoesNotRun) {
    a->onPing = [](Probe& p) { p.cancelInvoke("Pong"); };
    a->invoke("Ping", 0.1);
    a->invoke("Pong", 0.1);
    run(0.5);
    EXPECT_EQ(stepsOnly(), (std::vector<std::string>{"a:Ping"}));
}

TEST_F(SchedulerFixture, ZeroDelayRescheduleWaitsForTheNextFrame) {
    // A chain that reschedules itself with no delay must not spin inside one frame.
    int count = 0;
    a->onPing = [&count](Probe& p) {
        if (++count < 100) p.invoke("Ping", 0);
    };
    a->invoke("Ping", 0);
    // Runs the first Ping only; the one it schedules with zero delay is due at once but waits for
    // the second frame.
    engine.frame(kFrame);
    EXPECT_EQ(count, 1);
    engine.frame(kFrame);
    EXPECT_EQ(count, 2);
}

TEST_F(SchedulerFixture, RescheduleThenCancelInTheSameStepEndsTheChain) {
    // The loading caption's pattern: schedule the next step first, then cancel the chain.
    a->onPing = [](Probe& p) {
        p.invoke("Ping", 0.3);
        p.cancelInvoke("Ping");
    };
    a->invoke("Ping", 0.1);
    run(2);
    // A surviving step would have come due at about 0.4 s, well within the 2 s run.
    EXPECT_EQ(stepsOnly().size(), 1u);
    EXPECT_EQ(engine.scheduler().pending(a, "Ping"), 0u);
}

} // namespace
} // namespace sky::test
