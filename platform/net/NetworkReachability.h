#pragma once

namespace Engine::Net {

// How the device reaches the internet, as the platform reports it.
enum class Reachability { NotReachable = 0, ViaCarrierData = 1, ViaLocalNetwork = 2 };

// The platform's current network reachability. The desktop run has no platform report and reads as
// reachable over the local network; tests set it. Main thread only.
class NetworkReachability {
public:
    static Reachability Current();
    static bool IsReachable() { return Current() != Reachability::NotReachable; }
    static void Set(Reachability value);
    // Back to the start-up value (test hosts).
    static void Reset();
};

}  // namespace Engine::Net
