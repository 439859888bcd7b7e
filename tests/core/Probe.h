#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "scripts/platform/Script.h"

namespace sky::test {

// A script that writes every call it gets into a shared journal, as "name:call".
class Probe : public ScriptOf<Probe, Script> {
  public:
    static const ScriptType& scriptTypeInfo() {
        static const ScriptType type = ScriptTypeBuilder<Probe>("Probe")
                                           .field("label", &Probe::label)
                                           .op("Ping", &Probe::Ping)
                                           .op("Pong", &Probe::Pong)
                                           .build();
        return type;
    }
    inline static std::vector<std::string>* journal = nullptr;
    std::string label = "p";
    std::function<void(Probe&)> onPing; // extra work a test wants done inside Ping

    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDestroy() override { note("destroy"); }
    void Ping() {
        note("Ping");
        if (onPing) onPing(*this);
    }
    void Pong() { note("Pong"); }

    // Expose the protected platform calls to tests.
    using Script::cancelInvoke;
    using Script::invoke;
    using Script::loadScene;
    using Script::moveTween;

  private:
    void note(const char* what) {
        if (journal) journal->push_back(label + ":" + what);
    }
};

// One frame of 1/60 s: the fixed frame time every timeline test uses.
constexpr double kFrame = 1.0 / 60.0;

} // namespace sky::test
