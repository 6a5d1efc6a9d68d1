#pragma once

#include <optional>
#include <string>
#include <utility>

namespace Engine::Storage {

// Outcome of a storage operation that can fail. Failures carry a readable text and, when the
// operating system reported one, its error number (so a caller can tell a full disk apart).
class Status {
public:
    Status() = default;
    static Status Success() { return Status(); }
    static Status Failure(std::string error, int errorCode = 0) {
        Status s;
        s.failed = true;
        s.error = std::move(error);
        s.errorCode = errorCode;
        return s;
    }

    bool Ok() const { return !failed; }
    explicit operator bool() const { return !failed; }
    const std::string& Error() const { return error; }
    int ErrorCode() const { return errorCode; }

private:
    bool failed = false;
    std::string error;
    int errorCode = 0;
};

// A value, or the failure that prevented it.
template <class T>
class Result {
public:
    Result(T value) : value(std::move(value)) {}
    Result(Status failure) : status(std::move(failure)) {}

    bool Ok() const { return value.has_value(); }
    explicit operator bool() const { return value.has_value(); }
    T& Value() & { return *value; }
    const T& Value() const& { return *value; }
    T&& Value() && { return std::move(*value); }
    const std::string& Error() const { return status.Error(); }
    int ErrorCode() const { return status.ErrorCode(); }
    const Status& AsStatus() const { return status; }

private:
    std::optional<T> value;
    Status status;
};

}  // namespace Engine::Storage
