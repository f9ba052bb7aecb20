#pragma once
// Opening form windows, for the forms manager. Each window gets a holder of its own with its own
// copy of the template, so open forms never mix; nothing stays loaded once a window is gone.
//
//   FormIdentity who{formName, config->userName, config->orgCode, config->accountId};
//   wxString why;
//   FormTemplateFrame* form = OpenTemplateForm(this, templatePath, who, config->incompleteDir, &why);
//   if (form) form->Show(); else wxMessageBox(why, "Error", wxOK | wxCENTRE);
//
//   FormTemplateFrame* form = OpenInstanceForm(this, instancePath, config->templatesDir,
//                                              config->incompleteDir, &why);
//   if (form) form->Show(); else if (!why.empty()) wxMessageBox(why, "Error", wxOK | wxCENTRE);
//
// incompleteDir is kept by reference (the configuration object outlives every form window).
#include <wx/string.h>

class wxWindow;
class FormTemplateFrame;

struct FormIdentity {
    wxString formName;
    wxString userName;
    wxString orgCode;
    wxString accountId;
};

// A new form: loads templatePath into a new holder, gives it the identity and the incomplete
// folder and builds the window as a child of parent (not shown). nullptr with the reason in why
// when the template cannot be loaded.
FormTemplateFrame* OpenTemplateForm(wxWindow* parent, const wxString& templatePath,
                                    const FormIdentity& identity, const wxString& incompleteDir,
                                    wxString* why = nullptr);

// A saved instance: reads its identity, loads templatesDir/<formName>.t, builds the window as a
// child of parent, puts the saved values into it and takes the pictures saved with it (not shown).
// A form name with a separator, or of dots alone, is refused. nullptr when anything fails:
// why is empty when the reader has told the user already (a file it cannot parse) and holds the
// reason otherwise.
FormTemplateFrame* OpenInstanceForm(wxWindow* parent, const wxString& instancePath,
                                    const wxString& templatesDir, const wxString& incompleteDir,
                                    wxString* why = nullptr);

// The form window of the program (opened from any forms manager) that is on the instance file at
// instancePath (opened from it or last saved to it), or nullptr. Two windows on one file would each
// replace the other's save.
FormTemplateFrame* FindOpenForm(const wxString& instancePath);
// Shows a form window in front of the others, restored when it was minimised.
void BringToFront(FormTemplateFrame* form);

// The template file of a form name: templatesDir/<formName>.t
wxString TemplatePathForForm(const wxString& templatesDir, const wxString& formName);
