#pragma once
// Reopening an instance into a form window, in this order and on the same reader object:
//   FormInstanceReader reader;
//   if (!reader.ReadInfo(&holder->record, path)) stop;   // shows its own message on a parse failure
//   load the template named by record.formName, build the form window (fields registered);
//   reader.ReadData(&holder->record);                     // fills the controls; then show the window
#include "core/FormInstanceFile.h"

#include <wx/string.h>

struct FormInstanceRecord;

class FormInstanceReader {
public:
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
    FormInstanceDocument document;
    bool toldUser = false;
};
