// The assistant's reply over real HTTP: a stream of events read as it
// arrives, stored once when it is complete (or abandoned), and answered
// once however many replies ask for the same question.
#include "api/support_stream.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <functional>
#include <latch>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "running_service.hpp"
#include "support_fixture.hpp"

namespace lumora::testing {
namespace {

// Answers an empty string when the header is absent, so a missing header fails the equality checks
// as a mismatch instead of dereferencing end().
std::string header(const httplib::Headers& headers, const char* name) {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

// The customer's question is worded differently from the stored FAQ question, and the answer is
// the exact text the reply must stream and store.
const std::string kPaymentQuestion = "你们支持哪些付款方式";
const std::string kPaymentAnswer =
    "支持微信支付、USDT 等加密货币，以及账户余额支付，付款成功后自动发货。";

// This fixture makes between_chunks a no-op so that streams run without pausing, and it adds the
// single FAQ whose answer the assistant is expected to give.
class SupportStreamTest : public SupportTest {
protected:
    SupportStreamTest() {
        // Tests that must hold a stream part-way replace this hook with a wait on a Gate.
        support_->between_chunks = [] {};
        shop_.store().with([](store::Database& db) {
            db.prepare("INSERT INTO support_faqs (question_zh, answer_zh) VALUES (?1, ?2)")
                .bind_text(1, "支持哪些付款方式？")
                .bind_text(2, kPaymentAnswer)
                .run();
        });
    }

    // Holds the status and headers of the response, with body built up chunk by chunk by the
    // content receiver.
    struct Streamed {
        int status = 0;
        httplib::Headers headers;
        std::string body;
    };

    // POSTs a reply request; on_body sees the body received so far, while
    // the response is still open.
    Streamed stream(const RunningService& service, const std::string& id,
                    const std::function<void(const std::string&)>& on_body = nullptr) {
        Streamed out;
        httplib::Request req;
        req.method = "POST";
        req.path = "/api/support/reply";
        req.set_header("Content-Type", "application/json");
        req.body = nlohmann::json{{"sessionId", id}, {"locale", "zh"}}.dump();
        // Each chunk is appended as it arrives, and on_body sees the whole body so far. Returning
        // true keeps the client reading.
        req.content_receiver = [&](const char* data, std::size_t size, std::uint64_t,
                                   std::uint64_t) {
            out.body.append(data, size);
            if (on_body) {
                on_body(out.body);
            }
            return true;
        };
        httplib::Client client = service.client();
        // send blocks until the stream ends or fails, so on_body runs on this thread while the
        // response is still open.
        const httplib::Result result = client.send(req);
        // A failed send still returns out, with status 0 and whatever body had arrived.
        EXPECT_TRUE(result);
        if (result) {
            out.status = result->status;
            out.headers = result->headers;
        }
        return out;
    }

    // Counts only assistant-role lines, so user, system and agent lines do not affect the result.
    std::size_t assistant_messages(const std::string& id) {
        std::size_t count = 0;
        for (const Line& line : lines(id)) {
            count += line.first == "assistant" ? 1 : 0;
        }
        return count;
    }
};

// The stream is held after its first chunk with a Gate. The test checks that one delta arrived
// while nothing is stored yet, then lets it finish. The full body is deltas followed by done, and
// the answer is stored once.
TEST_F(SupportStreamTest, TheReplyArrivesPieceByPieceAndIsStoredAfterTheLastOne) {
    auto gate = std::make_shared<Gate>();
    // The service calls this hook between chunks, so the stream pauses until the test opens the
    // gate.
    support_->between_chunks = [gate] { gate->wait(); };
    const std::string id = new_session();
    say(id, kPaymentQuestion);
    const RunningService service(shop_.store(), shop_.router(), shop_.runtime_ptr(), false,
                                 support_);

    bool seen_open = false;
    const Streamed reply = stream(service, id, [&](const std::string& body) {
        // The check runs only on the first callback that sees a complete event; every later
        // callback returns at once.
        if (seen_open || parse_events(body).empty()) {
            return;
        }
        seen_open = true;
        const std::vector<SseEvent> first = parse_events(body);
        EXPECT_EQ(first.size(), 1U);
        EXPECT_EQ(first.at(0).name, "delta");
        EXPECT_EQ(lines(id), std::vector<Line>({{"user", kPaymentQuestion}}))
            << "nothing is stored while the reply is still streaming";
        // Opening the gate from inside the receiver lets the paused stream continue; without it,
        // send would never return.
        gate->open();
    });
    // This covers the case where the callback never saw an event, so a paused stream cannot keep
    // the service from ending.
    gate->open();

    ASSERT_TRUE(seen_open);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(header(reply.headers, "Content-Type"), "text/event-stream");
    EXPECT_EQ(header(reply.headers, "Cache-Control"), "no-cache");
    // Besides the SSE content type, the stream asks proxies not to buffer it and clients not to
    // cache it.
    EXPECT_EQ(header(reply.headers, "X-Accel-Buffering"), "no");
    const std::vector<SseEvent> events = parse_events(reply.body);
    // At least two deltas plus done, so the answer must come in more than one piece.
    ASSERT_GE(events.size(), 3U) << reply.body;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].name, "delta") << i;
    }
    EXPECT_EQ(events.back(), (SseEvent{"done", {{"needVerify", false}}}));
    EXPECT_EQ(delta_text(events), kPaymentAnswer);
    EXPECT_EQ(lines(id),
              (std::vector<Line>{{"user", kPaymentQuestion}, {"assistant", kPaymentAnswer}}));
}

