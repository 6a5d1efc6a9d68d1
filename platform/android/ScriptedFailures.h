#pragma once

#include "platform/android/AndroidBridge.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

    // A static method that checks its argument kinds and this table's failure before it does its work. The
    // table must outlive the registration (the simulated classes keep theirs for the whole run).
    void RegisterCheckedStatic(const std::string& className, const std::string& method,
                               std::initializer_list<JavaKind> kinds,
                               std::function<void(const std::vector<JavaValue>&)> work) {
        SimulatedClasses::RegisterStatic(
            className, method,
            [this, className, method, kinds = std::vector<JavaKind>(kinds), work](const std::vector<JavaValue>& args) {
                ExpectArguments(method, args, kinds);
                ThrowIfScripted(className, method);
                work(args);
                return JavaValue();
            });
    }

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> failures_;
};

}  // namespace Engine::Android
