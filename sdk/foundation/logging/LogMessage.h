#pragma once

#include "sdk/foundation/logging/CallSite.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace Vantorin::FilteredLogger {

// The message of one log call: its text, or a builder that makes the text only for outputs that write
// it, and the call site. It refers to what the caller passed, so it lives only as a call's parameter.
class LogMessage {
public:
    template <class S>
    requires std::convertible_to<const S&, std::string_view> LogMessage(
        const S& text, CallSite site = std::source_location::current())  // NOLINT: implicit by design
        : text_(text), site_(site) {}

    template <class F>
    requires(!std::convertible_to<const F&, std::string_view> &&
             std::is_invocable_r_v<std::string, std::remove_reference_t<F>&>)
        LogMessage(F&& builder, CallSite site = std::source_location::current())  // NOLINT: implicit by design
        : builder_(const_cast<void*>(static_cast<const void*>(std::addressof(builder)))),
          invoke_(&Invoke<std::remove_reference_t<F>>),
          site_(site) {}

    bool IsBuilder() const { return invoke_ != nullptr; }
    // Runs the builder each time it is asked.
    std::string Text() const { return invoke_ ? invoke_(builder_) : std::string(text_); }
    const CallSite& Site() const { return site_; }

private:
    template <class F>
    static std::string Invoke(void* function) {
        return std::invoke(*static_cast<F*>(function));
    }

    std::string_view text_;
    void* builder_ = nullptr;
    std::string (*invoke_)(void*) = nullptr;
    CallSite site_;
};

// The format of a format call and its call site.
class FormatText {
public:
    template <class S>
    requires std::convertible_to<const S&, std::string_view> FormatText(
        const S& format, CallSite site = std::source_location::current())  // NOLINT: implicit by design
        : format_(format), site_(site) {}

    std::string_view Format() const { return format_; }
    const CallSite& Site() const { return site_; }

private:
    std::string_view format_;
    CallSite site_;
};

}  // namespace Vantorin::FilteredLogger
