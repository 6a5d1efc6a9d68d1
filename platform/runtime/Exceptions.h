#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {

// The failure kinds of the runtime helpers. Callers that must tell them apart catch these; everything
// else catches std::exception at the boundary of an operation.

// Text that does not have the expected form (a format string, a number, a date).
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const std::string& message) : std::runtime_error(message) {}
};

// A value that does not fit the target type.
class OverflowException : public std::runtime_error {
public:
    explicit OverflowException(const std::string& message) : std::runtime_error(message) {}
};

class ArgumentException : public std::invalid_argument {
public:
    explicit ArgumentException(const std::string& message) : std::invalid_argument(message) {}
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    ArgumentOutOfRangeException(const std::string& paramName, const std::string& message)
        : ArgumentException(message + " (Parameter '" + paramName + "')"), paramName_(paramName) {}
    const std::string& ParamName() const { return paramName_; }

private:
    std::string paramName_;
};

// A required argument that was absent (or, for a text, empty).
class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(const std::string& paramName)
        : ArgumentException("Value cannot be null. (Parameter '" + paramName + "')"), paramName_(paramName) {}
    const std::string& ParamName() const { return paramName_; }

private:
    std::string paramName_;
};

// A call that the object cannot serve in its current state (an event handler refusing a state it is
// told about, a component used before it was set up).
class InvalidOperationException : public std::runtime_error {
public:
    explicit InvalidOperationException(const std::string& message) : std::runtime_error(message) {}
};

// An operation or a case that was never built.
class NotImplementedException : public std::logic_error {
public:
    explicit NotImplementedException(const std::string& message) : std::logic_error(message) {}
};

// An operation the platform or a plugin does not offer here.
class NotSupportedException : public std::runtime_error {
public:
    explicit NotSupportedException(const std::string& message) : std::runtime_error(message) {}
};

// A culture or region name that the runtime does not know.
class CultureNotFoundException : public ArgumentException {
public:
    explicit CultureNotFoundException(const std::string& name)
        : ArgumentException("Culture is not supported: '" + name + "'"), name_(name) {}
    const std::string& InvalidCultureName() const { return name_; }

private:
    std::string name_;
};

// Something needed was absent where the code relied on it being there.
class NullReferenceException : public std::runtime_error {
public:
    NullReferenceException() : std::runtime_error("Object reference not set to an instance of an object.") {}
    explicit NullReferenceException(const std::string& message) : std::runtime_error(message) {}
};

// The text of a caught failure for a log line: a standard exception's message, `fallback` for anything
// else or for no failure at all.
inline std::string MessageOf(const std::exception_ptr& failure, std::string_view fallback = "unknown error") {
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {}
    }
    return std::string(fallback);
}

}  // namespace Engine
