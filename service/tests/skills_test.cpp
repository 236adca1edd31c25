// Skills in the store through the console's procedures, and the text rules
// they rest on: paths, slugs and the front matter of SKILL.md.
#include "shop/skills.hpp"

#include <gtest/gtest.h>

#include <string>

#include "admin_console_fixture.hpp"
#include "shop/skills_procedures.hpp"

namespace lumora::testing {
namespace {

using nlohmann::json;

struct PathCase {
    const char* raw;
    const char* normalised;
};

class SkillPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SkillPath, IsNormalised) {
    EXPECT_EQ(shop::normalise_skill_path(GetParam().raw), GetParam().normalised);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SkillPath,
    ::testing::Values(PathCase{"SKILL.md", "SKILL.md"}, PathCase{"  ./a\\b.md ", "a/b.md"},
                      PathCase{"/refs//x.md/", "refs/x.md"}, PathCase{" refs / x.md", "refs/x.md"},
                      PathCase{"../../etc/passwd", "etc/passwd"}, PathCase{"a/./b/../c", "a/b/c"},
                      PathCase{"C:\\dir\\f.txt", "C:/dir/f.txt"}, PathCase{" / . / .. ", ""},
                      PathCase{"", ""},
                      PathCase{"a\x01"
                               "b",
                               ""},
                      PathCase{"参考/说明.md", "参考/说明.md"}));

TEST(SkillText, SlugsComeFromTheNameAlone) {
    EXPECT_EQ(shop::skill_slug_base("Release Notes v2!"), "release-notes-v2");
    EXPECT_EQ(shop::skill_slug_base("  --Hello__World--  "), "hello-world");
    EXPECT_EQ(shop::skill_slug_base("发布说明"), "skill");
    EXPECT_EQ(shop::skill_slug_base("../../etc"), "etc");
}

TEST(SkillText, FrontMatterReadsBackWhatWasWritten) {
    const std::string md = shop::build_skill_markdown(
        "Notes: \"v2\"", "Use when #releasing\nor tagging", "  1. Read the log.\n");
    const shop::SkillMarkdown back = shop::parse_skill_markdown(md);
    EXPECT_EQ(back.name, "Notes: \"v2\"");
    EXPECT_EQ(back.description, "Use when #releasing\nor tagging");
    EXPECT_EQ(back.body, "1. Read the log.");

    const shop::SkillMarkdown folded = shop::parse_skill_markdown(
        "\xef\xbb\xbf---\r\nname: 'It''s'\r\ndescription: >\r\n  one\r\n  two\r\n---\r\nbody\r\n");
    EXPECT_EQ(folded.name, "It's");
    EXPECT_EQ(folded.description, "one two");
    EXPECT_EQ(folded.body, "body");

    const shop::SkillMarkdown none = shop::parse_skill_markdown("# Just text\n---\nname: x\n");
    EXPECT_EQ(none.name, "");
}

class SkillProcedures : public ConsoleTest {
protected:
    SkillProcedures() { shop::register_skill_procedures(shop_.router(), shop_.runtime_ptr()); }

    json call(const std::string& path, const json& input) {
        return wire::to_json(staff_call(path, wire::from_json(input)));
    }
    std::string refusal(const std::string& path, const json& input) {
        return staff_refusal(path, wire::from_json(input));
    }
    static json text_file(const std::string& path, const std::string& content) {
        return {{"path", path}, {"type", "text"}, {"content", content}};
    }
    static std::vector<std::string> paths(const json& detail) {
        std::vector<std::string> out;
        for (const json& f : detail["files"]) {
            out.push_back(f["path"]);
        }
        return out;
    }
};

TEST_F(SkillProcedures, CreateEditListGetAndDelete) {
    const json created = call("prompts.upsertSkill", {{"name", " Release notes "},
                                                      {"description", "When tagging"},
                                                      {"instructions", "1. Read the log."}});
    const std::string slug = created["slug"];
    EXPECT_EQ(slug, "release-notes");
    // The same name again gets a slug of its own.
    EXPECT_EQ(call("prompts.upsertSkill",
                   {{"name", "Release notes"}, {"description", ""}, {"instructions", "x"}})["slug"],
              "release-notes-2");

    call("prompts.saveSkillFiles", {{"slug", slug},
                                    {"name", "Release notes"},
                                    {"description", "When tagging"},
                                    {"files", json::array({text_file("refs/a.md", "alpha")})}});
    call("prompts.upsertSkill", {{"slug", slug},
                                 {"name", "Release notes"},
                                 {"description", "When tagging or shipping"},
                                 {"instructions", "2. Write them."}});
    const json detail = call("prompts.getSkill", {{"slug", slug}});
    EXPECT_EQ(detail["description"], "When tagging or shipping");
    EXPECT_EQ(detail["instructions"], "2. Write them.");
    // Editing keeps the other files and rebuilds SKILL.md from the fields.
    EXPECT_EQ(paths(detail), (std::vector<std::string>{"SKILL.md", "refs/a.md"}));
    const shop::SkillMarkdown main =
        shop::parse_skill_markdown(detail["files"][0]["content"].get<std::string>());
    EXPECT_EQ(main.description, "When tagging or shipping");
    EXPECT_EQ(main.body, "2. Write them.");

    const json list = call("prompts.listSkills", json::object());
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0], json({{"slug", "release-notes"}, {"name", "Release notes"}}));

    call("prompts.deleteSkill", {{"slug", slug}});
    EXPECT_EQ(refusal("prompts.getSkill", {{"slug", slug}}), "NOT_FOUND");
    EXPECT_EQ(call("prompts.listSkills", json::object()).size(), 1U);
}

