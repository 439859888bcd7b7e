/*
 * Builds the meshes for all the slots once, uploads them as static buffers and draws any of them
 * instanced. create() needs a current GL context and must run before draw(); it copies the vertex
 * and index data to GL, so the MeshData can go. Each vertex array keeps its mesh's attributes for
 * good, while draw() points the instance attributes anew on each call.
 */
#include "engine/render/MeshLibrary.h"

#include <cstddef>

#include "engine/render/SceneSnapshot.h"

namespace sky {

namespace {
// Locations 0 to 3 belong to the mesh vertex, so the instance's take 4 to 10, as the shaders
// declare them.
constexpr GLuint kFirstInstanceAttribute = 4;
constexpr GLuint kInstanceAttributes = 7; // four matrix columns, size, colour, emissive

const void* byteOffset(size_t n) {
    return reinterpret_cast<const void*>(n);
}
} // namespace

MeshLibrary::~MeshLibrary() {
    for (auto& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
}

void MeshLibrary::create() {
    for (int s = 0; s < kMeshSlots; ++s) {
        // Slot 10, for example, is shape 2 in its low-detail version.
        Shape shape = Shape(s % kShapeCount);
        MeshData data = s < kShapeCount ? buildShapeMesh(shape) : buildSilhouetteMesh(shape);
        Gpu& g = meshes_[s];
        g.indexCount = GLsizei(data.indices.size());
        g.keepNormals = data.keepNormals;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.indices);
        // The vertex array records this binding, so it must be made while g.vao is bound; draw()
        // then needs no index buffer of its own.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, round)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, paint)));
        for (GLuint a = 0; a < kInstanceAttributes; ++a) {
            glEnableVertexAttribArray(kFirstInstanceAttribute + a);
            // Divisor 1 steps the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(kFirstInstanceAttribute + a, 1);
        }
    }
    glBindVertexArray(0);
}

void MeshLibrary::draw(int slot, GLuint instanceBuffer, int first, int count) const {
    const Gpu& g = meshes_[size_t(slot)];
    glBindVertexArray(g.vao);
    // glVertexAttribPointer captures the buffer bound here, so this must come before the loop.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Without a base-instance draw in GL 3.3 / ES 3.0, the instance attributes are pointed at the range.
    size_t base = size_t(first) * sizeof(MeshInstance);
    for (GLuint a = 0; a < kInstanceAttributes; ++a)
        glVertexAttribPointer(kFirstInstanceAttribute + a, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              byteOffset(base + a * sizeof(Vec4)));
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
}

} // namespace sky
