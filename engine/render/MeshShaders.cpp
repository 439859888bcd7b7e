/*
 * Assembles the GLSL source of the mesh, shadow and sky programs as strings. The mesh and shadow
 * vertex shaders share one placement text, so a shadow is cast from where the same mesh would be
 * drawn; the mesh fragment and sky vertex shaders share one encoding, so fog and sky colours come
 * out alike. Variants are chosen by #define lines put in front of the text. None of the strings
 * carries a #version line, which GLSL wants ahead of everything else, so it has to be put before
 * them.
 */
#include "engine/render/Shaders.h"

#include "engine/render/PointLights.h"

namespace sky::shaders {

namespace {

// Attribute locations match MeshLibrary; the instance attributes match MeshInstance.
const char* const kPlacement = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aRound;
layout(location = 3) in float aPaint;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iSize;     // full extent, radius
layout(location = 9) in vec4 iColor;    // linear colour, opacity
layout(location = 10) in vec4 iEmissive; // linear emissive, shininess

mat4 instanceModel() { return mat4(iModel0, iModel1, iModel2, iModel3); }
// Same sum as placeVertex() on the CPU.
vec3 localPosition() { return aPosition * iSize.xyz + aRound * iSize.w; }
)";

// Linear light to the screen. Lit surfaces first go through a soft shoulder, so sunlit bright paint keeps
// its shading instead of clipping flat; sky and fog colours are shown as given. Both curves are worked out
// without exp() and pow(), which a software renderer evaluates as long polynomials for each channel: the
// shoulder's 1 - exp(-t) by a ratio of two quadratics, the 1/2.2 power by a sum of the first three square
// roots; together they land within half an 8-bit step of the exact curves.
const char* const kEncode = R"(
vec3 shoulder(vec3 c) {
    const float knee = 0.7;
    vec3 t = max(c - knee, 0.0) / (1.0 - knee);
    return min(c, knee) + (1.0 - knee) * (t + 0.388 * t * t) / (1.0 + 0.794 * t + 0.388 * t * t);
}
vec3 encode(vec3 c) {
    vec3 x = clamp(c, 0.0, 1.0), r2 = sqrt(x), r4 = sqrt(r2), r8 = sqrt(r4);
    return clamp(-0.053673788 * x + 0.944224889 * r2 + 0.129139184 * r4 - 0.020552336 * r8, 0.0, 1.0);
}
)";

} // namespace

// A vertex shader that starts with this text gets the inputs at locations 0 to 10, instanceModel()
// and localPosition(), and must not declare any of them again.
std::string meshPlacement() {
    return kPlacement;
}

// Use the same shadowTaps as for the meshFragment() it is linked with: above 0 both declare
// vShadow0 and vShadow1, at 0 neither does. A normal is divided by the size because stretching a
// surface flattens its slope: (0.6, 0.8, 0) on a mesh of size (2, 1, 1) becomes (0.3, 0.8, 0). The
// model's scale is undone likewise: an axis of length 2 is divided by 4, leaving a factor of 1/2.
// The result is not unit length, so the fragment shader normalises it.
std::string meshVertex(int shadowTaps) {
    // The shadow lookup moves off the surface by 1.2 texels where it faces the sun and by 3.2
    // where it is edge-on or turned away. The lower limit on the size keeps a plane of zero
    // thickness from dividing by zero; its normal only grows long and still points the right way.
    return "#define SHADOW_TAPS " + std::to_string(shadowTaps) + "\n" + kPlacement + R"(
uniform mat4 uViewProjection;
#if SHADOW_TAPS > 0
uniform vec3 uToSun;
uniform mat4 uShadowMatrix[2];
uniform vec2 uCascadeTexel;  // metres per texel of each map
out vec3 vShadow0;           // where the surface is looked up in each shadow map
out vec3 vShadow1;
#endif
uniform float uKeepNormals; // rounded shapes carry exact normals; stretched ones follow their stretch

out vec3 vWorld;
out vec3 vNormal;
out vec3 vAlbedo;
flat out vec4 vEmissive; // the same at every corner of an instance: no blending across its triangles
flat out float vAlpha;

// The rim colour of a wheel's hub, in linear light.
const vec3 kHubColor = vec3(0.58, 0.6, 0.63);

void main() {
    mat4 model = instanceModel();
    vec4 world = model * vec4(localPosition(), 1.0);
    vec3 n = uKeepNormals > 0.5 ? aNormal : aNormal / max(abs(iSize.xyz), vec3(1e-4));
    // The object's matrix is a rotation times a scale, so dividing by the squared axis lengths gives
    // the inverse-transpose without inverting anything.
    mat3 m = mat3(model);
    vec3 axes2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (n / max(axes2, vec3(1e-8)));
    vWorld = world.xyz;
#if SHADOW_TAPS > 0
    // Looking up a little off the surface, more where the sun grazes it, keeps lit faces free of acne
    // without the depth bias that would lift shadows off their casters. Worked out per corner: the maps'
    // coordinates are linear across a triangle, so the pixels only pick their cascade.
    vec3 nw = normalize(vNormal);
    float away = 1.2 + 2.0 * (1.0 - clamp(dot(nw, uToSun), 0.0, 1.0));
    vShadow0 = (uShadowMatrix[0] * vec4(world.xyz + nw * uCascadeTexel.x * away, 1.0)).xyz * 0.5 + 0.5;
    vShadow1 = (uShadowMatrix[1] * vec4(world.xyz + nw * uCascadeTexel.y * away, 1.0)).xyz * 0.5 + 0.5;
#endif
    vAlbedo = mix(iColor.rgb, kHubColor, aPaint);
    vEmissive = iEmissive;
    vAlpha = iColor.a;
    gl_Position = uViewProjection * world;
}
)";
}

