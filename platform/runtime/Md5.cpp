/*
 * Computes MD5 digests with OpenSSL's EVP interface and renders bytes as hex. The text overloads
 * view the characters as bytes and join the same path, and the hex forms pass the digest to ToHex.
 * The algorithm object is shared by all calls, while each call owns a context of its own that is
 * freed on every exit.
 */
#include "platform/runtime/Md5.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace Engine {

namespace {

struct MdDeleter {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Fetched once; an EVP_MD may be shared by threads.
const EVP_MD* Algorithm() {
    // Initialization of a local static is thread-safe. A failed fetch is stored as null and not
    // retried, so later calls throw as well.
    static const std::unique_ptr<EVP_MD, MdDeleter> md(EVP_MD_fetch(nullptr, "MD5", nullptr));
    if (!md) throw std::runtime_error("MD5 is not available from the crypto library.");
    return md.get();
}

}  // namespace

std::array<std::uint8_t, 16> Md5::Hash(std::span<const std::uint8_t> data) {
    const std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    std::array<std::uint8_t, 16> digest{};
    unsigned int length = 0;
    // The order matters: the context is checked before use, and each step runs only if the one
    // before it succeeded. The final length check ensures all 16 bytes were written.
    if (!context || EVP_DigestInit_ex2(context.get(), Algorithm(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size())
        throw std::runtime_error("MD5 digest failed.");
    return digest;
}

std::array<std::uint8_t, 16> Md5::Hash(std::string_view text) {
    return Hash(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string Md5::HashHex(std::span<const std::uint8_t> data) { return ToHex(Hash(data)); }

std::string Md5::HashHex(std::string_view text) { return ToHex(Hash(text)); }

std::string Md5::ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        // High half first, so 0x0A becomes "0a".
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

}  // namespace Engine
