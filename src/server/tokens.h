#pragma once
// Player tokens: "ID.SECRET", SECRET 32 random bytes in hex. Only a hash of the secret is stored;
// a presented token is checked by comparing hashes in constant time.
#include <cstdint>
#include <optional>
#include <string>

namespace server {

struct PresentedToken {
    int64_t player = 0;
    std::string secret;
};

// Throws when the system's random source fails (libsodium cannot start).
void initTokens();
std::string newSecret();
std::string tokenText(int64_t player, const std::string& secret);
std::string hashSecret(const std::string& secret);
// "Bearer ID.SECRET" from an Authorization header.
std::optional<PresentedToken> parseBearer(const std::string& header);
bool sameHash(const std::string& a, const std::string& b);

}  // namespace server
