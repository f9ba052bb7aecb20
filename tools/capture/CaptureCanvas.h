/*
 * Declares the canvas shown by the capture window. Callers read the result through GetImage and
 * HasDrawing, and Clear resets both the picture and the drawn flag. The mouse handlers keep
 * stroking and last from one event to the next.
 */
#pragma once
// White drawing area: the left mouse button draws black strokes into an off-screen picture.
#include <wx/bitmap.h>
#include <wx/window.h>

class wxImage;
class wxMouseEvent;
class wxMouseCaptureLostEvent;
class wxPaintEvent;

namespace capture {

class CaptureCanvas : public wxWindow {
public:
    CaptureCanvas(wxWindow* parent, wxWindowID id, const wxSize& size, int penWidth);

    void Clear();
    wxImage GetImage() const;
    bool HasDrawing() const { return drawn; }

private:
    void DrawSegment(const wxPoint& from, const wxPoint& to);
    void EndStroke();

    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnPaint(wxPaintEvent& event);

    // Off-screen copy that painting and GetImage both read; its size is fixed at construction.
    wxBitmap picture;
    int penWidth;
    // True from left-down until left-up or capture loss.
    bool stroking = false;
    // Set by any segment, cleared by Clear.
    bool drawn = false;
    wxPoint last;

    wxDECLARE_EVENT_TABLE();
};

} // namespace capture
