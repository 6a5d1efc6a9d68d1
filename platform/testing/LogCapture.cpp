/*
 * Records log lines by installing a sink in the constructor and putting the earlier one back in
 * the destructor. The sink and the queries share one mutex, so other threads may log while a test
 * reads. Queries hand out copies, counts or flags, never references into the list.
 */
#include "platform/testing/LogCapture.h"

#include "platform/core/Object.h"

namespace Engine::Testing {

LogCapture::LogCapture(bool echo) {
    previous_ = Debug::SetSink([this, echo](LogType type, const std::string& message, const Object* context) {
        {
            std::lock_guard lock(mutex_);
            // The name is copied now because the object may be destroyed before a test looks at
            // the line; a null context gives an empty name.
            lines_.push_back({type, message, context, context ? context->name() : std::string()});
        }
        // Called after the lock is released, so an earlier sink that reads this capture does not
        // deadlock on the mutex.
        if (echo && previous_) previous_(type, message, context);
    });
}

// Nested captures must end in reverse order of creation, since each puts back the sink it found.
LogCapture::~LogCapture() { Debug::SetSink(std::move(previous_)); }

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.message);
    return out;
}

std::vector<std::string> LogCapture::messages(LogType type) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.type == type) out.push_back(l.message);
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    // An empty text is found in every message, so it only tells whether anything was recorded.
    for (const auto& l : lines_)
        if (l.message.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogType type, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.type == type && l.message.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view message) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_)
        if (l.message == message) ++n;
    return n;
}

int LogCapture::Count(LogType type) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_)
        if (l.type == type) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::string LogCapture::Text() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& l : lines_) {
        out += l.message;
        out += '\n';
    }
    return out;
}

}  // namespace Engine::Testing
