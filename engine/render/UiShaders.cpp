/*
 * Supplies the GLSL text for drawing the UI and for baking its icons. The icon shapes are written
 * once as distance functions and compiled only into the bake shader, which stores their distances
 * in a strip of tiles; the UI shader reads the strip back and treats an icon like its other
 * shapes, as a distance turned into coverage. Both sides get the reach and scale of a tile from
 * the same constants, so encoding and decoding stay in step. UiPass supplies the uniforms and the
 * vertex layout these texts expect.
 */
#include "engine/render/Shaders.h"

namespace sky::shaders {

// Passes a corner's values through and maps screen pixels, with y going down, to clip space, where
// y goes up. On a 1280 by 720 screen the pixel (320, 180) becomes (-0.5, 0.5). The attribute
// locations must match the table in UiPass::create(), which follows the fields of UiVertex.
std::string uiVertex() {
    // The kind travels as a float, and adding 0.5 before truncating rounds it to the nearest whole
    // number. It is flat, so a triangle takes it from a single vertex: all four corners of a quad
    // have to carry the same kind.
    return R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aColor2;
layout(location = 4) in vec4 aParams;
layout(location = 5) in float aKind;

uniform vec2 uScreen;

out vec2 vLocal;
out vec4 vColor;
out vec4 vColor2;
out vec4 vParams;
flat out int vKind;

void main() {
    vLocal = aLocal;
    vColor = aColor;
    vColor2 = aColor2;
    vParams = aParams;
    vKind = int(aKind + 0.5);
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
}

namespace {

// Signed distances (negative inside) of the icons, drawn in a square from -1 to 1 with y up. Each is
// built from a few primitives so it stays sharp at any size.
const char* const kIcons = R"(
float cross2(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

float segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}

float box(vec2 p, vec2 extent) {
    vec2 d = abs(p) - extent;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}

float triangle(vec2 p, vec2 a, vec2 b, vec2 c) {
    float d = min(min(segment(p, a, b), segment(p, b, c)), segment(p, c, a));
    float s1 = cross2(b - a, p - a), s2 = cross2(c - b, p - b), s3 = cross2(a - c, p - c);
    bool inside = (s1 >= 0.0 && s2 >= 0.0 && s3 >= 0.0) || (s1 <= 0.0 && s2 <= 0.0 && s3 <= 0.0);
    return inside ? -d : d;
}

float ellipse(vec2 p, vec2 r) { return (length(p / r) - 1.0) * min(r.x, r.y); }

vec2 polar(float radius, float angle) { return radius * vec2(cos(angle), sin(angle)); }

// A ring with an opening between two angles (radians, counter-clockwise from +x).
float openRing(vec2 p, float radius, float width, float from, float to) {
    float a = atan(p.y, p.x);
    if (a > from && a < to) return min(length(p - polar(radius, from)), length(p - polar(radius, to))) - width;
    return abs(length(p) - radius) - width;
}

float play(vec2 p) { return triangle(p, vec2(-0.42, 0.64), vec2(-0.42, -0.64), vec2(0.68, 0.0)) - 0.08; }

float pause(vec2 p) {
    p.x = abs(p.x);
    return box(p - vec2(0.3, 0.0), vec2(0.1, 0.58)) - 0.08;
}

float home(vec2 p) {
    float roof = triangle(p, vec2(-0.88, 0.08), vec2(0.88, 0.08), vec2(0.0, 0.86));
    float body = box(p - vec2(0.0, -0.36), vec2(0.58, 0.48));
    float chimney = box(p - vec2(0.46, 0.56), vec2(0.09, 0.22));
    float door = box(p - vec2(0.0, -0.58), vec2(0.15, 0.28));
    return max(min(min(roof, body), chimney) - 0.04, -door);
}

float retry(vec2 p) {
    const float r = 0.58;
    float from = 0.26, to = 1.4; // the opening, upper right
    float ring = openRing(p, r, 0.12, from, to);
    vec2 end = polar(r, to), along = vec2(sin(to), -cos(to)), outward = vec2(cos(to), sin(to));
    float head = triangle(p, end + along * 0.36, end - along * 0.04 + outward * 0.32, end - along * 0.04 - outward * 0.32);
    return min(ring, head - 0.03);
}

float chevron(vec2 p) {
    return min(segment(p, vec2(-0.24, 0.6), vec2(0.26, 0.0)), segment(p, vec2(0.26, 0.0), vec2(-0.24, -0.6))) - 0.14;
}

float gear(vec2 p) {
    float r = length(p);
    const float sector = 6.2831853 / 8.0;
    float a = mod(atan(p.y, p.x) + sector * 0.5, sector) - sector * 0.5;
    vec2 q = r * vec2(cos(a), sin(a));
    float tooth = box(q - vec2(0.74, 0.0), vec2(0.16, 0.13)) - 0.05;
    return max(min(r - 0.62, tooth), 0.24 - r);
}

float padlock(vec2 p) {
    float body = box(p - vec2(0.0, -0.32), vec2(0.56, 0.42)) - 0.1;
    vec2 q = p - vec2(0.0, 0.22);
    float arc = q.y >= 0.0 ? abs(length(q) - 0.36) : 1e3;
    q.x = abs(q.x);
    float shackle = min(arc, segment(q, vec2(0.36, 0.0), vec2(0.36, -0.4))) - 0.1;
    float hole = min(length(p - vec2(0.0, -0.24)) - 0.12, box(p - vec2(0.0, -0.44), vec2(0.05, 0.17)));
    return max(min(body, shackle), -hole);
}

float tick(vec2 p) {
    return min(segment(p, vec2(-0.6, 0.04), vec2(-0.18, -0.4)), segment(p, vec2(-0.18, -0.4), vec2(0.62, 0.5))) - 0.14;
}

float music(vec2 p) {
    mat2 tilt = mat2(0.94, 0.34, -0.34, 0.94);
    float heads = min(ellipse(tilt * (p - vec2(-0.42, -0.52)), vec2(0.24, 0.17)),
                      ellipse(tilt * (p - vec2(0.42, -0.38)), vec2(0.24, 0.17)));
    float stems = min(box(p - vec2(-0.22, 0.02), vec2(0.055, 0.55)), box(p - vec2(0.62, 0.16), vec2(0.055, 0.55)));
    float beam = segment(p, vec2(-0.22, 0.55), vec2(0.62, 0.69)) - 0.11;
    return min(min(heads, stems), beam);
}

float steering(vec2 p) {
    float rim = abs(length(p) - 0.76) - 0.13;
    float hub = length(p) - 0.22;
    float spokes = min(min(segment(p, vec2(0.0), vec2(-0.72, -0.08)), segment(p, vec2(0.0), vec2(0.72, -0.08))),
                       segment(p, vec2(0.0), vec2(0.0, -0.72))) - 0.09;
    return min(min(rim, hub), spokes);
}

float arrows(vec2 p) {
    p.x = abs(p.x);
    float shaft = segment(p, vec2(0.0), vec2(0.5, 0.0)) - 0.1;
    float head = triangle(p, vec2(0.92, 0.0), vec2(0.42, 0.44), vec2(0.42, -0.44)) - 0.04;
    return min(shaft, head);
}

float pointer(vec2 p) { return triangle(p, vec2(-0.44, 0.66), vec2(-0.44, -0.66), vec2(0.62, 0.0)) - 0.1; }

float star(vec2 p) {
    float d = 1e3;
    bool inside = false;
    for (int i = 0; i < 10; ++i) {
        float ra = (i % 2 == 0) ? 0.95 : 0.4, rb = (i % 2 == 0) ? 0.4 : 0.95;
        vec2 a = polar(ra, 1.5707963 + float(i) * 0.6283185);
        vec2 b = polar(rb, 1.5707963 + float(i + 1) * 0.6283185);
        d = min(d, segment(p, a, b));
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return (inside ? -d : d) + 0.02;
}

// A shaft and a broad head: turned to any side it still reads as pointing, where a chevron reads as a tick.
float arrow(vec2 p) {
    float shaft = box(p - vec2(-0.3, 0.0), vec2(0.4, 0.13)) - 0.03;
    float head = triangle(p, vec2(0.78, 0.0), vec2(0.04, 0.6), vec2(0.04, -0.6)) - 0.04;
    return min(shaft, head);
}

// Numbered as the Icon enum.
float icon(int which, vec2 p) {
    p.y = -p.y;
    if (which == 1) return play(p);
    if (which == 2) return pause(p);
    if (which == 3) return home(p);
    if (which == 4) return retry(p);
    if (which == 5) return chevron(p);
    if (which == 6) return chevron(vec2(-p.x, p.y));
    if (which == 7) return gear(p);
    if (which == 8) return padlock(p);
    if (which == 9) return tick(p);
    if (which == 10) return music(p);
    if (which == 11) return steering(p);
    if (which == 12) return arrows(p);
    if (which == 13) return pointer(vec2(-p.x, p.y));
    if (which == 14) return pointer(p);
    if (which == 15) return star(p);
    if (which == 16) return arrow(p);
    return 1e3;
}
)";

// The icons' distances are drawn once into a texture, a row of square tiles, each covering -kIconReach to
// kIconReach; the UI shader reads them back. Evaluated per pixel, every icon's code would run for every
// icon pixel on a software renderer, which cannot skip the branches it is not on.
const std::string kBakedIconsLookup = "const float kIconCount = " + std::to_string(kBakedIconCount) +
                                      ".0;\nconst float kIconReach = " + std::to_string(kBakedIconReach) +
                                      ";\nconst float kIconScale = " + std::to_string(kBakedIconScale) +
                                      ";\n" + R"(
uniform sampler2D uIcons;
// Distance in icon units, as icon() would give it; beyond the tile, the tile's edge value plus the way there.
float bakedIcon(int which, vec2 p) {
    vec2 inside = clamp(p, -kIconReach, kIconReach);
    vec2 t = inside / kIconReach * 0.5 + 0.5;
    t.x = clamp(t.x, 0.01, 0.99); // never blending in the neighbouring tile
    float stored = texture(uIcons, vec2((float(which - 1) + t.x) / kIconCount, t.y)).r;
    return (stored - 0.5) / kIconScale + length(p - inside);
}
)";

} // namespace

// Makes one triangle that covers the whole viewport from the vertex number alone, so the bake
// needs no vertex buffer, just a draw of three vertices.
std::string iconBakeVertex() {
    // Vertices 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3). The long side passes through (1,
    // 1), so the square from -1 to 1 is fully covered without a seam across it. As w is 1, vNdc is
    // interpolated linearly and gives each pixel its own position in the tile.
    return R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
}

// Writes the distance of icon uIcon as a value from 0 to 1, with the outline at 0.5 and larger
// values outside. At a scale of 2, say, a distance of 0.1 is stored as 0.7, and bakedIcon() turns
// it back with (0.7 - 0.5) / 2. Distances beyond 0.5 / scale either way are clamped. A new icon
// needs a shape function, a branch in icon(), an enum value and a higher tile count; a number
// without a branch gives 1e3, which bakes as an empty tile.
std::string iconBakeFragment() {
    // The tile spans -kIconReach to kIconReach, so a shape may extend a little past the unit
    // square where the reach is above 1. Rows need no flip between bake and lookup: the bottom row
    // is drawn at the lowest y and read at the lowest y, and icon() itself turns the y-up shapes
    // over for the UI's y-down coordinates.
    return std::string("precision highp float;\nconst float kIconReach = ") +
           std::to_string(kBakedIconReach) +
           ";\nconst float kIconScale = " + std::to_string(kBakedIconScale) + ";\n" + kIcons + R"(
in vec2 vNdc;
uniform int uIcon;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(clamp(icon(uIcon, vNdc * kIconReach) * kIconScale + 0.5, 0.0, 1.0)); }
)";
}

