/*
 * Builds form windows, each on a holder of its own. A new form gets its identity from the caller.
 * A reopened instance gets its identity from its file, has its form name checked and loads the
 * template that name gives. Both then go through Build, which hands the holder to a
 * FormTemplateFrame and destroys a frame that could not be built. A reopened form then has its
 * controls filled and its pictures taken, and is marked unchanged. FindOpenForm scans the
 * top-level windows for one already on a given file.
 */
#include "forms/FormOpen.h"

#include "core/FormFiles.h"
#include "core/Paths.h"
#include "forms/FormInstanceHandler.h"
#include "forms/FormInstanceReader.h"
#include "forms/FormTemplateFrame.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <memory>

namespace {

FormTemplateFrame* Build(wxWindow* parent, std::unique_ptr<FormInstanceHandler> holder, wxString* why) {
    // Copied before release, since the holder is empty once the frame owns it.
    const wxString path = holder->TemplatePath();
    auto* frame = new FormTemplateFrame(parent, holder.release());
    if (frame->IsBuilt())
        return frame;
    if (why)
        *why = wxString::Format("The form window of the template \"%s\" could not be built.", path);
    // The unbuilt frame owns the holder, so destroying it frees the loaded template too.
    frame->Destroy();
    return nullptr;
}

} // namespace

FormTemplateFrame* FindOpenForm(const wxString& instancePath) {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* form = dynamic_cast<FormTemplateFrame*>(window);
        // Windows being deleted or queued for destruction are skipped, so a form that was just
        // closed is not reported as open.
        if (form && !form->IsBeingDeleted() && !wxTheApp->IsScheduledForDestruction(form) && form->IsOn(instancePath))
            return form;
    }
    return nullptr;
}

void BringToFront(FormTemplateFrame* form) {
    // A minimised window is restored first; raising it alone would not bring it into view.
    if (form->IsIconized())
        form->Iconize(false);
    form->Show();
    form->Raise();
}

wxString TemplatePathForForm(const wxString& templatesDir, const wxString& formName) {
    return JoinPath(templatesDir, formName + ".t");
}

FormTemplateFrame* OpenTemplateForm(wxWindow* parent, const wxString& templatePath, const FormIdentity& identity,
                                    const wxString& incompleteDir, wxString* why) {
    auto holder = std::make_unique<FormInstanceHandler>(wxXRC_USE_LOCALE);
    holder->SetFormName(identity.formName);
    holder->SetUserName(identity.userName);
    holder->SetOrgCode(identity.orgCode);
    holder->SetAccountId(identity.accountId);
    holder->SetBasePath(&incompleteDir);
    if (!holder->LoadTemplate(templatePath, why))
        return nullptr;
    return Build(parent, std::move(holder), why);
}

FormTemplateFrame* OpenInstanceForm(wxWindow* parent, const wxString& instancePath, const wxString& templatesDir,
                                    const wxString& incompleteDir, wxString* why) {
    // Cleared so that an empty why after a failure means the reader has told the user.
    if (why)
        why->clear();
    auto holder = std::make_unique<FormInstanceHandler>(wxXRC_USE_LOCALE);
    holder->SetBasePath(&incompleteDir);
    // Taken before reading: a save by someone else from here on shows as a change at Done.
    const FileStamp stamp = StampOf(instancePath);
    FormInstanceReader reader;
    if (!reader.ReadInfo(&holder->record, instancePath)) {
        if (why && !reader.ToldUser())
            *why = wxString::Format("The file \"%s\" is not a form instance.", instancePath);
        return nullptr;
    }
    const wxString& formName = holder->record.formName;
    if (!IsSafeFormName(formName)) {
        // "../x" would reach a template outside the templates folder.
        if (why)
            *why = wxString::Format("The file \"%s\" names the form \"%s\", which cannot be the name of a "
                                    "template. It is not opened.",
                                    instancePath, formName);
        return nullptr;
    }
    if (!holder->LoadTemplate(TemplatePathForForm(templatesDir, formName), why))
        return nullptr;
    FormTemplateFrame* frame = Build(parent, std::move(holder), why);
    if (!frame)
        return nullptr;
    // The values can only go in now, because the frame's constructor registers the fields. The
    // record is reached through the frame because the local holder was released.
    reader.ReadData(&frame->Handler()->record);
    wxString pictureTrouble;
    if (!frame->SetOpenedInstance(instancePath, stamp, &pictureTrouble))
        wxMessageBox("A picture of this form could not be read; the form opens without it:\n" + pictureTrouble,
                     "Message", wxOK | wxCENTRE);
    // Taken after the values and pictures are in, so only the user's later edits count as unsaved.
    frame->MarkUnchanged();
    return frame;
}
