#include "tools/capture/GifWriter.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/quantize.h>
#include <wx/wfstream.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace capture {

namespace {

void SetError(wxString* error, const wxString& text) {
    if (error)
        *error = text;
}

} // namespace

bool WriteGif(const wxImage& image, const wxString& path, wxString* error) {
    if (!image.IsOk()) {
        SetError(error, "There is no picture to save.");
        return false;
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);

    wxImage paletted;
    if (!wxQuantize::Quantize(image, paletted, 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE)) {
        SetError(error, "The picture could not be reduced to GIF colours.");
        return false;
    }

    // The toolkit would show its own error boxes; this caller tells the user itself.
    wxLogNull quiet;
    const wxString partial = path + ".part";
    bool written = false;
    {
        wxFileOutputStream out(partial);
        if (!out.IsOk()) {
            SetError(error, wxString::Format("Cannot write \"%s\": %s", partial, wxString(std::strerror(errno))));
            return false;
        }
        written = paletted.SaveFile(out, wxBITMAP_TYPE_GIF) && out.GetLastError() == wxSTREAM_NO_ERROR;
        written = out.Close() && written;
    }
    if (!written) {
        wxRemoveFile(partial);
        SetError(error, wxString::Format("Writing \"%s\" failed (is the disk full?).", partial));
        return false;
    }
    // rename() replaces the old picture in one step; a reader never sees half a file.
    if (std::rename(partial.fn_str(), path.fn_str()) != 0) {
        const int code = errno;
        wxRemoveFile(partial);
        SetError(error, wxString::Format("Cannot replace \"%s\": %s", path, wxString(std::strerror(code))));
        return false;
    }
    return true;
}

} // namespace capture
