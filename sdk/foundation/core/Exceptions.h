#pragma once

#include "platform/core/Event.h"

#include <atomic>
#include <concepts>
#include <exception>

namespace Vantorin {

class PropertyTree;

// The one routine through which SDK code reports misuse and misconfiguration: raised to the caller when
// the diagnostics switch is on, otherwise reported and the caller goes on with its fallback.
class Exceptions {
public:
    static constexpr const char* throwExceptionsPropertyPath = "throwExceptions";

    // Raised, with the error, in place of raising it.
    static inline ::Engine::Event<const std::exception&> WouldThrow;

    // Follows the "throwExceptions" property of the "diagnostics" tree; without a tree (or without the
    // property) the switch is on.
    static void Initialize(PropertyTree* diagnosticsConfig);
    // Stops following the setting and turns the switch off again, so that errors during the next
    // configuration load are reported, not raised, as on the first start.
    static void Deinitialize();
    static bool ThrowExceptions() { return throwExceptions.load(); }

    template <class E>
    requires std::derived_from<E, std::exception>
    static void Throw(const E& exception) {
        if (throwExceptions.load()) throw exception;
        Report(exception);
    }

private:
    static void Report(const std::exception& exception);
    static void ThrowExceptionsPropertyOnValueChanged(const std::string& value);

    static inline std::atomic<bool> throwExceptions{false};
};

}  // namespace Vantorin
