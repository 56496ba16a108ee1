/*
 * Makes owner secrets from the kernel's random source and hashes them with OpenSSL, both written
 * out through the same hex helper. Each function returns an empty string on failure, which callers
 * must check for.
 */
#include "OwnerSecret.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>

namespace qbserver {
namespace {

std::string hex(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

} // namespace

std::string newOwnerSecret() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        // A signal may interrupt the call before it yields anything; the loop then asks again for
        // the bytes still lacking.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    return hex(bytes, sizeof bytes);
}

std::string ownerSecretHash(std::string_view secret) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(secret.data(), secret.size(), digest, &size, EVP_sha256(), nullptr)) return {};
    // SHA-256 gives 32 bytes, hence 64 digits, the length OwnerSecrets::remember() accepts.
    return hex(digest, size);
}

} // namespace qbserver
