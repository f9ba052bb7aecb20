/*
 * Writes a 48 x 36 BMP filled with one light colour under each of the six picture names into the
 * given folder.
 */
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

} // namespace shelltest
