#pragma once

namespace Vantorin::Privacy {

// Registers the consent service, its views, their configuration and bridges, and the advertising
// identifier service (unit "Vantorin.Privacy") after the foundation's types; safe to call any number
// of times. Core starts the services of the unit once they are registered.
void RegisterPrivacyTypes();

inline constexpr const char* PrivacyAssemblyName = "Vantorin.Privacy";

}  // namespace Vantorin::Privacy
