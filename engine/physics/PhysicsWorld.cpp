#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <LinearMath/btDefaultMotionState.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "engine/core/Assert.h"
#include "engine/core/StepPose.h"
#include "engine/physics/BoxSweep.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/NearestOnRay.h"
#include "engine/physics/PhysicsComponents.h"

namespace sky {

namespace {

// Who meets whom. Static things never meet static things; kinematic bodies meet neither each other nor
// static colliders (both only move where they are put), but a trigger meets anything that moves, and a
// trigger on a moving body meets static colliders too.
enum Group : int { kStatic = 1, kKinematic = 2, kDynamic = 4, kStaticTrigger = 8, kBodyTrigger = 16 };
constexpr int kEverything = kStatic | kKinematic | kDynamic | kStaticTrigger | kBodyTrigger;

int groupOf(BodyKind kind) {
    return kind == BodyKind::Static ? kStatic : kind == BodyKind::Kinematic ? kKinematic : kDynamic;
}
int maskOf(int group) {
    switch (group) {
    case kStatic:
        return kDynamic | kBodyTrigger;
    case kKinematic:
        return kDynamic | kStaticTrigger | kBodyTrigger;
    case kStaticTrigger:
        return kKinematic | kDynamic | kBodyTrigger;
    default:
        return kEverything;
    }
}

void tagWith(btCollisionObject& o, ObjectId id) {
    o.setUserIndex(int(id.index));
    o.setUserIndex2(int(id.generation));
}
ObjectId handleOf(const btCollisionObject& o) {
    return {uint32_t(o.getUserIndex()), uint32_t(o.getUserIndex2())};
}

btTransform toBt(const Transform& t) {
    return btTransform(sky::toBt(t.rotation), sky::toBt(t.position));
}

// Where a collider stands in the world: its object's placement with the collider's centre applied.
Transform colliderPlacement(const Transform& object, const Collider& c) {
    return {localToWorld(object, c.center), object.rotation, object.scale};
}

} // namespace

struct PhysicsWorld::Trigger {
    ObjectId collider;
    const Collider* desc;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
};

struct PhysicsWorld::Body {
    std::vector<ObjectId> solids;  // the collider objects, by Bullet's child shape index
    std::vector<ObjectId> members; // every collider object of the body, triggers included
    std::vector<std::unique_ptr<btCollisionShape>> shapes; // the top shape last
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<Trigger> triggers;
    // The live kind, as it is in Bullet now: the Rigidbody's at first, then what setKinematic made it
    // (the Rigidbody keeps what the scene data said).
    BodyKind kind = BodyKind::Static;
    // A dynamic body switched to kinematic: it keeps meeting what a moving body meets, so that traffic
    // driving into a frozen bus is still a collision (kinematic bodies pass through each other).
    bool frozen = false;
};

namespace {
constexpr int kPairedUpBelow = 4; // leaves of a compound's tree that are paired up by trying every pair

// Bullet's pools for contact manifolds and pair algorithms start at 4,096 each, 4 MB made and touched at
// once; a level's moving bodies meet far fewer pairs, and a pool that runs out takes more from the heap.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}
} // namespace

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), config_(std::make_unique<btDefaultCollisionConfiguration>(poolSizes())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      dynamics_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          config_.get())) {
    dynamics_->setGravity(btVector3(0, -9.81f, 0));
    // Only what moves gets new bounds each step: a static collider's are set when it is added and when
    // something places it (moveBody), and left alone they settle in the broadphase's fixed tree.
    dynamics_->setForceUpdateAllAabbs(false);
    engine_.world().takeMoved(); // placement writes are kept from now on
    engine_.addFixedStepper(this);
    engine_.world().addObserver(this);
    engine_.provide<BodyControl>(this);
    engine_.provide<PhysicsQuery>(this);
    // Objects already active (a persistent tree, a world filled before physics joined) get bodies too.
    engine_.world().forEach([this](ObjectId id, GameObject& o) {
        if (o.activeInHierarchy()) objectActivated(id);
    });
}

PhysicsWorld::~PhysicsWorld() {
    engine_.provide<BodyControl>(nullptr);
    engine_.provide<PhysicsQuery>(nullptr);
    engine_.world().removeObserver(this);
    engine_.removeFixedStepper(this);
    // Bullet's world still refers to every object it holds: take them out before it goes.
    while (!bodies_.empty())
        removeBody(bodies_.begin()->first);
}

