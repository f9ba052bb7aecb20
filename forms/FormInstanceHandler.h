#pragma once
// The field table holder of one open form. It is an XRC resource object of its own: the form's
// template is loaded into it (never into the toolkit's global resource), the form window is built
// from it, and everything loaded goes away with the holder, so two open forms never see each
// other's frames or fields.
//
// Usage (the helpers in FormOpen.h do all of this for the forms manager):
//   auto holder = std::make_unique<FormInstanceHandler>();
//   holder->SetFormName(...); SetUserName / SetOrgCode / SetAccountId   (new form), or
//   FormInstanceReader::ReadInfo(&holder->record, path)                  (reopened instance)
//   holder->SetBasePath(&config->incompleteDir);   // kept as a pointer: must outlive the holder
//   if (!holder->LoadTemplate(templatePath, &why)) -> tell the user, delete the holder
//   new FormTemplateFrame(parent, holder.release())  // the window owns the holder from here on
#include "core/FormRecords.h"

#include <wx/xrc/xmlres.h>

#include <string>
#include <vector>

class wxXmlNode;
class wxWindow;

class FormInstanceHandler : public wxXmlResource {
public:
    explicit FormInstanceHandler(int flags = wxXRC_USE_LOCALE, const wxString& domain = wxString());
    ~FormInstanceHandler() override;

    // The classes a form may hold (core/TemplateRules.h) that no builder of the toolkit is given for:
    // none, unless the two lists went apart.
    static std::vector<std::string> ClassesWithoutBuilder();

    // Loads a template file into this holder's own resource (one per holder). False, with the
    // reason in why, when the file is missing or unreadable, is not an XRC resource, or has no
    // top-level "wxFrame" object named "Form_frame", or the holder holds a template already;
    // nothing is loaded then.
    bool LoadTemplate(const wxString& path, wxString* why = nullptr);
    bool HasTemplate() const { return !templatePath.empty(); }
    const wxString& TemplatePath() const { return templatePath; }

    void ResetCursor();
    void SetFrame(wxWindow* window) { frame = window; }
    // The folder in which instances and picture copies are saved (the configuration's incomplete
    // folder); the pointer is kept, not the text.
    void SetBasePath(const wxString* folder) { basePath = folder; }
    const wxString* BasePath() const { return basePath; }

    void SetFormName(const wxString& s) { record.formName = s; }
    void SetInstanceName(const wxString& s) { record.instanceName = s; }
    void SetOrgCode(const wxString& s) { record.orgCode = s; }
    void SetAccountId(const wxString& s) { record.accountId = s; }
    void SetUserName(const wxString& s) { record.userName = s; }

    // Registers the controls that stand at the template's fixed nesting under "Form_notebook",
    // looked up in this holder's resource and found in the frame by their XRC ids. Run once,
    // after SetFrame. 1 when the notebook was found, 0 when not.
    int BuildFieldTable();

    // Reads every field from its control, checks the required ones and writes
    // <base path>/<name>.i. False, after telling the user, when a required field is empty or the
    // file could not be written (the old file, if any, is left whole).
    bool SaveInstance(const wxString& name);

    // What every registered field holds now, in page and field order (a check box as "1" or "0"),
    // read without changing anything; tells whether a form has been changed since a moment.
    std::vector<wxString> CurrentEntries() const;

    // Empties the text fields and unticks the check boxes of one page; other kinds keep their state.
    int ClearPage(int page);

    FormInstanceRecord record;

private:
    void AddField(int kind, wxXmlNode* object);
    void WalkLevel(wxXmlNode* parent, int level);

    int curField;
    int curPage;
    wxWindow* frame = nullptr;
    const wxString* basePath = nullptr;
    wxString templatePath;  // the file loaded into this resource, empty when none
};
