/*
 * Chooses the few point lights that light a frame, ranking each by the distance from the focus to
 * the edge of its reach. pick() fills a PickedLights from scratch; keepVisible() can then thin the
 * same arrays and has to come second, since pick() overwrites the result.
 */
#include "engine/render/PointLights.h"

#include <algorithm>
#include <limits>

#include "engine/core/Assert.h"

namespace sky {

void LightPicker::pick(const std::vector<LightSource>& lights, Vec3 focus, PickedLights& out, int maxCount) {
    SKY_ASSERT(maxCount >= 0 && maxCount <= kMaxPointLights, "more lights asked for than the shader takes");
    candidates_.clear();
    for (int i = 0; i < int(lights.size()); ++i) {
        const LightSource& l = lights[i];
        if (l.range <= 0 || glm::all(glm::lessThanEqual(l.color, Vec3(0.0f)))) continue;
        candidates_.push_back({glm::length(l.position - focus) - l.range, i});
    }
    // Ties go to the earlier light, so equal scenes always pick the same set.
    auto nearer = [](const Candidate& a, const Candidate& b) {
        return a.gap < b.gap || (a.gap == b.gap && a.index < b.index);
    };
    // With no light left out the cutoff stays infinite and the fades clamp to 1. Otherwise a
    // cutoff of 10 m gives a light whose gap is 6 m a fade of (10 - 6) / 8 = 0.5.
    float cutoff = std::numeric_limits<float>::infinity();
    int kept = std::min(int(candidates_.size()), maxCount);
    if (int(candidates_.size()) > maxCount) {
        std::nth_element(candidates_.begin(), candidates_.begin() + maxCount, candidates_.end(), nearer);
        cutoff = candidates_[size_t(maxCount)].gap; // the nearest light left out
    }
    out.count = 0;
    for (int k = 0; k < kept; ++k) {
        const Candidate& c = candidates_[size_t(k)];
        float fade = std::clamp((cutoff - c.gap) / kFadeMetres, 0.0f, 1.0f);
        if (fade <= 0) continue;
        LightSource l = lights[size_t(c.index)];
        l.color *= fade;
        out.lights[size_t(out.count)] = l;
        out.fade[size_t(out.count)] = fade;
        out.source[size_t(out.count)] = c.index;
        ++out.count;
    }
}

void PickedLights::keepVisible(const Frustum& view) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        size_t k = size_t(i);
        if (!view.intersectsSphere(lights[k].position, lights[k].range)) continue;
        // kept never passes i, so packing in place overwrites no light still to be read.
        lights[size_t(kept)] = lights[k];
        fade[size_t(kept)] = fade[k];
        source[size_t(kept)] = source[k];
        ++kept;
    }
    count = kept;
}

} // namespace sky