void PhysicsWorld::setGravity(Vec3 g) {
    dynamics_->setGravity(sky::toBt(g));
}

// Observers only take note; bodies are made and removed at the next sync, outside the world's walk.
void PhysicsWorld::objectActivated(ObjectId id) {
    const GameObject* o = engine_.world().get(id);
    if (memberOf_.count(id) || bodies_.count(id) || (o && (o->get<Rigidbody>() || o->get<Collider>())))
        dirty_.push_back(id);
}

void PhysicsWorld::objectDeactivated(ObjectId id) {
    objectActivated(id);
}

ObjectId PhysicsWorld::ownerOf(ObjectId id) const {
    const World& w = engine_.world();
    for (ObjectId p = id; p && w.get(p); p = w.get(p)->parent())
        if (w.get(p)->get<Rigidbody>()) return p;
    return id; // a collider with no Rigidbody above it stands on its own
}

void PhysicsWorld::syncBodies() {
    if (dirty_.empty()) return;
    std::vector<ObjectId> ids;
    ids.swap(dirty_);
    std::vector<ObjectId> keys;
    auto want = [&keys](ObjectId k) {
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    };
    const World& w = engine_.world();
    for (ObjectId id : ids) {
        if (auto it = memberOf_.find(id); it != memberOf_.end()) want(it->second);
        if (bodies_.count(id)) want(id);
        if (const GameObject* o = w.get(id); o && w.valid(id) && (o->get<Rigidbody>() || o->get<Collider>()))
            want(ownerOf(id));
    }
    for (ObjectId k : keys)
        rebuild(k);
}

void PhysicsWorld::gather(ObjectId key, ObjectId at, std::vector<ObjectId>& out) const {
    const World& w = engine_.world();
    const GameObject* o = w.get(at);
    if (!o || !w.valid(at) || !o->activeInHierarchy()) return;
    if (at != key && o->get<Rigidbody>()) return; // a body of its own
    if (o->get<Collider>()) out.push_back(at);
    if (!w.get(key)->get<Rigidbody>()) return; // a lone static collider is just itself
    for (ObjectId c : o->children())
        gather(key, c, out);
}

void PhysicsWorld::removeBody(ObjectId key) {
    auto it = bodies_.find(key);
    if (it == bodies_.end()) return;
    Body& b = *it->second;
    if (b.rigid) dynamics_->removeRigidBody(b.rigid.get());
    for (auto& t : b.triggers)
        dynamics_->removeCollisionObject(t.object.get());
    for (ObjectId m : b.members)
        if (auto f = memberOf_.find(m); f != memberOf_.end() && f->second == key) memberOf_.erase(f);
    withTriggers_.erase(key);
    bodies_.erase(it);
}

void PhysicsWorld::addToWorld(Body& b) {
    int group = b.frozen ? kDynamic : groupOf(b.kind);
    dynamics_->addRigidBody(b.rigid.get(), group, maskOf(group));
}

