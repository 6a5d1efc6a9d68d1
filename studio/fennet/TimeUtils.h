#pragma once

#include <cstdint>

namespace Fennet::Utils {

class TimeUtils {
public:
    // Whole UTC seconds since 1970-01-01. 64-bit, so dates past January 2038 still compare right.
    static std::int64_t NowSeconds();
};

}  // namespace Fennet::Utils
