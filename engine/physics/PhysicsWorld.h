#pragma once
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Controls.h"
#include "engine/core/Engine.h"
#include "engine/physics/ContactTracker.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btRigidBody;
struct btDefaultMotionState;

namespace sky {

struct Collider;
struct Rigidbody;

// The engine's Bullet world. Bodies follow the scene: one is made when an object with a Rigidbody (or a
// collider with no Rigidbody above it) becomes active, and removed when it is switched off or destroyed.
// Each fixed step: bodies are brought up to date, placement that scripts, tweens and teleports wrote
// reaches them, the simulation steps, dynamic bodies write their placement back (quietly, so it does
// not come back as a move), and the contacts of the step go to Engine::reportContact.
//
// Bullet objects carry the object's handle in their user indices (index, generation), never a pointer.
class PhysicsWorld : public FixedStepper, public ActivationObserver, public BodyControl, public PhysicsQuery {
  public:
    // Joins the engine: a fixed-step participant, an activation observer and the BodyControl and
    // PhysicsQuery services.
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void fixedStep(double dt) override;
    void objectActivated(ObjectId id) override;
    void objectDeactivated(ObjectId id) override;

    bool hasBody(ObjectId id) const override;
    bool isKinematic(ObjectId id) const override;
    // Frozen: the body stands exactly where its object is, whatever pushes it; unfreezing goes on from
    // rest. Static bodies stay static. The switch lasts while the object stays on; a body made again
    // (its object switched off and on) starts as its Rigidbody says.
    void setKinematic(ObjectId id, bool kinematic) override;
    Vec3 velocity(ObjectId id) const override;
    void setVelocity(ObjectId id, Vec3 metresPerSecond);
    // Sees the bodies as the last step left them; a ray that starts inside a box looks out of it.
    RayHit raycast(Vec3 from, Vec3 to, ObjectId skip) const override;
    RayHit boxCast(Vec3 from, Vec3 to, Vec3 halfExtents, Quat rotation, ObjectId skip,
                   std::span<const std::string_view> tags) const override;
    void setGravity(Vec3 g);

    // For other fixed-step participants (the vehicle): they run after the bodies are up to date and
    // the placement written this frame has reached them, right before the simulation steps. Bullet
    // actions (btActionInterface) added to dynamicsWorld() are stepped inside it.
    void addPreStep(FixedStepper* s) { preSteps_.push_back(s); }
    void removePreStep(FixedStepper* s) { std::erase(preSteps_, s); }
    btDiscreteDynamicsWorld& dynamicsWorld() { return *dynamics_; }
    // The body an object carries, or nullptr. The pointer stays the same while the object stays active
    // (a change among its colliders swaps the shape, not the body); brings pending bodies up to date.
    btRigidBody* rigidBody(ObjectId id);
    size_t bodyCount() const { return bodies_.size(); }

  private:
    struct Trigger;
    struct Body;
    void syncBodies();
    ObjectId ownerOf(ObjectId id) const;
    void rebuild(ObjectId key);
    void removeBody(ObjectId key);
    void gather(ObjectId key, ObjectId at, std::vector<ObjectId>& out) const;
    void applyMoves();
    void moveBody(ObjectId key, Body& body, bool jump);
    void placeTriggers();
    void readBack();
    // `freezing`: a dynamic body stopped by the kinematic switch, not one made kinematic.
    void switchKind(ObjectId key, Body& body, bool kinematic, bool freezing);
    void addToWorld(Body& body);
    bool party(const btCollisionObject& o, int child, ContactParty& out) const;

    Engine& engine_;
    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unordered_map<ObjectId, std::unique_ptr<Body>> bodies_; // by the object that carries the body
    std::unordered_map<ObjectId, ObjectId> memberOf_;            // collider object -> body key
    std::unordered_set<ObjectId> withTriggers_;                  // bodies whose triggers follow their objects
    std::vector<ObjectId> dirty_;                                // activation changes since the last sync
    std::vector<FixedStepper*> preSteps_;
    std::vector<World::Move> moveMarks_; // by slot: how each object moved this step, while applying moves
    ContactTracker contacts_;
};

} // namespace sky
