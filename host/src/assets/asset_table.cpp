/*
 * Serves the app's packed assets: find locates an entry by path in a perfect-hash table,
 * decompress inflates its Brotli bytes, and resolve joins them by normalizing the request path,
 * trying a fixed list of fallback keys and picking a content type from the served key's extension.
 * The decoder's memory goes through a per-thread cache that keeps one large block between
 * requests, so each decode on a thread can reuse the ring buffer the previous one released.
 * tune_allocator_for_serving adjusts glibc's malloc thresholds and does nothing on other C
 * libraries.
 */
#include "assets/asset_table.hpp"

#include <brotli/decode.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <array>
#include <cstdlib>
#include <memory>

#include "assets/perfect_hash.hpp"

namespace lumora::assets {

// A key hashes to one bucket, that bucket's displacement picks one slot, and the slot names at
// most one entry. The stored key is compared in full because any string, packed or not, lands on
// some slot. An empty table, an empty slot or an index past the entries gives nullptr.
const AssetEntry* AssetTable::find(std::string_view key) const {
    if (entries.empty() || displacements.empty() || slots.empty()) return nullptr;
    const std::uint64_t base = fnv1a64(key);
    const auto bucket = bucket_of(base, static_cast<std::uint32_t>(displacements.size()));
    const auto slot =
        slot_of(base, displacements[bucket], static_cast<std::uint32_t>(slots.size()));
    const std::uint32_t index = slots[slot];
    if (index == kEmptySlot || index >= entries.size()) return nullptr;
    const AssetEntry& entry = entries[index];
    return entry.key == key ? &entry : nullptr;
}

namespace {

// The decoder's ring buffer is one large block (up to the stream's window).
// Handing it a fresh one per request means a fresh mapping and a page fault
// for every page it touches, which costs more than the decoding itself; so
// each worker thread keeps its last large block for the next request.
struct RingBufferCache {
    void* block = nullptr;
    std::size_t size = 0;
    bool in_use = false;
    ~RingBufferCache() { std::free(block); }
};
// One cache per thread, so in_use needs no lock; the destructor frees the kept block when the
// thread ends.
thread_local RingBufferCache ring_cache;
// Smaller requests go straight to malloc; only the decoder's large ring buffer is worth keeping.
constexpr std::size_t kLargeBlock = 64 * 1024;

void* decoder_alloc(void* /*opaque*/, std::size_t size) {
    // Only one decoder at a time may hold the cached block; a second large request while it is out
    // gets its own malloc.
    if (size < kLargeBlock || ring_cache.in_use) return std::malloc(size);
    // The block only grows: a 1 MiB block followed by a 256 KiB request hands back the same 1 MiB.
    // On malloc failure size drops to 0, so the next call tries again.
    if (ring_cache.size < size) {
        std::free(ring_cache.block);
        ring_cache.block = std::malloc(size);
        ring_cache.size = ring_cache.block ? size : 0;
        if (ring_cache.block == nullptr) return nullptr;
    }
    ring_cache.in_use = true;
    return ring_cache.block;
}

void decoder_free(void* /*opaque*/, void* address) {
    // Releasing the cached block only marks it free for the next decoder on this thread; any other
    // address goes to free.
    if (address != nullptr && address == ring_cache.block) {
        ring_cache.in_use = false;
        return;
    }
    std::free(address);
}

}  // namespace

// Feeds the entry in chunks of kWindow bytes and drains output through a kWindow buffer, appending
// each piece. The result is the whole body, or nullopt when no decoder could be made, the data is
// corrupt, the stream ends early or bytes follow its end.
std::optional<std::vector<std::uint8_t>> decompress(const AssetEntry& entry) {
    constexpr std::size_t kWindow = 4096;
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(decoder_alloc, decoder_free, nullptr),
        &BrotliDecoderDestroyInstance);
    if (!state) return std::nullopt;

    std::vector<std::uint8_t> out;
    // The compressed size is only a starting capacity; output usually grows past it.
    out.reserve(entry.compressed_size);
    std::array<std::uint8_t, kWindow> window{};

