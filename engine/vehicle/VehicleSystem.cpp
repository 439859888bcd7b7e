/*
 * Keeps a list of simulated buses in step with the world's objects, feeds them the driver's input
 * and copies the result back to wheel and light objects. Activation changes only queue ids. The
 * pre-step hook, ahead of the physics step, works through that queue and then drives each bus; the
 * engine's fixed step later poses the wheels and sets the lights. Body pointers belong to the
 * physics world, so they are compared with its current ones before use.
 */
#include "engine/vehicle/VehicleSystem.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Visuals.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/VehicleTuning.h"

namespace sky {

namespace {

// The order is shared: the index of a name here is also the index of its wheel centre and the
// number passed to wheelPlacement.
constexpr std::array<const char*, 4> kWheelNames = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
constexpr std::array<const char*, 2> kLightNames = {"TailLightLeft", "TailLightRight"};
const Vec3 kBrakeGlow{1.0f, 0.12f, 0.08f}; // added to a tail light's own glow
// Below zero by a margin, so a bus at rest that jitters slightly backwards doesn't count as
// backing.
constexpr float kBackingKmh = -1.0f;

} // namespace

VehicleSystem::VehicleSystem(Engine& engine, PhysicsWorld& physics) : engine_(engine), physics_(physics) {
    engine_.addFixedStepper(this);
    engine_.world().addObserver(this);
    physics_.addPreStep(&control_);
    // The observer hears only of later changes, so objects already active are noted here.
    engine_.world().forEach([this](ObjectId id, GameObject& o) {
        if (o.activeInHierarchy()) objectActivated(id);
    });
}

VehicleSystem::~VehicleSystem() {
    buses_.clear(); // each takes its action out of the physics world, which outlives this
    physics_.removePreStep(&control_);
    engine_.world().removeObserver(this);
    engine_.removeFixedStepper(this);
}

// Only a note: the body is made or removed at the physics world's next sync.
void VehicleSystem::objectActivated(ObjectId id) {
    const GameObject* o = engine_.world().get(id);
    // A bus already in the list is noted even if its object or tuning can no longer be found, so
    // that refresh still drops it.
    bool known = std::any_of(buses_.begin(), buses_.end(), [id](const Bus& b) { return b.id == id; });
    if (known || (o && o->get<VehicleTuning>())) noted_.push_back(id);
}

// The same note serves both ways: refresh releases the bus, and make then turns away an inactive
// object.
void VehicleSystem::objectDeactivated(ObjectId id) {
    objectActivated(id);
}

const BusVehicle* VehicleSystem::vehicle(ObjectId id) const {
    for (const Bus& b : buses_)
        if (b.id == id) return b.vehicle.get();
    return nullptr;
}

// The vehicle still sits on the body the object carries now (a body can go, or be made anew, between
// steps, when colliders change or the object is switched off and on).
bool VehicleSystem::current(const Bus& b) {
    // Compares addresses only, so a stale pointer is never followed; the second test keeps two
    // nulls from passing as a match.
    return physics_.rigidBody(b.id) == b.body && b.body;
}

// Releases before it makes: make reads the wheel centres from the children, which must be back at
// their scene positions by then. A bus switched off and on between two steps is noted twice; it is
// released once, made at the first note and skipped at the second.
void VehicleSystem::refresh() {
    std::vector<ObjectId> noted;
    // Emptying the member first leaves notes that arrive during this pass for the next one.
    noted.swap(noted_);
    std::erase_if(buses_, [&](Bus& b) {
        bool gone = !current(b) || std::find(noted.begin(), noted.end(), b.id) != noted.end();
        if (gone) release(b);
        return gone;
    });
    for (ObjectId id : noted)
        if (!vehicle(id)) make(id);
}

void VehicleSystem::make(ObjectId id) {
    World& w = engine_.world();
    const GameObject* o = w.get(id);
    // The note may be older than the object's present state, so it is checked again here.
    if (!o || !w.valid(id) || !o->activeInHierarchy()) return;
    const VehicleTuning* tuning = o->get<VehicleTuning>();
    const Rigidbody* rb = o->get<Rigidbody>();
    if (!tuning) return;
    if (!rb || rb->kind == BodyKind::Static) {
        engine_.log().line("vehicle: " + w.path(id) + " has no moving rigid body; it gets no wheels");
        return;
    }
    btRigidBody* body = physics_.rigidBody(id);
    if (!body) {
        engine_.log().line("vehicle: " + w.path(id) + " has no solid collider; it gets no wheels");
        return;
    }
    Bus b;
    b.id = id;
    b.body = body;
    // At least 1, because engineSound divides by it.
    b.topSpeedKmh = std::max(1.0f, tuning->topSpeedKmh);
    std::array<Vec3, 4> centres;
    for (size_t i = 0; i < 4; ++i) {
        b.wheels[i] = w.childByName(id, kWheelNames[i]);
        if (!b.wheels[i]) {
            engine_.log().line("vehicle: " + w.path(id) + " has no child " + kWheelNames[i] +
                               "; it gets no wheels");
            return;
        }
        centres[i] = b.wheelAt[i] = w.at(b.wheels[i]).localPosition();
        b.wheelRest[i] = w.at(b.wheels[i]).localRotation();
    }
    for (size_t i = 0; i < 2; ++i) {
        b.lights[i] = w.childByName(id, kLightNames[i]);
        // Lights are optional, unlike wheels: a missing one keeps a zero glow and is passed over
        // later.
        const MeshRenderer* m = b.lights[i] ? w.at(b.lights[i]).get<MeshRenderer>() : nullptr;
        b.lightRest[i] = m ? m->material.emissive : Vec3(0);
    }
    b.vehicle = std::make_unique<BusVehicle>(physics_.dynamicsWorld(), *body, *tuning, centres);
    buses_.push_back(std::move(b));
}

void VehicleSystem::control(double dt) {
    // Must come first: the loop below follows each body pointer, and this drops the buses whose
    // body has changed.
    refresh();
    const DriveInput* service = engine_.service<DriveInput>();
    DriveInput input = service ? *service : DriveInput{};
    for (Bus& b : buses_) {
        bool frozen = b.body->isKinematicObject();
        // Unfreezing wakes the body as any body; a bus must never fall asleep under the controls.
        if (!frozen && b.body->getActivationState() != DISABLE_DEACTIVATION)
            b.body->forceActivationState(DISABLE_DEACTIVATION);
        b.vehicle->control(input, float(dt), frozen);
        bool backing = b.vehicle->forwardSpeedKmh() < kBackingKmh;
        // While backing, the brake pedal drives the engine sound too: at -5 km/h with throttle 0
        // and brake 0.7 the pedal is 0.7, but rolling forwards it would be 0.
        b.pedal = frozen ? 0 : std::clamp(std::max(input.throttle, backing ? input.brake : 0.0f), 0.0f, 1.0f);
    }
}

void VehicleSystem::fixedStep(double) {
    for (Bus& b : buses_) {
        if (!current(b)) continue; // dropped before the next step
        placeWheels(b);
        light(b);
    }
}

void VehicleSystem::placeWheels(Bus& b) {
    World& w = engine_.world();
    for (int i = 0; i < 4; ++i) {
        ObjectId wheel = b.wheels[size_t(i)];
        if (!w.valid(wheel)) continue;
        Vec3 at;
        Quat turn;
        b.vehicle->wheelPlacement(i, at, turn);
        w.setLocalPosition(wheel, at);
        // The mesh's own turn applies first, then the simulated steering and roll on top of it.
        w.setLocalRotation(wheel, turn * b.wheelRest[size_t(i)]);
    }
}

void VehicleSystem::light(Bus& b) {
    bool lit = b.vehicle->braking() || b.vehicle->forwardSpeedKmh() < kBackingKmh;
    // Materials are written only when the state changes.
    if (lit == b.lit) return;
    b.lit = lit;
    World& w = engine_.world();
    for (size_t i = 0; i < 2; ++i)
        if (MeshRenderer* m = w.valid(b.lights[i]) ? w.at(b.lights[i]).get<MeshRenderer>() : nullptr)
            m->material.emissive = b.lightRest[i] + (lit ? kBrakeGlow : Vec3(0));
}

// Wheels and lights go back to how the scene made them, so a bus made again starts from there.
void VehicleSystem::release(Bus& b) {
    World& w = engine_.world();
    for (size_t i = 0; i < 4; ++i)
        if (w.valid(b.wheels[i])) {
            w.setLocalPosition(b.wheels[i], b.wheelAt[i]);
            w.setLocalRotation(b.wheels[i], b.wheelRest[i]);
        }
    // An unlit bus already shows its resting glow, since light() writes that back when it switches
    // off.
    if (b.lit) {
        b.lit = false;
        for (size_t i = 0; i < 2; ++i)
            if (MeshRenderer* m = w.valid(b.lights[i]) ? w.at(b.lights[i]).get<MeshRenderer>() : nullptr)
                m->material.emissive = b.lightRest[i];
    }
}

// Speaks for the first active bus in the list only. Reversing counts as speed: -36 km/h with a top
// speed of 72 gives 0.5.
VehicleSystem::EngineSound VehicleSystem::engineSound() const {
    for (const Bus& b : buses_) {
        if (!engine_.world().valid(b.id) || !engine_.world().activeInHierarchy(b.id)) continue;
        float speed = std::abs(b.vehicle->forwardSpeedKmh()) / b.topSpeedKmh;
        return {true, std::clamp(speed, 0.0f, 1.0f), b.pedal};
    }
    return {};
}

} // namespace sky
