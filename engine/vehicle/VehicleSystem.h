#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/vehicle/BusVehicle.h"

class btRigidBody;

namespace sky {

class PhysicsWorld;

// Puts every active bus on wheels: an object with a VehicleTuning ("vehicle" in scene data) and a
// moving Rigidbody gets a BusVehicle on its body once the body exists, and loses it when the object is
// switched off or destroyed. Its children "WheelFL", "WheelFR", "WheelRL", "WheelRR" give the wheel
// centres (where they stand when the vehicle is made) and are turned and steered to match the
// simulation; "TailLightLeft" and "TailLightRight" glow while the bus brakes or backs up.
//
// Before each physics step it drives with the engine's DriveInput service (a frozen, kinematic bus
// takes none); after each step it places the wheels. Join it after the physics world, so its own fixed
// step comes after the physics step; it must go before the physics world does.
class VehicleSystem : public FixedStepper, public ActivationObserver {
  public:
    VehicleSystem(Engine& engine, PhysicsWorld& physics);
    ~VehicleSystem() override;
    VehicleSystem(const VehicleSystem&) = delete;
    VehicleSystem& operator=(const VehicleSystem&) = delete;

    void fixedStep(double dt) override; // after the physics step
    void objectActivated(ObjectId id) override;
    void objectDeactivated(ObjectId id) override;

    // The vehicle of a bus object, or nullptr.
    const BusVehicle* vehicle(ObjectId id) const;
    size_t count() const { return buses_.size(); }

    // What the engine sound should play: on while a bus drives, speed and throttle from 0 to 1.
    struct EngineSound {
        bool on = false;
        float speed01 = 0;
        float throttle01 = 0;
    };
    EngineSound engineSound() const;

  private:
    struct Bus {
        ObjectId id;
        btRigidBody* body = nullptr; // the physics world's; checked before every use
        std::unique_ptr<BusVehicle> vehicle;
        float topSpeedKmh = 1;
        std::array<ObjectId, 4> wheels;
        std::array<Vec3, 4> wheelAt;   // where the scene put each wheel
        std::array<Quat, 4> wheelRest; // and the scene's own turn of its mesh
        std::array<ObjectId, 2> lights;
        std::array<Vec3, 2> lightRest; // the lights' emissive when not braking
        bool lit = false;
        float pedal = 0;
    };
    struct Control : FixedStepper {
        VehicleSystem& system;
        explicit Control(VehicleSystem& s) : system(s) {}
        void fixedStep(double dt) override { system.control(dt); }
    };
    void control(double dt);
    void refresh();
    bool current(const Bus& b);
    void make(ObjectId id);
    void placeWheels(Bus& b);
    void light(Bus& b);
    void release(Bus& b);

    Engine& engine_;
    PhysicsWorld& physics_;
    Control control_{*this};
    std::vector<ObjectId> noted_; // activation changes of buses since the last step
    std::vector<Bus> buses_;
};

} // namespace sky
