#include "core/FormPictures.h"

#include "core/FormInstanceFile.h"
#include "core/Paths.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

const PictureKind kKinds[] = {PictureKind::SIGNATURE, PictureKind::SKETCH};

wxString KindWord(PictureKind kind) { return kind == PictureKind::SIGNATURE ? "signature" : "sketch"; }

} // namespace

FormPictures::~FormPictures() {
    if (folder.empty())
        return;
    for (PictureKind kind : kKinds)
        ::unlink(Utf8(HeldPath(kind)).c_str());
    ::rmdir(Utf8(folder).c_str());
}

wxString FormPictures::HeldPath(PictureKind kind) const {
    return folder.empty() ? wxString() : JoinPath(folder, KindWord(kind) + ".gif");
}

bool FormPictures::MakeFolder(wxString* why) {
    if (!folder.empty())
        return true;
    // Readable by this user alone: a signature is personal.
    std::string name = Utf8(JoinPath(wxFileName::GetTempDir(), "quorvan-form-XXXXXX"));
    if (!::mkdtemp(name.data())) {
        if (why)
            *why = "cannot make a private folder for the form's pictures: " + wxString::FromUTF8(std::strerror(errno));
        return false;
    }
    folder = wxString::FromUTF8(name);
    return true;
}

bool FormPictures::Take(PictureKind kind, const wxString& source, wxString* why) {
    wxString reason;
    if (!MakeFolder(&reason) || !CopyFileWhole(source, HeldPath(kind), &reason)) {
        if (why)
            *why = reason;
        return false;
    }
    held[Index(kind)] = true;
    ++changes;
    return true;
}

bool FormPictures::TakeFrom(const wxString& instancePath, wxString* why) {
    bool all = true;
    for (PictureKind kind : kKinds) {
        const wxString picture = InstancePicturePath(instancePath, kind);
        if (!IsRegularFile(picture))
            continue;
        wxString reason;
        if (!Take(kind, picture, &reason)) {
            all = false;
            if (why)
                *why += (why->empty() ? "" : "\n") + picture + ": " + reason;
        }
    }
    return all;
}

bool FormPictures::SaveAs(const wxString& target, const wxString& name, bool dropOthers, wxString* why) const {
    for (PictureKind kind : kKinds) {
        const wxString saved = SavedPicturePath(target, name, kind);
        wxString reason;
        if (Has(kind)) {
            if (CopyFileWhole(HeldPath(kind), saved, &reason))
                continue;
        } else if (!dropOthers || !wxFileName::Exists(saved) || ::unlink(Utf8(saved).c_str()) == 0) {
            continue;
        } else {
            reason = wxString::FromUTF8(std::strerror(errno));
        }
        if (why)
            *why = saved + ": " + reason;
        return false;
    }
    return true;
}
