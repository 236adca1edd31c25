// Writes cpp.json, this side's half of the shared wire-format vectors: every
// named case's TypedJson text and a seal of it under the fixed test key, plus
// seals altered so that opening them must fail.
//
//   vector_writer [VECTORS_DIR]     (default: the repository's tests/vectors)
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "wire/seal.hpp"
#include "wire_vector_cases.hpp"

namespace {

using namespace lumora::wire;

std::string read_key(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string hex;
    in >> hex;
    return hex;
}

// The sealed string with byte `index` (of the decoded bytes) changed.
std::string with_byte_changed(const std::string& sealed, std::size_t index) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto value = static_cast<unsigned>(std::stoul(sealed.substr(2 * index, 2), nullptr, 16));
    const unsigned changed = value ^ 0x01u;
    std::string out = sealed;
    out[2 * index] = kHex[changed >> 4];
    out[2 * index + 1] = kHex[changed & 0xF];
    return out;
}

// Checks that a tampered seal fails the way the file says it does.
void expect_failure(const std::string& sealed, const Key& key, const std::string& expected) {
    try {
        open_text(sealed, key);
    } catch (const FormatError& e) {
        const std::string what = e.what();
        const bool ok = expected == "gcm" ? what.rfind("GCM", 0) == 0 : what == expected;
        if (ok) return;
        throw std::runtime_error("tampered seal failed with \"" + what + "\", expected " +
                                 expected);
    }
    throw std::runtime_error("tampered seal opened");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string dir = argc > 1 ? argv[1] : LUMORA_VECTORS_DIR;
        const std::string key_hex = read_key(dir + "/test-key.txt");
        const Key key = parse_key(key_hex);

        nlohmann::ordered_json doc;
        doc["key"] = key_hex;
        doc["cases"] = nlohmann::ordered_json::array();
        std::string base_text;
        for (const auto& c : vectors::named_cases()) {
            Value v = c.build();
            const std::string text = serialize(v);
            release_graph(v);
            const std::string sealed = seal_text(text, key);
            if (open_text(sealed, key) != text)
                throw std::runtime_error("seal does not open: " + c.name);
            doc["cases"].push_back({{"name", c.name}, {"typedJson", text}, {"sealed", sealed}});
            if (c.name == "a-b") base_text = text;
        }

        // Altered seals of one case: digest, ciphertext and nonce bytes, and
        // a seal under another key.
        const std::string base = seal_text(base_text, key);
        const std::size_t bytes = base.size() / 2;
        Key other = key;
        for (auto& b : other) b ^= 0xA5;
        const std::pair<std::string, std::pair<std::string, std::string>> tampered[] = {
            {"digest-byte", {with_byte_changed(base, 7), "Hash check failed"}},
            {"ciphertext-byte", {with_byte_changed(base, 32 + 20), "gcm"}},
            {"nonce-byte", {with_byte_changed(base, bytes - 3), "gcm"}},
            {"other-key", {seal_text(base_text, other), "gcm"}},
        };
        doc["tampered"] = nlohmann::ordered_json::array();
        for (const auto& [name, t] : tampered) {
            expect_failure(t.first, key, t.second);
            doc["tampered"].push_back({{"name", name}, {"sealed", t.first}, {"error", t.second}});
        }

        const std::string out_path = dir + "/cpp.json";
        std::ofstream out(out_path, std::ios::trunc);
        out << doc.dump(2) << '\n';
        if (!out) throw std::runtime_error("cannot write " + out_path);
        std::cout << "wrote " << out_path << " (" << doc["cases"].size() << " cases, "
                  << doc["tampered"].size() << " tampered)\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vector_writer: " << e.what() << '\n';
        return 1;
    }
}
