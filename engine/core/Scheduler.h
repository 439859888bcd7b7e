#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/ObjectId.h"

namespace sky {

class Behaviour;
struct OpDesc;

// Scheduled steps: a script's own named operation, run once after a delay in game time.
// Steps run in due-time order, ties in the order they were scheduled. A step belongs to its object:
// when the object is destroyed its steps never run.
class Scheduler {
  public:
    // Due at now + delay (a negative delay counts as 0). Cost: O(log n).
    void schedule(double now, double delay, ObjectId owner, Behaviour* script, const OpDesc* op);
    // Cancels the script's pending steps, all of them or those of one operation. Cost: O(n).
    // An empty op cancels all.
    void cancel(const Behaviour* script, std::string_view op);
    // Drops cancelled steps and those whose owner is gone (after a scene load). Cost: O(n).
    void purge(const std::function<bool(ObjectId)>& ownerAlive);
    // Pending steps of the script, of one operation or (empty op) all.
    size_t pending(const Behaviour* script, std::string_view op = {}) const;
    size_t size() const { return heap_.size(); }
    void clear() { heap_.clear(); }

    struct Due {
        ObjectId owner;
        Behaviour* script;
        const OpDesc* op;
    };
    // The steps phase of a frame: beginPhase, then popDue until it returns false, then endPhase.
    // Only steps scheduled before beginPhase run; those scheduled while the phase runs wait for the next
    // frame, even with a zero delay. A step cancelled by an earlier step of the same phase does not run.
    void beginPhase(double now);
    bool popDue(Due& out);
    void endPhase();

  private:
    struct Entry {
        double due;
        uint64_t seq;
        ObjectId owner;
        Behaviour* script;
        const OpDesc* op;
        bool cancelled;
    };
    static bool later(const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
    std::vector<Entry> heap_;
    std::vector<Entry> deferred_;
    uint64_t nextSeq_ = 1;
    uint64_t phaseSeq_ = 0;
    double phaseNow_ = 0;
};

} // namespace sky
