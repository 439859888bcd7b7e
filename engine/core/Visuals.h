#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sky {

// Meshes the renderer builds in code. Sizes are full extents in metres, before the object's scale.
enum class Shape { Box, RoundedBox, Cylinder, Cone, Sphere, Capsule, Plane, Wheel };

struct Material {
    Vec3 color{0.8f, 0.8f, 0.8f};
    float shininess = 0.2f; // 0 matte to 1 glossy
    Vec3 emissive{0.0f};    // added light, for lamps and screens
    float opacity = 1;      // below 1: drawn blended (windows)
};

struct MeshRenderer : ComponentOf<MeshRenderer> {
    Shape shape = Shape::Box;
    Vec3 size{1, 1, 1};
    float radius = 0.1f; // corner radius of a rounded box
    Vec3 offset{0.0f};   // centre relative to the object
    Material material;
    bool castShadow = true;
    bool lamp = false; // the emissive glow follows the environment's "lamps": a lamp head lit only at night

    // Scene data "mesh": {...} (see engine/data/ComponentKeys.h).
    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("shape", &MeshRenderer::shape,
              {"box", "roundedBox", "cylinder", "cone", "sphere", "capsule", "plane", "wheel"})
            .add("size", &MeshRenderer::size, Keys::Scalar)
            .add("radius", &MeshRenderer::radius)
            .add("offset", &MeshRenderer::offset)
            .add("color", &MeshRenderer::material, &Material::color, Keys::Color)
            .add("shininess", &MeshRenderer::material, &Material::shininess)
            .add("emissive", &MeshRenderer::material, &Material::emissive, Keys::Color)
            .add("opacity", &MeshRenderer::material, &Material::opacity)
            .add("castShadow", &MeshRenderer::castShadow)
            .add("lamp", &MeshRenderer::lamp);
    }
};

// A camera that is active in the hierarchy and enabled takes over from the others: the one activated
// last wins, so switching on the park camera shows it, switching it off goes back.
struct Camera : ComponentOf<Camera> {
    float fieldOfView = 60; // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 600;
    int priority = 0; // among active cameras the highest priority wins

    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("fov", &Camera::fieldOfView)
            .add("near", &Camera::nearPlane)
            .add("far", &Camera::farPlane)
            .add("priority", &Camera::priority);
    }
};

// The scene's sun, sky and fog. Chosen like the cameras: among active environments the highest priority
// wins, and among equals the one activated last, so a level's own time of day (priority 1, switched on
// with the level) shows over the scene's base one (priority 0), which comes back when the level goes off.
struct Environment : ComponentOf<Environment> {
    Vec3 sunDirection{-0.4f, -1.0f, -0.3f}; // direction the light travels
    Vec3 sunColor{1.0f, 0.96f, 0.88f};
    float sunIntensity = 1.0f;
    Vec3 ambient{0.45f, 0.5f, 0.6f};
    Vec3 skyTop{0.35f, 0.6f, 0.95f};
    Vec3 skyHorizon{0.8f, 0.9f, 1.0f};
    Vec3 fogColor{0.8f, 0.9f, 1.0f};
    float fogStart = 80;
    float fogEnd = 400;
    bool shadows = true;
    float lamps = 0; // 0 by day to 1 at night: scales lamp lights and the glow of lamp meshes
    int priority = 0;

    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("sunDirection", &Environment::sunDirection)
            .add("sunColor", &Environment::sunColor, Keys::Color)
            .add("sunIntensity", &Environment::sunIntensity)
            .add("ambient", &Environment::ambient, Keys::Color)
            .add("skyTop", &Environment::skyTop, Keys::Color)
            .add("skyHorizon", &Environment::skyHorizon, Keys::Color)
            .add("fogColor", &Environment::fogColor, Keys::Color)
            .add("fogStart", &Environment::fogStart)
            .add("fogEnd", &Environment::fogEnd)
            .add("shadows", &Environment::shadows)
            .add("lamps", &Environment::lamps)
            .add("priority", &Environment::priority);
    }
};

// A point light at the object's position. Each frame the renderer lights with the few lights that matter
// most near the camera (see PointLights.h), so a town of lamps costs no more per pixel than a few.
struct PointLight : ComponentOf<PointLight> {
    Vec3 color{1.0f, 0.85f, 0.6f}; // an amount of light, used as given (not a screen colour)
    float intensity = 1;           // at the light itself as strong as a sun of intensity 1
    float range = 10;              // metres: the light fades smoothly to nothing there
    bool lamp = false; // scaled by the environment's "lamps", so a street lamp shines only at night

    // Scene data "light": {...}.
    template <class Keys> static void sceneKeys(Keys& k) {
        k.add("color", &PointLight::color, Keys::Color)
            .add("intensity", &PointLight::intensity)
            .add("range", &PointLight::range)
            .add("lamp", &PointLight::lamp);
    }
};

} // namespace sky
