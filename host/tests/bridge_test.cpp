#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/dispatch.hpp"
#include "bridge/navigation.hpp"
#include "bridge/permissions.hpp"
#include "bridge/scripts.hpp"

namespace lumora::bridge {
namespace {

const CallSource kPage{"lumora://app", "main", true, true};

struct PermissionCase {
    CallSource source;
    std::string operation;
    Decision expected;
    friend void PrintTo(const PermissionCase& c, std::ostream* os) {
        *os << c.source.origin << " " << c.source.window_label << " " << c.operation;
    }
};

class Permissions : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(Permissions, DecidesEveryCall) {
    EXPECT_EQ(authorize(GetParam().source, GetParam().operation), GetParam().expected)
        << GetParam().operation;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Permissions,
    ::testing::Values(
        PermissionCase{kPage, "command:install_update", Decision::Allow},
        PermissionCase{kPage, "command:install_updat", Decision::UnknownCommand},
        PermissionCase{kPage, "command:install_update ", Decision::UnknownCommand},
        PermissionCase{kPage, "command:delete_everything", Decision::UnknownCommand},
        PermissionCase{kPage, "app:version", Decision::Allow},
        PermissionCase{kPage, "app:set_theme", Decision::NotPermitted},
        PermissionCase{kPage, "event:listen", Decision::Allow},
        PermissionCase{kPage, "event:emit_to", Decision::Allow},
        PermissionCase{kPage, "window:start_dragging", Decision::Allow},
        PermissionCase{kPage, "window:internal_toggle_maximize", Decision::Allow},
        PermissionCase{kPage, "window:close", Decision::Allow},
        PermissionCase{kPage, "window:is_maximized", Decision::Allow},
        PermissionCase{kPage, "window:set_title", Decision::NotPermitted},
        PermissionCase{kPage, "window:set_size", Decision::NotPermitted},
        PermissionCase{kPage, "webview:internal_toggle_devtools", Decision::Allow},
        PermissionCase{kPage, "webview:set_zoom", Decision::NotPermitted},
        PermissionCase{kPage, "path:join", Decision::Allow},
        PermissionCase{kPage, "image:from_path", Decision::Allow},
        PermissionCase{kPage, "resources:close", Decision::Allow},
        PermissionCase{kPage, "fs:read_file", Decision::NotPermitted},
        PermissionCase{kPage, "shell:execute", Decision::NotPermitted},
        PermissionCase{kPage, "install_update", Decision::NotPermitted},
        PermissionCase{kPage, "", Decision::NotPermitted},
        // Wrong sender: every one of these is refused whatever it asks for.
        PermissionCase{
            {"https://evil.example", "main", true, true}, "app:version", Decision::RefuseSource},
        PermissionCase{
            {"lumora://app.evil", "main", true, true}, "app:version", Decision::RefuseSource},
        PermissionCase{
            {"lumora://app", "other", true, true}, "app:version", Decision::RefuseSource},
        PermissionCase{
            {"lumora://app", "main", false, true}, "app:version", Decision::RefuseSource},
        PermissionCase{{"lumora://app", "main", true, false},
                       "command:install_update",
                       Decision::RefuseSource}));

struct NavigationCase {
    std::string uri;
    bool main_frame;
    bool new_window;
    NavigationAction expected;
    friend void PrintTo(const NavigationCase& c, std::ostream* os) {
        *os << c.uri << (c.main_frame ? " main" : " sub") << (c.new_window ? " new-window" : "");
    }
};

class Navigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, KeepsTheMainFrameOnTheAppOrigin) {
    const auto& c = GetParam();
    EXPECT_EQ(classify_navigation(c.uri, c.main_frame, c.new_window), c.expected) << c.uri;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Navigation,
    ::testing::Values(
        NavigationCase{"lumora://app/index.html", true, false, NavigationAction::Allow},
        NavigationCase{"lumora://app/index.html#/orders", true, false, NavigationAction::Allow},
        NavigationCase{"lumora://app", true, false, NavigationAction::Allow},
        NavigationCase{"lumora://application/index.html", true, false, NavigationAction::Block},
        NavigationCase{"https://example.com/", true, false, NavigationAction::OpenExternal},
        NavigationCase{"HTTP://example.com/", true, false, NavigationAction::OpenExternal},
        NavigationCase{"mailto:help@example.com", true, false, NavigationAction::OpenExternal},
        NavigationCase{"file:///etc/passwd", true, false, NavigationAction::Block},
        NavigationCase{"javascript:alert(1)", true, false, NavigationAction::Block},
        NavigationCase{"about:blank", true, false, NavigationAction::Block},
        NavigationCase{"https://example.com/", true, true, NavigationAction::OpenExternal},
        NavigationCase{"lumora://app/index.html", true, true, NavigationAction::Block},
        NavigationCase{"weixin://pay", true, true, NavigationAction::Block},
        NavigationCase{"https://maps.example/embed", false, false, NavigationAction::Allow}));

class FakeShell : public shell::Shell {
public:
    MOCK_METHOD(std::optional<app::WorkArea>, primary_work_area, (), (override));
    MOCK_METHOD(bool, set_inner_size, (app::LogicalSize), (override));
    MOCK_METHOD(bool, center, (), (override));
    MOCK_METHOD(bool, show, (), (override));
    MOCK_METHOD(void, create_window, (const app::WindowRecord&, const shell::ShellOptions&),
                (override));
    MOCK_METHOD(void, register_scheme, (const std::string&, shell::SchemeHandler), (override));
    MOCK_METHOD(void, add_init_script, (const std::string&), (override));
    MOCK_METHOD(void, on_message, (const std::string&, shell::MessageHandler), (override));
    MOCK_METHOD(void, on_navigation, (shell::NavigationHandler), (override));
    MOCK_METHOD(void, load, (const std::string&), (override));
    MOCK_METHOD(void, evaluate_script, (const std::string&), (override));
    MOCK_METHOD(void, open_external, (const std::string&), (override));
    void post_to_ui(std::function<void()> fn) override { fn(); }
    MOCK_METHOD(int, run, (), (override));
    MOCK_METHOD(void, start_dragging, (), (override));
    MOCK_METHOD(void, toggle_maximize, (), (override));
    MOCK_METHOD(void, maximize, (), (override));
    MOCK_METHOD(void, unmaximize, (), (override));
    MOCK_METHOD(void, minimize, (), (override));
    MOCK_METHOD(void, close, (), (override));
    MOCK_METHOD(bool, is_maximized, (), (override));
    MOCK_METHOD(bool, is_minimized, (), (override));
    MOCK_METHOD(bool, is_fullscreen, (), (override));
    MOCK_METHOD(bool, is_focused, (), (override));
    MOCK_METHOD(bool, is_visible, (), (override));
    MOCK_METHOD(double, scale_factor, (), (override));
    MOCK_METHOD(app::LogicalSize, inner_size, (), (override));
    MOCK_METHOD(app::LogicalSize, outer_size, (), (override));
    MOCK_METHOD(shell::Position, inner_position, (), (override));
    MOCK_METHOD(shell::Position, outer_position, (), (override));
    MOCK_METHOD(std::string, title, (), (override));
    MOCK_METHOD(std::string, shell_version, (), (override));
};

using ::testing::_;
using ::testing::HasSubstr;
using ::testing::Return;

class DispatcherTest : public ::testing::Test {
protected:
    shell::PageMessage message(const std::string& operation, const std::string& token = "tok",
                               const std::string& args = "{}") {
        return {"lumora://app", "main", true,
                R"({"id":7,"operation":")" + operation + R"(","args":)" + args + R"(,"token":")" +
                    token + R"("})"};
    }

    ::testing::StrictMock<FakeShell> shell;
    int install_calls = 0;
    nlohmann::json install_args;
    Dispatcher dispatcher{shell, "tok", [this](const nlohmann::json& args, Settle settle) {
                              ++install_calls;
                              install_args = args;
                              settle(Reply::success());
                          }};
};

