// A downloaded reply turned into an installed template: whatever the reply, the scratch files are gone
// afterwards; the installed template is either the old one or exactly what the cleaning makes of the
// reply, and then a template that passes the check (at opening, but for a picture it names that is not
// in the folder, which the check at download lets come later); and a reply that is not chunk-framed is
// installed exactly when its cleaning passes the check as at download.
#include "core/TemplateCheck.h"
#include "core/TemplateCleaning.h"
#include "tests/fuzz/FuzzCommon.h"
#include "tests/support/TemplateBytes.h"

namespace {
const char kOld[] = "<?xml version=\"1.0\"?>\n<resource><object class=\"wxFrame\" name=\"Form_frame\"/></resource>\n";

// The check of bytes as at download into folder: only the pictures there are read.
TemplateCheck CheckAsDownloaded(const std::string& bytes, const std::string& folder) {
    TemplatePictures pictures;
    pictures.folder = wxString::FromUTF8(folder);
    pictures.missingRefused = false;
    return qtest::CheckTemplateBytes(bytes, nullptr, nullptr, &pictures);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::InitOnce();
    const std::string dir = qfuzz::ScratchDir();
    const std::string downloaded = dir + "/.download-x";
    const std::string target = dir + "/Form.t";
    const std::string reply = qfuzz::Bytes(data, size);
    qfuzz::PutFile(target, kOld);
    qfuzz::PutFile(downloaded, reply);

    bool chunked;
    {
        CleanedReply framing;
        qfuzz::Check(framing.Open(wxString::FromUTF8(downloaded)), "a reply file cannot be opened");
        chunked = framing.Chunked();
    }
    // The cleaning alone: in place, never longer than the reply, nothing left behind.
    qfuzz::Check(CleanDownloadedTemplate(wxString::FromUTF8(downloaded)), "the cleaning failed on a readable file");
    const std::string cleaned = qfuzz::GetFile(downloaded);
    qfuzz::Check(cleaned.size() <= reply.size(), "the cleaning made the reply longer");
    const size_t lt = reply.find('<');
    if (!chunked) {
        const size_t cut = lt != std::string::npos && lt > 0 && lt < 8192 ? lt : 0;
        qfuzz::Check(cleaned.size() == reply.size() - cut, "the cleaning changed the length of what it kept");
    }
    qfuzz::Check(qfuzz::CountEntries(dir) == 2, "the cleaning left a file behind");
    const TemplateCheck expected = CheckAsDownloaded(cleaned, dir);

    qfuzz::PutFile(downloaded, reply);
    TemplateCheck why;
    const TemplateInstall result = InstallDownloadedTemplate(wxString::FromUTF8(downloaded), wxString::FromUTF8(target), &why);
    const std::string installed = qfuzz::GetFile(target);
    if (result == TemplateInstall::Installed) {
        qfuzz::Check(installed == cleaned, "the installed template is not the cleaned reply");
        qfuzz::Check(CheckAsDownloaded(installed, dir).Passed(), "an installed file fails the check");
        const TemplateCheck atOpening = CheckTemplateFile(wxString::FromUTF8(target));
        qfuzz::Check(atOpening.Passed() || atOpening.problem == TemplateProblem::PictureMissing,
                     "an installed file fails the check at opening");
    } else {
        qfuzz::Check(installed == kOld, "a refused reply changed the installed template");
        qfuzz::Check(result != TemplateInstall::NotMoved, "a writable folder refused the install");
    }
    if (!chunked)
        qfuzz::Check((result == TemplateInstall::Installed) == expected.Passed(),
                     "the install and the check of the cleaned reply disagree");
    qfuzz::Check(qfuzz::CountEntries(dir) == 1, "the install left a file behind");
    return 0;
}
