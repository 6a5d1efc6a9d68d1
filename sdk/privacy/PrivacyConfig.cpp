#include "sdk/privacy/PrivacyConfig.h"

namespace Vantorin::Privacy {

std::string SimpleTypeName(std::string_view fullName) {
    const auto dot = fullName.rfind('.');
    return std::string(dot == std::string_view::npos ? fullName : fullName.substr(dot + 1));
}

std::string ExceptionMessage(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {}
    return "unknown error";
}

}  // namespace Vantorin::Privacy
