#pragma once
#include <vector>

#include "engine/core/Visuals.h"
#include "engine/core/World.h"
#include "engine/render/PointLights.h"

namespace sky {

// One mesh instance as the GPU reads it (the layout of the instance buffer).
struct MeshInstance {
    Mat4 model; // the object's world matrix moved by the mesh offset; the mesh size is applied in the shader
    Vec4 sizeRadius; // full extent, radius (see shapeRadius)
    Vec4 color;      // linear colour, opacity
    Vec4 emissive;   // linear emissive colour, shininess
};

struct SceneItem {
    MeshInstance instance;
    Vec3 center; // bounding sphere, for culling and sorting
    float radius;
    Shape shape;
    bool caster;
    bool blended;
};

struct CameraView {
    Mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    Vec3 position{0.0f}, forward{0, 0, -1};
    float fieldOfView = 60, aspect = 1, nearPlane = 0.3f, farPlane = 600; // degrees, metres
};

// What one frame draws, read from the world in one walk.
struct SceneSnapshot {
    bool hasCamera = false;
    CameraView camera; // the sky-only view when there is no camera
    Environment environment;
    std::vector<SceneItem> items;
    std::vector<LightSource> lights; // every active point light that shines now
};

// The camera that shows the scene: among active objects with a Camera the highest priority wins, and among
// equals the one activated last. None when no camera is active.
ObjectId pickCamera(const World& world);
// The environment that lights the scene, chosen the same way. None when no environment is active.
ObjectId pickEnvironment(const World& world);
CameraView cameraView(const World& world, ObjectId camera, float aspect);
// Fills `out` (reusing its storage) with the camera, the chosen Environment (defaults when none), every
// active mesh and every active point light, lamps and lamp glow scaled by the environment's "lamps".
void collectScene(const World& world, float aspect, SceneSnapshot& out);

} // namespace sky
