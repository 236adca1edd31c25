// The window icon: the brand mark (a rounded square with a diagonal gradient
// and a light "L" stroke) rasterised at 32x32 at compile time, so the
// executable needs no image decoder for it.
#include <cstdint>

#include "app/identity.hpp"

namespace lumora::app {

namespace {

constexpr std::array<std::uint8_t, 32 * 32 * 4> draw_icon() {
    std::array<std::uint8_t, 32 * 32 * 4> px{};
    constexpr int kSize = 32;
    constexpr int kRadius = 7;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Distance outside the rounded corner, squared.
            const int cx =
                x < kRadius ? kRadius - x : (x >= kSize - kRadius ? x - (kSize - kRadius - 1) : 0);
            const int cy =
                y < kRadius ? kRadius - y : (y >= kSize - kRadius ? y - (kSize - kRadius - 1) : 0);
            const bool inside = cx * cx + cy * cy <= kRadius * kRadius;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kSize + x) * 4];
            if (!inside) continue;  // fully transparent
            const int t = (x + y) * 255 / (2 * (kSize - 1));
            // Indigo to violet.
            p[0] = static_cast<std::uint8_t>(79 + (139 - 79) * t / 255);
            p[1] = static_cast<std::uint8_t>(70 + (92 - 70) * t / 255);
            p[2] = static_cast<std::uint8_t>(229 + (246 - 229) * t / 255);
            p[3] = 255;
            const bool stem = x >= 10 && x <= 13 && y >= 8 && y <= 23;
            const bool foot = y >= 20 && y <= 23 && x >= 10 && x <= 22;
            if (stem || foot) {
                p[0] = 248;
                p[1] = 250;
                p[2] = 252;
            }
        }
    }
    return px;
}

}  // namespace

const std::array<std::uint8_t, 32 * 32 * 4> kWindowIconRgba = draw_icon();

}  // namespace lumora::app
