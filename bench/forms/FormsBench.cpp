// Opening a form from a template of 6 pages x 24 fields (load, build, field table) and saving and
// reopening its instance, each against the bare toolkit loading and building the same XRC.
// Run under a display (xvfb-run -a bench/forms/forms_bench [rounds]); prints times and ratios.
#include "forms/FormInstanceHandler.h"
#include "forms/FormOpen.h"
#include "forms/FormTemplateFrame.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Its OnInit only returns true, so that wxEntryStart and CallOnInit in main succeed without
// opening any window; main installs it as the instance before starting the toolkit.
class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Each field is two sizer items, a label then a control, which fill one row of the two-column
// grid; i % 5 picks the control, so i = 7 gives 7 % 5 = 2, a radio box named rbContainer0_7 on
// page 0.
std::string Field(int page, int i) {
    const std::string id = std::to_string(page) + "_" + std::to_string(i);
    std::string label = "<object class=\"sizeritem\"><object class=\"wxStaticText\"><label>Field " + id +
                        "</label></object></object>";
    std::string control;
    switch (i % 5) {
    case 0: control = "<object class=\"wxTextCtrl\" name=\"textedit" + id + "\"><required>1</required></object>"; break;
    case 1: control = "<object class=\"wxComboBox\" name=\"select" + id +
                      "\"><content><item>A</item><item>B</item></content></object>"; break;
    case 2: control = "<object class=\"wxRadioBox\" name=\"rbContainer" + id +
                      "\"><label></label><content><item>Yes</item><item>No</item></content></object>"; break;
    case 3: control = "<object class=\"wxListCtrl\" name=\"select" + id +
                      "\"><style>wxLC_LIST|wxLC_SINGLE_SEL</style><size>120,60</size>"
                      "<object class=\"listitem\"><text>One</text></object>"
                      "<object class=\"listitem\"><text>Two</text></object></object>"; break;
    default: control = "<object class=\"wxCheckBox\" name=\"checkbox" + id + "\"><label>c</label></object>"; break;
    }
    return label + "<object class=\"sizeritem\"><flag>wxEXPAND</flag>" + control + "</object>";
}

