#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct GZipResult {
    bool Ok = false;
    std::vector<std::uint8_t> Data;
    std::string Error;  // why it failed; empty on success
};

// The gzip file format (RFC 1952) through zlib, interchangeable with the gzip tool.
class GZip {
public:
    // level 0-9, or -1 for zlib's default (6). Throws std::runtime_error if zlib fails (out of memory).
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data, int level = -1);
    static std::vector<std::uint8_t> Compress(std::string_view text, int level = -1);
    // Reads every member of a concatenated stream; zero padding after the last member is ignored.
    // Empty, truncated or corrupt input (bad header, bad checksum or length) fails with a reason.
    static GZipResult Decompress(std::span<const std::uint8_t> data);
};

}  // namespace Engine
