#pragma once
#include <string>

namespace sky::shaders {

// Sources without the version line (ShaderProgram adds it). They keep to what GLSL ES 3.00 offers.
// The per-vertex and per-instance inputs every mesh shader shares, and instanceModel()/localPosition().
std::string meshPlacement();
std::string meshVertex(int shadowTaps); // the same choice as meshFragment's
// `shadowTaps` 0 leaves out the sun's shadow entirely (a software renderer would run it for every pixel
// anyway); 1 is one filtered lookup, 9 a 3x3 kernel of them. `lamps` is how many point lights the program
// loops over (0 to kMaxPointLights): every pixel pays for each, so a draw gets a program for few more than
// the lamps that reach its meshes, and meshes no lamp reaches skip the loop.
std::string meshFragment(int shadowTaps, int lamps);
std::string shadowVertex();
std::string shadowFragment();
inline constexpr int kSkyColumns = 16, kSkyRows = 12; // the sky's grid over the screen
std::string skyVertex();
std::string skyFragment();
std::string uiVertex();
std::string uiFragment();
// Draws one icon's distance field over the whole target (a tile of the icon texture).
std::string iconBakeVertex();
std::string iconBakeFragment();
inline constexpr int kBakedIconCount = 16;      // icons 1 to 16, as the UI's Icon list numbers them
inline constexpr float kBakedIconReach = 1.25f; // a tile covers -reach to reach in icon units
inline constexpr float kBakedIconScale = 2.0f;  // stored value per icon unit of distance, around 0.5
inline constexpr int kBakedIconTile = 128;      // texels a side

} // namespace sky::shaders
