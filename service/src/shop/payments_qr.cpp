/*
 * Draws a 29×29 grid of dark and light squares for a payment code as SVG, and the same code always
 * gives the same picture. fixed_module settles the three finder squares with their light borders
 * and the two timing lines. Every other module, read row by row, takes the next bit of a SHA-256
 * stream seeded with the code. Dark modules become unit squares in one path, shifted by the quiet
 * margin.
 */
#include "shop/payments_qr.hpp"

#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <vector>

namespace lumora::shop {
namespace {

constexpr int kModules = 29;  // the module count of a version-3 code
constexpr int kQuiet = 2;
constexpr int kFinder = 7;

// SHA-256 of the code and a block counter, as a stream of bits.
class BitStream {
public:
    // Keeps only a view of the code, so the code's characters must outlive the stream; bit_ starts
    // at 256 so that the first next() computes block 0.
    explicit BitStream(std::string_view code) : code_(code) {}

    bool next() {
        if (bit_ == 256) {
            refill();
        }
        // Bits are read least significant first within each byte.
        const bool value = ((block_[bit_ / 8] >> (bit_ % 8)) & 1U) != 0;
        ++bit_;
        return value;
    }

private:
    void refill() {
        std::vector<unsigned char> input(code_.begin(), code_.end());
        // Each block hashes the code plus one counter byte; the 623 modules left free by the fixed
        // patterns need 3 blocks, counters 0 to 2.
        input.push_back(static_cast<unsigned char>(counter_++));
        SHA256(input.data(), input.size(), block_.data());
        bit_ = 0;
    }

    std::string_view code_;
    std::array<unsigned char, SHA256_DIGEST_LENGTH> block_{};
    int bit_ = 256;
    int counter_ = 0;
};

// -1 for a module the fixed patterns leave free, else 0 or 1.
int fixed_module(int row, int col) {
    const auto in_finder = [](int r, int c, int top, int left) {
        return r >= top - 1 && r <= top + kFinder && c >= left - 1 && c <= left + kFinder;
    };
    constexpr int kFar = kModules - kFinder;
    // Each region spans one module beyond the 7×7 square on every side; for the top-right square
    // at column 22 that is columns 21 to 29, the last lying past the grid.
    for (const auto& [top, left] : {std::pair{0, 0}, std::pair{0, kFar}, std::pair{kFar, 0}}) {
        if (in_finder(row, col, top, left)) {
            const int r = row - top;
            const int c = col - left;
            if (r < 0 || c < 0 || r >= kFinder || c >= kFinder) {
                return 0;  // the white separator around a finder
            }
            const bool ring = r == 0 || c == 0 || r == kFinder - 1 || c == kFinder - 1;
            const bool centre = r >= 2 && r <= 4 && c >= 2 && c <= 4;
            return ring || centre ? 1 : 0;
        }
    }
    // Row 6 and column 6 outside the finders alternate, dark where row+col is even, e.g. row 6
    // column 8.
    if (row == 6 || col == 6) {
        return (row + col) % 2 == 0 ? 1 : 0;  // timing lines
    }
    return -1;
}

}  // namespace

std::string payment_qr_svg(std::string_view code) {
    // 29 modules plus 2 quiet modules on each side gives a 33-unit viewBox.
    constexpr int kSize = kModules + 2 * kQuiet;
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(kSize) + " " +
        std::to_string(kSize) +
        "\" width=\"440\" height=\"440\" shape-rendering=\"crispEdges\">"
        "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/><path fill=\"#17221d\" d=\"";
    BitStream bits(code);
    for (int row = 0; row < kModules; ++row) {
        for (int col = 0; col < kModules; ++col) {
            const int fixed = fixed_module(row, col);
            const bool dark = fixed >= 0 ? fixed == 1 : bits.next();
            if (dark) {
                svg += 'M';
                svg += std::to_string(col + kQuiet);
                svg += ' ';
                svg += std::to_string(row + kQuiet);
                svg += "h1v1h-1z";
            }
        }
    }
    svg += "\"/></svg>";
    return svg;
}

}  // namespace lumora::shop