void PhysicsWorld::rebuild(ObjectId key) {
    World& w = engine_.world();
    const GameObject* o = w.get(key);
    const Rigidbody* rb = o ? o->get<Rigidbody>() : nullptr;
    bool wanted =
        o && w.valid(key) && o->activeInHierarchy() && (rb || (o->get<Collider>() && ownerOf(key) == key));
    if (!wanted) return removeBody(key);

    auto& slot = bodies_[key];
    if (!slot) slot = std::make_unique<Body>();
    Body& b = *slot;
    // A body whose colliders change keeps the kind the switch gave it; a new one starts as described.
    bool kept = b.rigid != nullptr;
    BodyKind liveKind = b.kind;
    bool liveFrozen = b.frozen;
    for (ObjectId m : b.members)
        if (auto f = memberOf_.find(m); f != memberOf_.end() && f->second == key) memberOf_.erase(f);
    for (auto& t : b.triggers)
        dynamics_->removeCollisionObject(t.object.get());
    b.triggers.clear();
    b.members.clear();
    b.solids.clear();

    std::vector<ObjectId> found;
    gather(key, key, found);
    withTriggers_.erase(key);
    Transform keyPlace = w.worldTransform(key);
    btTransform keyT = toBt(keyPlace);
    btTransform toBody = keyT.inverse();
    BodyKind kind = kept ? liveKind : rb ? rb->kind : BodyKind::Static;
    bool onBody = rb && kind != BodyKind::Static;

    // Every collider of the object itself, then of its children, in tree order: one child shape each.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<btTransform> placesInBody;
    for (ObjectId id : found) {
        Transform place = w.worldTransform(id);
        b.members.push_back(id);
        memberOf_[id] = key;
        for (auto& comp : w.at(id).components()) {
            if (comp->type() != Collider::staticType()) continue;
            const auto& c = static_cast<const Collider&>(*comp);
            Transform at = colliderPlacement(place, c);
            if (c.trigger) {
                Trigger t{id, &c, makeColliderShape(c, place.scale), std::make_unique<btCollisionObject>()};
                t.object->setCollisionShape(t.shape.get());
                t.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                            btCollisionObject::CF_KINEMATIC_OBJECT);
                t.object->forceActivationState(DISABLE_DEACTIVATION);
                t.object->setWorldTransform(toBt(at));
                tagWith(*t.object, id);
                int group = onBody ? kBodyTrigger : kStaticTrigger;
                dynamics_->addCollisionObject(t.object.get(), group, maskOf(group));
                b.triggers.push_back(std::move(t));
                withTriggers_.insert(key);
            } else {
                shapes.push_back(makeColliderShape(c, place.scale));
                placesInBody.push_back(toBody * toBt(at));
                b.solids.push_back(id);
            }
        }
    }

    if (shapes.empty()) {
        // Triggers only: nothing for the solver to move; the triggers follow their objects.
        if (b.rigid) dynamics_->removeRigidBody(b.rigid.get());
        b.rigid.reset();
        b.motion.reset();
        b.shapes.clear();
        return;
    }
    // One collider at the object's own origin is used as it is; anything else is a compound.
    bool plain = shapes.size() == 1 && placesInBody[0].getOrigin().length2() < 1e-12f &&
                 std::fabs(placesInBody[0].getRotation().w()) > 1 - 1e-7f;
    if (!plain) {
        auto compound = std::make_unique<btCompoundShape>(true, int(shapes.size()));
        for (size_t i = 0; i < shapes.size(); ++i)
            compound->addChildShape(placesInBody[i], shapes[i].get());
        // Added one by one, the children's bounds make a deep, lopsided tree, and every ray and every
        // meeting with the body walks it: the town's hundreds of colliders are built into a balanced one,
        // split in halves all the way down (Bullet's default pairs up the last 128 of each part by trying
        // every pair, which costs a town load more than a level's rays save).
        compound->getDynamicAabbTree()->optimizeTopDown(kPairedUpBelow);
        shapes.push_back(std::move(compound));
    }
    btCollisionShape* top = shapes.back().get();

    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    if (b.rigid) {
        linear = b.rigid->getLinearVelocity();
        angular = b.rigid->getAngularVelocity();
        dynamics_->removeRigidBody(b.rigid.get());
        b.rigid->setCollisionShape(top);
    } else {
        b.motion = std::make_unique<btDefaultMotionState>(keyT);
        b.rigid =
            std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, b.motion.get(), top));
        tagWith(*b.rigid, key);
    }
    b.shapes = std::move(shapes); // the old ones go now that the body no longer points at them
    b.rigid->setWorldTransform(keyT);
    b.rigid->setInterpolationWorldTransform(keyT);
    b.motion->setWorldTransform(keyT);
    if (rb) {
        // Scene data keeps these within their ranges (PhysicsComponents.h).
        b.rigid->setFriction(rb->friction);
        b.rigid->setRestitution(rb->restitution);
        b.rigid->setDamping(rb->linearDamping, rb->angularDamping);
        if (rb->continuous) {
            btVector3 lo, hi;
            top->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 half = (hi - lo) * 0.5f;
            float smallest = float(std::min({half.x(), half.y(), half.z()}));
            b.rigid->setCcdMotionThreshold(smallest * 0.5f);
            b.rigid->setCcdSweptSphereRadius(smallest * 0.8f);
        }
    }
    b.kind = BodyKind::Static;
    b.rigid->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    b.rigid->setMassProps(0, btVector3(0, 0, 0));
    if (kind == BodyKind::Static) {
        addToWorld(b);
    } else {
        switchKind(key, b, kind == BodyKind::Kinematic, kept && liveFrozen);
        if (kind == BodyKind::Dynamic) {
            b.rigid->setLinearVelocity(linear); // a body whose colliders changed keeps going
            b.rigid->setAngularVelocity(angular);
        }
    }
}

