#pragma once
// The HTTP console's request fields: the seven field types, the rows of its field list and how
// the rows become the fields of a request.
#include <wx/string.h>
#include <wx/arrstr.h>
#include <vector>

#include "kits/http/HttpBuilder.h"

class wxListCtrl;

// Type numbers as the request builder knows them.
enum RequestFieldType {
    FIELD_DEFAULT = 0,        // refused by the builder: adds nothing
    FIELD_GET = 1,            // query parameter
    FIELD_POST = 2,           // form field of the body
    FIELD_FILE = 3,           // file part of a multipart body (value: local path)
    FIELD_MULTIPARTDATA = 4,  // raw part of a multipart body, headers included
    FIELD_COOKIE = 5,         // "Cookie" pair, value URL-encoded
    FIELD_COOKIERAW = 6       // "Cookie" pair, value as is
};

// One row of the field list: the cells as the list shows them.
struct FieldRow {
    wxString name;
    wxString value;
    wxString type;  // the type name in the "Type" column
};

// "Default", "GET", "POST", "FILE", "MULTIPARTDATA", "COOKIE", "COOKIERAW", in this order.
const wxArrayString& FieldTypeNames();

// Exact, case-sensitive; any unknown text gives FIELD_DEFAULT.
int FieldTypeNumber(const wxString& typeName);

// Puts the list's three columns in place.
void SetupFieldColumns(wxListCtrl* list);

// New rows go to the top, so the list stands newest first.
void InsertFieldRow(wxListCtrl* list, const FieldRow& row);

// The rows from the top down, each cell whole (no length limit).
std::vector<FieldRow> ReadFieldRows(const wxListCtrl* list);

// The fields the rows give to a builder's SetValue, top row first (so newest first); the
// builder's replace-or-append rule then decides what the request carries.
std::vector<wxHTTPBuilder::Field> RowsToFields(const std::vector<FieldRow>& rows);