// One row for the stream-ending test: a question, and the events expected after the deltas, which
// close the stream.
struct TailCase {
    const char* name;
    std::string question;
    std::vector<SseEvent> tail;  // the events after the deltas
};

class StreamTails : public SupportStreamTest, public ::testing::WithParamInterface<TailCase> {};

// The stream must end with the row's tail events and begin with a delta. The concatenated deltas
// are stored as the last assistant line, and the status stays "ai".
TEST_P(StreamTails, EndWithWhatThePageMustDoNext) {
    const std::string id = new_session();
    say(id, GetParam().question);
    const RunningService service(shop_.store(), shop_.router(), shop_.runtime_ptr(), false,
                                 support_);
    const std::vector<SseEvent> events = parse_events(stream(service, id).body);
    const std::vector<SseEvent>& tail = GetParam().tail;
    ASSERT_GT(events.size(), tail.size());
    // Takes the last tail.size() events; the cast is there because iterator arithmetic uses a
    // signed difference type.
    EXPECT_EQ(std::vector<SseEvent>(events.end() - static_cast<std::ptrdiff_t>(tail.size()),
                                    events.end()),
              tail);
    EXPECT_EQ(events.front().name, "delta");
    EXPECT_EQ(lines(id).back(), (Line{"assistant", delta_text(events)}));
    EXPECT_EQ(status(id), "ai") << "the page asks for the hand-off itself";
}