// Puts the body in Bullet as kinematic or dynamic, at rest where its object is.
void PhysicsWorld::switchKind(ObjectId key, Body& b, bool kinematic, bool freezing) {
    if (b.rigid->isInWorld()) dynamics_->removeRigidBody(b.rigid.get());
    const Rigidbody* rb = engine_.world().at(key).get<Rigidbody>();
    btRigidBody& r = *b.rigid;
    btTransform at = toBt(engine_.world().worldTransform(key));
    if (kinematic) {
        r.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        r.setMassProps(0, btVector3(0, 0, 0));
        r.forceActivationState(DISABLE_DEACTIVATION);
        b.kind = BodyKind::Kinematic;
        b.frozen = freezing;
    } else {
        float mass = rb ? rb->mass : 1;
        SKY_ASSERT(mass > 0 && std::isfinite(mass), "a moving body needs a mass above zero");
        btVector3 inertia(0, 0, 0);
        r.getCollisionShape()->calculateLocalInertia(mass, inertia);
        r.setCollisionFlags(0);
        r.setMassProps(mass, inertia);
        r.forceActivationState(ACTIVE_TAG);
        r.setDeactivationTime(0);
        b.kind = BodyKind::Dynamic;
        b.frozen = false;
        if (!engine_.world().at(key).get<StepPose>()) engine_.add<StepPose>(key);
    }
    r.updateInertiaTensor();
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    r.clearForces();
    r.setWorldTransform(at);
    r.setInterpolationWorldTransform(at);
    r.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    r.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b.motion->setWorldTransform(at);
    addToWorld(b);
}

void PhysicsWorld::applyMoves() {
    std::vector<World::Moved> moved = engine_.world().takeMoved();
    if (bodies_.empty() || moved.empty()) return;
    World& w = engine_.world();
    // A collider moved within its body changes the body's shape.
    for (const World::Moved& m : moved)
        if (auto it = memberOf_.find(m.id); it != memberOf_.end() && it->second != m.id)
            dirty_.push_back(m.id);
    // A body moves with its object and with everything above it. The town has few bodies and many moving
    // parts without one (wheels, limbs), so each body looks up its own line rather than each move down its
    // whole subtree; a jump anywhere on the line makes the body jump. The moves are marked by slot: every
    // handle here is of a live object, so a slot names one object.
    for (const World::Moved& m : moved) {
        if (m.id.index >= moveMarks_.size()) moveMarks_.resize(m.id.index + 1, World::Move::None);
        moveMarks_[m.id.index] = std::max(moveMarks_[m.id.index], m.how);
    }
    for (auto& [key, body] : bodies_) {
        World::Move how = World::Move::None;
        for (ObjectId p = key; p;) {
            const GameObject* o = w.get(p);
            if (!o) break;
            if (p.index < moveMarks_.size()) how = std::max(how, moveMarks_[p.index]);
            p = o->parent();
        }
        if (how != World::Move::None) moveBody(key, *body, how == World::Move::Jump);
    }
    for (const World::Moved& m : moved)
        moveMarks_[m.id.index] = World::Move::None;
}

