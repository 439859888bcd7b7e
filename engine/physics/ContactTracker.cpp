#include "engine/physics/ContactTracker.h"

#include "engine/core/Engine.h"

namespace sky {

namespace {

uint64_t bits(ObjectId id) {
    return (uint64_t(id.generation) << 32) | id.index;
}

} // namespace

ContactTracker::Key ContactTracker::keyOf(const Pair& p) {
    // Solid pairs are pairs of bodies; trigger pairs are pairs of colliders.
    uint64_t a = bits(p.trigger ? p.a.collider : p.a.body), b = bits(p.trigger ? p.b.collider : p.b.body);
    return a < b ? Key{a, b, p.trigger} : Key{b, a, p.trigger};
}

void ContactTracker::touch(const ContactParty& a, const ContactParty& b, float distance) {
    if (a.body == b.body) return; // a body's own colliders, a trigger riding on it among them
    Pair p{a, b, a.trigger || b.trigger};
    Key k = keyOf(p);
    if (currentKeys_.count(k)) return;
    if (distance > kTouching && !previousKeys_.count(k)) return;
    currentKeys_.insert(k);
    current_.push_back(p);
}

void ContactTracker::reportTrigger(Engine& engine, int kind, const Pair& p) {
    auto k = ContactEvent::Kind(kind);
    const World& w = engine.world();
    // Each collider's object hears of the other collider's object, and so does the object that carries
    // its body when that is another one (the bus hears of what its colliders on children met).
    for (auto [self, other] : {std::pair{p.a, p.b}, std::pair{p.b, p.a}}) {
        // Nobody hears of leaving something that was destroyed: there is no one left to ask about.
        if (k == ContactEvent::Kind::TriggerExit && !w.valid(other.collider)) continue;
        engine.reportContact({k, self.collider, other.collider});
        if (self.body != self.collider) engine.reportContact({k, self.body, other.collider});
    }
}

void ContactTracker::endStep(Engine& engine) {
    for (const Pair& p : current_) {
        bool was = previousKeys_.count(keyOf(p)) != 0;
        if (p.trigger)
            reportTrigger(engine,
                          int(was ? ContactEvent::Kind::TriggerStay : ContactEvent::Kind::TriggerEnter), p);
        else if (!was) {
            engine.reportContact({ContactEvent::Kind::CollisionEnter, p.a.body, p.b.body});
            engine.reportContact({ContactEvent::Kind::CollisionEnter, p.b.body, p.a.body});
        }
    }
    for (const Pair& p : previous_)
        if (p.trigger && !currentKeys_.count(keyOf(p)))
            reportTrigger(engine, int(ContactEvent::Kind::TriggerExit), p);
    previous_.swap(current_);
    previousKeys_.swap(currentKeys_);
    current_.clear();
    currentKeys_.clear();
}

void ContactTracker::clear() {
    current_.clear();
    previous_.clear();
    currentKeys_.clear();
    previousKeys_.clear();
}

} // namespace sky
