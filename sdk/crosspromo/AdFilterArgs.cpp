#include "sdk/crosspromo/AdFilterArgs.h"

namespace Vantorin::CrossPromo {

namespace {

// A string hash that is the same in every run (FNV-1a); an empty text hashes to 0, as an absent one.
std::uint32_t TextHash(const std::string& text) {
    if (text.empty()) return 0;
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

}  // namespace

std::int32_t AdFilterArgs::GetHashCode() const {
    const std::uint32_t product = TextHash(bundleId) * TextHash(numericId) * 19343u;
    return static_cast<std::int32_t>(product);
}

}  // namespace Vantorin::CrossPromo
