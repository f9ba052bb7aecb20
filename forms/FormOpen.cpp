#include "forms/FormOpen.h"

#include "core/Paths.h"
#include "forms/FormInstanceHandler.h"
#include "forms/FormInstanceReader.h"
#include "forms/FormTemplateFrame.h"

#include <memory>

namespace {

FormTemplateFrame* Build(wxWindow* parent, std::unique_ptr<FormInstanceHandler> holder, wxString* why) {
    const wxString path = holder->TemplatePath();
    auto* frame = new FormTemplateFrame(parent, holder.release());
    if (frame->IsBuilt())
        return frame;
    if (why)
        *why = wxString::Format("The form window of the template \"%s\" could not be built.", path);
    frame->Destroy();
    return nullptr;
}

} // namespace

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
    if (why)
        why->clear();
    auto holder = std::make_unique<FormInstanceHandler>(wxXRC_USE_LOCALE);
    holder->SetBasePath(&incompleteDir);
    FormInstanceReader reader;
    if (!reader.ReadInfo(&holder->record, instancePath)) {
        if (why && !reader.ToldUser())
            *why = wxString::Format("The file \"%s\" is not a form instance.", instancePath);
        return nullptr;
    }
    if (!holder->LoadTemplate(TemplatePathForForm(templatesDir, holder->record.formName), why))
        return nullptr;
    FormTemplateFrame* frame = Build(parent, std::move(holder), why);
    if (frame)
        reader.ReadData(&frame->Handler()->record);
    return frame;
}
