#pragma once
// The secret that proves a request comes from an owner's own game: 128
// random bits, given once at registration, as 32 lower-case hexadecimal
// digits. The server keeps only its SHA-256: a random secret of that size
// needs no slower hash, as nothing can be guessed from a list of likely ones.
#include <string>
#include <string_view>

namespace qbserver {

// A new secret from the system's random source; empty if it failed.
std::string newOwnerSecret();
// The form stored and compared: SHA-256 of the secret's text, in hex.
std::string ownerSecretHash(std::string_view secret);

} // namespace qbserver
