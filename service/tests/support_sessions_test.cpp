// The chat's sessions: how a conversation moves from the assistant to a
// person, what a closed or foreign session answers, and which address a
// session belongs to.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "running_service.hpp"
#include "shop/demo_data.hpp"
#include "shop/demo_seed.hpp"
#include "shop/support_input.hpp"
#include "support_fixture.hpp"

namespace lumora::testing {
namespace {

TEST_F(SupportTest, AFreshSessionIsWithTheAssistantAndComesBackAsLongAsItLives) {
    const wire::Value fresh = ensure(std::nullopt, std::nullopt);
    const std::string id = fresh.find("sessionId")->as_text();
    EXPECT_EQ(id.size(), shop::kSupportSessionIdChars);
    EXPECT_EQ(fresh.find("status")->as_text(), "ai");
    EXPECT_TRUE(fresh.find("messages")->items().empty());
    EXPECT_NE(new_session(), id) << "every new session gets its own random id";

    say(id, "你好");
    const wire::Value again = ensure(id, std::nullopt);
    EXPECT_EQ(again.find("sessionId")->as_text(), id);
    ASSERT_EQ(again.find("messages")->items().size(), 1U);
    EXPECT_EQ(again.find("messages")->items()[0].find("content")->as_text(), "你好");

    const std::string unknown =
        ensure("no-such-session", std::nullopt).find("sessionId")->as_text();
    EXPECT_NE(unknown, id);
    EXPECT_TRUE(lines(unknown).empty());
}

// Covers the hand-off lifecycle. The first handoff moves "ai" to "waiting_human" and appends one
// system notice, and a repeated handoff adds nothing. An agent reply through the dev route moves
// the chat to "human" and sets the read marker. A handoff while "human" changes nothing.
TEST_F(SupportTest, HandoffWaitsForAPersonOnceAndAnAgentsReplyTakesTheChatOver) {
    const std::string id = new_session();
    say(id, "我要找人工");
    // The id of the customer's only message is kept so it can be compared with the
    // agentReadUntilId that the agent's reply sets later.
    const std::int64_t asked = poll(id).find("messages")->items()[0].find("id")->as_number();
    EXPECT_EQ(call("handoff", session_input(id, {{"reason", wire::Value("AI 自动转接")}}))
                  .find("status")
                  ->as_text(),
              "waiting_human");
    // This second handoff arrives while the chat is already waiting; the lines check below shows
    // it appended no second notice.
    call("handoff", session_input(id));
    EXPECT_EQ(status(id), "waiting_human");
    EXPECT_EQ(lines(id), (std::vector<Line>{{"user", "我要找人工"},
                                            {"system", "已为你转接人工客服，请稍候…"}}));
    // Before any agent has replied there is no read marker, so the field is present but null
    // rather than a number.
    EXPECT_TRUE(poll(id).find("agentReadUntilId")->is(wire::Kind::Null));

    // This test and the development-page test pass true as the fourth argument and then call the
    // dev routes; every other test in these files passes false.
    const RunningService service(shop_.store(), shop_.router(), shop_.runtime_ptr(), true,
                                 support_);
    // The content carries leading and trailing spaces, and the stored agent line is expected
    // trimmed.
    const httplib::Result reply = service.post(
        "/api/dev/support/agent-reply", {{"sessionId", id}, {"content", "  您好，我来帮您  "}});
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200) << reply->body;
    const wire::Value polled = poll(id);
    EXPECT_EQ(polled.find("status")->as_text(), "human");
    // The agent's reply marks everything up to the customer's latest message as read, so the
    // marker equals the id captured before the handoff.
    EXPECT_EQ(polled.find("agentReadUntilId")->as_number(), asked);
    const wire::Value& last = polled.find("messages")->items().back();
    // The reply's JSON "id" is the id of the stored message, the last one the poll returns.
    EXPECT_EQ(last.find("id")->as_number(), nlohmann::json::parse(reply->body).at("id"));
    EXPECT_EQ(last.find("role")->as_text(), "agent");
    EXPECT_EQ(last.find("content")->as_text(), "您好，我来帮您");
    // No agentName was sent in the request, so the stored name is the service's default.
    EXPECT_EQ(last.find("agentName")->as_text(), "Lumora support");

