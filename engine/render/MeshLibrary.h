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
    // Draws `count` instances of `shape` starting at instance `first` of `instanceBuffer`; with
    // `silhouette`, the shape's low-detail mesh for the shadow pass.
    void draw(Shape shape, GLuint instanceBuffer, int first, int count, bool silhouette = false) const;
    bool keepNormals(Shape shape) const { return meshes_[int(shape)].keepNormals; }

  private:
    struct Gpu {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
        bool keepNormals = false;
    };
    std::array<Gpu, 2 * kShapeCount> meshes_; // the shapes, then their silhouettes
};

} // namespace sky
