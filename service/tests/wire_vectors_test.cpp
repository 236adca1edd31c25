// The shared wire-format vectors: ts.json (written by the page's suite) and
// cpp.json (written by vector_writer). For each file: this side writes every
// named value exactly as the file's typedJson, opens every seal to exactly
// that text and reads it back to the same graph, and every altered seal fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "wire/seal.hpp"
#include "wire_vector_cases.hpp"

namespace {

using namespace lumora::wire;

const std::filesystem::path kDir = LUMORA_VECTORS_DIR;

// Reads the whole file byte for byte; a file that cannot be opened yields empty text.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string test_key_hex() {
    // Trailing whitespace, such as a final newline, is trimmed so the text compares equal to the
    // key string stored in the JSON.
    std::string hex = read_file(kDir / "test-key.txt");
    while (!hex.empty() && std::isspace(static_cast<unsigned char>(hex.back()))) hex.pop_back();
    return hex;
}

// The destructor releases the graph even when an ASSERT returns early, so cyclic cases are
// released on every path.
struct Released {
    Value v;
    ~Released() { release_graph(v); }
};

class VectorFile : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const auto path = kDir / GetParam();
        // Both files are committed; a missing one means the vectors were not written.
        if (!std::filesystem::exists(path)) {
            // A fatal failure in SetUp makes gtest skip the test body, so no test reads an absent
            // document.
            FAIL() << path << " is missing: run ./lumora vectors to write both vector files";
        }
        doc_ = nlohmann::json::parse(read_file(path));
        key_ = parse_key(doc_.at("key").get<std::string>());
    }

    nlohmann::json doc_;
    Key key_{};
};

TEST_P(VectorFile, UsesTheTestKey) { EXPECT_EQ(doc_.at("key").get<std::string>(), test_key_hex()); }

// A name seen twice in the file is reported. Each table case must then appear exactly once;
// unknown names are caught by the tests that call find_case.
TEST_P(VectorFile, HasEveryNamedCaseOnce) {
    std::set<std::string> names;
    for (const auto& c : doc_.at("cases")) {
        EXPECT_TRUE(names.insert(c.at("name").get<std::string>()).second) << c.at("name");
    }
    for (const auto& c : vectors::named_cases()) EXPECT_EQ(names.count(c.name), 1u) << c.name;
}

TEST_P(VectorFile, WritesEachValueAsTheFileSays) {
    for (const auto& c : doc_.at("cases")) {
        const std::string name = c.at("name").get<std::string>();
        const auto* known = vectors::find_case(name);
        ASSERT_NE(known, nullptr) << "unknown case " << name;
        Released value{known->build()};
        EXPECT_EQ(serialize(value.v), c.at("typedJson").get<std::string>()) << name;
    }
}

// The seal must open to the file's text exactly. Reading it back must then give the same graph as
// a fresh build, including its sharing and cycles.
TEST_P(VectorFile, OpensEachSealToTheTextAndTheValue) {
    for (const auto& c : doc_.at("cases")) {
        const std::string name = c.at("name").get<std::string>();
        const auto* known = vectors::find_case(name);
        ASSERT_NE(known, nullptr) << "unknown case " << name;
        const std::string sealed = c.at("sealed").get<std::string>();
        const std::string text = c.at("typedJson").get<std::string>();
        EXPECT_EQ(open_text(sealed, key_), text) << name;
        Released opened{open_value(sealed, key_)};
        Released value{known->build()};
        EXPECT_TRUE(same_graph(opened.v, value.v)) << name;
    }
}

TEST_P(VectorFile, AlteredSealsFail) {
    ASSERT_FALSE(doc_.at("tampered").empty());
    for (const auto& t : doc_.at("tampered")) {
        const std::string name = t.at("name").get<std::string>();
        const std::string expected = t.at("error").get<std::string>();
        // If open_text succeeds, message stays empty, so both checks below fail for a seal that
        // opened.
        std::string message;
        try {
            open_text(t.at("sealed").get<std::string>(), key_);
        } catch (const FormatError& e) {
            message = e.what();
        }
        // "gcm" entries accept any message that starts with "GCM"; every other entry must match
        // the message exactly.
        if (expected == "gcm") {
            EXPECT_EQ(message.rfind("GCM", 0), 0u) << name << ": " << message;
        } else {
            EXPECT_EQ(message, expected) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, VectorFile, ::testing::Values("cpp.json", "ts.json"),
                         [](const auto& info) {
                             // The lambda gives each file a readable instance name, since gtest
                             // parameter names may hold only letters, digits and underscores.
                             return std::string(info.param) == "cpp.json" ? std::string("Cpp")
                                                                          : std::string("Ts");
                         });

}  // namespace
