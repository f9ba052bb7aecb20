/*
 * Strokes are drawn into the picture bitmap, never straight onto the screen. OnPaint only copies
 * that bitmap out, so the view and the saved image are the same pixels. Left-down captures the
 * mouse and starts a stroke, motion adds segments from last, and left-up adds the final segment
 * and releases the mouse.
 */
#include "tools/capture/CaptureCanvas.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>

namespace capture {

wxBEGIN_EVENT_TABLE(CaptureCanvas, wxWindow)
    EVT_LEFT_DOWN(CaptureCanvas::OnLeftDown)
    EVT_MOTION(CaptureCanvas::OnMotion)
    EVT_LEFT_UP(CaptureCanvas::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(CaptureCanvas::OnCaptureLost)
    EVT_PAINT(CaptureCanvas::OnPaint)
wxEND_EVENT_TABLE()

CaptureCanvas::CaptureCanvas(wxWindow* parent, wxWindowID id, const wxSize& size, int penWidth)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE),
      picture(size.GetWidth(), size.GetHeight(), 24), penWidth(penWidth) {
    // OnPaint covers every pixel with the bitmap, so no background erase is needed, and the
    // buffered DC then paints without flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetClientSize(size);
    SetMinClientSize(size);
    // Equal minimum and maximum sizes pin the window to the bitmap's size, so mouse positions are
    // bitmap coordinates.
    SetMaxClientSize(size);
    SetCursor(wxCursor(wxCURSOR_PENCIL));
    Clear();
}

void CaptureCanvas::Clear() {
    {
        // The memory DC is scoped so that it lets go of the bitmap before Refresh paints from it.
        wxMemoryDC dc(picture);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    drawn = false;
    Refresh();
}

wxImage CaptureCanvas::GetImage() const { return picture.ConvertToImage(); }

void CaptureCanvas::DrawSegment(const wxPoint& from, const wxPoint& to) {
    {
        wxMemoryDC dc(picture);
        wxPen pen(*wxBLACK, penWidth);
        pen.SetCap(wxCAP_ROUND);
        dc.SetPen(pen);
        dc.SetBrush(*wxBLACK_BRUSH);
        if (from == to)
            dc.DrawCircle(to, std::max(1, penWidth / 2));  // a click leaves a dot
        else
            dc.DrawLine(from, to);
    }
    drawn = true;
    // Repaint only the stroke's box; whole-canvas repaints lag behind a fast hand.
    wxRect box(from, to);
    // For example, a segment from (10,10) to (30,20) with pen 2 gives a 21x11 box at (6,6) after
    // growing by 4 on each side. That box covers the round caps.
    box.Inflate(penWidth + 2);
    RefreshRect(box, false);
}

void CaptureCanvas::EndStroke() {
    stroking = false;
    if (HasCapture())
        ReleaseMouse();
}

void CaptureCanvas::OnLeftDown(wxMouseEvent& event) {
    if (!HasCapture())
        CaptureMouse();  // the stroke goes on when the hand slips over the border
    stroking = true;
    last = event.GetPosition();
    DrawSegment(last, last);
}

void CaptureCanvas::OnMotion(wxMouseEvent& event) {
    // Motion with the button up, or after capture was lost, draws nothing.
    if (!stroking || !event.LeftIsDown())
        return;
    const wxPoint now = event.GetPosition();
    DrawSegment(last, now);
    last = now;
}

void CaptureCanvas::OnLeftUp(wxMouseEvent& event) {
    // A release at the last point adds nothing, so the stroke's end is not drawn twice.
    if (stroking && event.GetPosition() != last)
        DrawSegment(last, event.GetPosition());
    EndStroke();
}

// Capture loss only ends the stroke; ReleaseMouse is not called, since the capture is already
// gone.
void CaptureCanvas::OnCaptureLost(wxMouseCaptureLostEvent&) { stroking = false; }

void CaptureCanvas::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.DrawBitmap(picture, 0, 0);
}

} // namespace capture
