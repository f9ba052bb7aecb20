#pragma once
// What tells the signature program from the sketch program: window, canvas, pen and output file.
#include <wx/gdicmn.h>
#include <wx/string.h>

namespace capture {

struct CaptureKind {
    wxString title;     // window title
    wxString hint;      // line above the canvas
    wxSize canvasSize;  // drawing area in pixels; also the size of the saved picture
    int penWidth;
    wxString fileName;  // written into the current folder by Save
};

CaptureKind SignatureKind();
CaptureKind SketchKind();

} // namespace capture
