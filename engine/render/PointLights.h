#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Frustum.h"

namespace sky {

// The most point lights a frame is lit by. The fragment shader loops over this many at most, which a
// phone's GPU affords; the town's other lamps are too far from the camera to matter.
constexpr int kMaxPointLights = 8;

// Which of a frame's picked lights reach a mesh: bit i for PickedLights::lights[i].
using LampMask = uint32_t;
static_assert(kMaxPointLights <= 32, "a lamp mask has a bit for every picked light");

// A point light of this frame, with its intensity and the environment's lamp scale already applied.
struct LightSource {
    Vec3 position{0.0f};
    Vec3 color{0.0f}; // linear amount of light
    float range = 0;  // metres
};

// The lights the shader gets, each faded by how close it came to being left out.
struct PickedLights {
    int count = 0;
    std::array<LightSource, kMaxPointLights> lights{};
    std::array<float, kMaxPointLights> fade{}; // 0..1, already in the colour
    std::array<int, kMaxPointLights> source{}; // index in the list picked from

    // Drops the lights whose reach is wholly outside the view: they light nothing that shows, so the
    // picture is the same and every pixel loops over fewer lights.
    void keepVisible(const Frustum& view);
};

// Chooses the lights whose reach comes nearest to `focus`, in one pass over the lights. A light fades out
// over the last metres before the one just left out would take its place, so as the camera moves no
// light switches on or off at once: where two lights swap places both are dark.
class LightPicker {
  public:
    static constexpr float kFadeMetres = 8;

    void pick(const std::vector<LightSource>& lights, Vec3 focus, PickedLights& out,
              int maxCount = kMaxPointLights);

  private:
    struct Candidate {
        float gap; // metres from the focus to the edge of the light's reach (negative inside it)
        int index;
    };
    std::vector<Candidate> candidates_;
};

} // namespace sky
