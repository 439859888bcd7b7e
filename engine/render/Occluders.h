#pragma once
#include <array>
#include <vector>

#include "engine/render/SceneSnapshot.h"

namespace sky {

// The big solid boxes in view (buildings, walls, the bus), each turned into the volume it hides from the
// eye, so that what lies wholly behind one is not drawn: a façade's windows seen from the back of the
// building, the props of the street behind it. Only what no ray from the eye can reach is hidden, so the
// picture is the same to the pixel. Keeps its storage between frames.
class Occluders {
  public:
    // Picks at most `limit` of the scene's opaque boxes that look biggest from the camera, each wholly in
    // front of the near plane with the eye outside it; the biggest are tried first. A sphere is tested
    // against the boxes whose sight cone spans its bearing from the eye, some tens of dot products.
    void build(const SceneSnapshot& scene, int limit = kDefaultLimit);
    static constexpr int kDefaultLimit = 256;
    // Whether the sphere lies wholly in the shadow of one of them as seen from the eye (never the
    // occluder itself: its sphere is not inside its own box).
    bool hides(Vec3 center, float radius) const;
    int count() const { return int(volumes_.size()); }

  private:
    // Planes facing into the hidden volume: dot(plane, (p, 1)) >= 0 inside. The eye's planes through the
    // box's outline, and the planes of the faces the eye sees.
    struct Volume {
        Vec4 planes[9];
        int planeCount = 0;
    };
    // For each volume, apart so that the test of most spheres reads little: the way from the eye to
    // the box's sphere and the cosine of its angular radius.
    struct Cone {
        Vec3 toward;
        float reach;
    };
    struct Candidate {
        float score;
        int item;
    };
    static bool makeVolume(const SceneItem& it, Vec3 eye, Volume& out, Cone& cone);
    std::vector<Candidate> candidates_;
    std::vector<Volume> volumes_;
    std::vector<Cone> cones_;
    // The volumes by bearing round the eye: each sector lists those whose cone reaches into it.
    static constexpr int kSectors = 64;
    static int sectorOf(Vec3 toward);
    void sortIntoSectors();
    std::array<std::vector<int>, kSectors> sectors_;
    Vec3 eye_{0.0f};
};

} // namespace sky