// A request for a person ends with a handoff event before done. An order question ends with done
// carrying needVerify true.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamTails,
    ::testing::Values(TailCase{"Handoff",
                               "转人工",
                               {{"handoff", nlohmann::json::object()},
                                {"done", {{"needVerify", false}}}}},
                      TailCase{"Verify", "我的订单在哪里", {{"done", {{"needVerify", true}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two threads ask for a reply to the same unanswered question at once. Exactly one gets the
// answer; the other gets a stream with no deltas that still ends in done. Only one assistant
// message is stored.
TEST_F(SupportStreamTest, TwoRepliesRacingForOneQuestionAnswerItOnce) {
    const std::string id = new_session();
    say(id, kPaymentQuestion);
    const RunningService service(shop_.store(), shop_.router(), shop_.runtime_ptr(), false,
                                 support_);
    // The latch of two releases both threads together, so their requests overlap.
    std::latch start(2);
    std::vector<std::string> bodies(2);
    std::vector<std::thread> racers;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Each thread writes only its own element of bodies, so no lock is needed.
        racers.emplace_back([&, i] {
            start.arrive_and_wait();
            bodies[i] = stream(service, id).body;
        });
    }
    for (std::thread& racer : racers) {
        racer.join();
    }
    std::vector<std::string> answers;
    for (const std::string& body : bodies) {
        const std::vector<SseEvent> events = parse_events(body);
        ASSERT_FALSE(events.empty()) << body;
        EXPECT_EQ(events.back(), (SseEvent{"done", {{"needVerify", false}}}));
        answers.push_back(delta_text(events));
    }
    EXPECT_EQ(std::count(answers.begin(), answers.end(), kPaymentAnswer), 1);
    // The request that lost gets no deltas, so delta_text joins nothing into an empty string.
    EXPECT_EQ(std::count(answers.begin(), answers.end(), ""), 1);
    EXPECT_EQ(assistant_messages(id), 1U);
}

// When the last question is already answered, or the chat waits for a person, the stream is only
// done. A closed or unknown session gets 404 with a JSON error. A request without sessionId gets
// 400.
TEST_F(SupportStreamTest, WithNothingToAnswerTheStreamIsJustDone) {
    const RunningService service(shop_.store(), shop_.router(), shop_.runtime_ptr(), false,
                                 support_);
    const std::vector<SseEvent> just_done{{"done", {{"needVerify", false}}}};

    const std::string answered = new_session();
    say(answered, kPaymentQuestion);
    // The first stream answers the question, so the second finds nothing left to answer.
    stream(service, answered);
    EXPECT_EQ(parse_events(stream(service, answered).body), just_done) << "already answered";

    const std::string waiting = new_session();
    say(waiting, kPaymentQuestion);
    // While waiting for a person, the assistant writes no reply, as the count below confirms.
    call("handoff", session_input(waiting));
    EXPECT_EQ(parse_events(stream(service, waiting).body), just_done) << "waiting for a person";
    EXPECT_EQ(assistant_messages(waiting), 0U);

    const std::string closed = new_session();
    say(closed, kPaymentQuestion);
    close_session(closed);
    // A closed session and one that never existed give the client the same answer.
    for (const std::string& id : {closed, std::string("no-such-session")}) {
        const httplib::Result refused =
            service.post("/api/support/reply", {{"sessionId", id}, {"locale", "zh"}});
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 404);
        EXPECT_EQ(nlohmann::json::parse(refused->body), nlohmann::json({{"error", "会话不存在"}}));
    }
    EXPECT_EQ(service.post("/api/support/reply", {{"locale", "zh"}})->status, 400);
}

// However the service learns that the client left (a failed write, or none
// before the stream ended), the reply is stored, once.
TEST_F(SupportStreamTest, AClientThatLeavesAfterTheFirstPieceStillFindsTheReplyOnce) {
    // The gate pauses the stream after its first chunk, while the client is still connected.
    auto gate = std::make_shared<Gate>();
    support_->between_chunks = [gate] { gate->wait(); };
    const std::string id = new_session();
    say(id, kPaymentQuestion);
    {
        const RunningService service(shop_.store(), shop_.router(), shop_.runtime_ptr(), false,
                                     support_);
        httplib::Request req;
        req.method = "POST";
        req.path = "/api/support/reply";
        req.set_header("Content-Type", "application/json");
        req.body = nlohmann::json{{"sessionId", id}}.dump();
        // The receiver rejects the very first chunk, so the client abandons the response after one
        // piece.
        req.content_receiver = [](const char*, std::size_t, std::uint64_t, std::uint64_t) {
            return false;
        };
        EXPECT_FALSE(service.client().send(req)) << "the client gave up";
        // The stream is still paused on the gate, so nothing is stored yet.
        EXPECT_EQ(assistant_messages(id), 0U);
        // Opening the gate lets the paused stream run on until it finds the client gone.
        gate->open();
    }  // the service ends only once every stream has
    EXPECT_EQ(lines(id),
              (std::vector<Line>{{"user", kPaymentQuestion}, {"assistant", kPaymentAnswer}}));
}

// The library lets the response go with success false when a write fails.
TEST_F(SupportStreamTest, AReplyTheClientLeftHalfWayIsStoredOnceWhenLetGo) {
    // ReplyStream is driven directly through a fake DataSink whose second write fails, so next()
    // reports the client gone. Nothing is stored until release(), and calling release() twice
    // stores the reply once.
    const std::string id = new_session();
    // The text is two 40-character runs joined by a space, long enough that a second next() call
    // still writes.
    const shop::AssistantReply reply{std::string(40, 'a') + " " + std::string(40, 'b'), false,
                                     false};
    api::ReplyStream stream(shop_.store(), support_, id, reply);
    int writes = 0;
    httplib::DataSink sink;
    // Only the first write succeeds; every later one reports failure.
    sink.write = [&](const char*, std::size_t) { return ++writes == 1; };
    sink.done = [] {};
    sink.is_writable = [] { return true; };

    EXPECT_TRUE(stream.next(sink));
    EXPECT_FALSE(stream.next(sink)) << "the client is gone";
    EXPECT_EQ(assistant_messages(id), 0U);
    // The second release must not store the reply a second time.
    stream.release();
    stream.release();
    EXPECT_EQ(lines(id), (std::vector<Line>{{"assistant", reply.text}}));
}

// Run to completion, the stream stores the reply before writing the done event, and release()
// afterwards stores nothing more. This reply's first flag is set, and its events end with handoff
// just before done.
TEST_F(SupportStreamTest, AFinishedReplyIsStoredBeforeDoneAndNotAgainWhenLetGo) {
    const std::string id = new_session();
    const shop::AssistantReply reply{"好的，正在为你转接人工客服，请稍候。", true, false};
    api::ReplyStream stream(shop_.store(), support_, id, reply);
    std::string written;
    std::size_t stored_at_done = 0;
    bool finished = false;
    httplib::DataSink sink;
    sink.write = [&](const char* data, std::size_t size) {
        const std::string event(data, size);
        // The count taken when the done event is written proves the reply was stored before done
        // went out.
        if (event.starts_with("event: done")) {
            stored_at_done = assistant_messages(id);
        }
        written += event;
        return true;
    };
    sink.done = [&] { finished = true; };
    sink.is_writable = [] { return true; };

    // next() is called until the sink's done fires, with a cap of 100 calls so a stream that never
    // finishes cannot hang the test.
    for (int guard = 0; !finished && guard < 100; ++guard) {
        ASSERT_TRUE(stream.next(sink));
    }
    stream.release();
    EXPECT_TRUE(finished);
    EXPECT_EQ(stored_at_done, 1U);
    EXPECT_EQ(assistant_messages(id), 1U);
    const std::vector<SseEvent> events = parse_events(written);
    EXPECT_EQ(delta_text(events), reply.text);
    EXPECT_EQ(events.at(events.size() - 2).name, "handoff");
}

}  // namespace
}  // namespace lumora::testing
