#pragma once

// Registers the ad-revenue business logic (unit "Vantorin.BusinessLogic"): its service and contract,
// configuration node, attribution data source and tester panel, after the units it builds on. Later
// calls do nothing; Core starts the service once it is registered.
namespace Vantorin::BusinessLogic {

inline constexpr const char* BusinessLogicAssemblyName = "Vantorin.BusinessLogic";

void RegisterBusinessLogicTypes();

}  // namespace Vantorin::BusinessLogic
