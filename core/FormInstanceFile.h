#pragma once
// The instance file (".i"): the writer produces its exact bytes; the document reads one back.
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct FormFieldRecord;
struct FormInstanceRecord;
namespace xmlkit { class XmlDocument; }

// How the names of a kind of field (FIELD_TEXT...) begin ("textedit", "select", ...): reading a saved
// value back gives it to the next field of the page whose kind's tag begins the element's name. Null
// for a kind that is not saved.
const char* FieldKindTag(int kind);

class FormInstanceWriter {
public:
    // The file's bytes for this record, with date as "collectDate". Sets each check box field's
    // value to "1" or "0" from its state, as the file stores it.
    static std::string Compose(FormInstanceRecord* record, const wxString& date);
    // Writes basePath + ".i" with today's local date, replacing an old file atomically.
    // False, with the reason in why, when it cannot be written.
    bool Write(FormInstanceRecord* record, const wxString& basePath, wxString* why = nullptr);
};

// Copies a file (a picture, an instance) to target, replacing an old target whole or not at all.
// False, with the reason in why, when the file cannot be read (a symbolic link is not followed) or
// the copy cannot be written.
bool CopyFileWhole(const wxString& from, const wxString& target, wxString* why = nullptr);

// The largest instance file that is read: 6 pages of 24 fields take a few kilobytes, so a file this
// large is no form of ours and is refused before it is read.
constexpr uint64_t kMaxInstanceBytes = 16 * 1024 * 1024;

// What a file chosen to be sent as a form instance is. Only a regular file named "<name>.i" that
// reads as an instance (an XML document whose "instanceInfo" holds the form's details, as the forms
// manager needs to reopen it) is one; a picture, a template or anything else is not.
enum class InstanceFileCheck {
    Instance,
    Missing,        // no file of that name
    NotAFile,       // a folder, pipe or device
    NotNamedI,      // its name does not end in ".i"
    TooLarge,       // larger than kMaxInstanceBytes
    Unreadable,     // it cannot be read (detail: why)
    NotAnInstance   // it is no XML document, or holds no form's details
};
InstanceFileCheck CheckInstanceFile(const wxString& path, wxString* detail = nullptr);

// One instance file read back: its identity, and its saved values for the fields of a form.
class FormInstanceDocument {
public:
    FormInstanceDocument();
    ~FormInstanceDocument();
    FormInstanceDocument(const FormInstanceDocument&) = delete;
    FormInstanceDocument& operator=(const FormInstanceDocument&) = delete;

    // Loads the file (libxml2 in recovery mode). False, with the reason in why, when it cannot be
    // read, is larger than kMaxInstanceBytes (why names it) or gives no document; nothing stays
    // loaded then.
    bool Load(const wxString& path, wxString* why = nullptr);
    // The same for the bytes of a file read already.
    bool Parse(const std::string& bytes, wxString* why = nullptr);
    // Copies the identity elements of "instanceInfo" into the record. False when there is no
    // "instanceInfo", or none of its known elements.
    bool ReadIdentity(FormInstanceRecord* record) const;
    // Hands every saved value to restore with the registered field it belongs to, matching pages by
    // number and fields by position and the tag of their kind.
    void ForEachSavedValue(FormInstanceRecord* record,
                           const std::function<void(FormFieldRecord& field, const wxString& text)>& restore) const;

private:
    std::unique_ptr<xmlkit::XmlDocument> doc;
};
