#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace Engine::Storage {

// Outcome of a storage operation that can fail. Failures carry a readable text and, when the
// operating system reported one, its error number (so a caller can tell a full disk apart).
// Dropping one unread hides a failure, so the compiler flags it; a caller that means to drop one
// says why on that line.
class [[nodiscard]] Status {
public:
    Status() = default;
    static Status Success() { return Status(); }
    static Status Failure(std::string error, int errorCode = 0) {
        Status s;
        s.failed_ = true;
        s.error_ = std::move(error);
        s.errorCode_ = errorCode;
        return s;
    }

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    const std::string& Error() const { return error_; }
    int ErrorCode() const { return errorCode_; }

private:
    bool failed_ = false;
    std::string error_;
    int errorCode_ = 0;
};

// A value, or the failure that prevented it. Reading the value of a failed result is a programming
// error: Value() throws std::logic_error carrying the failure's text rather than reading an empty
// optional, so the fault shows where it happens (and a test can see it) instead of as undefined
// behaviour further on.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status failure) : status_(std::move(failure)) {}

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return value_.has_value(); }
    T& Value() & { return Checked(); }
    const T& Value() const& {
        RequireValue();
        return *value_;
    }
    T&& Value() && { return std::move(Checked()); }
    const std::string& Error() const { return status_.Error(); }
    int ErrorCode() const { return status_.ErrorCode(); }
    const Status& AsStatus() const { return status_; }

private:
    void RequireValue() const {
        if (!value_) throw std::logic_error("Result::Value() read on a failed result: " + status_.Error());
    }
    T& Checked() {
        RequireValue();
        return *value_;
    }

    std::optional<T> value_;
    Status status_;
};

}  // namespace Engine::Storage
