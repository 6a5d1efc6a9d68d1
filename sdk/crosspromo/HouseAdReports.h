#pragma once

#include "platform/android/HouseAdClasses.h"
#include "platform/android/PlatformThread.h"
#include "platform/testing/TestHost.h"

#include <string>

// For tests: a report of a house-ad web view as the Android side sends it, handed to the main thread
// and delivered there in the host's next frame.
namespace Vantorin::CrossPromo::Testing {

inline void DeliverReport(::Engine::Testing::TestHost& host, const char* className, const std::string& adId,
                          const std::string& eventId, const std::string& data = "") {
    ::Engine::Android::SimulatedHouseAds::QueueReport(className, adId, eventId, data);
    ::Engine::Android::PlatformThread::Flush();
    host.Step();
}

}  // namespace Vantorin::CrossPromo::Testing
