#pragma once
// The application object: start-up order and the search for the application folder.
#include <wx/app.h>

class AppFrame;

class QuorvanFormsApp : public wxApp {
public:
    ~QuorvanFormsApp() override = default;
    bool OnInit() override;
    int OnExit() override;

    AppFrame* frame = nullptr;  // owned by the toolkit
};
