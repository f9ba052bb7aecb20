// A transfer in a process of its own, for the tests that kill one midway: "download URL FOLDER" runs
// the template manager's download into its temporary file in FOLDER; "upload URL INCOMPLETE SUBMITTED
// LOG" sends INCOMPLETE/Job.i as Submit does, frozen beside SUBMITTED. It then waits to be killed.
#include "core/ManagerRules.h"
#include "kits/file/AtomicFile.h"
#include "kits/http/HttpBuilder.h"

#include <wx/init.h>

#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    wxInitializer init;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "download" && argc == 4) {
        wxHTTPBuilder download;
        download.SaveRequest(argv[2], filekit::CreateTempFile(wxString::FromUTF8(argv[3]), "download"));
    } else if (mode == "upload" && argc == 6) {
        const wxString incomplete = wxString::FromUTF8(argv[3]), submitted = wxString::FromUTF8(argv[4]);
        FormSubmission form;
        form.Prepare(incomplete + "/Job.i", "Job.i", incomplete, submitted);
        wxHTTPBuilder upload;
        for (const UploadPart& part : form.Parts("uploaded")) {
            upload.SetValue(part.field, part.path, wxHTTPBuilder::wxHTTP_TYPE_FILE);
            upload.SetFileSource(part.field, part.source);
        }
        upload.StoreEveryReply(true);
        upload.SaveRequest(argv[2], wxString::FromUTF8(argv[5]));
    } else {
        return 2;
    }
    pause();   // only the kill ends it
    return 0;
}