// shadowTaps 0 leaves out the map lookup, 1 takes one filtered sample and any larger value takes
// the same 3 by 3 grid. With lamps at kMaxPointLights the loop stops at uLightCount; with any
// other count all LAMPS entries are summed, so each must be filled, and one with a black colour
// adds nothing. A lamp at half its range gives 0.75 squared, about 0.56 of its strength, and its
// wrap still lights a surface edge-on at 0.2, reaching zero where the cosine is -0.25.
std::string meshFragment(int shadowTaps, int lamps) {
    // The precision line must come before kEncode, since GLSL ES gives fragment shaders no default
    // float precision. In main() the order of the colour steps matters: the shoulder bends only
    // the lit colour, then fog is mixed in while still linear, then the whole is encoded. A lit
    // value of 1.0 leaves the shoulder at about 0.89, while a fog colour of 1.0 stays 1.0. The fog
    // factor is eased at both ends: 0.25 of the way through the range gives about 0.16.
    return "#define SHADOW_TAPS " + std::to_string(shadowTaps) + "\n#define LAMPS " + std::to_string(lamps) +
           "\n#define ANY_COUNT " + (lamps == kMaxPointLights ? "1" : "0") + "\nprecision highp float;\n" +
           kEncode + R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vAlbedo;
flat in vec4 vEmissive;
flat in float vAlpha;
layout(location = 0) out vec4 fragColor;

uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform vec3 uToSun;
uniform vec3 uSunColor;      // times intensity
uniform vec3 uSkyAmbient;    // light from above
uniform vec3 uGroundAmbient; // warm bounce from below
uniform vec3 uFogColor;      // linear
uniform vec2 uFogRange;      // distance times x plus y: 0 where the fog starts, 1 where it is whole

uniform float uShadows;      // 0 or 1
uniform highp sampler2DArrayShadow uShadowMap;
uniform vec2 uCascadeEnd;    // view depth where each map ends
uniform float uShadowTexelUv;
#if SHADOW_TAPS > 0
in vec3 vShadow0;
in vec3 vShadow1;
#endif

#if LAMPS > 0
uniform vec4 uLightPosition[LAMPS]; // the lamps that reach the meshes of this draw: position, 1 / range^2
uniform vec3 uLightColor[LAMPS];    // linear, times intensity and fade
#if ANY_COUNT
uniform int uLightCount; // how many of them this draw has
#endif
#endif

float sunShadow(vec3 n, float nDotL, float depth) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    if (uShadows < 0.5 || depth > uCascadeEnd.y) return 1.0;
    int c = depth > uCascadeEnd.x ? 1 : 0;
    vec3 s = c == 0 ? vShadow0 : vShadow1;
#if SHADOW_TAPS == 1
    float lit = texture(uShadowMap, vec4(s.xy, float(c), s.z)); // the sampler blends the 2x2 nearest
#else
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uShadowMap, vec4(s.xy + vec2(float(x), float(y)) * uShadowTexelUv, float(c), s.z));
    lit /= 9.0;
#endif
    // The far map fades out rather than ending on a line.
    return mix(lit, 1.0, smoothstep(uCascadeEnd.y * 0.8, uCascadeEnd.y, depth));
#endif
}

