#include "core/Messages.h"

wxString UnparsableFileText(const wxString& parserMessages) {
    return wxString::Format("Couldn't parse the file you chose:\n%s", parserMessages);
}
