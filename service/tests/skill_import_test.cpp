// Skills from archives and addresses: what a hostile archive or address is
// refused for, and that a good one comes through whole.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>
#include <vector>

#include "shop/skills_fetch.hpp"
#include "shop/skills_zip.hpp"
#include "zip_builder.hpp"

namespace lumora::testing {
namespace {

using shop::SkillImportError;

struct ZipCase {
    const char* label;
    std::vector<ZipEntry> entries;
    int status;
};

std::vector<ZipEntry> many_files(std::size_t n) {
    std::vector<ZipEntry> entries{{"SKILL.md", kSkillText}};
    for (std::size_t i = 1; i < n; ++i) {
        entries.push_back({"refs/f" + std::to_string(i) + ".md", "x"});
    }
    return entries;
}

std::vector<ZipCase> zip_cases() {
    return {
        {"Traversal", {{"SKILL.md", kSkillText}, {"../x", "evil"}}, 400},
        {"TraversalInside", {{"SKILL.md", kSkillText}, {"refs/../../x", "evil"}}, 400},
        {"BackslashTraversal", {{"SKILL.md", kSkillText}, {"refs\\..\\..\\x", "evil"}}, 400},
        {"Absolute", {{"SKILL.md", kSkillText}, {"/etc/cron.d/x", "evil"}}, 400},
        {"DriveLetter", {{"SKILL.md", kSkillText}, {"C:/x", "evil"}}, 400},
        {"Symlink", {{"SKILL.md", kSkillText}, {"link", "/etc/passwd", true}}, 400},
        {"TooManyEntries", many_files(shop::ZipLimits{}.max_entries + 1), 413},
        // Six MiB of zeros pack into a few KiB.
        {"Bomb",
         {{"SKILL.md", kSkillText}, {"big.md", std::string(std::size_t{6} << 20U, '\0')}},
         413},
        {"NoSkillMd", {{"README.md", "# hi"}}, 400},
        {"SkillMdNotAtTheRoot", {{"a/SKILL.md", kSkillText}, {"b/x.md", "x"}}, 400},
    };
}

class ZipRefusal : public ::testing::TestWithParam<ZipCase> {};

TEST_P(ZipRefusal, RefusesTheWholeArchive) {
    const std::string archive = build_zip(GetParam().entries);
    try {
        shop::skill_from_files(shop::unpack_skill_zip(archive));
        ADD_FAILURE() << "accepted";
    } catch (const SkillImportError& e) {
        EXPECT_EQ(e.status(), GetParam().status) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, ZipRefusal, ::testing::ValuesIn(zip_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SkillZip, TheTotalUnpackedSizeIsCappedAcrossEntries) {
    shop::ZipLimits limits;
    limits.max_total_bytes = 1000;
    const std::string archive = build_zip({{"SKILL.md", kSkillText},
                                           {"a.md", std::string(600, 'a')},
                                           {"b.md", std::string(600, 'b')}});
    try {
        shop::unpack_skill_zip(archive, limits);
        ADD_FAILURE() << "accepted";
    } catch (const SkillImportError& e) {
        EXPECT_EQ(e.status(), 413);
    }
    EXPECT_THROW(shop::unpack_skill_zip("PK\x03\x04 not really"), SkillImportError);
}

TEST(SkillZip, AGoodArchiveLosesItsTopFolderAndDirectories) {
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(20, '\0');
    const std::string archive = build_zip({{"my-skill/", "", false, true},
                                           {"my-skill/SKILL.md", kSkillText},
                                           {"my-skill/refs/", "", false, true},
                                           {"my-skill/refs/a.md", "alpha"},
                                           {"my-skill/logo.png", png}});
    const shop::SkillImport skill = shop::skill_from_files(shop::unpack_skill_zip(archive));
    EXPECT_EQ(skill.name, "Release notes");
    EXPECT_EQ(skill.description, "Use when: writing notes");
    std::vector<std::pair<std::string, std::string>> got;
    for (const shop::UnpackedFile& f : skill.files) {
        got.emplace_back(f.path, f.bytes);
    }
    const std::vector<std::pair<std::string, std::string>> want{
        {"SKILL.md", kSkillText}, {"refs/a.md", "alpha"}, {"logo.png", png}};
    EXPECT_EQ(got, want);
}

TEST(SkillZip, NarrowingKeepsOneFolderOfARepository) {
    const std::string archive = build_zip({{"repo-abc/README.md", "top"},
                                           {"repo-abc/skills/notes/SKILL.md", kSkillText},
                                           {"repo-abc/skills/notes/refs/a.md", "a"},
                                           {"repo-abc/skills/other/SKILL.md", "other"}});
    const shop::SkillImport skill = shop::skill_from_files(
        shop::narrow_to_folder(shop::unpack_skill_zip(archive), "skills/notes/"));
    ASSERT_EQ(skill.files.size(), 2U);
    EXPECT_EQ(skill.files[0].path, "SKILL.md");
    EXPECT_EQ(skill.files[1].path, "refs/a.md");
}

struct AddressCase {
    const char* address;
    bool open;
};

class PublicAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PublicAddress, OnlyThePublicInternetIsOpen) {
    EXPECT_EQ(shop::is_public_address(GetParam().address), GetParam().open) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PublicAddress,
    ::testing::Values(AddressCase{"93.184.216.34", true}, AddressCase{"8.8.8.8", true},
                      AddressCase{"2606:4700:4700::1111", true}, AddressCase{"127.0.0.1", false},
                      AddressCase{"127.8.9.10", false}, AddressCase{"10.1.2.3", false},
                      AddressCase{"172.16.0.1", false}, AddressCase{"172.31.255.255", false},
                      AddressCase{"172.32.0.1", true}, AddressCase{"192.168.0.1", false},
                      AddressCase{"169.254.169.254", false}, AddressCase{"100.64.0.1", false},
                      AddressCase{"100.127.255.255", false}, AddressCase{"224.0.0.1", false},
                      AddressCase{"0.0.0.0", false}, AddressCase{"255.255.255.255", false},
                      AddressCase{"::", false}, AddressCase{"::1", false},
                      AddressCase{"fe80::1", false}, AddressCase{"fd00::1", false},
                      AddressCase{"ff02::1", false}, AddressCase{"::ffff:127.0.0.1", false},
                      AddressCase{"::ffff:10.0.0.1", false}, AddressCase{"::ffff:8.8.8.8", true},
                      AddressCase{"64:ff9b::a00:1", false}, AddressCase{"2002:7f00:1::", false},
                      AddressCase{"not an address", false}));

struct SourceCase {
    const char* typed;
    const char* fetched;
    const char* folder;
};

class SkillSourceOf : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SkillSourceOf, MapsRepositoryAddressesToWhatIsFetched) {
    const shop::SkillSource source = shop::skill_source(GetParam().typed);
    EXPECT_EQ(source.url, GetParam().fetched);
    EXPECT_EQ(source.folder, GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SkillSourceOf,
    ::testing::Values(
        SourceCase{"https://github.com/o/r", "https://api.github.com/repos/o/r/zipball", ""},
        SourceCase{"https://github.com/o/r/tree/main/skills/notes",
                   "https://api.github.com/repos/o/r/zipball/main", "skills/notes"},
        SourceCase{"https://github.com/o/r/blob/main/skills/notes/SKILL.md",
                   "https://raw.githubusercontent.com/o/r/main/skills/notes/SKILL.md", ""},
        SourceCase{"https://example.com/a/skill.zip", "https://example.com/a/skill.zip", ""},
        SourceCase{"https://github.com/o/r/issues", "https://github.com/o/r/issues", ""}));

// Refused before any connection is tried, with the system's resolver.
class UrlRefusal : public ::testing::TestWithParam<const char*> {};

TEST_P(UrlRefusal, IsRefusedWithAClientError) {
    const shop::SkillFetcher fetcher;
    try {
        fetcher.import(GetParam());
        ADD_FAILURE() << "fetched " << GetParam();
    } catch (const SkillImportError& e) {
        EXPECT_EQ(e.status(), 400) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlRefusal,
    ::testing::Values("file:///etc/passwd", "ftp://example.com/SKILL.md", "gopher://example.com/",
                      "http://127.0.0.1/SKILL.md", "http://localhost:8787/SKILL.md",
                      "http://10.0.0.7/a", "http://192.168.1.1/skill.zip",
                      "http://169.254.169.254/latest/meta-data/", "http://[::1]/SKILL.md",
                      "http://[::ffff:127.0.0.1]/SKILL.md", "http://100.64.1.1/", "not a url"));

// A server on loopback that the fetcher reaches by a made-up name, which
// only the injected resolver knows.
class SkillServer : public ::testing::Test {
protected:
    SkillServer() {
        server_.Get("/notes/SKILL.md", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kSkillText, "text/markdown");
        });
        server_.Get("/bundle.zip", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(build_zip({{"b/SKILL.md", kSkillText}, {"b/x.md", "x"}}),
                            "application/zip");
        });
        server_.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>hello</body></html>", "text/html");
        });
        server_.Get("/hop", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://skills.test:" + std::to_string(port_) + "/notes/SKILL.md");
        });
        server_.Get("/to-private", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://10.20.30.40/SKILL.md");
        });
        server_.Get("/to-metadata", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://metadata.test/latest");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    ~SkillServer() override {
        server_.stop();
        thread_.join();
    }

    shop::SkillFetcher fetcher(std::size_t max_bytes = shop::ZipLimits{}.max_archive_bytes) {
        shop::SkillFetcher::Options options;
        options.resolve = [](const std::string& host) -> std::vector<std::string> {
            if (host == "skills.test") {
                return {"127.0.0.1"};
            }
            if (host == "metadata.test") {
                return {"169.254.169.254"};
            }
            return {};
        };
        options.also_allowed = {"127.0.0.1"};
        options.max_bytes = max_bytes;
        return shop::SkillFetcher(options);
    }
    std::string at(const std::string& path) const {
        return "http://skills.test:" + std::to_string(port_) + path;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TEST_F(SkillServer, FetchesASkillMdAndAnArchiveThroughThePinnedAddress) {
    const shop::SkillImport text = fetcher().import(at("/notes/SKILL.md"));
    EXPECT_EQ(text.name, "Release notes");
    ASSERT_EQ(text.files.size(), 1U);
    EXPECT_EQ(text.files[0].bytes, kSkillText);

    const shop::SkillImport zip = fetcher().import(at("/bundle.zip"));
    ASSERT_EQ(zip.files.size(), 2U);
    EXPECT_EQ(zip.files[1].path, "x.md");

    EXPECT_EQ(fetcher().import(at("/hop")).name, "Release notes");
}

TEST_F(SkillServer, RefusesRedirectsToPrivateAddressesPagesAndOversizedBodies) {
    const auto status_of = [&](const std::string& url, std::size_t cap) {
        try {
            fetcher(cap).import(url);
        } catch (const SkillImportError& e) {
            return e.status();
        }
        return 200;
    };
    const std::size_t cap = shop::ZipLimits{}.max_archive_bytes;
    EXPECT_EQ(status_of(at("/to-private"), cap), 400);
    EXPECT_EQ(status_of(at("/to-metadata"), cap), 400);
    EXPECT_EQ(status_of(at("/page"), cap), 400);
    EXPECT_EQ(status_of(at("/missing"), cap), 502);
    EXPECT_EQ(status_of(at("/notes/SKILL.md"), 10), 413);
    // A numeric address on the allowance is reached without the resolver.
    EXPECT_EQ(status_of("http://127.0.0.1:" + std::to_string(port_) + "/notes/SKILL.md", cap), 200);
}

}  // namespace
}  // namespace lumora::testing
