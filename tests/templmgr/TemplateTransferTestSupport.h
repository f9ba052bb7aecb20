#pragma once
// Shared set-up of the template manager's transfer tests: the window's configuration pointing at the
// loopback fixture server, a template installed before, and the list and download roads as the user
// takes them.
#include "tests/templmgr/TemplateManagerTestSupport.h"

#include "kits/http/HttpBuilderThread.h"
#include "tests/support/FixtureHttpServer.h"

#include <wx/button.h>

#include <string>

namespace tmtest {

// What stands as "Alpha.t" before a download replaces it, or not.
inline const std::string kInstalled = "<resource><!-- the template installed before --></resource>";

class FixtureServerTest : public TemplateManagerTest {
protected:
    void SetUp() override {
        TemplateManagerTest::SetUp();
        config.serverUrl = wxString::FromUTF8(server.Url("/"));
    }
    void TearDown() override {
        TemplateManagerTest::TearDown();
        EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    }
    // Offers the given names as if a list had been received.
    void Offer(const std::string& list) {
        qtest::WriteBytes(Templates("serverTemplatesList"), list);
        frame->LoadListFile(frame->serverList);
    }
    // Selects the name and presses Download.
    void PressDownload(const wxString& name) {
        SelectOffered(name);
        qtest::Click(frame->downloadButton);
    }

    qtest::FixtureHttpServer server;
};

} // namespace tmtest
