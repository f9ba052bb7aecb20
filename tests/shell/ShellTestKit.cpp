#include "tests/shell/ShellTestKit.h"

#include <wx/image.h>
#include <wx/menu.h>

namespace shelltest {

const char* const kPictureFiles[6] = {"configureApp.bmp",       "startNew.bmp", "checkForApplUpdates.bmp",
                                      "downloadTemplates.bmp", "upload.bmp",   "manageForms.bmp"};

void WritePictures(const wxString& folder) {
    for (const char* name : kPictureFiles) {
        wxImage picture(48, 36);
        picture.SetRGB(wxRect(0, 0, 48, 36), 200, 220, 255);
        picture.SaveFile(folder + "/" + name, wxBITMAP_TYPE_BMP);
    }
}

void WriteConfig(const wxString& folder, const std::string& settings) {
    qtest::WriteBytes(folder + "/forms_cfg.ini",
                      "<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n<ApplConfig>\r\n<appSettings>\r\n" + settings +
                          "</appSettings>\r\n</ApplConfig>\r\n");
}

bool Click(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    return button->GetEventHandler()->ProcessEvent(event);
}

bool Menu(wxWindow* frame, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    return frame->GetEventHandler()->ProcessEvent(event);
}

} // namespace shelltest
