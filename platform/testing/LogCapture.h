#pragma once

#include "platform/core/Debug.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Testing {

// Collects the engine console's lines while alive (from any thread) and restores the previous
// destination afterwards.
class LogCapture {
public:
    struct Line {
        LogType type;
        std::string message;
        const Object* context;    // compare only; it may be gone by now
        std::string contextName;  // taken when the line was written
    };

    // With echo, lines also go on to the previous destination.
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    // Messages only, optionally of one type.
    std::vector<std::string> messages() const;
    std::vector<std::string> messages(LogType type) const;
    // Some line contains `text`.
    bool Contains(std::string_view text) const;
    bool Contains(LogType type, std::string_view text) const;
    // Lines exactly equal to `message`.
    int Count(std::string_view message) const;
    int Count(LogType type) const;
    void Clear();
    // Every message, one per line.
    std::string Text() const;

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    Debug::Sink previous_;
};

}  // namespace Engine::Testing
