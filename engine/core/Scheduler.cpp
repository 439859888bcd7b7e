/*
 * Keeps pending steps in a binary heap with the earliest due, then the lowest sequence number, at
 * the front. Within a phase, popDue hands out due steps one by one and parks those scheduled since
 * beginPhase in a second list, which endPhase pushes back into the heap.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/ScriptType.h"

namespace sky {

namespace {
// Game time sums frame times; a step due "at 1.0" must not slip a frame because 60 sixtieths add up to
// a hair under 1.
constexpr double kDueEpsilon = 1e-9;
} // namespace

void Scheduler::schedule(double now, double delay, ObjectId owner, Behaviour* script, const OpDesc* op) {
    heap_.push_back({now + std::max(0.0, delay), nextSeq_++, owner, script, op, false});
    std::push_heap(heap_.begin(), heap_.end(), later);
}

void Scheduler::cancel(const Behaviour* script, std::string_view op) {
    // Entries are only marked, since removing them here would break the heap order; popDue or
    // purge drops them later.
    for (auto* list : {&heap_, &deferred_})
        for (auto& e : *list)
            if (e.script == script && (op.empty() || e.op->name == op)) e.cancelled = true;
}

size_t Scheduler::pending(const Behaviour* script, std::string_view op) const {
    size_t n = 0;
    for (auto* list : {&heap_, &deferred_})
        n += size_t(std::count_if(list->begin(), list->end(), [&](const Entry& e) {
            return !e.cancelled && e.script == script && (op.empty() || e.op->name == op);
        }));
    return n;
}

void Scheduler::purge(const std::function<bool(ObjectId)>& ownerAlive) {
    std::erase_if(heap_, [&](const Entry& e) { return e.cancelled || !ownerAlive(e.owner); });
    // Erasing can leave the remaining entries out of heap order, so the heap is rebuilt.
    std::make_heap(heap_.begin(), heap_.end(), later);
}

void Scheduler::beginPhase(double now) {
    phaseNow_ = now;
    phaseSeq_ = nextSeq_;
}

bool Scheduler::popDue(Due& out) {
    while (!heap_.empty() && heap_.front().due <= phaseNow_ + kDueEpsilon) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        Entry e = heap_.back();
        heap_.pop_back();
        if (e.cancelled) continue;
        // Parking lets the phase end even when a step reschedules itself with zero delay. With
        // phaseSeq_ at 8, entry 7 runs and entry 8 waits, keeping its number and so its place
        // among ties.
        if (e.seq >= phaseSeq_) {
            deferred_.push_back(e);
            continue;
        }
        out = {e.owner, e.script, e.op};
        return true;
    }
    return false;
}

void Scheduler::endPhase() {
    for (auto& e : deferred_) {
        heap_.push_back(e);
        std::push_heap(heap_.begin(), heap_.end(), later);
    }
    deferred_.clear();
}

} // namespace sky
