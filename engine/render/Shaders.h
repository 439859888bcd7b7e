#pragma once
#include <string>

namespace sky::shaders {

// Sources without the version line (ShaderProgram adds it). They keep to what GLSL ES 3.00 offers.
// The per-vertex and per-instance inputs every mesh shader shares, and instanceModel()/localPosition().
std::string meshPlacement();
std::string meshVertex();
std::string meshFragment();
std::string shadowVertex();
std::string shadowFragment();
std::string skyVertex();
std::string skyFragment();
std::string uiVertex();
std::string uiFragment();

} // namespace sky::shaders
