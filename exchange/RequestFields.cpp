/*
 * Maps the field-type names to the request builder's type numbers and carries rows from a
 * three-column list control into builder fields. SetupFieldColumns must run before rows go in,
 * since InsertFieldRow writes cells 1 and 2. ReadFieldRows then RowsToFields turn the list into
 * fields.
 */
#include "exchange/RequestFields.h"

#include <wx/listctrl.h>

const wxArrayString& FieldTypeNames() {
    // Built once, on the first call, and shared by every later caller.
    static const wxArrayString names = [] {
        wxArrayString a;
        for (const char* n : {"Default", "GET", "POST", "FILE", "MULTIPARTDATA", "COOKIE", "COOKIERAW"})
            a.Add(n);
        return a;
    }();
    return names;
}

int FieldTypeNumber(const wxString& typeName) {
    const wxArrayString& names = FieldTypeNames();
    // Starts past "Default", which still maps to FIELD_DEFAULT by the fallback. Example: "POST"
    // matches at index 2 and gives 2; "post" gives FIELD_DEFAULT.
    for (size_t i = 1; i < names.size(); ++i)
        if (typeName == names[i])
            return static_cast<int>(i);
    return FIELD_DEFAULT;
}

void SetupFieldColumns(wxListCtrl* list) {
    list->InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 120);
    list->InsertColumn(1, "Value", wxLIST_FORMAT_LEFT, 200);
    list->InsertColumn(2, "Type", wxLIST_FORMAT_LEFT, 45);
}

void InsertFieldRow(wxListCtrl* list, const FieldRow& row) {
    // The returned index addresses the new row, which the value and type cells then fill.
    long item = list->InsertItem(0, row.name);
    list->SetItem(item, 1, row.value);
    list->SetItem(item, 2, row.type);
}

std::vector<FieldRow> ReadFieldRows(const wxListCtrl* list) {
    std::vector<FieldRow> rows;
    const int count = list->GetItemCount();
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.push_back({list->GetItemText(i, 0), list->GetItemText(i, 1), list->GetItemText(i, 2)});
    return rows;
}

std::vector<wxHTTPBuilder::Field> RowsToFields(const std::vector<FieldRow>& rows) {
    std::vector<wxHTTPBuilder::Field> fields;
    fields.reserve(rows.size());
    for (const FieldRow& r : rows)
        fields.push_back({r.name, r.value, FieldTypeNumber(r.type)});
    return fields;
}
