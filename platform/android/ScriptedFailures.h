#pragma once

#include "platform/android/AndroidBridge.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace Engine::Android {

// Failures a test scripts for methods of simulated classes: a call of a scripted method throws the
// exception the Android side would, with the scripted message. Thread-safe: tests script on the main
// thread, the simulated classes check on the platform thread.
class ScriptedFailures {
public:
    void Set(const std::string& className, const std::string& method, std::string message) {
        std::lock_guard lock(mutex_);
        failures_[{className, method}] = std::move(message);
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        failures_.clear();
    }
    void ThrowIfScripted(const std::string& className, const std::string& method) const {
        std::lock_guard lock(mutex_);
        if (const auto found = failures_.find({className, method}); found != failures_.end())
            throw JavaException("java.lang.RuntimeException", found->second);
    }

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> failures_;
};

}  // namespace Engine::Android
