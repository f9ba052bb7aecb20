#pragma once
// What the look tests share: an application folder with the program's own pictures, a configured or a
// fresh one, and clicks and menu commands as the toolkit sends them.
#include "tests/look/LookKit.h"

#include <string>

class wxWindow;

namespace look {

// An application folder with the pictures of resources/ (as the install step lays them out) and a
// key folder of its own for stored passwords.
class AppFolder {
public:
    AppFolder();
    const wxString& Path() const { return folder.Path(); }
    // "forms_cfg.ini" holding these settings (raw XML elements).
    void Configure(const std::string& settings = "<userName>ann</userName>\r\n<orgCode>ORG1</orgCode>\r\n"
                                                 "<accountId>1001</accountId>\r\n");

private:
    qtest::TempDir keys;
    qtest::TempDir folder;
};

using qtest::Click;
using qtest::Menu;

// The first shown top-level window of type T other than `except`, or null.
template <class T>
T* FindShown(wxWindow* except = nullptr) {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && t != except && t->IsShown() && !t->IsBeingDeleted())
            return t;
    return nullptr;
}

} // namespace look