// Six pages of 24 fields give 144 label and control pairs, inside a frame named Form_frame that
// holds the notebook Form_notebook and a DoneButton.
std::string Template() {
    std::string pages;
    for (int p = 0; p < 6; ++p) {
        std::string fields;
        for (int i = 0; i < 24; ++i)
            fields += Field(p, i);
        pages += "<object class=\"notebookpage\"><label>Page " + std::to_string(p) +
                 "</label><object class=\"wxPanel\"><object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>"
                 "<object class=\"sizeritem\"><option>1</option><flag>wxEXPAND</flag>"
                 "<object class=\"wxScrolledWindow\"><scrollrate>0,10</scrollrate>"
                 "<object class=\"wxFlexGridSizer\"><cols>1</cols><object class=\"sizeritem\"><flag>wxEXPAND</flag>"
                 "<object class=\"wxFlexGridSizer\"><cols>2</cols>" + fields +
                 "</object></object></object></object></object></object></object></object>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource version=\"2.5.3.0\">"
           "<object class=\"wxFrame\" name=\"Form_frame\"><title>Bench</title><size>600,500</size>"
           "<object class=\"wxPanel\"><object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>"
           "<object class=\"sizeritem\"><option>1</option><flag>wxEXPAND</flag>"
           "<object class=\"wxNotebook\" name=\"Form_notebook\">" + pages + "</object></object>"
           "<object class=\"sizeritem\"><object class=\"wxButton\" name=\"DoneButton\"><label>Done</label></object></object>"
           "</object></object></object></resource>\n";
}

// Three rounds of pending events and idle processing, so that windows destroyed with Destroy are
// deleted inside the timed span.
void Flush() {
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// The toolkit alone: a resource object, the file loaded into it, the frame built and destroyed.
double Bare(const wxString& path) {
    wxStopWatch sw;
    {
        wxXmlResource res;
        res.InitAllHandlers();
        res.Load(path);
        auto* frame = new wxFrame;
        res.LoadFrame(frame, nullptr, "Form_frame");
        frame->Destroy();
        Flush();
    }
    // Microseconds divided by 1000 give milliseconds, the unit that every function here returns.
    return sw.TimeInMicro().ToDouble() / 1000.0;
}

double OpenForm(const wxString& path, const wxString& folder, int* fields) {
    wxStopWatch sw;
    FormIdentity who{"Bench", "user", "ORG", "1"};
    FormTemplateFrame* form = OpenTemplateForm(nullptr, path, who, folder);
    // Only the open is timed here; counting the registered fields below is left out of the total.
    const double t = sw.TimeInMicro().ToDouble() / 1000.0;
    *fields = 0;
    for (int p = 0; p < form->Handler()->record.pageCount; ++p)
        *fields += form->Handler()->record.pages[p].fieldCount;
    // Destroying and flushing are timed separately and added to the open time, to match what Bare
    // measures.
    wxStopWatch sw2;
    form->Destroy();
    Flush();
    return t + sw2.TimeInMicro().ToDouble() / 1000.0;
}

// Save the filled form, then reopen the instance (read, load, build, restore) and close it.
double SaveAndReopen(const wxString& path, const wxString& folder, const wxString& templatesDir) {
    FormIdentity who{"Bench", "user", "ORG", "1"};
    FormTemplateFrame* form = OpenTemplateForm(nullptr, path, who, folder);
    FormInstanceRecord& r = form->Handler()->record;
    // Every text field gets a value with & and <, characters that are special in XML, so saving
    // has real content to write.
    for (int p = 0; p < r.pageCount; ++p)
        for (int f = 0; f < r.pages[p].fieldCount; ++f)
            if (r.pages[p].fields[f].kind == FIELD_TEXT)
                static_cast<wxTextCtrl*>(r.pages[p].fields[f].control)->ChangeValue("value & <more>");
    wxStopWatch sw;
    form->Handler()->SaveInstance("bench");
    // Only SaveInstance is timed; closing the filled form is not.
    const double save = sw.TimeInMicro().ToDouble() / 1000.0;
    form->Destroy();
    Flush();
    wxStopWatch sw2;
    // The path assumes SaveInstance("bench") wrote bench.i into folder; the templates folder
    // passed in is where the template was written.
    FormTemplateFrame* again = OpenInstanceForm(nullptr, folder + "/bench.i", templatesDir, folder);
    again->Destroy();
    Flush();
    return save + sw2.TimeInMicro().ToDouble() / 1000.0;
}

// The copy is sorted and the upper middle element taken, so four values give index 2; main always
// collects at least three.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

// The application class is registered while main stays under this file's control.
wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    // A count below 3 is raised to 3, so "1" runs three rounds; without an argument, fifteen.
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    // The temporary file name is reused as a folder: the file it created is removed and a folder
    // made under that name.
    wxString dir = wxFileName::CreateTempFileName("formsbench");
    wxRemoveFile(dir);
    wxMkdir(dir);
    const wxString templatePath = dir + "/Bench.t";
    std::ofstream(templatePath.ToStdString(), std::ios::binary) << Template();

    int fields = 0;
    // The warm-up results are discarded, so first-use costs stay out of the medians.
    Bare(templatePath);  // warm-up: handlers, fonts, theme
    OpenForm(templatePath, dir, &fields);
    std::vector<double> bare, open, reopen;
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(Bare(templatePath));
        open.push_back(OpenForm(templatePath, dir, &fields));
        reopen.push_back(SaveAndReopen(templatePath, dir, dir));
    }
    // Each figure is the median of its rounds, and both form figures are divided by the bare
    // toolkit time.
    const double b = Median(bare), o = Median(open), r = Median(reopen);
    std::printf("forms_bench: template 6 pages x 24 fields (%d fields registered), %d rounds, medians\n", fields,
                rounds);
    std::printf("  bare XRC load + build + destroy     %8.2f ms\n", b);
    std::printf("  open form (load, build, table)      %8.2f ms   ratio %.3f  overhead %+.1f%%\n", o, o / b,
                (o / b - 1) * 100);
    std::printf("  save + reopen instance              %8.2f ms   ratio %.3f  overhead %+.1f%%\n", r, r / b,
                (r / b - 1) * 100);
    // The target is met only when both ratios are below 1.10; with a bare time of 10 ms, an open
    // of 11 ms gives exactly 1.10 and fails.
    std::printf("  target: overhead below 10%%: %s\n", (o / b < 1.10 && r / b < 1.10) ? "met" : "NOT met");
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    // OnExit is called directly because no event loop ran, and wxEntryCleanup then ends what
    // wxEntryStart began.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
