/*
 * Table-driven tests pin down the bridge between the app's web page and the native host. They
 * cover which caller and operation authorize() lets through, how classify_navigation() treats each
 * load or new-window request, which addresses external_address() hands on, and how the Dispatcher
 * answers messages. Dispatcher tests run against a strict mock shell whose post_to_ui runs work at
 * once, so every answer to a handled message is collected synchronously and any unexpected shell
 * call fails the test. The event tests rely on emit() and the event:next wait sharing one queue,
 * so the order of emit and wait calls matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/dispatch.hpp"
#include "bridge/navigation.hpp"
#include "bridge/permissions.hpp"
#include "bridge/scripts.hpp"

namespace lumora::bridge {
namespace {

// The caller the permission table treats as the app's own page: the app origin, the main window
// and both flags true. The wrong-sender rows below change one field of this at a time.
const CallSource kPage{"lumora://app", "main", true, true};

// One row of the permission table: who calls, the exact operation string, and the Decision
// authorize() must return for it.
struct PermissionCase {
    CallSource source;
    std::string operation;
    Decision expected;
    // Lets gtest print a failing row as caller and operation instead of a byte dump of the struct.
    friend void PrintTo(const PermissionCase& c, std::ostream* os) {
        *os << c.source.origin << " " << c.source.window_label << " " << c.operation;
    }
};

class Permissions : public ::testing::TestWithParam<PermissionCase> {};

// Streaming the operation makes the failing string visible even when it differs from a granted one
// only by a trailing space or one letter.
TEST_P(Permissions, DecidesEveryCall) {
    EXPECT_EQ(authorize(GetParam().source, GetParam().operation), GetParam().expected)
        << GetParam().operation;
}

// Operation names must match exactly. A truncated name, a trailing space or an unlisted command
// under command: gives UnknownCommand. Listed but ungranted operations, other namespaces, a name
// with no prefix and the empty string give NotPermitted. A foreign origin, a longer look-alike
// host, another window label or either flag false gives RefuseSource whatever the operation.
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

using shell::FrameKind;
using shell::NavigationKind;

// One navigation as the web view reports it: target address, which frame, load in place or new
// window, whether a user gesture started it, and the action expected.
struct NavigationCase {
    std::string uri;
    FrameKind frame;
    NavigationKind kind;
    bool gesture;
    NavigationAction expected;
    friend void PrintTo(const NavigationCase& c, std::ostream* os) {
        // Names are looked up by FrameKind's underlying value, which assumes Main, Sub and Unknown
        // are 0, 1 and 2.
        static constexpr const char* kFrames[] = {"main", "sub", "unknown frame"};
        *os << c.uri << " " << kFrames[static_cast<int>(c.frame)]
            << (c.kind == NavigationKind::NewWindow ? " new-window" : "")
            << (c.gesture ? " clicked" : " unasked");
    }
};

class Navigation : public ::testing::TestWithParam<NavigationCase> {};

// The request is built in the field order classify_navigation takes (uri, kind, frame, gesture),
// which differs from the table's column order.
TEST_P(Navigation, KeepsEveryFrameOnTheAppOriginAndOpensOnlyWhatTheUserClicked) {
    const auto& c = GetParam();
    EXPECT_EQ(classify_navigation({c.uri, c.kind, c.frame, c.gesture}), c.expected);
}

// Short aliases keep each table row on one line.
constexpr auto kLoad = NavigationKind::Load;
constexpr auto kNewWindow = NavigationKind::NewWindow;
constexpr auto kAllow = NavigationAction::Allow;
constexpr auto kOpen = NavigationAction::OpenExternal;
constexpr auto kBlock = NavigationAction::Block;

INSTANTIATE_TEST_SUITE_P(
    Table, Navigation,
    ::testing::Values(
        NavigationCase{"lumora://app/index.html", FrameKind::Main, kLoad, false, kAllow},
        NavigationCase{"lumora://app/index.html#/orders", FrameKind::Unknown, kLoad, false, kAllow},
        NavigationCase{"lumora://app", FrameKind::Sub, kLoad, false, kAllow},
        NavigationCase{"lumora://application/index.html", FrameKind::Main, kLoad, true, kBlock},
        // A link the user clicked goes to the browser; the same address loaded by a script,
        // a refresh, an object or a frame goes nowhere.
        NavigationCase{"https://example.com/", FrameKind::Main, kLoad, true, kOpen},
        NavigationCase{"HTTP://example.com/", FrameKind::Unknown, kLoad, true, kOpen},
        NavigationCase{"https://example.com/", FrameKind::Main, kLoad, false, kBlock},
        NavigationCase{"https://example.com/", FrameKind::Unknown, kLoad, false, kBlock},
        NavigationCase{"https://maps.example/embed", FrameKind::Sub, kLoad, false, kBlock},
        NavigationCase{"https://example.com/", FrameKind::Sub, kLoad, true, kBlock},
        NavigationCase{"mailto:help@example.com", FrameKind::Main, kLoad, true, kOpen},
        NavigationCase{"mailto:?body=hi", FrameKind::Main, kLoad, true, kBlock},
        NavigationCase{"file:///etc/passwd", FrameKind::Main, kLoad, true, kBlock},
        NavigationCase{"javascript:alert(1)", FrameKind::Main, kLoad, true, kBlock},
        NavigationCase{"weixin://pay", FrameKind::Main, kLoad, true, kBlock},
        NavigationCase{"about:blank", FrameKind::Main, kLoad, false, kBlock},
        NavigationCase{"about:blank", FrameKind::Unknown, kLoad, false, kBlock},
        NavigationCase{"about:srcdoc", FrameKind::Sub, kLoad, false, kAllow},
        NavigationCase{"https://example.com/", FrameKind::Main, kNewWindow, true, kOpen},
        NavigationCase{"https://example.com/", FrameKind::Main, kNewWindow, false, kBlock},
        NavigationCase{"lumora://app/index.html", FrameKind::Main, kNewWindow, true, kBlock},
        NavigationCase{"weixin://pay", FrameKind::Main, kNewWindow, true, kBlock}));

// expected is the exact string handed on to the system, or nullopt when the address must not leave
// the app.
struct AddressCase {
    std::string uri;
    std::optional<std::string> expected;
};

class ExternalAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ExternalAddress, HandsOnOnlyWebAddressesAndBareMailAddresses) {
    EXPECT_EQ(external_address(GetParam().uri), GetParam().expected) << GetParam().uri;
}

// Web addresses pass unchanged, whatever the case of their scheme. A mailto keeps only its
// recipient, so query parts such as attach= and fragments are cut off. A mailto with no recipient,
// file, the app's own scheme and text without a scheme give nullopt.
INSTANTIATE_TEST_SUITE_P(
    Table, ExternalAddress,
    ::testing::Values(AddressCase{"https://example.com/a?b=1#c", "https://example.com/a?b=1#c"},
                      AddressCase{"Http://example.com/", "Http://example.com/"},
                      AddressCase{"mailto:a@example.com", "mailto:a@example.com"},
                      AddressCase{"mailto:a@example.com?attach=/home/user/.ssh/id_rsa",
                                  "mailto:a@example.com"},
                      AddressCase{"mailto:a@example.com#x", "mailto:a@example.com"},
                      AddressCase{"mailto:?subject=x", std::nullopt},
                      AddressCase{"file:///etc/passwd", std::nullopt},
                      AddressCase{"lumora://app/", std::nullopt},
                      AddressCase{"no scheme", std::nullopt}));

// Every Shell method is mocked, so inside a StrictMock any call a test did not expect fails that
// test.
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
    MOCK_METHOD(void, open_external, (const std::string&), (override));
    // Left unmocked and run immediately, so work the dispatcher posts to the UI thread finishes
    // inside the posting call and its replies are already collected when send() returns.
    void post_to_ui(std::function<void()> fn) override { fn(); }
    MOCK_METHOD(int, run, (), (override));
    MOCK_METHOD(void, quit, (), (override));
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

// One call as the bridge writes it.
std::string call(const std::string& operation, const std::string& args = "{}",
                 const std::string& token = "tok") {
    // The message is built by plain concatenation: args is spliced in as raw JSON and operation
    // and token are not escaped. For example, call("app:version") gives
    // {"operation":"app:version","args":{},"token":"tok"}, and the malformed cases rely on this to
    // embed broken text.
    return R"({"operation":")" + operation + R"(","args":)" + args + R"(,"token":")" + token +
           R"("})";
}

// Each test gets a fresh Dispatcher that knows the token "tok", which is call()'s default. Its
// install handler records every call and settles at once with success.
class DispatcherTest : public ::testing::Test {
protected:
    // Handles one message from the page's own top frame; the answers it got, parsed.
    std::vector<nlohmann::json> send(std::optional<std::string> text,
                                     const std::string& origin = "lumora://app") {
        // The reply callback may fire zero, one or several times; keeping every answer lets tests
        // assert that exactly one came.
        std::vector<nlohmann::json> answers;
        dispatcher.handle({origin, "main", true, std::move(text)}, [&answers](std::string json) {
            // Parsing each answer makes a reply that is not valid JSON throw and fail the test.
            answers.push_back(nlohmann::json::parse(json));
        });
        return answers;
    }

    // The success shape; actions that return nothing answer with a null value.
    static nlohmann::json ok(nlohmann::json value = nullptr) {
        return {{"ok", true}, {"value", std::move(value)}};
    }
    // The failure shape, carrying only the message text the tests compare exactly.
    static nlohmann::json error(const std::string& message) {
        return {{"ok", false}, {"error", message}};
    }

    ::testing::StrictMock<FakeShell> shell;
    // Stays 0 in every test that must prove a rejected call never reached the install handler.
    int install_calls = 0;
    // Arguments of the last install call, kept to check they arrive unchanged.
    nlohmann::json install_args;
    // Members are initialized in declaration order, so the mock shell and both counters already
    // exist when the dispatcher that refers to them is built.
    Dispatcher dispatcher{shell, "tok", [this](const nlohmann::json& args, Settle settle) {
                              ++install_calls;
                              install_args = args;
                              // Settling inside the handler makes the ok reply arrive before
                              // send() returns.
                              settle(Reply::success());
                          }};
};

// The args object passes through to the handler unchanged, and the settled success becomes ok with
// a null value.
TEST_F(DispatcherTest, InstallUpdateIsRoutedToItsHandler) {
    EXPECT_EQ(send(call("command:install_update", R"({"url":"https://x/y.dmg"})")),
              std::vector{ok()});
    EXPECT_EQ(install_calls, 1);
    EXPECT_EQ(install_args["url"], "https://x/y.dmg");
}

// A near-miss name with an extra letter gets the unknown-command error and never reaches the
// install handler.
TEST_F(DispatcherTest, OtherCommandsAreRejectedWithoutEffect) {
    EXPECT_EQ(send(call("command:install_updates")), std::vector{error("未知命令")});
    EXPECT_EQ(install_calls, 0);
}

// A wrong token, a message with no token at all and a foreign origin all get the same
// refused-source message, and close() must not run for any of them.
TEST_F(DispatcherTest, CallsWithoutThisRunsTokenOrFromAnotherOriginAreRefused) {
    EXPECT_CALL(shell, close()).Times(0);
    const auto refused = std::vector{error("调用被拒绝:来源不是应用页面")};
    EXPECT_EQ(send(call("window:close", "{}", "forged")), refused);
    // A message missing its token is refused like a wrong token, not reported as malformed.
    EXPECT_EQ(send(R"({"operation":"window:close"})"), refused);
    EXPECT_EQ(send(call("window:close"), "https://example.com"), refused);
}

// Actions answer ok with null and queries wrap the shell's result. app:version answers "1.7.4"
// with no shell call, since the strict mock has no expectation for shell_version.
TEST_F(DispatcherTest, WindowActionsAndQueriesReachTheShell) {
    EXPECT_CALL(shell, minimize());
    EXPECT_CALL(shell, is_maximized()).WillOnce(Return(true));
    EXPECT_EQ(send(call("window:minimize")), std::vector{ok()});
    EXPECT_EQ(send(call("window:is_maximized")), std::vector{ok(true)});
    EXPECT_EQ(send(call("app:version")), std::vector{ok("1.7.4")});
}

// name labels the generated test, text is the raw message (nullopt for one that is not text), and
// error is the exact message expected.
struct MalformedCase {
    std::string name;
    std::optional<std::string> text;
    std::string error;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

// Reuses the fixture's dispatcher and counters with a table of bad messages.
class DispatcherMalformed : public DispatcherTest,
                            public ::testing::WithParamInterface<MalformedCase> {};

// Whatever arrives, the caller hears back exactly once and the host goes on.
TEST_P(DispatcherMalformed, AnswersWithAnErrorOnce) {
    EXPECT_CALL(shell, close()).Times(0);
    EXPECT_EQ(send(GetParam().text), std::vector{error(GetParam().error)});
    EXPECT_EQ(install_calls, 0);
}

// For example, nested(3) gives "[[[]]]". At depth 20000 the call must still be answered with the
// format error.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Every message that cannot yield a valid operation gets the same format error. That covers
// non-text, non-JSON, non-object, missing or non-string operation, a lone surrogate escape,
// invalid UTF-8 and excessive nesting. An argument of kMaxMessageBytes characters by itself pushes
// the message over the limit and gets the size error. Event calls need a string event name, and a
// page may not emit a host event such as update-progress. A listed but ungranted operation gets
// the not-authorized error.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatcherMalformed,
    ::testing::Values(
        MalformedCase{"NotText", std::nullopt, "调用格式错误"},
        MalformedCase{"NotJson", "not json", "调用格式错误"},
        MalformedCase{"NotAnObject", "[1,2]", "调用格式错误"},
        MalformedCase{"OperationMissing", R"({"token":"tok"})", "调用格式错误"},
        MalformedCase{"OperationNotText", R"({"operation":42,"token":"tok"})", "调用格式错误"},
        MalformedCase{"LoneSurrogate", R"({"operation":"app:version\ud800","token":"tok"})",
                      "调用格式错误"},
        MalformedCase{"BrokenUtf8", "{\"operation\":\"app:\xff\",\"token\":\"tok\"}",
                      "调用格式错误"},
        MalformedCase{
            "Oversized",
            call("event:emit", R"({"event":")" + std::string(kMaxMessageBytes, 'x') + R"("})"),
            "调用参数过大"},
        MalformedCase{"DeeplyNested", call("app:version", nested(20000)), "调用格式错误"},
        MalformedCase{"EmitWithANumberForName", call("event:emit", R"({"event":42,"payload":"x"})"),
                      "缺少事件名称"},
        MalformedCase{"EmitToWithoutName", call("event:emit_to", R"({"x":1})"), "缺少事件名称"},
        MalformedCase{"ListenWithAnObjectForName", call("event:listen", R"({"event":{"a":1}})"),
                      "缺少事件名称"},
        MalformedCase{"EmitOfAHostEvent", call("event:emit", R"({"event":"update-progress"})"),
                      "页面不能发送宿主事件: update-progress"},
        MalformedCase{"UnknownOperation", call("window:set_title"), "调用被拒绝:该操作未获授权"}),
    [](const auto& info) { return info.param.name; });

// emit() and event:next share one queue. Events emitted while no wait is open are held and
// delivered together as one array, and an open wait is answered by the next emit.
TEST_F(DispatcherTest, HostEventsReachTheBridgesWaitInOrder) {
    std::vector<nlohmann::json> answers;
    // Each wait is a separate event:next call whose reply lands in the shared answers list.
    const auto wait = [&] {
        dispatcher.handle(
            {"lumora://app", "main", true, call("event:next")},
            [&answers](std::string json) { answers.push_back(nlohmann::json::parse(json)); });
    };
    dispatcher.emit("update-progress", {{"downloaded", 1}});
    dispatcher.emit("update-progress", {{"downloaded", 2}});
    wait();  // what came while nobody waited arrives at once, oldest first
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0], ok(nlohmann::json::array(
                              {{{"event", "update-progress"}, {"payload", {{"downloaded", 1}}}},
                               {{"event", "update-progress"}, {"payload", {{"downloaded", 2}}}}})));

    wait();  // nothing yet: the wait stays open
    EXPECT_EQ(answers.size(), 1U);
    wait();  // a newer wait (a reloaded page) takes over; the old one is let go empty
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(answers[1], ok(nlohmann::json::array()));
    // With a wait open, this single emit answers it at once with a one-item array, and the null
    // payload is kept as null.
    dispatcher.emit("update-progress", nullptr);
    ASSERT_EQ(answers.size(), 3U);
    EXPECT_EQ(answers[2],
              ok(nlohmann::json::array({{{"event", "update-progress"}, {"payload", nullptr}}})));
}

// Emits ten more than the cap, with payloads 0, 1, 2 and so on. The queue keeps only the newest
// kMaxQueuedEvents, so the first payload delivered is 10.
TEST_F(DispatcherTest, EventsQueuedWhileNobodyWaitsAreBounded) {
    for (std::size_t i = 0; i < kMaxQueuedEvents + 10; ++i) dispatcher.emit("update-progress", i);
    const std::vector<nlohmann::json> answers = send(call("event:next"));
    ASSERT_EQ(answers.size(), 1U);
    const nlohmann::json& events = answers[0]["value"];
    ASSERT_EQ(events.size(), kMaxQueuedEvents);
    EXPECT_EQ(events.front()["payload"], 10);  // the oldest went first
}

// An exception thrown by the shell during a call is caught and turned into one error reply instead
// of escaping handle().
TEST_F(DispatcherTest, AFaultInACallAnswersTheCallerAndSparesTheHost) {
    EXPECT_CALL(shell, title()).WillOnce(::testing::Throw(std::runtime_error("gone")));
    EXPECT_EQ(send(call("window:title")), std::vector{error("宿主处理调用时出错")});
}

// The token and version are written as JSON string literals, so the quote in ab"c appears escaped.
// The script also names the message handler it posts to, and drag_region_script writes its flag as
// a bare boolean.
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