    // With a person on the chat, asking again changes nothing.
    call("handoff", session_input(id));
    EXPECT_EQ(status(id), "human");
    // The count stays at three: the user's message, the single hand-off notice and the agent's
    // reply.
    EXPECT_EQ(lines(id).size(), 3U);
}

// The development page lists each session's address and messages HTML-escaped and sends a
// restrictive Content-Security-Policy. Its forms answer with 303 redirects back to the page. Once
// a chat is closed, both reply and close answer 400.
TEST_F(SupportTest, TheDevelopmentPageShowsChatsAsTextAndAnswersThemAsAnAgent) {
    const std::string id = new_session("page@example.com");
    // Markup as the message content lets the checks below see whether the page escapes what it
    // shows.
    say(id, "<script>alert(1)</script>");
    const RunningService service(shop_.store(), shop_.router(), shop_.runtime_ptr(), true,
                                 support_);
    httplib::Client client = service.client();

    const httplib::Result page = client.Get("/dev/support");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("page@example.com"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // The raw tag must appear nowhere, so the page carries no script element of its own either.
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    // Only the default-src 'none' part is checked, as a substring, so other directives may follow
    // it.
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);

    // The agentName field is sent empty; the stored Line holds only role and content, so the name
    // used is not checked here.
    const httplib::Params form{
        {"sessionId", id}, {"content", "  有什么可以帮你？ "}, {"agentName", ""}};
    const httplib::Result sent = client.Post("/dev/support/reply", form);
    ASSERT_TRUE(sent);
    // A 303 makes the browser follow with a GET of /dev/support, so reloading the page does not
    // post the reply again.
    EXPECT_EQ(sent->status, 303);
    EXPECT_EQ(sent->get_header_value("Location"), "/dev/support");
    // This session was still "ai", with no handoff asked for, and an agent reply from the page
    // still takes it over.
    EXPECT_EQ(status(id), "human");
    EXPECT_EQ(lines(id).back(), (Line{"agent", "有什么可以帮你？"}));

    const httplib::Result ended =
        client.Post("/dev/support/close", httplib::Params{{"sessionId", id}});
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 303);
    EXPECT_EQ(status(id), "closed");
    // Closing from the page appends one system line, so the history holds three lines: user, agent
    // and system.
    EXPECT_EQ(lines(id).back().first, "system") << "the customer is told the chat ended";
    // The same form is posted again after the close and is refused.
    const httplib::Result late = client.Post("/dev/support/reply", form);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 400) << "a closed chat takes no more replies";
    // A second close is also refused, and the count check below shows that neither refused post
    // appended a line.
    EXPECT_EQ(client.Post("/dev/support/close", httplib::Params{{"sessionId", id}})->status, 400);
    EXPECT_EQ(lines(id).size(), 3U);
    // ensure with a closed id hands out a new session rather than reopening the old one.
    EXPECT_NE(ensure(id, std::nullopt).find("sessionId")->as_text(), id)
        << "coming back after the end starts a new chat";
}

// The hand-off notice follows the session's locale. "zh" and "en" each get their own text, and any
// other locale, here "ja", gets the English one.
TEST_F(SupportTest, TheHandoffNoticeSpeaksTheSessionsLanguage) {
    for (const auto& [locale, notice] : std::vector<Line>{
             {"zh", "已为你转接人工客服，请稍候…"},
             {"en", "Connecting you to a human agent…"},
             {"ja", "Connecting you to a human agent…"},  // the chat speaks zh or en
         }) {
        // The first argument, the address, is left empty, and the second sets the session's
        // locale.
        const std::string id = new_session(std::nullopt, locale);
        call("handoff", session_input(id));
        // No message was sent first, so the notice is the session's only line.
        EXPECT_EQ(lines(id), std::vector<Line>({{"system", notice}})) << locale;
    }
}

