#pragma once
// Per-user protection of stored secrets: a libsodium secret box under a random key kept in the
// user's configuration folder ($XDG_CONFIG_HOME or ~/.config, folder QuorvanForms, 0700; key file
// "protect.key", 0600).
//
// The protected form is "protected:" followed by the Base64 of nonce, box and tag. Values written
// before the marker existed (the bare Base64 of a box, at least 41 bytes once decoded) are in the
// protected form too. Anything else is a value as typed (a hand-edited file) and is used as it is.
// A value in the protected form that the user's key cannot open is never taken as clear text: the
// caller must tell the user and ask for the secret again.
//
// The key folder and the key file are used only when they are the user's own, as ssh checks its keys:
// the folder owned by the user and not writable by others, the key file a regular file (never a link),
// owned by the user and not open to others at all; otherwise they are neither read nor written
// (KeyProblem::Unsafe, with what is wrong in words). A new key goes to a new file made exclusively.
#include <wx/string.h>

namespace protect {

// What keeps the user's key from being used.
enum class KeyProblem {
    None,
    NoFolder,    // no configuration folder for this user (neither XDG_CONFIG_HOME nor HOME)
    Missing,     // there is no key file
    Damaged,     // the key file is not a key (wrong size)
    Unreadable,  // the key file cannot be read
    NotMade,     // a new key file could not be written
    Unsafe       // the key folder or file is not the user's own private one (see the trouble text)
};

enum class Status {
    Clear,       // not in the protected form: the value as it stands
    Opened,      // opened with the user's key
    NoKey,       // in the protected form, but the user has no key (lost)
    DamagedKey,  // in the protected form, but the key file is damaged or cannot be read
    WrongKey,    // in the protected form, but the user's key does not open it (another key, or a damaged value)
    UnsafeKey    // in the protected form, but the key folder or file is not the user's own private one
};

struct Unprotected {
    Status status = Status::Clear;
    wxString text;  // the clear text when Usable(), else empty
    wxString keyTrouble;  // UnsafeKey: what is wrong, naming the folder or file ("the key file ... is not a regular file")
    bool Usable() const { return status == Status::Clear || status == Status::Opened; }
};

// The clear text protected for the current user ("" stays ""). A missing key is made; any other key
// problem returns "" with the problem set (and for Unsafe what is wrong in trouble): the caller must
// then not store the secret.
wxString ProtectText(const wxString& clear, KeyProblem* problem = nullptr, wxString* trouble = nullptr);

// The clear text of a stored value, or why it cannot be had. Never makes a key.
Unprotected Unprotect(const wxString& stored);

// The value is in the protected form (whether or not it opens).
bool InProtectedForm(const wxString& stored);

// The value is in the protected form and opens with the user's key.
bool IsProtected(const wxString& stored);

// The folder that holds the key (tests point it elsewhere through XDG_CONFIG_HOME), and the key file.
wxString KeyFolder();
wxString KeyFile();

} // namespace protect
