/*
 * Caches owners' secret hashes in shards, each under its own mutex, so requests for owners in
 * different shards do not wait for each other.
 */
#include "OwnerSecrets.h"

#include <algorithm>

namespace qbserver {

std::optional<std::string> OwnerSecrets::find(std::int64_t owner) const {
    const Shard& s = shardOf(owner);
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.hashes.find(owner);
    if (it == s.hashes.end()) return std::nullopt;
    return it->second.none ? std::string() : std::string(it->second.hex.data(), it->second.hex.size());
}

void OwnerSecrets::remember(std::int64_t owner, std::string_view hash) {
    if (!hash.empty() && hash.size() != 64) return;  // not a hash this server made
    Hash h{};
    h.none = hash.empty();
    std::copy(hash.begin(), hash.end(), h.hex.begin());
    Shard& s = shardOf(owner);
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only a new owner can empty a full shard; storing a known one again adds no entry.
    if (s.hashes.size() >= kPerShard && !s.hashes.count(owner)) s.hashes.clear();
    s.hashes[owner] = h;
}

} // namespace qbserver
