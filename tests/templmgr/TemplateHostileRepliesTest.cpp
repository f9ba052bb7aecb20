// The template manager against a hostile or broken forms server (the loopback fixture server): templates
// that would crash or freeze the program are refused with their reason in the status line and never
// installed, replies over their limit are stopped as they come, re-chunked templates install whole, and
// list replies that are no list say so.
#include "tests/templmgr/TemplateTransferTestSupport.h"

#include "core/TemplateCheck.h"
#include "core/TemplateList.h"
#include "tests/support/HostileTemplates.h"

namespace {

using tmtest::kInstalled;

class HostileRepliesTest : public tmtest::FixtureServerTest {
protected:
    // Downloads "Alpha" over an installed one with the reply given; true when the window went idle.
    bool DownloadAlpha(const qtest::Reply& reply) {
        qtest::WriteBytes(Templates("Alpha.t"), kInstalled);
        server.Push(reply);
        if (!frame)
            Open();
        Offer("Alpha");
        PressDownload("Alpha");
        return WaitForIdle();
    }
    void ExpectNothingInstalled(const std::string& what) {
        EXPECT_EQ(qtest::ReadBytes(Templates("Alpha.t")), kInstalled) << what;
        EXPECT_EQ(FolderFiles(), (std::vector<wxString>{"Alpha.t", "serverTemplatesList"})) << what;
        EXPECT_EQ(frame->GetTransferState(), TRANSFER_IDLE) << what;
    }
};

std::string Small(const char* name) {
    return qtest::ReadBytes(qtest::SourceDir() + "/" + qtest::kHostileTemplatesFolder + "/" + name);
}

TEST_F(HostileRepliesTest, TemplatesThatWouldCrashTheProgramAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        std::string reply;
        const char* words;  // in the status line
    } cases[] = {
        {"a control that asks for a class of its own", Small("regress-subclass.t"), "subclass=\"wxBitmap\""},
        {"200,000 nested elements", qtest::DeeplyNestedTemplate(), "deeper than 64 levels"},
        {"20,000 nested panels", qtest::NestedPanelsTemplate(), "deeper than 64 levels"},
        {"two panels that refer to each other", Small("regress-ref-cycle.t"), "in a circle"},
        {"references that repeat past the object limit", Small("regress-ref-fan-out.t"), "more than 4000 objects"},
        {"a document type with entities", Small("regress-doctype-entity.t"), "document type"},
        {"a resource without the form window", "<resource><object class=\"wxPanel\"/></resource>", "Form_frame"},
        // Passed the check once, then crashed or froze the program when the form was opened.
        {"20,000 nested <b> in an HTML text", qtest::GeneratedOpenHostileTemplate("regress-html-nested-bold.t"),
         "\"htmlcode\" longer than"},
        {"15,000 tables left open", qtest::GeneratedOpenHostileTemplate("regress-html-nested-tables.t"),
         "\"htmlcode\" longer than"},
        {"a flex grid sizer of 2147483647 columns", Small("regress-flexgrid-cols.t"), "\"cols\" of a \"wxFlexGridSizer\" above 100"},
        {"a slider of 2147483647 ticks", Small("regress-slider-ticks.t"), "\"max\" of a \"wxSlider\" above 1,000,000"},
        {"an image list of 15000 x 30000", Small("regress-imagelist-size.t"), "\"imagelist/size\" of a \"wxListCtrl\" above 256"},
        {"a colspan of 100,000,000", Small("regress-html-colspan.t"), "<td colspan>"},
        {"a rowspan of 100,000,000", Small("regress-html-rowspan.t"), "<td rowspan>"},
        {"a status bar of 2147483647 fields", Small("regress-statusbar-fields.t"), "\"fields\" of a \"wxStatusBar\" above 16"},
        {"a combo box of 20,000 entries", qtest::GeneratedOpenHostileTemplate("regress-combo-entries.t"),
         "more than 1,000 entries"},
        {"a radio box of 49,900 buttons", qtest::GeneratedOpenHostileTemplate("regress-radio-entries.t"),
         "more than 100 entries"},
        {"a multiline value of 50 KB", qtest::GeneratedOpenHostileTemplate("regress-multiline-value.t"),
         "longer than 16,384 characters"},
        {"a picture list leading up", Small("regress-picture-list-outside.t"), "outside the templates folder (\"../up.png\")"},
    };
    for (const Case& c : cases) {
        for (bool chunked : {false, true}) {
            ASSERT_TRUE(DownloadAlpha(chunked ? qtest::Reply::Chunked({c.reply}) : qtest::Reply::Ok(c.reply)))
                << c.what;
            EXPECT_TRUE(Status().StartsWith("Template refused: it ")) << Status();
            EXPECT_TRUE(Status().Contains(c.words)) << c.what << ": " << Status();
            ExpectNothingInstalled(c.what);
        }
    }
    // A picture of the window with a refusal in its status line.
    qtest::SaveWindowShot(frame, qtest::BinaryDir() + "/templmgr_refused.png");
}

