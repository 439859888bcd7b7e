/*
 * Uploads a batch's quads and draws them in one indexed call, with the glyph atlas on texture unit
 * 0 and the baked icon distances on unit 1. create() has to succeed first: it builds the program,
 * the atlas texture and the vertex layout. After that draw() refills the vertex buffer on each
 * call, while the index buffer is kept and only ever grows. The icon texture is filled separately,
 * on request or from draw(), by rendering each icon into its own tile. A GL context has to be
 * current throughout, destruction included.
 */
#include "engine/render/UiPass.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include "engine/render/Shaders.h"

namespace sky {

// Icon values count from 1 and icon n lives in tile n - 1, so the last value equals the number of
// tiles.
static_assert(int(Icon::Arrow) == shaders::kBakedIconCount, "every icon has a tile in the icon texture");

UiPass::~UiPass() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vertices_);
    glDeleteBuffers(1, &indices_);
    glDeleteTextures(1, &atlas_);
    glDeleteTextures(1, &icons_);
}

bool UiPass::bakeIcons(std::string& error) {
    if (iconsBaked_) return true;
    if (!iconError_.empty()) {
        error = iconError_;
        return false;
    }
    iconsBaked_ = bakeIconTexture(iconError_);
    error = iconError_;
    return iconsBaked_;
}

// Leaves its texture bound and depth test, blending and culling off, so draw() calls it before
// setting up its own state. The program is built first: if that fails, no texture has been made
// yet.
bool UiPass::bakeIconTexture(std::string& error) {
    ShaderProgram bake;
    if (!bake.build("icon bake", shaders::iconBakeVertex(), shaders::iconBakeFragment(), error)) return false;
    const int tile = shaders::kBakedIconTile, count = shaders::kBakedIconCount;
    glGenTextures(1, &icons_);
    glBindTexture(GL_TEXTURE_2D, icons_);
    // Storage only, for one row of tiles. There are no mip levels, so the minifying filter must be
    // set to plain linear: with GL's default one the texture would be incomplete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, tile * count, tile, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The bake may come in the middle of a frame: what the frame draws into is put back after it.
    GLint drawFbo = 0, readFbo = 0, viewport[4] = {};
    // Binding GL_FRAMEBUFFER below replaces the draw and the read binding together, so each is
    // saved by itself.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLuint fbo = 0, vao = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, icons_, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        bake.use();
        GLint which = bake.uniform("uIcon");
        // The viewport confines the oversized triangle to one tile: i = 2 draws icon 3 at x = 2 *
        // tile, where the UI shader looks for it.
        for (int i = 0; i < count; ++i) {
            glViewport(i * tile, 0, tile, tile);
            bake.set(which, i + 1);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
    } else {
        error = "the icon texture cannot be drawn into";
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glDeleteFramebuffers(1, &fbo);
    return ok;
}

bool UiPass::create(const FontAtlas& atlas, std::string& error) {
    if (!program_.build("ui", shaders::uiVertex(), shaders::uiFragment(), error)) return false;
    program_.use();
    screenAt_ = program_.uniform("uScreen");
    program_.set(program_.uniform("uAtlas"), 0);
    program_.set(program_.uniform("uDistanceScale"), FontAtlas::kDistanceScale);
    program_.set(program_.uniform("uOnEdge"), FontAtlas::kOnEdge / 255.0f);
    program_.set(program_.uniform("uIcons"), 1);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Atlas rows are one byte per pixel and packed. With the default alignment of 4, a width of
    // 510 would be read as rows 512 bytes apart and the glyphs would come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vertices_);
    // The attribute pointers below capture the buffer bound here, and the vertex array remembers
    // the index buffer, so that one must stay bound until the vertex array is released.
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glGenBuffers(1, &indices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    struct Attribute {
        GLint size;
        size_t offset;
    };
    // In the order of the locations in uiVertex(): entry i feeds location i.
    const Attribute attributes[] = {{2, offsetof(UiVertex, position)}, {2, offsetof(UiVertex, local)},
                                    {4, offsetof(UiVertex, color)},    {4, offsetof(UiVertex, color2)},
                                    {4, offsetof(UiVertex, params)},   {1, offsetof(UiVertex, kind)}};
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attributes[i].size, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(attributes[i].offset));
    }
    glBindVertexArray(0);
    return true;
}

// Uploads to the index buffer of the bound vertex array, so vao_ must be bound. Doubling keeps
// uploads rare: with 100 quads indexed, a request for 120 makes room for 200. Quad 1 gets the
// indices 4 5 6 4 6 7.
void UiPass::growIndices(size_t quads) {
    if (quads <= indexedQuads_) return;
    size_t n = std::max(quads, indexedQuads_ * 2);
    std::vector<uint32_t> idx;
    idx.reserve(n * 6);
    for (uint32_t q = 0; q < n; ++q)
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            idx.push_back(q * 4 + k);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    indexedQuads_ = n;
}

int UiPass::draw(const UiBatch& batch, Vec2 viewport) {
    if (batch.quadCount() == 0) return 0;
    // Once a bake has failed, iconError_ is set and the message is not printed again every frame.
    if (batch.hasIcons() && !iconsBaked_ && iconError_.empty()) {
        std::string error;
        if (!bakeIcons(error)) std::fprintf(stderr, "skyport: %s\n", error.c_str()); // icons stay blank
    }
    program_.use();
    program_.set(screenAt_, viewport);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, icons_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    const auto& v = batch.vertices();
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(UiVertex)), v.data(), GL_STREAM_DRAW);
    growIndices(size_t(batch.quadCount()));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // the shader writes premultiplied colour
    glDrawElements(GL_TRIANGLES, GLsizei(batch.quadCount() * 6), GL_UNSIGNED_INT, nullptr);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return 1;
}

} // namespace sky
