// The hash shared by the build-time packer and the run-time lookup of the
// asset table. Both sides must agree bit for bit, so it lives in one header.
//
// Scheme: hash-and-displace. A key's bucket is chosen by its first hash; each
// bucket stores a displacement d, and the key's slot is the second hash mixed
// with d, modulo the slot count. The packer searches d per bucket so that no
// two keys share a slot.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumora::assets {

constexpr std::uint64_t fnv1a64(std::string_view key) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : key) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

constexpr std::uint64_t mix64(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

constexpr std::uint32_t bucket_of(std::uint64_t base, std::uint32_t bucket_count) {
    return static_cast<std::uint32_t>(mix64(base) % bucket_count);
}

constexpr std::uint32_t slot_of(std::uint64_t base, std::uint32_t displacement,
                                std::uint32_t slot_count) {
    return static_cast<std::uint32_t>(
        mix64(base ^ (0x9e3779b97f4a7c15ull * (std::uint64_t{displacement} + 1))) % slot_count);
}

}  // namespace lumora::assets