// Each kind computes a signed distance in pixels, negative inside, and edge() turns it into
// coverage, which is one half exactly on the outline. For a half size of (50, 20) and radius 8,
// the point (48, 0) gives q = (6, -12) and a distance of 6 - 8 = -2: two pixels inside, fully
// covered. A ring multiplies two edges, so with width 4 it is solid at -2 and gone at -6. The
// result is multiplied by its alpha at the end, which the blend function in UiPass::draw() relies
// on.
std::string uiFragment() {
    // A rectangle that should not be cut needs its fourth parameter at or beyond the half width;
    // -50 on a half width of 100 leaves the left quarter. A shadow's blur must be above zero, as
    // smoothstep is undefined for equal edges. For glyphs, vParams.x is screen pixels per atlas
    // pixel and vParams.y the outline width, with zero or less meaning none. Kind 13 is icon 3,
    // read from the third tile. Keeping 0.01 off a tile's sides avoids its neighbours only if
    // tiles are at least 50 texels wide, as linear filtering reaches half a texel.
    return std::string("precision highp float;\n") + kBakedIconsLookup + R"(
in vec2 vLocal;
in vec4 vColor;
in vec4 vColor2;
in vec4 vParams;
flat in int vKind;
layout(location = 0) out vec4 fragColor;

uniform sampler2D uAtlas;
uniform float uDistanceScale; // atlas texel value per atlas pixel of distance
uniform float uOnEdge;        // atlas texel value on a glyph's outline, 0..1

// Coverage of a pixel whose centre is `inside` pixels within an edge: one pixel of smoothing at any size.
float edge(float inside) { return smoothstep(-0.5, 0.5, inside); }

float roundBox(vec2 p, vec2 extent, float r) {
    vec2 q = abs(p) - extent + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

vec4 glyph() {
    float texel = texture(uAtlas, vLocal).r;
    // Distance to the outline in screen pixels, positive inside, so the edge stays crisp at any size.
    float dist = (texel - uOnEdge) * 255.0 / uDistanceScale * vParams.x;
    float fill = edge(dist);
    if (vParams.y <= 0.0) return vec4(vColor.rgb, vColor.a * fill);
    float outer = edge(dist + vParams.y);
    return vec4(mix(vColor2.rgb, vColor.rgb, fill), mix(vColor2.a * outer, vColor.a, fill));
}

void main() {
    vec4 c;
    if (vKind == 0) { // rounded rectangle: half size, corner radius, right clip (slider fill)
        float d = max(roundBox(vLocal, vParams.xy, vParams.z), vLocal.x - vParams.w);
        float t = clamp((vLocal.y + vParams.y) / max(2.0 * vParams.y, 1e-3), 0.0, 1.0);
        c = mix(vColor2, vColor, t);
        c.a *= edge(-d);
    } else if (vKind == 1) { // soft shadow: half size, corner radius, blur
        float d = roundBox(vLocal, vParams.xy, vParams.z);
        c = vColor;
        c.a *= 1.0 - smoothstep(-vParams.w, vParams.w, d);
    } else if (vKind == 2) {
        c = glyph();
    } else if (vKind == 3) { // rim inside a rounded rectangle's edge: half size, corner radius, width
        float d = roundBox(vLocal, vParams.xy, vParams.z);
        c = vColor;
        c.a *= edge(-d) * edge(d + vParams.w);
    } else { // icon: half size
        float d = bakedIcon(vKind - 10, vLocal / vParams.x) * vParams.x;
        c = vColor;
        c.a *= edge(-d);
    }
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";
}

} // namespace sky::shaders
