/*
 * Compresses and expands gzip data in memory by driving a zlib stream over the whole input. Both
 * directions loop the same way: hand zlib the next input piece once the previous one is used up,
 * grow the output by one chunk, run one step, then cut off the unwritten tail. Compression reports
 * failure by exception, while decompression returns it in the result together with an empty
 * buffer.
 */
#include "platform/runtime/GZip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Engine {

namespace {

// 15 selects zlib's largest window, 32 KiB; adding 16 selects the gzip wrapper instead of the zlib
// one.
constexpr int GZipWindowBits = 15 + 16;
constexpr std::size_t Chunk = 64 * 1024;

}  // namespace

std::vector<std::uint8_t> GZip::Compress(std::span<const std::uint8_t> data, int level) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, GZipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: the compressor could not start.");
    std::vector<std::uint8_t> out;
    // Only a starting guess, capped at 64 MiB so that huge inputs don't reserve half their size up
    // front.
    out.reserve(std::min<std::size_t>(data.size() / 2 + 64, 1 << 26));
    std::size_t offset = 0;
    int result = Z_OK;
    do {
        if (stream.avail_in == 0 && offset < data.size()) {
            // avail_in is a uInt, so larger input has to go in as several pieces.
            const std::size_t piece = std::min<std::size_t>(data.size() - offset, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(data.data() + offset);
            stream.avail_in = static_cast<uInt>(piece);
            offset += piece;
        }
        // Once the last piece is handed over, every further call must pass Z_FINISH until
        // Z_STREAM_END. Empty input finishes at once and still yields a valid gzip stream.
        const int flush = (offset == data.size()) ? Z_FINISH : Z_NO_FLUSH;
        const std::size_t produced = out.size();
        out.resize(produced + Chunk);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(Chunk);
        result = deflate(&stream, flush);
        out.resize(out.size() - stream.avail_out);
        if (result == Z_STREAM_ERROR) {
            deflateEnd(&stream);
            throw std::runtime_error("gzip: compression failed.");
        }
    } while (result != Z_STREAM_END);
    deflateEnd(&stream);
    return out;
}

std::vector<std::uint8_t> GZip::Compress(std::string_view text, int level) {
    return Compress(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), level);
}

GZipResult GZip::Decompress(std::span<const std::uint8_t> data) {
    GZipResult result;
    z_stream stream{};
    if (inflateInit2(&stream, GZipWindowBits) != Z_OK) {
        result.Error = "gzip: the decompressor could not start.";
        return result;
    }
    std::size_t offset = 0;
    const auto feed = [&] {
        if (stream.avail_in == 0 && offset < data.size()) {
            const std::size_t piece = std::min<std::size_t>(data.size() - offset, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(data.data() + offset);
            stream.avail_in = static_cast<uInt>(piece);
            offset += piece;
        }
    };
    while (true) {
        feed();
        const std::size_t produced = result.Data.size();
        result.Data.resize(produced + Chunk);
        stream.next_out = result.Data.data() + produced;
        stream.avail_out = static_cast<uInt>(Chunk);
        const int status = inflate(&stream, Z_NO_FLUSH);
        result.Data.resize(result.Data.size() - stream.avail_out);
        if (status == Z_STREAM_END) {
            // offset counts bytes handed over, so subtracting the unread ones gives the position
            // just past this member.
            const std::size_t consumed = offset - stream.avail_in;
            const auto rest = data.subspan(consumed);
            // Zeros count as padding only if they run to the end; zeros followed by other data are
            // parsed as a member header and fail.
            if (std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0; })) {
                result.Ok = true;
                break;
            }
            inflateReset(&stream);  // another member follows
            continue;
        }
        if (status == Z_OK) continue;
        // No progress was possible in this step, but input remains, so it is not truncation yet.
        if (status == Z_BUF_ERROR && (stream.avail_in != 0 || offset < data.size())) continue;
        result.Error = status == Z_BUF_ERROR
                           ? "gzip: unexpected end of data (truncated input)."
                           : std::string("gzip: corrupt data: ") + (stream.msg ? stream.msg : "unknown error");
        break;
    }
    inflateEnd(&stream);
    // Output decoded before the error is dropped, so callers never see partial data.
    if (!result.Ok) result.Data.clear();
    return result;
}

}  // namespace Engine
