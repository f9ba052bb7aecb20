#include "tests/look/LookFixture.h"

#include <wx/dir.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/window.h>

#include <cstdlib>

namespace look {

// Gives the tests their own key folder and an application folder holding copies of the program's
// pictures.
AppFolder::AppFolder() {
    setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1);
    const wxString resources = qtest::SourceDir() + "/resources";
    EXPECT_TRUE(wxDir::Exists(resources)) << "the program's pictures in " << resources.utf8_string();
    if (!wxDir::Exists(resources))
        return;
    wxDir dir(resources);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        if (!name.EndsWith(".py"))
            wxCopyFile(resources + "/" + name, folder.Path() + "/" + name);
}

void AppFolder::Configure(const std::string& settings) { qtest::WriteAppConfig(folder.Path(), settings); }

} // namespace look
