// A downloaded reply turned into an installed template: whatever the reply, the scratch files are
// gone afterwards and the installed template is either the old one or a template document.
#include "core/TemplateCleaning.h"
#include "tests/fuzz/FuzzCommon.h"

namespace {
const char kOld[] = "<?xml version=\"1.0\"?>\n<resource><object class=\"wxFrame\" name=\"Form_frame\"/></resource>\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::InitOnce();
    const std::string dir = qfuzz::ScratchDir();
    const std::string downloaded = dir + "/.download-x";
    const std::string target = dir + "/Form.t";
    const std::string reply = qfuzz::Bytes(data, size);
    qfuzz::PutFile(target, kOld);
    qfuzz::PutFile(downloaded, reply);

    // The cleaning alone keeps the length after the cut.
    CleanDownloadedTemplate(downloaded);
    const std::string cleaned = qfuzz::GetFile(downloaded);
    const size_t lt = reply.find('<');
    const size_t cut = lt != std::string::npos && lt > 0 && lt < 8192 ? lt : 0;
    qfuzz::Check(cleaned.size() == reply.size() - cut, "the cleaning changed the length of what it kept");
    qfuzz::Check(qfuzz::CountEntries(dir) == 2, "the cleaning left a file behind");

    qfuzz::PutFile(downloaded, reply);
    const TemplateInstall result = InstallDownloadedTemplate(downloaded, target);
    const std::string installed = qfuzz::GetFile(target);
    if (result == TemplateInstall::Installed)
        qfuzz::Check(IsTemplateDocument(target), "an installed file is not a template");
    else
        qfuzz::Check(installed == kOld, "a refused reply changed the installed template");
    qfuzz::Check(qfuzz::CountEntries(dir) == 1, "the install left a file behind");
    return 0;
}
