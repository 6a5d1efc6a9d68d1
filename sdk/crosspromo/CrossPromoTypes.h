#pragma once

// Cross-promotion in the engine's type registry, which stands in for the run-time type discovery the
// configuration and the JSON reader and writer rely on.
namespace Vantorin::CrossPromo {

inline constexpr const char* CrossPromoInterfaceAssemblyName = "Vantorin.CrossPromoInterface";
inline constexpr const char* CrossPromoAssemblyName = "Vantorin.CrossPromo";

// Registers the contracts and records, then the module's own classes; later calls do nothing.
void RegisterCrossPromoTypes();

}  // namespace Vantorin::CrossPromo