// Each light falls off smoothly to nothing at its range, strongest at the light, with no sharp rim. The
// light wraps a little round a surface so the far side of a pole or the bus is not pitch black.
vec3 pointLights(vec3 n) {
    vec3 sum = vec3(0.0);
#if LAMPS > 0
    // A count known when compiling: the loop unrolls and reads each lamp from a fixed place, where a
    // software renderer would otherwise fetch it pixel by pixel. The program for the most lamps loops
    // over the draw's count instead: unrolled that far it would hold the driver's memory for little gain.
    for (int i = 0; i < LAMPS; ++i) {
#if ANY_COUNT
        if (i >= uLightCount) break;
#endif
        vec3 d = uLightPosition[i].xyz - vWorld;
        float dist2 = max(dot(d, d), 1e-4);
        // Zero from the range on, exactly: a lamp out of reach adds nothing, with no branch to take.
        float near = max(1.0 - dist2 * uLightPosition[i].w, 0.0);
        float facing = clamp(dot(n, d) * inversesqrt(dist2) * 0.8 + 0.2, 0.0, 1.0);
        sum += uLightColor[i] * (near * near * facing);
    }
#endif
    return sum;
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uCameraPosition - vWorld;
    float dist = length(toEye);
    float nDotL = dot(n, uToSun);
#if SHADOW_TAPS == 0
    float shadow = nDotL > 0.0 ? 1.0 : 0.0;
#else
    float shadow = nDotL > 0.0 ? sunShadow(n, nDotL, -dot(toEye, uCameraForward)) : 0.0;
#endif

    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 light = ambient + uSunColor * max(nDotL, 0.0) * shadow + pointLights(n);
    vec3 color = vAlbedo * light;
    float shine = vEmissive.w;
    if (shine > 0.0 && nDotL > 0.0) {
        vec3 h = normalize(uToSun * dist + toEye); // halfway to the eye, with no division by the distance
        float highlight = pow(max(dot(n, h), 0.0), mix(6.0, 80.0, shine)) * shine * 0.45;
        color += uSunColor * highlight * shadow;
    }
    color = shoulder(color + vEmissive.rgb);
    float fog = clamp(dist * uFogRange.x + uFogRange.y, 0.0, 1.0);
    color = mix(color, uFogColor, fog * fog * (3.0 - 2.0 * fog));
    fragColor = vec4(encode(color), vAlpha);
}
)";
}

// Reads the same attributes as the mesh program, so the same vertex arrays and instance buffers
// serve both. Normals and colours are left unused.
std::string shadowVertex() {
    // The std::string is needed because two character pointers cannot be added.
    return std::string(kPlacement) + R"(
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (instanceModel() * vec4(localPosition(), 1.0)); }
)";
}

// GLSL ES programs need a fragment stage to link, even when, as here, it writes no colour and the
// depth comes from the rasteriser alone.
std::string shadowFragment() {
    return R"(
precision highp float;
void main() {} // depth only
)";
}

// The sky is a grid over the screen at the far plane. Its gradient and the glow round the sun change
// slowly across the view, so they are worked out at the grid's corners and blended; only the small sun
// disc is worked out for each pixel, along the exact view ray (which is linear across the screen).
std::string skyVertex() {
    // No vertex attributes are read: a draw of kColumns * kRows * 6 vertices makes the grid from
    // gl_VertexID, six to a cell. With 16 columns, vertex 100 is in cell 16, the first of the
    // second row, and its corner 1 lands at grid point (1, 1). vRay is passed on without
    // normalising, as only then is it linear across the screen. The depth comes out as exactly 1,
    // so over a buffer cleared to 1 the depth test must let equal values pass.
    return "const int kColumns = " + std::to_string(kSkyColumns) +
           ";\nconst int kRows = " + std::to_string(kSkyRows) + ";\n" + kEncode + R"(
uniform vec3 uForward;
uniform vec3 uRight; // scaled by the half-width of the view at distance 1
uniform vec3 uUp;    // scaled by the half-height
uniform vec3 uHorizon;
uniform vec3 uTop;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec3 vRay;
out vec3 vColor; // encoded

void main() {
    const int corner[6] = int[6](0, 1, 2, 2, 1, 3);
    int cell = gl_VertexID / 6, c = corner[gl_VertexID % 6];
    vec2 at = vec2(float(cell % kColumns + c % 2), float(cell / kColumns + c / 2));
    vec2 ndc = at / vec2(float(kColumns), float(kRows)) * 2.0 - 1.0;
    vRay = uForward + uRight * ndc.x + uUp * ndc.y;
    vec3 dir = normalize(vRay);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 color = mix(uHorizon, uTop, smoothstep(0.0, 0.65, pow(up, 0.8)));
    color += uSunColor * (0.18 * pow(max(dot(dir, uToSun), 0.0), 10.0)); // a soft glow around the sun
    vColor = encode(color);
    gl_Position = vec4(ndc, 1.0, 1.0); // at the far plane, so geometry already drawn hides it
}
)";
}

// The interpolated ray varies in length, so it is normalised before its cosine with the sun is
// taken. The disc is whole within about 1.6 degrees of the sun's centre and gone by about 2.3;
// halfway between the two cosines, at 0.9994, it adds 0.75 of the sun colour. vColor is already
// encoded, so the disc is added to screen values and the sum capped at 1, with no second encoding.
std::string skyFragment() {
    return R"(
precision highp float;
in vec3 vRay;
in vec3 vColor;
layout(location = 0) out vec4 fragColor;
uniform vec3 uToSun;
uniform vec3 uSunColor;

void main() {
    float toward = dot(normalize(vRay), uToSun);
    vec3 disc = uSunColor * (1.5 * smoothstep(0.9992, 0.9996, toward)); // the small bright sun itself
    fragColor = vec4(min(vColor + disc, 1.0), 1.0);
}
)";
}

} // namespace sky::shaders