TEST_F(DispatcherTest, InstallUpdateIsRoutedToItsHandler) {
    EXPECT_CALL(shell,
                evaluate_script("window.hostInternals&&window.hostInternals.settle(7,true,null);"));
    dispatcher.handle(message("command:install_update", "tok", R"({"url":"https://x/y.dmg"})"));
    EXPECT_EQ(install_calls, 1);
    EXPECT_EQ(install_args["url"], "https://x/y.dmg");
}

TEST_F(DispatcherTest, OtherCommandsAreRejectedWithoutEffect) {
    EXPECT_CALL(shell, evaluate_script(HasSubstr("settle(7,false,\"未知命令\")")));
    dispatcher.handle(message("command:install_updates"));
    EXPECT_EQ(install_calls, 0);
}

TEST_F(DispatcherTest, CallsWithoutThisRunsTokenAreRefused) {
    EXPECT_CALL(shell, evaluate_script(HasSubstr("settle(7,false,"))).Times(2);
    EXPECT_CALL(shell, close()).Times(0);
    dispatcher.handle(message("window:close", "forged"));
    dispatcher.handle({"lumora://app", "main", true, R"({"id":7,"operation":"window:close"})"});
    EXPECT_EQ(install_calls, 0);
}

TEST_F(DispatcherTest, CallsFromAnotherOriginAreRefused) {
    EXPECT_CALL(shell, evaluate_script(HasSubstr("settle(7,false,")));
    EXPECT_CALL(shell, minimize()).Times(0);
    auto m = message("window:minimize");
    m.origin = "https://example.com";
    dispatcher.handle(m);
}

TEST_F(DispatcherTest, WindowActionsAndQueriesReachTheShell) {
    EXPECT_CALL(shell, minimize());
    EXPECT_CALL(shell, is_maximized()).WillOnce(Return(true));
    EXPECT_CALL(shell,
                evaluate_script("window.hostInternals&&window.hostInternals.settle(7,true,null);"));
    EXPECT_CALL(shell,
                evaluate_script("window.hostInternals&&window.hostInternals.settle(7,true,true);"));
    EXPECT_CALL(shell, evaluate_script(
                           "window.hostInternals&&window.hostInternals.settle(7,true,\"1.7.4\");"));
    dispatcher.handle(message("window:minimize"));
    dispatcher.handle(message("window:is_maximized"));
    dispatcher.handle(message("app:version"));
}

TEST_F(DispatcherTest, MalformedMessagesAreDroppedOrRejected) {
    // Not JSON, no id: nothing to settle, nothing happens.
    dispatcher.handle({"lumora://app", "main", true, "not json"});
    dispatcher.handle({"lumora://app", "main", true, R"({"operation":"window:close"})"});
    // An id but no operation: the caller learns it failed.
    EXPECT_CALL(shell, evaluate_script(HasSubstr("settle(3,false,")));
    dispatcher.handle({"lumora://app", "main", true, R"({"id":3,"operation":42})"});
}

TEST(Scripts, TokenAndVersionAreEmbeddedAsJsonStrings) {
    const std::string script = bridge_script("ab\"c", "1.7.4");
    EXPECT_THAT(script, HasSubstr(R"(var TOKEN = "ab\"c";)"));
    EXPECT_THAT(script, HasSubstr(R"(var VERSION = "1.7.4";)"));
    EXPECT_THAT(script, HasSubstr(kMessageHandlerName));
    EXPECT_THAT(drag_region_script(true), HasSubstr("var RELEASE_AT_PRESS_POINT = true;"));
    EXPECT_THAT(drag_region_script(false), HasSubstr("var RELEASE_AT_PRESS_POINT = false;"));
}

}  // namespace
}  // namespace lumora::bridge
