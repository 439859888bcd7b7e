#include <gtest/gtest.h>

#include "Probe.h"

namespace sky::test {
namespace {

// Callbacks that make and destroy objects while the engine walks its scripts: the slots the engine is
// walking must not move or vanish under it. The sanitizer build catches any read of freed memory.
enum class When { Awake, Start, Update, Late, Step, Contact, Destroy };

// A test script with the engine at hand (game scripts never have it): in its chosen callback it makes
// enough objects to grow the object storage many times over, destroys a neighbour, then itself.
class Churn : public ScriptOf<Churn> {
  public:
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type = ScriptTypeBuilder<Churn>("Churn").op("Step", &Churn::Step).build();
        return type;
    }
    inline static Engine* engine = nullptr;
    When when = When::Awake;
    ObjectId neighbour;

    void awake() override { act(When::Awake); }
    void start() override { act(When::Start); }
    void update() override { act(When::Update); }
    void lateUpdate() override { act(When::Late); }
    void Step() { act(When::Step); }
    void onTriggerEnter(ObjectId) override { act(When::Contact); }
    void onDestroy() override { act(When::Destroy); }

  private:
    void act(When w) {
        if (churned_ || w != when) return;
        churned_ = true;
        World& world = engine->world();
        for (int i = 0; i < 2000; ++i) {
            ObjectId id = world.create("spawned");
            engine->add<Probe>(id).label = "spawned";
            world.commit(id);
        }
        // One more under this object: it goes with it.
        ObjectId child = world.create("child", self());
        world.commit(child);
        world.destroy(neighbour);
        world.destroy(self());
    }
    bool churned_ = false;
};

// Reports one trigger contact for an object at every fixed step, as physics would.
struct ContactSource : FixedStepper {
    Engine* engine;
    ObjectId about;
    void fixedStep(double) override {
        engine->reportContact({ContactEvent::Kind::TriggerEnter, about, about});
    }
};

class CallbackSafety : public ::testing::TestWithParam<When> {
  protected:
    Engine engine;
    World& w = engine.world();
    std::vector<std::string> journal;
    void SetUp() override {
        Probe::journal = &journal;
        Churn::engine = &engine;
        engine.log().setEcho(false);
    }
    void TearDown() override {
        Probe::journal = nullptr;
        Churn::engine = nullptr;
    }
};

TEST_P(CallbackSafety, ObjectsMadeAndDestroyedInsideACallbackLeaveTheEngineSound) {
    // The host's second script comes after the churning one, so the walk meets a script whose own object
    // was destroyed by the script before it.
    ObjectId neighbour = w.create("neighbour");
    engine.add<Probe>(neighbour).label = "neighbour";
    ObjectId host = w.create("host");
    auto& churn = engine.add<Churn>(host);
    engine.add<Probe>(host).label = "host";
    churn.when = GetParam();
    churn.neighbour = neighbour;
    w.commit(neighbour);
    ContactSource contacts;
    contacts.engine = &engine;
    contacts.about = host;
    engine.addFixedStepper(&contacts);

    if (GetParam() == When::Step) engine.invoke(churn, "Step", 0);
    w.commit(host);
    if (GetParam() == When::Destroy) w.destroy(host);
    for (int i = 0; i < 3; ++i)
        engine.frame(kFrame);
    engine.removeFixedStepper(&contacts);

    EXPECT_FALSE(w.valid(host)) << "the churning script destroyed its own object";
    EXPECT_FALSE(w.valid(neighbour));
    EXPECT_EQ(w.liveCount(), 2000u) << "the made objects stay; the host's child went with it";
    auto count = [&](const char* entry) { return std::count(journal.begin(), journal.end(), entry); };
    EXPECT_EQ(count("spawned:awake"), 2000) << "every object made inside a callback got its creation call";
    EXPECT_EQ(count("spawned:start"), 2000) << "and starts on a later frame";
    EXPECT_EQ(count("neighbour:destroy"), 1);
    EXPECT_EQ(count("host:destroy"), 1);
    auto gone = std::find(journal.begin(), journal.end(), "host:destroy");
    for (auto it = gone + 1; it != journal.end(); ++it)
        EXPECT_FALSE(it->starts_with("host:") || it->starts_with("neighbour:"))
            << *it << " after destruction";
}

std::string callbackName(const ::testing::TestParamInfo<When>& info) {
    static const char* const names[] = {"Awake", "Start", "Update", "Late", "Step", "Contact", "Destroy"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryCallback, CallbackSafety,
                         ::testing::Values(When::Awake, When::Start, When::Update, When::Late, When::Step,
                                           When::Contact, When::Destroy),
                         callbackName);

} // namespace
} // namespace sky::test