// After a close, sendMessage and handoff are refused as if the session did not exist, while
// reading the status still reports "closed". ensure with the same id and address then starts a
// new, empty "ai" session.
TEST_F(SupportTest, AClosedSessionTakesNoMoreAndEnsuringItStartsAnother) {
    const std::string id = new_session("ann@example.com");
    say(id, "hello");
    close_session(id);

    for (const char* procedure : {"sendMessage", "handoff"}) {
        // One input serves both procedures; it carries the content that sendMessage reads.
        const ShopHarness::Refusal refused =
            refusal(procedure, session_input(id, {{"content", wire::Value("again")}}));
        EXPECT_EQ(refused.code, "NOT_FOUND") << procedure;
        EXPECT_EQ(refused.message, "会话不存在") << procedure;
    }
    // The refusal depends on the procedure: the status read still answers for the closed session
    // instead of NOT_FOUND.
    EXPECT_EQ(status(id), "closed") << "poll still tells the page the chat is over";
    // The refused calls appended nothing, so the count stays at one.
    EXPECT_EQ(lines(id).size(), 1U);

    const wire::Value next = ensure(id, "ann@example.com");
    EXPECT_NE(next.find("sessionId")->as_text(), id);
    EXPECT_EQ(next.find("status")->as_text(), "ai");
    EXPECT_TRUE(next.find("messages")->items().empty());
}

// Every session-scoped procedure, poll included, answers NOT_FOUND with the same message for an id
// that was never issued. ensure is the exception: it replaces such an id with a new session.
TEST_F(SupportTest, AnUnknownSessionIsNotFoundEverywhere) {
    for (const char* procedure :
         {"poll", "sendMessage", "handoff", "requestEmailCode", "verifyEmail"}) {
        const ShopHarness::Refusal refused =
            refusal(procedure, session_input("no-such-session", {{"content", wire::Value("hi")},
                                                                 {"code", wire::Value("123456")}}));
        EXPECT_EQ(refused.code, "NOT_FOUND") << procedure;
        EXPECT_EQ(refused.message, "会话不存在") << procedure;
    }
}

// One row of the parameterised address test. same_session says whether ensure answers the original
// id, and kept is the address stored on whichever session it answers.
struct EmailCase {
    const char* name;
    std::optional<std::string> first;   // address the session starts with
    std::optional<std::string> second;  // address given when it is ensured again
    bool same_session;
    std::optional<std::string> kept;  // the address the answered session has
};

class SupportEmails : public SupportTest, public ::testing::WithParamInterface<EmailCase> {};

// On ensure, a given address is trimmed and lower-cased before it is compared. No address, or a
// blank one, leaves the stored address as it is. A different address starts a new session instead
// of joining the existing chat. No row ends with a verified address.
TEST_P(SupportEmails, AnotherAddressNeverJoinsAnExistingChat) {
    const EmailCase& c = GetParam();
    const std::string id = new_session(c.first);
    say(id, "first question");
    // answered is either the original id or a new one, depending on the row.
    const std::string answered = ensure(id, c.second).find("sessionId")->as_text();
    EXPECT_EQ(answered == id, c.same_session);
    const shop::SupportSession session = stored_session(answered);
    EXPECT_EQ(session.email, c.kept);
    // Merely naming an address on ensure never marks it verified, whichever path the row takes.
    EXPECT_FALSE(session.email_verified);
    // When a new session was started, it holds none of the first chat's lines, and the first chat
    // still keeps its own address.
    if (!c.same_session) {
        EXPECT_TRUE(lines(answered).empty());
        EXPECT_EQ(stored_session(id).email, c.first) << "the first chat keeps its address";
    }
}

