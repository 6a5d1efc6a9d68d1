#pragma once

namespace Vantorin {

// Registers the foundation's types (unit "Vantorin.Foundation") in the engine's type registry; safe to
// call any number of times. Modules that build on the foundation call it before registering their own.
void RegisterFoundationTypes();

inline constexpr const char* FoundationAssemblyName = "Vantorin.Foundation";

}  // namespace Vantorin
