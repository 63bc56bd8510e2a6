#pragma once
// Rendering: cameras with world/screen conversions, mesh and line renderers with materials, the
// drawing backend interface with its null backend, and the render system that runs them.
//
// The screen size is the world's (World::screenWidth/screenHeight, set with World::SetScreenSize).
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_builder.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
