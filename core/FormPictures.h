#pragma once
// The signature and sketch of one open form, kept in a private folder of its own until the form is
// saved. The capture programs always leave their picture under one name in the current folder, so
// a form takes it from there as soon as the program has ended: another form's capture can then
// neither replace nor remove it.
//
//     FormPictures pictures;
//     pictures.TakeFrom(instancePath);                   // a reopened form: its saved pictures
//     if (captured) pictures.Take(PictureKind::SIGNATURE, "tmpsig.gif", &why);
//     ... the instance file written ...
//     pictures.SaveAs(incompleteDir, name, replacing, &why);
// The private folder (quorvan-form-<pid>-XXXXXX in the temporary folder) goes with the object, or
// with the next form of any later run when the program was killed.
#include "core/FormFiles.h"

#include <wx/string.h>

class FormPictures {
public:
    FormPictures() = default;
    ~FormPictures();
    FormPictures(const FormPictures&) = delete;
    FormPictures& operator=(const FormPictures&) = delete;

    // Keeps a copy of the picture file at source as this form's picture of that kind. False, with
    // the reason in why, when it cannot be read or kept; the form's earlier picture then stays.
    bool Take(PictureKind kind, const wxString& source, wxString* why = nullptr);
    // Takes the pictures saved with an instance (InstancePicturePath), those that exist. False,
    // with the reasons in why, when one exists but cannot be taken.
    bool TakeFrom(const wxString& instancePath, wxString* why = nullptr);

    bool Has(PictureKind kind) const { return held[Index(kind)]; }
    // How many pictures were taken so far; tells a new capture from none.
    int Changes() const { return changes; }

    // Writes the pictures held as folder/<name>_sig.gif and folder/<name>_sketch.gif, each replaced
    // whole. With dropOthers, a picture of a kind this form does not have is removed from there (it
    // belonged to a form that the save replaces). False, with the reason in why, when one could not
    // be written or removed.
    bool SaveAs(const wxString& folder, const wxString& name, bool dropOthers, wxString* why = nullptr) const;

    // Removes from temp the private folders of programs that ended without removing them (killed);
    // those of running programs stay. Returns how many went. Done before each new folder is made.
    static int RemoveFoldersOfEndedPrograms(const wxString& temp);

    // Where a picture of this form is kept ("" before the first one was taken).
    wxString HeldPath(PictureKind kind) const;
    // The private folder ("" until a picture was taken).
    const wxString& Folder() const { return folder; }

private:
    static int Index(PictureKind kind) { return kind == PictureKind::SIGNATURE ? 0 : 1; }
    bool MakeFolder(wxString* why);

    wxString folder;
    bool held[2] = {false, false};
    int changes = 0;
};