// A picture bomb the server left among the program's own files (the list reply it stored) is refused
// by the template that names it, at download already.
TEST_F(HostileRepliesTest, ATemplateNamingAPictureBombInTheTemplatesFolderIsRefused) {
    qtest::WriteBytes(Templates("Alpha.t"), kInstalled);
    server.Push(qtest::Reply::Ok(Small("regress-picture-bomb.t")));
    Open();
    Offer("Alpha");
    ASSERT_TRUE(qtest::WriteBytes(Templates(qtest::kPictureBombName), qtest::PictureBomb()));
    PressDownload("Alpha");
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Status(), "Template refused: it names the picture \"serverTemplatesList\", larger than 4,096 x 4,096 "
                        "pixels (line 6), the most a form template may have.");
    ExpectNothingInstalled("the bomb");
}

TEST_F(HostileRepliesTest, AReplyLargerThanATemplateMayBeIsStoppedAsItComes) {
    // Announced with its length: refused before its body.
    ASSERT_TRUE(DownloadAlpha(qtest::Reply::Big(50 * 1024 * 1024)));
    EXPECT_EQ(Status(), "Transfer failed. The server's answer is larger than 4 MB, more than this request takes; "
                        "nothing was stored.");
    ExpectNothingInstalled("announced");

    // Without a length, its end never let go: only the limit can end the transfer.
    auto gate = std::make_shared<qtest::ReplyGate>();
    qtest::Reply endless = qtest::Reply::NoLength("<resource>");
    endless.generatedBytes = 2ull * 1024 * 1024 * 1024;
    qtest::WriteBytes(Templates("Alpha.t"), kInstalled);
    server.Push(endless.HeldBy(gate));
    Offer("Alpha");
    PressDownload("Alpha");
    ASSERT_TRUE(qtest::SettleUntil([&] { return gate->Held(); }));
    gate->ReleaseBody(templatelimits::kMaxBytes + 1024 * 1024);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(Status().Contains("larger than 4 MB")) << Status();
    ExpectNothingInstalled("without length");
    EXPECT_LT(gate->Sent(), templatelimits::kMaxBytes + 2 * 1024 * 1024);
    gate->Open();
}

TEST_F(HostileRepliesTest, ATemplateReChunkedOnTheWayInstallsWhole) {
    const std::string doc = qtest::GoodTemplate("Re-chunked");
    // Chunk boundaries inside element names, a one-byte chunk, and chunks of a few kilobytes.
    const std::string big = qtest::PaddedTemplate(40000);
    for (const auto& chunks : {std::vector<std::string>{doc.substr(0, 93), doc.substr(93, 1), doc.substr(94)},
                               [&] {
                                   std::vector<std::string> v;
                                   for (size_t at = 0; at < big.size(); at += 4000)
                                       v.push_back(big.substr(at, 4000));
                                   return v;
                               }()}) {
        std::string whole;
        for (const std::string& c : chunks)
            whole += c;
        ASSERT_TRUE(DownloadAlpha(qtest::Reply::Chunked(chunks)));
        EXPECT_EQ(Status(), "Transfer completed.");
        // The document whole, what follows its last ">" blanked, its length that of the reply's data and
        // the seven bytes of the closing framing.
        const std::string installed = qtest::ReadBytes(Templates("Alpha.t"));
        EXPECT_EQ(installed.size(), whole.size() + 7);
        EXPECT_TRUE(installed.compare(0, whole.size() - 1, whole, 0, whole.size() - 1) == 0);
        EXPECT_EQ(installed.find_first_not_of(' ', whole.rfind('>') + 1), std::string::npos);
        EXPECT_TRUE(CheckTemplateFile(Templates("Alpha.t")).Passed());
        EXPECT_EQ(FolderFiles(), (std::vector<wxString>{"Alpha.t", "serverTemplatesList"}));
    }
}

