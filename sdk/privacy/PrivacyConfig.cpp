/*
 * Cuts a dotted name to what follows its last dot; one without dots stays whole.
 */
#include "sdk/privacy/PrivacyConfig.h"

namespace Vantorin::Privacy {

std::string SimpleTypeName(std::string_view fullName) {
    const auto dot = fullName.rfind('.');
    return std::string(dot == std::string_view::npos ? fullName : fullName.substr(dot + 1));
}

}  // namespace Vantorin::Privacy