TEST_F(SkillProcedures, SaveRefusesEmptyAndDuplicatePathsAndKeepsSkillMd) {
    const std::string slug =
        call("prompts.upsertSkill",
             {{"name", "Notes"}, {"description", "d"}, {"instructions", "Body"}})["slug"];
    const auto save = [&](const json& files) {
        return refusal("prompts.saveSkillFiles",
                       {{"slug", slug}, {"name", "Notes"}, {"description", "d"}, {"files", files}});
    };
    EXPECT_EQ(save(json::array({text_file(" ./ ", "x")})), "BAD_REQUEST");
    EXPECT_EQ(save(json::array({text_file("a.md", "1"), text_file("./a.md ", "2")})),
              "BAD_REQUEST");
    EXPECT_EQ(save(json::array({text_file("a\\b.md", "1"), text_file("a/b.md", "2")})),
              "BAD_REQUEST");
    EXPECT_EQ(save(json::array({{{"path", "x.png"},
                                 {"type", "binary"},
                                 {"url", "/api/skill-assets/" + std::string(32, 'a')}}})),
              "BAD_REQUEST");
    EXPECT_EQ(refusal("prompts.getSkill", {{"slug", slug}}), "");
    EXPECT_EQ(paths(call("prompts.getSkill", {{"slug", slug}})),
              std::vector<std::string>{"SKILL.md"});

    // A list without SKILL.md keeps the stored one; paths are normalised.
    EXPECT_EQ(save(json::array({text_file(" refs\\ a.md ", "alpha")})), "");
    const json detail = call("prompts.getSkill", {{"slug", slug}});
    EXPECT_EQ(paths(detail), (std::vector<std::string>{"SKILL.md", "refs/a.md"}));
    EXPECT_EQ(detail["instructions"], "Body");

    // An edited SKILL.md body becomes the instructions.
    EXPECT_EQ(save(json::array({text_file("SKILL.md", "---\nname: Notes\n---\nNew body\n")})), "");
    EXPECT_EQ(call("prompts.getSkill", {{"slug", slug}})["instructions"], "New body");
}

TEST_F(SkillProcedures, ImportNeedsAFrontMatterName) {
    EXPECT_EQ(refusal("prompts.importSkill", {{"text", "# Notes\nNo front matter."}}),
              "BAD_REQUEST");
    EXPECT_EQ(refusal("prompts.importSkill", {{"text", "---\ndescription: d\n---\nbody"}}),
              "BAD_REQUEST");
    const std::string text = "---\nname: Mail Merge\ndescription: Letters\n---\n\nSteps.\n";
    const std::string slug = call("prompts.importSkill", {{"text", text}})["slug"];
    EXPECT_EQ(slug, "mail-merge");
    const json detail = call("prompts.getSkill", {{"slug", slug}});
    EXPECT_EQ(detail["name"], "Mail Merge");
    EXPECT_EQ(detail["description"], "Letters");
    EXPECT_EQ(detail["instructions"], "Steps.");
    EXPECT_EQ(detail["files"], json::array({text_file("SKILL.md", text)}));
}

TEST_F(SkillProcedures, AnImportWithFilesCreatesTheSkillWithThem) {
    const std::string slug =
        call("prompts.upsertSkill", {{"name", "Imported"},
                                     {"description", ""},
                                     {"files",
                                      {text_file("SKILL.md", "---\nname: Imported\n---\nDo it."),
                                       text_file("refs/.gitkeep", "")}}})["slug"];
    const json detail = call("prompts.getSkill", {{"slug", slug}});
    EXPECT_EQ(detail["instructions"], "Do it.");
    EXPECT_EQ(paths(detail), (std::vector<std::string>{"SKILL.md", "refs/.gitkeep"}));
}

TEST_F(SkillProcedures, AssetsNoFilePointsAtGoAfterADay) {
    const auto stored = [&](const std::string& bytes) {
        return db([&](store::Database& d) {
            return shop::store_skill_asset(d, bytes, "f.bin", shop_.now()).url;
        });
    };
    const auto exists = [&](const std::string& url) {
        return db([&](store::Database& d) {
            return shop::find_skill_asset(d, url.substr(shop::kSkillAssetPath.size())).has_value();
        });
    };
    const std::string kept = stored("kept");
    const std::string dropped = stored("dropped");
    const std::string fresh_url = stored("never saved");
    const json binary = {{"path", "a.bin"}, {"type", "binary"}, {"url", kept}};
    const std::string slug =
        call("prompts.upsertSkill",
             {{"name", "Bin"}, {"description", ""}, {"files", json::array({binary})}})["slug"];
    move_to(shop_.now() + 2 * 24 * 60 * 60 * 1000);
    const std::string recent = stored("uploaded now");
    call("prompts.saveSkillFiles",
         {{"slug", slug}, {"name", "Bin"}, {"description", ""}, {"files", json::array({binary})}});
    EXPECT_TRUE(exists(kept));
    EXPECT_TRUE(exists(recent));
    EXPECT_FALSE(exists(dropped));
    EXPECT_FALSE(exists(fresh_url));

    // A deleted skill's files go with it.
    call("prompts.deleteSkill", {{"slug", slug}});
    EXPECT_FALSE(exists(kept));
}

}  // namespace
}  // namespace lumora::testing
