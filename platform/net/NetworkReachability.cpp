/*
 * Holds one process-wide reachability value without a lock; it starts, and after Reset is again,
 * ViaLocalNetwork.
 */
#include "platform/net/NetworkReachability.h"

namespace Engine::Net {
namespace {
Reachability current = Reachability::ViaLocalNetwork;
}

Reachability NetworkReachability::Current() { return current; }
void NetworkReachability::Set(Reachability value) { current = value; }
void NetworkReachability::Reset() { current = Reachability::ViaLocalNetwork; }

}  // namespace Engine::Net
