#pragma once
// Per-user protection of stored secrets: a libsodium secret box under a random key kept in the
// user's configuration folder ($XDG_CONFIG_HOME or ~/.config, folder QuorvanForms, 0700; key file 0600).
#include <wx/string.h>

namespace protect {

// The clear text protected for the current user, as Base64 ("" stays "").
// Returns "" and sets ok false only when no key can be had (the caller must then not store the secret).
wxString ProtectText(const wxString& clear, bool* ok = nullptr);

// The clear text of a protected value; a value that is not Base64 or does not open with the
// user's key is taken as the clear text itself.
wxString UnprotectText(const wxString& stored);

// True when stored opens with the user's key (used to tell a protected value from a clear one).
bool IsProtected(const wxString& stored);

// Folder that holds the key (for tests that point it elsewhere through XDG_CONFIG_HOME).
wxString KeyFolder();

} // namespace protect
