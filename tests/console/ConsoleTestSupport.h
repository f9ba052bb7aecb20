#pragma once
// Helpers of the console tests: answers for the console's modal dialogs, the raw request split
// into its parts.
#include "tests/support/TestSupport.h"
#include "exchange/RequestFields.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Answers a dialog of type T with a function of the dialog (fills fields, returns the end id).
template <class T>
using ExpectWith = qtest::Answer<T>;

// The single-choice dialog answered with the given choice (or ended with id).
inline ExpectWith<wxSingleChoiceDialog> ChooseType(const wxString& choice, int id = wxID_OK) {
    return ExpectWith<wxSingleChoiceDialog>([choice, id](wxSingleChoiceDialog* dlg) {
        EXPECT_EQ(dlg->GetTitle(), "Quorvan Connect");
        if (id == wxID_OK) {
            const int index = FieldTypeNames().Index(choice);
            EXPECT_NE(index, wxNOT_FOUND) << choice;
            dlg->SetSelection(index);
        }
        return id;
    });
}

// A text prompt with the given caption answered with text (or ended with id).
inline ExpectWith<wxTextEntryDialog> TypeText(const wxString& caption, const wxString& text, int id = wxID_OK) {
    return ExpectWith<wxTextEntryDialog>([caption, text, id](wxTextEntryDialog* dlg) {
        EXPECT_EQ(dlg->GetTitle(), caption);
        if (id == wxID_OK)
            dlg->SetValue(text);
        return id;
    });
}

// The file dialog answered with path; GTK's chooser takes the path only once it has read the folder.
inline ExpectWith<wxFileDialog> ChooseFile(const wxString& path, int id = wxID_OK) {
    return ExpectWith<wxFileDialog>([path, id](wxFileDialog* dlg) {
        if (id == wxID_OK) {
            dlg->SetPath(path);
            EXPECT_TRUE(qtest::SettleUntil([&] { return dlg->GetPath() == path; })) << dlg->GetPath();
        }
        return id;
    });
}

namespace consoletest {

// A request as the server got it: request line, header lines (sorted, since their order is not
// fixed) and body bytes.
struct RawRequest {
    std::string requestLine;
    std::vector<std::string> headers;
    std::string body;

    std::string Header(const std::string& name) const {
        for (const auto& h : headers)
            if (h.compare(0, name.size() + 2, name + ": ") == 0)
                return h.substr(name.size() + 2);
        return std::string();
    }
    bool HasHeader(const std::string& name) const {
        for (const auto& h : headers)
            if (h.compare(0, name.size() + 1, name + ":") == 0)
                return true;
        return false;
    }
};

inline RawRequest SplitRequest(const std::string& raw) {
    RawRequest r;
    size_t end = raw.find("\r\n\r\n");
    std::string head = raw.substr(0, end);
    r.body = end == std::string::npos ? std::string() : raw.substr(end + 4);
    size_t pos = 0;
    bool first = true;
    while (pos <= head.size()) {
        size_t eol = head.find("\r\n", pos);
        std::string line = head.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        if (first)
            r.requestLine = line;
        else if (!line.empty())
            r.headers.push_back(line);
        first = false;
        if (eol == std::string::npos)
            break;
        pos = eol + 2;
    }
    std::sort(r.headers.begin(), r.headers.end());
    return r;
}

// Replaces every "{KEY}" in text by its value.
inline std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) {
        const std::string mark = "{" + key + "}";
        for (size_t p = text.find(mark); p != std::string::npos; p = text.find(mark, p + value.size()))
            text.replace(p, mark.size(), value);
    }
    return text;
}

} // namespace consoletest
