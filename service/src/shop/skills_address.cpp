// Which addresses the skill importer may connect to.
#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <string>

#include "shop/skills_fetch.hpp"

namespace lumora::shop {
namespace {

struct Block4 {
    std::uint32_t base;
    int bits;
};

// Everything that is not the public internet.
constexpr std::array<Block4, 15> kNotPublic4{{
    {0x00000000, 8},   // "this network", 0.0.0.0
    {0x0a000000, 8},   // private
    {0x64400000, 10},  // shared address space (CGNAT)
    {0x7f000000, 8},   // loopback
    {0xa9fe0000, 16},  // link-local, cloud metadata
    {0xac100000, 12},  // private
    {0xc0000000, 24},  // protocol assignments
    {0xc0000200, 24},  // documentation
    {0xc0586300, 24},  // 6to4 relay anycast
    {0xc0a80000, 16},  // private
    {0xc6120000, 15},  // benchmarking
    {0xc6336400, 24},  // documentation
    {0xcb007100, 24},  // documentation
    {0xe0000000, 4},   // multicast
    {0xf0000000, 4},   // reserved, broadcast
}};

bool public4(std::uint32_t ip) {
    for (const Block4& b : kNotPublic4) {
        const std::uint32_t mask = b.bits == 0 ? 0 : ~std::uint32_t{0} << (32 - b.bits);
        if ((ip & mask) == b.base) {
            return false;
        }
    }
    return true;
}

std::uint32_t v4_at(const std::array<unsigned char, 16>& a, std::size_t at) {
    return (std::uint32_t{a[at]} << 24) | (std::uint32_t{a[at + 1]} << 16) |
           (std::uint32_t{a[at + 2]} << 8) | std::uint32_t{a[at + 3]};
}

bool zeros(const std::array<unsigned char, 16>& a, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        if (a[i] != 0) {
            return false;
        }
    }
    return true;
}

bool public6(const std::array<unsigned char, 16>& a) {
    // IPv4-compatible (::a.b.c.d, which also covers :: and ::1) and
    // IPv4-mapped (::ffff:a.b.c.d) forms are judged by their IPv4 address.
    if (zeros(a, 0, 12) || (zeros(a, 0, 10) && a[10] == 0xff && a[11] == 0xff)) {
        return public4(v4_at(a, 12));
    }
    // NAT64 (64:ff9b::/96) and 6to4 (2002::/16) carry one too.
    if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xff && a[3] == 0x9b && zeros(a, 4, 12)) {
        return public4(v4_at(a, 12));
    }
    if (a[0] == 0x20 && a[1] == 0x02) {
        return public4(v4_at(a, 2));
    }
    if ((a[0] & 0xfe) == 0xfc ||                                           // unique local fc00::/7
        (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) ||                         // link-local fe80::/10
        (a[0] == 0xfe && (a[1] & 0xc0) == 0xc0) ||                         // site-local fec0::/10
        a[0] == 0xff ||                                                    // multicast
        (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0d && a[3] == 0xb8) ||  // documentation
        (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x00 && a[3] == 0x00) ||  // Teredo
        (a[0] == 0x01 && a[1] == 0x00 && zeros(a, 2, 8))) {                // discard-only
        return false;
    }
    return true;
}

}  // namespace

bool is_public_address(std::string_view address) {
    const std::string text(address);
    std::array<unsigned char, 4> v4{};
    if (inet_pton(AF_INET, text.c_str(), v4.data()) == 1) {
        return public4((std::uint32_t{v4[0]} << 24) | (std::uint32_t{v4[1]} << 16) |
                       (std::uint32_t{v4[2]} << 8) | std::uint32_t{v4[3]});
    }
    std::array<unsigned char, 16> v6{};
    if (inet_pton(AF_INET6, text.c_str(), v6.data()) == 1) {
        return public6(v6);
    }
    return false;
}

}  // namespace lumora::shop
