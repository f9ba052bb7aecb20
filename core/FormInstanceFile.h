#pragma once
// The instance file (".i"): the writer produces its exact bytes, the reader puts its identity
// into a record and its values back into the registered controls.
#include <wx/string.h>
#include <memory>
#include <string>

struct FormInstanceRecord;
namespace xmlkit { class XmlDocument; }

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
// False, with the reason in why, when the file cannot be read or the copy cannot be written.
bool CopyFileWhole(const wxString& from, const wxString& target, wxString* why = nullptr);

// Reopening an instance, in this order and on the same reader object:
//   FormInstanceReader reader;
//   if (!reader.ReadInfo(&holder->record, path)) stop;   // shows its own message on a parse failure
//   load the template named by record.formName, build the form window (fields registered);
//   reader.ReadData(&holder->record);                     // fills the controls; then show the window
class FormInstanceReader {
public:
    FormInstanceReader();
    ~FormInstanceReader();
    FormInstanceReader(const FormInstanceReader&) = delete;
    FormInstanceReader& operator=(const FormInstanceReader&) = delete;

    // Loads the file (libxml2 in recovery mode) and copies the identity elements of
    // "instanceInfo" into the record. A file that cannot be read or parsed shows
    // "Couldn't parse the file you chose:\n<reason>" and gives false; no "instanceInfo", or none of
    // its known elements, gives false without a message.
    bool ReadInfo(FormInstanceRecord* record, const wxString& path);
    // Puts the values of the document the last ReadInfo loaded into the record's controls,
    // matching pages by number and fields by position and the tag of their kind. Always true.
    bool ReadData(FormInstanceRecord* record);
    // True when the last ReadInfo failed and has already told the user why.
    bool ToldUser() const { return toldUser; }

private:
    std::unique_ptr<xmlkit::XmlDocument> doc;
    bool toldUser = false;
};
