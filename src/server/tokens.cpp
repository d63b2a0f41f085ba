/*
 * Makes player tokens and takes them apart again. A fresh secret goes out inside the token text;
 * later parseBearer splits the presented token, and the hash of its secret can be set against a
 * kept one with sameHash. libsodium has to be started through initTokens before the rest is used.
 */
#include "server/tokens.h"

#include <sodium.h>

#include <charconv>
#include <stdexcept>

namespace server {

namespace {

std::string hex(const unsigned char* bytes, size_t size) {
    // sodium_bin2hex also writes a closing zero, so the buffer has one extra character that is
    // dropped afterwards: 32 bytes need 65 characters and give 64.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

}  // namespace

void initTokens() {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium cannot start");
    }
}

std::string newSecret() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

std::string tokenText(int64_t player, const std::string& secret) {
    return std::to_string(player) + "." + secret;
}

std::string hashSecret(const std::string& secret) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size());
    return hex(digest, sizeof digest);
}

std::optional<PresentedToken> parseBearer(const std::string& header) {
    static constexpr std::string_view kScheme = "Bearer ";
    if (header.size() <= kScheme.size() || header.compare(0, kScheme.size(), kScheme) != 0) {
        return std::nullopt;
    }
    const std::string token = header.substr(kScheme.size());
    const size_t dot = token.find('.');
    if (dot == std::string::npos || dot == 0 || token.size() - dot - 1 != 64) {
        return std::nullopt;
    }
    PresentedToken out;
    // The number has to fill everything before the dot: "42.", then 64 characters, gives player
    // 42, while "4x." stops early and is refused.
    const auto [end, error] = std::from_chars(token.data(), token.data() + dot, out.player);
    if (error != std::errc() || end != token.data() + dot || out.player <= 0) {
        return std::nullopt;
    }
    out.secret = token.substr(dot + 1);
    return out;
}

bool sameHash(const std::string& a, const std::string& b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace server