    std::size_t offset = 0;
    std::size_t avail_in = 0;
    const std::uint8_t* next_in = entry.compressed;
    for (;;) {
        // A new chunk is fed only once the decoder has used up the last, so 10000 compressed bytes
        // go in as 4096, 4096 and 1808.
        if (avail_in == 0 && offset < entry.compressed_size) {
            next_in = entry.compressed + offset;
            avail_in = std::min(kWindow, entry.compressed_size - offset);
            offset += avail_in;
        }
        std::size_t avail_out = window.size();
        std::uint8_t* next_out = window.data();
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
        // Output is kept after every call whatever the result, since the decoder may have written
        // bytes before asking for more input or room.
        out.insert(out.end(), window.data(), next_out);
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Trailing bytes after a complete stream mean the entry is damaged.
                if (avail_in != 0 || offset != entry.compressed_size) return std::nullopt;
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                // The window was full; loop with a fresh window while the unread input stays where
                // it was.
                continue;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                if (offset >= entry.compressed_size) return std::nullopt;  // truncated
                continue;
            case BROTLI_DECODER_RESULT_ERROR:
            default:
                return std::nullopt;
        }
    }
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t utf8_sequence_length(const std::string& s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    std::size_t len = 0;
    // lo and hi bound only the second byte: E0 excludes overlong three-byte forms, ED excludes
    // surrogates, F0 excludes overlong four-byte forms and F4 excludes code points past U+10FFFF.
    // C0, C1 and F5 to FF never start a sequence.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string counts as malformed.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        const unsigned char l = k == 1 ? lo : 0x80;
        const unsigned char h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) return 0;
    }
    return len;
}

// Each byte that does not start a well-formed sequence becomes one U+FFFD and the scan moves on
// one byte, so the bytes E2 82 41 give U+FFFD, U+FFFD, 'A'.
std::string utf8_lossy(const std::string& bytes) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t len = utf8_sequence_length(bytes, i)) {
            out.append(bytes, i, len);
            i += len;
        } else {
            out.append(kReplacement);
            ++i;
        }
    }
    return out;
}

}  // namespace

// Drops one trailing slash, turns each %XX with two hex digits into its byte (other percent signs
// stay as typed), then replaces malformed UTF-8 so the result can be a table key. "/caf%C3%A9/"
// becomes "/café"; an empty path and a bare "/" both become "/index.html".
std::string normalize_request_path(std::string_view raw_path) {
    std::string_view path = raw_path;
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);

    std::string bytes;
    bytes.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            const int hi = hex_value(path[i + 1]);
            const int lo = hex_value(path[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes.push_back(path[i]);
    }
    std::string decoded = utf8_lossy(bytes);
    if (decoded.empty()) return "/index.html";
    return decoded;
}

// The extension runs from the last dot only when that dot follows the last slash, so "/v1.2/app"
// has none. Matching is case-sensitive; unknown or missing extensions get
// application/octet-stream.
std::string_view content_type_for(std::string_view path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return "application/octet-stream";
    }
    const std::string_view ext = path.substr(dot);
    if (ext == ".html") return "text/html";
    if (ext == ".js" || ext == ".mjs") return "text/javascript";
    if (ext == ".css") return "text/css";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    if (ext == ".json") return "application/json";
    if (ext == ".woff2") return "font/woff2";
    return "application/octet-stream";
}

// An 8 MiB mmap threshold keeps blocks up to that size on the heap instead of in fresh mappings,
// and a 32 MiB trim threshold keeps freed heap memory for reuse rather than returning it to the
// system.
void tune_allocator_for_serving() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}

// Tries the normalized path, then it with ".html", then as a directory's index, and last the root
// index, so an unknown route such as "/orders/7" ends at "/index.html". The key that was found,
// not the requested path, sets the content type.
std::optional<ServedAsset> resolve(const AssetTable& table, std::string_view raw_path) {
    const std::string path = normalize_request_path(raw_path);
    const std::string candidates[] = {path, path + ".html", path + "/index.html", "/index.html"};
    for (const std::string& key : candidates) {
        const AssetEntry* entry = table.find(key);
        if (entry == nullptr) continue;
        auto body = decompress(*entry);
        if (!body) continue;  // a damaged entry is as good as a missing one
        return ServedAsset{key, std::string(content_type_for(key)), std::move(*body)};
    }
    return std::nullopt;
}

}  // namespace lumora::assets
