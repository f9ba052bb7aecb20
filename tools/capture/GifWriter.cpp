#include "tools/capture/GifWriter.h"

#include "kits/file/AtomicFile.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/quantize.h>

#include <cstring>
#include <string>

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
    const wxString writingFailed = wxString::Format("Writing \"%s\" failed (is the disk full?).", path);
    wxMemoryOutputStream gif;
    if (!paletted.SaveFile(gif, wxBITMAP_TYPE_GIF)) {
        SetError(error, writingFailed);
        return false;
    }
    std::string bytes(static_cast<size_t>(gif.GetLength()), '\0');
    gif.CopyTo(&bytes[0], bytes.size());
    // Replaced in one step: a reader never sees half a picture, and a failed save keeps the old one.
    filekit::AtomicFile out;
    if (out.Open(path) && out.Write(bytes) && out.Commit())
        return true;
    const filekit::FileError& failure = out.Error();
    const wxString reason = wxString::FromUTF8(std::strerror(failure.code));
    if (failure.step == filekit::FileError::CREATE)
        SetError(error, wxString::Format("Cannot write \"%s\": %s", path, reason));
    else if (failure.step == filekit::FileError::REPLACE)
        SetError(error, wxString::Format("Cannot replace \"%s\": %s", path, reason));
    else
        SetError(error, writingFailed);
    return false;
}

} // namespace capture
