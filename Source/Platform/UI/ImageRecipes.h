#pragma once

namespace ui
{

// Registers the application's own images (vector recipes) by name.
void registerImageRecipes();

} // namespace ui
