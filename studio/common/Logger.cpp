/*
 * Formats lines and passes them to the engine console. The overloads differ in severity and
 * optional context object, and all go through Tagged for the prefix. Exceptions are first turned
 * into text by DescribeException, then written with the Exception log type.
 */
#include "studio/common/Logger.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/runtime/TypeRegistry.h"

#include <typeinfo>

namespace VorlGames::Common {
namespace {

// With tag "app" and value "hi" this reserves 3 + 2 + 2 = 7 characters for "app: hi"; an empty tag
// leaves the value unchanged.
std::string Tagged(std::string_view value) {
    const std::string& t = Logger::tag();
    if (t.empty()) return std::string(value);
    std::string line;
    line.reserve(t.size() + 2 + value.size());
    line.append(t).append(": ").append(value);
    return line;
}

}  // namespace

const std::string& Logger::tag() {
    // Read once; a later change of the identifier is not picked up.
    static const std::string value = Engine::Application::identifier();
    return value;
}

void Logger::Log(std::string_view value) { Engine::Debug::Log(Tagged(value)); }
void Logger::Log(const Engine::Object* context, std::string_view value) { Engine::Debug::Log(Tagged(value), context); }
void Logger::Log(std::string_view value, LogTypes logType, const Engine::Object* context) {
    // None and Editor lines are dropped without being formatted.
    if (logType == LogTypes::Build) Log(context, value);
}
void Logger::LogWarning(std::string_view value) { Engine::Debug::LogWarning(Tagged(value)); }
void Logger::LogWarning(const Engine::Object* context, std::string_view value) {
    Engine::Debug::LogWarning(Tagged(value), context);
}
void Logger::LogError(std::string_view value) { Engine::Debug::LogError(Tagged(value)); }
void Logger::LogError(const Engine::Object* context, std::string_view value) {
    Engine::Debug::LogError(Tagged(value), context);
}
void Logger::LogException(const std::exception& exception) { LogException(nullptr, exception); }
void Logger::LogException(const Engine::Object* context, const std::exception& exception) {
    Engine::Debug::Write(Engine::LogType::Exception, Tagged(DescribeException(exception)), context);
}
void Logger::LogException(std::exception_ptr exception, const Engine::Object* context) {
    Engine::Debug::Write(Engine::LogType::Exception, Tagged(DescribeException(exception)), context);
}

std::string DescribeException(const std::exception& exception) {
    // Since std::exception is polymorphic, typeid gives the thrown object's dynamic type, not the
    // base.
    return Engine::TypeRegistry::Instance().NameOf(typeid(exception)) + ": " + exception.what();
}

std::string DescribeException(std::exception_ptr exception) {
    // Must come first, because rethrowing a null exception_ptr is undefined behaviour.
    if (!exception) return "no exception";
    try {
        // An exception_ptr cannot be inspected directly, so it is rethrown and caught here to
        // reach its type and message.
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return DescribeException(e);
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace VorlGames::Common
