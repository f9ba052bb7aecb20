// The builder's limit on a reply's size: a reply that would pass it is stopped as it comes, and nothing
// of it is stored.
#include "kits/http/HttpBuilder.h"
#include "tests/support/FixtureHttpServer.h"
#include "tests/support/TestSupport.h"

#include <thread>

namespace {

constexpr uint64_t kLimit = 64 * 1024;

class ReplyLimit : public ::testing::Test {
protected:
    void SetUp() override {
        builder.SetMaxReplyBytes(kLimit);
        ASSERT_TRUE(qtest::WriteBytes(Target(), "before"));
    }
    wxString Url() { return wxString::FromUTF8(server.Url("/reply")); }
    wxString Target() { return dir.File("reply"); }

    qtest::TempDir dir;
    qtest::FixtureHttpServer server;
    wxHTTPBuilder builder;
};

// A reply without a length whose end never comes: only the limit can end it.
qtest::Reply Endless(std::shared_ptr<qtest::ReplyGate> gate) {
    qtest::Reply r = qtest::Reply::NoLength("");
    r.generatedBytes = 64 * 1024 * 1024;
    return r.HeldBy(std::move(gate));
}

TEST_F(ReplyLimit, AReplyGrowingPastTheLimitIsStoppedAsItComes) {
    for (bool chunked : {false, true}) {
        auto gate = std::make_shared<qtest::ReplyGate>();
        qtest::Reply reply = Endless(gate);
        if (chunked) {
            reply.head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
            reply.body = "100000\r\n";  // one chunk of a megabyte, of which only part is let go
        }
        server.Push(reply);
        wxHTTPBuilder builder;
        builder.SetMaxReplyBytes(kLimit);
        std::thread release([&] {
            if (gate->WaitHeld())
                gate->ReleaseBody(2 * kLimit);  // the rest stays held: the request must end without it
        });
        EXPECT_FALSE(builder.SaveRequest(Url(), Target())) << chunked;
        release.join();
        const wxHTTPOutcome o = builder.GetOutcome();
        EXPECT_EQ(o.error, wxHTTPError::TooLarge) << chunked << " " << o.Text().utf8_string();
        EXPECT_EQ(o.replyLimit, kLimit);
        EXPECT_EQ(o.Text(), "Reply larger than 65536 bytes");
        EXPECT_LE(static_cast<uint64_t>(builder.received.load()), kLimit);
        EXPECT_EQ(qtest::ReadBytes(Target()), "before") << chunked;
        gate->Open();
    }
}

TEST_F(ReplyLimit, AReplyAnnouncedLargerIsRefusedBeforeItsBody) {
    auto gate = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Big(2ull * 1024 * 1024 * 1024).HeldBy(gate));
    std::thread release([&] {
        if (gate->WaitHeld())
            gate->ReleaseHead();  // no byte of the body goes
    });
    EXPECT_FALSE(builder.SaveRequest(Url(), Target()));
    release.join();
    EXPECT_EQ(builder.GetOutcome().error, wxHTTPError::TooLarge);
    EXPECT_EQ(builder.received.load(), 0);
    EXPECT_EQ(qtest::ReadBytes(Target()), "before");
    gate->Open();
}

TEST_F(ReplyLimit, AReplyUpToTheLimitIsStoredAndAFailedStatusStaysTheReason) {
    server.Push(qtest::Reply::Ok(std::string(kLimit, 'x')));
    EXPECT_TRUE(builder.SaveRequest(Url(), Target()));
    EXPECT_EQ(qtest::ReadBytes(Target()).size(), kLimit);

    server.Push(qtest::Reply::Status(404, std::string(kLimit + 1, 'x')));
    EXPECT_FALSE(builder.SaveRequest(Url(), Target()));
    EXPECT_EQ(builder.GetOutcome().error, wxHTTPError::HttpStatus);
    EXPECT_EQ(builder.GetStatus(), 404);

    wxHTTPBuilder unlimited;
    server.Push(qtest::Reply::Big(4 * kLimit));
    EXPECT_TRUE(unlimited.SaveRequest(Url(), Target()));
    EXPECT_EQ(qtest::ReadBytes(Target()).size(), 4 * kLimit);
}

// A log of the server's answer keeps the head of a long one and reads no further: neither an answer
// announced as 2 GiB nor one without end fills the disk, and its status still decides.
TEST_F(ReplyLimit, KeepingTheHeadStopsReadingAndTheStatusStillDecides) {
    constexpr uint64_t kEndless = UINT64_MAX / 2;
    struct Case {
        const char* what;
        qtest::Reply reply;
        bool succeeded;
        wxHTTPError error;
    };
    qtest::Reply endless = qtest::Reply::NoLength("");
    endless.generatedBytes = kEndless;
    qtest::Reply refusedEndless = endless;
    refusedEndless.head = "HTTP/1.1 500 Internal Server Error\r\n\r\n";
    qtest::Reply announced = qtest::Reply::Big(2ull * 1024 * 1024 * 1024);
    announced.head = "HTTP/1.1 201 Created\r\nContent-Length: 2147483648\r\n\r\n";
    const Case cases[] = {
        {"2 GiB announced", announced, true, wxHTTPError::None},
        {"no end", endless, true, wxHTTPError::None},
        {"no end, refused", refusedEndless, false, wxHTTPError::HttpStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto gate = std::make_shared<qtest::ReplyGate>();
        gate->Open();
        server.Push(c.reply.HeldBy(gate));
        wxHTTPBuilder logged;
        logged.StoreEveryReply(true);
        logged.SetMaxReplyBytes(kLimit, wxHTTPBuilder::OverLimit::KeepHead);
        ASSERT_TRUE(qtest::WriteBytes(Target(), "before"));
        EXPECT_EQ(logged.SaveRequest(Url(), Target()), c.succeeded);
        const wxHTTPOutcome o = logged.GetOutcome();
        EXPECT_EQ(o.error, c.error) << o.Text().utf8_string();
        EXPECT_TRUE(o.replyTruncated);
        EXPECT_FALSE(o.replyComplete);
        EXPECT_TRUE(o.replyStored);
        EXPECT_EQ(o.replyLimit, kLimit);
        EXPECT_EQ(static_cast<uint64_t>(logged.received.load()), kLimit);
        EXPECT_EQ(qtest::ReadBytes(Target()), qtest::GeneratedBytes(kLimit));
        // The link is closed: the server's sending ends far short of what it would send.
        EXPECT_TRUE(gate->WaitEnded());
        EXPECT_LT(gate->Sent(), 512u << 20) << "far short of what it would send (socket buffers aside)";
    }

    // Up to the limit nothing is cut.
    server.Push(qtest::Reply::Status(201, std::string(kLimit, 'x')));
    wxHTTPBuilder logged;
    logged.StoreEveryReply(true);
    logged.SetMaxReplyBytes(kLimit, wxHTTPBuilder::OverLimit::KeepHead);
    EXPECT_TRUE(logged.SaveRequest(Url(), Target()));
    EXPECT_FALSE(logged.GetOutcome().replyTruncated);
    EXPECT_TRUE(logged.GetOutcome().replyComplete);
    EXPECT_EQ(qtest::ReadBytes(Target()), std::string(kLimit, 'x'));
}

} // namespace
