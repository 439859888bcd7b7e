#pragma once
#include <array>

#include "engine/render/Gl.h"
#include "engine/render/MeshData.h"

namespace sky {

// The shared shape meshes on the GPU, one vertex array each, drawn instanced from an instance buffer
// of MeshInstance.
class MeshLibrary {
  public:
    MeshLibrary() = default;
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;
    ~MeshLibrary();

    void create();
    // Draws `count` instances of the mesh in `slot` (see kMeshSlots) starting at instance `first` of
    // `instanceBuffer`.
    void draw(int slot, GLuint instanceBuffer, int first, int count) const;
    bool keepNormals(int slot) const { return meshes_[size_t(slot)].keepNormals; }

  private:
    struct Gpu {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
        bool keepNormals = false;
    };
    std::array<Gpu, kMeshSlots> meshes_;
};

} // namespace sky
