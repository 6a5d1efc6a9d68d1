/*
 * Builds the log text piece by piece; a record with its initial values gives "Timeout: 0, ", the
 * trailing separator included.
 */
#include "sdk/crosspromo/SelectorData.h"

#include "platform/runtime/Format.h"

namespace Vantorin::CrossPromo {

std::string SelectorData::ToString() const {
    std::string text;
    if (defaultPattern != InitialDefaultPattern) text += "D: " + defaultPattern + ", ";
    // The threshold is left out while ecpmOn is false, whatever its value.
    if (ecpmOn) text += ::Engine::Format("eCPM: {0}, ", ecpmThreshold);
    text += ::Engine::Format("Timeout: {0}, ", timeoutMs);
    return text;
}

}  // namespace Vantorin::CrossPromo