// The first row shows a mixed-case address with a trailing space being stored trimmed and
// lower-cased. The third and fourth rows show that an absent or blank address keeps the existing
// one. The last row starts a new session under the second address.
INSTANTIATE_TEST_SUITE_P(Cases, SupportEmails,
                         ::testing::Values(EmailCase{"NoneThenGivenIsAttached", std::nullopt,
                                                     "Ann@Example.com ", true, "ann@example.com"},
                                           EmailCase{"SameAddressAnyCase", "ann@example.com",
                                                     "ANN@example.com", true, "ann@example.com"},
                                           EmailCase{"NoneGivenKeepsIt", "ann@example.com",
                                                     std::nullopt, true, "ann@example.com"},
                                           EmailCase{"BlankGivenKeepsIt", "ann@example.com", "  ",
                                                     true, "ann@example.com"},
                                           EmailCase{"AnotherAddressStartsANewChat",
                                                     "ann@example.com", "bo@example.com", false,
                                                     "bo@example.com"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ensure's fourth argument is a customer token. A session is verified at creation only when that
// token is live and belongs to the address being given. Another customer's token, or an altered
// one, leaves the session unverified.
TEST_F(SupportTest, ASignedInOwnerOfTheAddressIsVerifiedAtOnce) {
    const std::string ann = customer_token("ann@example.com");
    const std::string bo = customer_token("bo@example.com");

    const std::string foreign =
        ensure(std::nullopt, "ann@example.com", "zh", bo).find("sessionId")->as_text();
    EXPECT_FALSE(stored_session(foreign).email_verified);
    // Ann's token with its first digit changed: never a live token.
    std::string altered = ann;
    // The first character is swapped between 'f' and 'e', so the altered token differs from the
    // real one whatever that character was.
    altered[0] = altered[0] == 'f' ? 'e' : 'f';
    const std::string forged =
        ensure(std::nullopt, "ann@example.com", "zh", altered).find("sessionId")->as_text();
    EXPECT_FALSE(stored_session(forged).email_verified);

    // The address's owner ensuring with their own token gets a verified session without any email
    // code.
    const std::string own =
        ensure(std::nullopt, "ann@example.com", "zh", ann).find("sessionId")->as_text();
    EXPECT_TRUE(stored_session(own).email_verified);
}

// ensureSession stores the locale and page context. An unsupported locale such as "ko" is stored
// as "en". A later ensure that passes only a locale changes the locale and leaves the page context
// alone. A non-object pageContext or an email that is not an address is BAD_REQUEST.
TEST_F(SupportTest, EnsuringKeepsWhereAndInWhichLanguageTheCustomerChats) {
    const wire::Value input = input_object({
        {"locale", wire::Value("ko")},
        {"pageContext", input_object({{"path", wire::Value("/index.html")}})},
    });
    const std::string id = call("ensureSession", input).find("sessionId")->as_text();
    const shop::SupportSession session = stored_session(id);
    EXPECT_EQ(session.locale, "en");
    ASSERT_TRUE(session.page_context);
    // page_context is stored as JSON text, so it is compared after parsing rather than as a
    // string, which would depend on key order and spacing.
    EXPECT_EQ(nlohmann::json::parse(*session.page_context),
              nlohmann::json({{"path", "/index.html"}}));

    // The third argument is the locale; no page context is passed this time.
    ensure(id, std::nullopt, "zh");
    EXPECT_EQ(stored_session(id).locale, "zh");
    EXPECT_EQ(stored_session(id).page_context, session.page_context);

    // A plain string is given where pageContext must be an object.
    EXPECT_EQ(refusal("ensureSession", input_object({{"locale", wire::Value("zh")},
                                                     {"pageContext", wire::Value("/x")}}))
                  .code,
              "BAD_REQUEST");
    EXPECT_EQ(refusal("ensureSession", input_object({{"locale", wire::Value("zh")},
                                                     {"email", wire::Value("not-an-address")}}))
                  .code,
              "BAD_REQUEST");
}

// Message content is trimmed of surrounding spaces, tabs and newlines before its length is
// checked. Content that is empty after trimming, or longer than shop::kMaxMessageChars, is
// BAD_REQUEST.
TEST_F(SupportTest, MessagesAreTrimmedBoundedAndNeverEmpty) {
    const std::string id = new_session();
    // A message of exactly the maximum length, which the second say below shows is accepted.
    const std::string longest(shop::kMaxMessageChars, 'x');
    say(id, "  \n 你好 \t\n");
    say(id, longest);
    const auto send = [&](const std::string& content) {
        return refusal("sendMessage", session_input(id, {{"content", wire::Value(content)}})).code;
    };
    EXPECT_EQ(send(longest + "y"), "BAD_REQUEST");
    EXPECT_EQ(send(" \n "), "BAD_REQUEST");
    // The newlines are trimmed first, so the counted length is exactly kMaxMessageChars and the
    // message becomes the third one stored.
    EXPECT_EQ(send("\n" + longest + "\n"), "") << "surrounding blank lines do not count";

    const wire::Value polled = poll(id);
    const auto& messages = polled.find("messages")->items();
    // The three messages are the trimmed greeting, the first maximum-length text and the same text
    // sent between newlines.
    ASSERT_EQ(messages.size(), 3U);
    EXPECT_EQ(messages[0].find("content")->as_text(), "你好");
    EXPECT_EQ(messages[1].find("content")->as_text(), longest);
    // Message ids grow in the order the messages were stored.
    EXPECT_LT(messages[0].find("id")->as_number(), messages[1].find("id")->as_number());
    // createdAt is the fixture's fixed clock, rendered in UTC ISO 8601 with milliseconds and a
    // trailing Z.
    EXPECT_EQ(messages[0].find("createdAt")->as_text(), "2025-06-15T15:06:40.000Z");
    EXPECT_TRUE(messages[0].find("imageUrl")->is(wire::Kind::Null));
    // Sending a message moves the session's last_active_at to the clock's current time.
    EXPECT_EQ(stored_session(id).last_active_at, shop_.now());
}

// listFaqs returns enabled FAQs in ascending sort_order. For "en", each field falls back to its
// Chinese text on its own when the English one is NULL or empty. Row 3 shows this, with an English
// question beside a Chinese answer.
TEST_F(SupportTest, FaqsFollowTheirOrderAndEnglishFallsBackToChinese) {
    // Row 4 has the lowest sort_order but is disabled, so its absence shows the enabled filter at
    // work rather than ordering.
    shop_.store().with([](store::Database& db) {
        db.execute(
            "INSERT INTO support_faqs (id, question_zh, answer_zh, question_en, answer_en,"
            " sort_order, enabled) VALUES"
            " (1, '问一', '答一', 'Q one', 'A one', 20, 1),"
            " (2, '问二', '答二', NULL, NULL, 10, 1),"
            " (3, '问三', '答三', 'Q three', '', 30, 1),"
            " (4, '停用', '停用', 'Off', 'Off', 5, 0)");
    });
    const auto listed = [&](const std::string& locale) {
        std::vector<std::vector<std::string>> rows;
        const wire::Value faqs = call("listFaqs", input_object({{"locale", wire::Value(locale)}}));
        for (const wire::Value& f : faqs.items()) {
            // Ids travel as numbers, so each is turned into integer text for the row comparison.
            rows.push_back({std::to_string(static_cast<int>(f.find("id")->as_number())),
                            f.find("question")->as_text(), f.find("answer")->as_text()});
        }
        return rows;
    };
    using Rows = std::vector<std::vector<std::string>>;
    // sort_order values of 10, 20 and 30 put the ids in the order 2, 1, 3.
    EXPECT_EQ(listed("zh"),
              (Rows{{"2", "问二", "答二"}, {"1", "问一", "答一"}, {"3", "问三", "答三"}}));
    EXPECT_EQ(listed("en"),
              (Rows{{"2", "问二", "答二"}, {"1", "Q one", "A one"}, {"3", "Q three", "答三"}}));
}

// seed_demo_faqs inserts each entry of the demo JSON array once and returns the number inserted,
// so a second call returns 0. Every seeded row is enabled, has English text and a category, and
// takes its own sort_order. An entry with only a Chinese question throws std::invalid_argument.
TEST(SupportDemo, TheDemoFaqsAreSeededOnceInBothLanguages) {
    store::Store store = store::Store::open(":memory:");
    const std::size_t expected = nlohmann::json::parse(shop::demo_support_faqs_json()).size();
    EXPECT_EQ(shop::seed_demo_faqs(store, shop::demo_support_faqs_json()),
              static_cast<int>(expected));
    EXPECT_EQ(shop::seed_demo_faqs(store, shop::demo_support_faqs_json()), 0);
    store.with([&](store::Database& db) {
        // Both counts must equal the number of entries: the first shows that every row passed the
        // filter, the second that no two rows share a sort_order.
        store::Statement rows = db.prepare(
            "SELECT COUNT(*), COUNT(DISTINCT sort_order) FROM support_faqs WHERE enabled"
            " AND question_en <> '' AND answer_en <> '' AND category <> ''");
        rows.step();
        EXPECT_EQ(rows.column_int(0), static_cast<std::int64_t>(expected));
        EXPECT_EQ(rows.column_int(1), static_cast<std::int64_t>(expected));
    });
    EXPECT_THROW(shop::seed_demo_faqs(store, R"([{"questionZh": "only"}])"), std::invalid_argument);
}

}  // namespace
}  // namespace lumora::testing