// ---- the list ----

class HostileListTest : public HostileRepliesTest {
protected:
    bool Refresh(const qtest::Reply& reply) {
        server.Push(reply);
        if (!frame)
            Open();
        qtest::Click(frame->refreshButton);
        return WaitForIdle();
    }
};

TEST_F(HostileListTest, NamesWithControlCharactersOrByteOrderMarksAreNotOffered) {
    ASSERT_TRUE(Refresh(qtest::Reply::Ok("\xEF\xBB\xBF" "Alpha,Line\nBreak,Tab\tbed,\xEF\xBB\xBF" "Marked,Bell\x07,"
                                         "Esc\x1B[31m,Beta\r\n")));
    EXPECT_EQ(Items(frame->serverList), (std::vector<wxString>{"Alpha", "Beta"}));
    EXPECT_EQ(Status(), "Transfer completed.");
}

TEST_F(HostileListTest, AReplyThatIsNoListOrHoldsNoNamesSaysSo) {
    qtest::WriteBytes(Templates("serverTemplatesList"), "Alpha,Beta");
    struct Case {
        const char* what;
        qtest::Reply reply;
        const char* status;
    } cases[] = {
        {"an HTML page", qtest::Reply::Ok("<!DOCTYPE html>\n<html><head><title>Sign in</title></head>"
                                          "<body><a href=\"/login\">Sign in, please</a></body></html>"),
         "Transfer failed: the server's reply is not a list of templates."},
        {"an empty reply", qtest::Reply::Ok(""), "The server offers no templates."},
        {"only names that cannot be offered", qtest::Reply::Ok("../x,a/b, ,"), "The server offers no templates."},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Refresh(c.reply)) << c.what;
        EXPECT_EQ(Status(), c.status) << c.what;
        for (const wxString& name : Items(frame->serverList))
            EXPECT_TRUE(name.empty()) << c.what << ": " << name;
    }
}

TEST_F(HostileListTest, AListLargerThanTheLimitIsStoppedAndTheLastListStays) {
    qtest::WriteBytes(Templates("serverTemplatesList"), "Alpha,Beta");
    ASSERT_TRUE(Refresh(qtest::Reply::Big(250ull * 1024 * 1024)));
    EXPECT_EQ(Status(), "Transfer failed. The server's answer is larger than 1 MB, more than this request takes; "
                        "nothing was stored.");
    EXPECT_EQ(Items(frame->serverList), (std::vector<wxString>{"Alpha", "Beta"}));
    EXPECT_EQ(qtest::ReadBytes(Templates("serverTemplatesList")), "Alpha,Beta");
}

TEST_F(HostileListTest, ThirtyThousandNamesAreAllOfferedInOrder) {
    std::string reply;
    std::vector<wxString> expected;
    for (int i = 0; i < 30000; ++i) {
        const std::string name = "Form " + std::to_string(100000 + (i * 7919) % 30000);
        reply += name + ",";
        expected.push_back(wxString::FromUTF8(name));
    }
    ASSERT_LT(reply.size(), kMaxTemplateListBytes);
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(Refresh(qtest::Reply::Ok(reply)));
    EXPECT_EQ(Status(), "Transfer completed.");
    EXPECT_EQ(Items(frame->serverList), expected);
}

} // namespace