void PhysicsWorld::moveBody(ObjectId key, Body& b, bool jump) {
    if (!b.rigid) return;
    btRigidBody& r = *b.rigid;
    btTransform at = toBt(engine_.world().worldTransform(key));
    b.motion->setWorldTransform(at);
    if (b.kind == BodyKind::Kinematic && !jump)
        return; // Bullet moves it there in the step, pushing on the way
    r.setWorldTransform(at);
    r.setInterpolationWorldTransform(at);
    if (jump) {
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
        r.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        r.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    if (b.kind == BodyKind::Dynamic) r.activate(true);
    dynamics_->updateSingleAabb(&r);
}

void PhysicsWorld::placeTriggers() {
    const World& w = engine_.world();
    for (ObjectId key : withTriggers_)
        for (auto& t : bodies_.at(key)->triggers)
            t.object->setWorldTransform(toBt(colliderPlacement(w.worldTransform(t.collider), *t.desc)));
}

void PhysicsWorld::readBack() {
    World& w = engine_.world();
    btAlignedObjectArray<btRigidBody*>& moving = dynamics_->getNonStaticRigidBodies();
    for (int i = 0; i < moving.size(); ++i) {
        btRigidBody* r = moving[i];
        if (r->isKinematicObject() || !r->isActive()) continue;
        const btTransform& t = r->getWorldTransform();
        w.placeSimulated(handleOf(*r), toVec3(t.getOrigin()), toQuat(t.getRotation()));
    }
}

void PhysicsWorld::fixedStep(double dt) {
    syncBodies();
    applyMoves();
    syncBodies(); // colliders that moved within their bodies
    placeTriggers();
    for (auto* s : std::vector<FixedStepper*>(preSteps_))
        s->fixedStep(dt);
    dynamics_->stepSimulation(btScalar(dt), 0, btScalar(dt));
    readBack();

    contacts_.beginStep();
    for (int i = 0, n = dispatcher_->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        float nearest = m->getContactPoint(0).getDistance();
        for (int p = 1; p < points; ++p)
            nearest = std::min(nearest, float(m->getContactPoint(p).getDistance()));
        const btManifoldPoint& first = m->getContactPoint(0);
        ContactParty a, b;
        if (party(*m->getBody0(), first.m_index0, a) && party(*m->getBody1(), first.m_index1, b))
            contacts_.touch(a, b, nearest);
    }
    contacts_.endStep(engine_);
}

bool PhysicsWorld::party(const btCollisionObject& o, int child, ContactParty& out) const {
    ObjectId id = handleOf(o);
    if (o.hasContactResponse()) {
        auto it = bodies_.find(id);
        if (it == bodies_.end() || it->second->solids.empty()) return false;
        const auto& solids = it->second->solids;
        out = {solids[child >= 0 && size_t(child) < solids.size() ? size_t(child) : 0], id, false};
        return true;
    }
    auto it = memberOf_.find(id);
    if (it == memberOf_.end()) return false;
    out = {id, it->second, true};
    return true;
}

bool PhysicsWorld::hasBody(ObjectId id) const {
    const World& w = engine_.world();
    return w.valid(id) && w.activeInHierarchy(id) && w.at(id).get<Rigidbody>();
}

bool PhysicsWorld::isKinematic(ObjectId id) const {
    if (!hasBody(id)) return false;
    // A body not made yet (its object came on this frame) will be as its description says.
    auto it = bodies_.find(id);
    if (it != bodies_.end() && it->second->rigid) return it->second->kind == BodyKind::Kinematic;
    return engine_.world().at(id).get<Rigidbody>()->kind == BodyKind::Kinematic;
}

void PhysicsWorld::setKinematic(ObjectId id, bool kinematic) {
    if (!hasBody(id) || engine_.world().at(id).get<Rigidbody>()->kind == BodyKind::Static) return;
    syncBodies();
    auto it = bodies_.find(id);
    if (it == bodies_.end() || !it->second->rigid) return; // triggers only: nothing moves
    Body& b = *it->second;
    if ((b.kind == BodyKind::Kinematic) == kinematic) return;
    switchKind(id, b, kinematic, kinematic);
}

Vec3 PhysicsWorld::velocity(ObjectId id) const {
    auto it = bodies_.find(id);
    if (!hasBody(id) || it == bodies_.end() || !it->second->rigid) return Vec3(0);
    return toVec3(it->second->rigid->getLinearVelocity());
}

void PhysicsWorld::setVelocity(ObjectId id, Vec3 v) {
    btRigidBody* r = rigidBody(id);
    if (!r || r->isStaticOrKinematicObject()) return;
    r->setLinearVelocity(sky::toBt(v));
    r->activate(true);
}

btRigidBody* PhysicsWorld::rigidBody(ObjectId id) {
    syncBodies();
    auto it = bodies_.find(id);
    return hasBody(id) && it != bodies_.end() ? it->second->rigid.get() : nullptr;
}

namespace {

// The solids but the skipped body. Bullet's collision groups would keep a ray off static colliders (they
// meet only moving bodies), so the filter is all ours.
struct SolidsBut : RayFilter {
    ObjectId skipped;
    explicit SolidsBut(ObjectId skip) : skipped(skip) {}
    bool accepts(const btCollisionObject& o) const override {
        return o.hasContactResponse() && !(skipped && handleOf(o) == skipped);
    }
};

// The bodies whose object has one of the tags that lie near a swept box, triggers too (a pedestrian is
// one), by the tag of the object that carries their body. Bullet only walks its broadphase for them:
// the exact meeting is ours (sweepBox), with no iterations.
struct TaggedNearby : btCollisionWorld::ConvexResultCallback {
    const World& world;
    const std::unordered_map<ObjectId, ObjectId>& memberOf;
    std::span<const std::string_view> tags;
    ObjectId skipped;
    mutable std::vector<const btCollisionObject*> found;
    TaggedNearby(const World& w, const std::unordered_map<ObjectId, ObjectId>& members,
                 std::span<const std::string_view> t, ObjectId skip)
        : world(w), memberOf(members), tags(t), skipped(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        ObjectId key = handleOf(*o);
        if (!o->hasContactResponse()) {
            auto it = memberOf.find(key);
            if (it == memberOf.end()) return false;
            key = it->second;
        }
        if ((skipped && key == skipped) || !world.valid(key)) return false;
        if (std::find(tags.begin(), tags.end(), world.at(key).tag) != tags.end()) found.push_back(o);
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override { return 1; }
};

} // namespace

RayHit PhysicsWorld::raycast(Vec3 from, Vec3 to, ObjectId skip) const {
    RayHit out;
    if (!std::isfinite(glm::dot(from, from) + glm::dot(to, to)) || from == to) return out;
    if (auto it = memberOf_.find(skip); it != memberOf_.end()) skip = it->second;
    RayMeeting ray = nearestOnRay(*dynamics_, sky::toBt(from), sky::toBt(to), SolidsBut(skip), false);
    if (!ray.object) return out;
    ContactParty party;
    if (!this->party(*ray.object, ray.child, party)) return out;
    out.hit = true;
    out.distance = ray.fraction * glm::distance(from, to);
    out.point = toVec3(ray.point);
    out.normal = toVec3(ray.normal);
    out.object = party.collider;
    out.body = party.body;
    return out;
}

RayHit PhysicsWorld::boxCast(Vec3 from, Vec3 to, Vec3 halfExtents, Quat rotation, ObjectId skip,
                             std::span<const std::string_view> tags) const {
    RayHit out;
    float turn = glm::dot(rotation, rotation);
    if (!std::isfinite(glm::dot(from, from) + glm::dot(to, to) + glm::dot(halfExtents, halfExtents) + turn) ||
        from == to || turn <= 0 || glm::any(glm::lessThanEqual(halfExtents, Vec3(0))))
        return out;
    if (auto it = memberOf_.find(skip); it != memberOf_.end()) skip = it->second;
    OrientedBox box{from, glm::normalize(rotation), halfExtents};
    btBoxShape shape(sky::toBt(halfExtents));
    btTransform a(sky::toBt(box.rotation), sky::toBt(from)), b(a.getRotation(), sky::toBt(to));
    TaggedNearby nearby(engine_.world(), memberOf_, tags, skip);
    dynamics_->convexSweepTest(&shape, a, b, nearby);
    // Nearest bounds first: the exact sweep stops at the first whose bounds lie beyond the best meeting.
    glm::mat3 turned = glm::mat3_cast(box.rotation);
    Vec3 reach = glm::abs(turned[0]) * halfExtents.x + glm::abs(turned[1]) * halfExtents.y +
                 glm::abs(turned[2]) * halfExtents.z;
    std::vector<std::pair<float, const btCollisionObject*>> near;
    for (const btCollisionObject* o : nearby.found) {
        const btBroadphaseProxy& p = *o->getBroadphaseHandle();
        float t = sweepBounds(from, to - from, reach, toVec3(p.m_aabbMin), toVec3(p.m_aabbMax));
        if (t >= 0) near.emplace_back(t, o);
    }
    std::sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    float best = -1;
    for (auto [bound, o] : near) {
        if (best >= 0 && bound >= best) break;
        int child = -1;
        Vec3 normal(0);
        float t = sweepBox(box, to - from, *o, child, normal);
        ContactParty party;
        if (t < 0 || (best >= 0 && t >= best) || !this->party(*o, child, party)) continue;
        best = t;
        out = {true, t * glm::distance(from, to), glm::mix(from, to, t), normal, party.collider, party.body};
    }
    return out;
}

} // namespace sky
