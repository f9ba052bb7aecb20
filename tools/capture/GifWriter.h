#pragma once
// Writes a picture as a GIF file, all or nothing.
#include <wx/string.h>

class wxImage;

namespace capture {

// Reduces the picture to a palette and writes it to `path` through a temporary file beside it, so
// that a failed save leaves any earlier file untouched. On failure `error` (if given) says why.
bool WriteGif(const wxImage& image, const wxString& path, wxString* error = nullptr);

} // namespace capture
