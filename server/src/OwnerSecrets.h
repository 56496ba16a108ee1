#pragma once
// What this server has learnt of owners' secret hashes. An owner's hash never
// changes once it is stored (set at registration; none for an owner
// registered before secrets, for good), so a hash read once stays true on
// every server sharing the database, and a request whose owner is known here
// is checked without asking the database: a wrong secret costs nothing, and
// a departure on PostgreSQL stays one statement. Unknown owners are never
// remembered (the number may be registered later). Bounded: when full it
// starts again empty.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qbserver {

class OwnerSecrets {
public:
    // The stored hash of an owner seen before ("" when it has none), or
    // nullopt when this server does not know it.
    std::optional<std::string> find(std::int64_t owner) const;
    void remember(std::int64_t owner, std::string_view hash);

private:
    static constexpr std::size_t kShards = 16;
    static constexpr std::size_t kPerShard = 8192;  // 131,072 owners, about 13 MiB
    struct Hash {
        std::array<char, 64> hex;
        bool none;
    };
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::int64_t, Hash> hashes;
    };
    Shard& shardOf(std::int64_t owner) const {
        return shards_[static_cast<std::uint64_t>(owner) % kShards];
    }
    mutable std::array<Shard, kShards> shards_;
};

} // namespace qbserver
