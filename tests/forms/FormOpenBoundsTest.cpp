// The Open road (check, build, show) of templates that once crashed the program or froze it when the
// form was opened, each in a process of its own (form_open_probe): every one is refused with a message
// that names what it asks for and the limit; and forms that ask for as much as a form may are built and
// shown within a generous bound of time and of the process's peak memory.
#include "tests/support/HostileTemplates.h"
#include "tests/support/TestSupport.h"

#include <wx/filename.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVAN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORVAN_ASAN 1
#endif

namespace {

using qtest::Repeat;

// What one run of the probe came to.
struct Opened {
    bool ended = false;   // within the bound that only ends a hung run
    int exitCode = -1;    // -1 when it did not exit (a signal ended it)
    int signal = 0;
    std::string out;      // "built", or "refused" and the reason
    long peakKb = 0;      // the process's peak resident memory
    double seconds = 0;
    bool Built() const { return exitCode == 0 && out.rfind("built", 0) == 0; }
    bool Refused() const { return exitCode == 0 && out.rfind("refused", 0) == 0; }
};

std::ostream& operator<<(std::ostream& os, const Opened& o) {
    if (!o.ended)
        return os << "did not end within the bound";
    if (o.signal)
        os << "ended by signal " << o.signal << " (" << strsignal(o.signal) << ")";
    else
        os << "exit " << o.exitCode;
    return os << ", " << o.seconds << " s, peak " << o.peakKb / 1024 << " MB: " << o.out;
}

// Only a run that hangs meets this bound; a slow one does not.
constexpr int kHungMs = 3 * qtest::kHangMs;

// Opens folder/name with the probe and waits for it to end.
Opened OpenInOwnProcess(const wxString& folder, const wxString& name) {
    Opened o;
    const std::string probe = QUORVAN_FORM_OPEN_PROBE;
    const std::string path = (folder + "/" + name).utf8_string();
    const std::string incomplete = folder.utf8_string();
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return o;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
#ifdef QUORVAN_ASAN
        // The sanitizer's own bound: an allocation of gigabytes ends the run as a failure.
        const char* asan = getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + ":hard_rss_limit_mb=3072:max_allocation_size_mb=3072";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
#else
        // A run that would take gigabytes ends at this bound instead of taking the machine's memory.
        const rlimit most{4ull << 30, 4ull << 30};
        setrlimit(RLIMIT_AS, &most);
#endif
        execl(probe.c_str(), probe.c_str(), path.c_str(), incomplete.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return o;
    }
    int status = 0;
    rusage usage{};
    o.ended = qtest::WaitUntil([&] { return wait4(pid, &status, WNOHANG, &usage) == pid; }, kHungMs);
    if (!o.ended) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.peakKb = usage.ru_maxrss;
    if (WIFEXITED(status))
        o.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        o.signal = WTERMSIG(status);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        o.out.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    return o;
}

std::string Kept(const char* name) {
    return qtest::ReadBytes(qtest::SourceDir() + "/" + qtest::kHostileTemplatesFolder + "/" + name);
}

// The peak memory of opening a small form, which the bounds below are measured from.
long BaselineKb() {
    static const long kb = [] {
        qtest::TempDir dir;
        EXPECT_TRUE(qtest::WriteBytes(dir.File("Good.t"), qtest::GoodTemplate()));
        const Opened o = OpenInOwnProcess(dir.Path(), "Good.t");
        EXPECT_TRUE(o.Built()) << o;
        return o.peakKb;
    }();
    return kb;
}

TEST(FormOpenBounds, TemplatesThatCrashedOrFrozeTheProgramAreRefusedNamingWhatTheyAskFor) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<const char*> words;  // in the reason given
    } cases[] = {
        // 1: a stack overflow in the toolkit's HTML parser; within the length of an HTML text, by the depth.
        {"20,000 <b> nested in an HTML text", qtest::GeneratedOpenHostileTemplate("regress-html-nested-bold.t"),
         {"gives a \"wxHtmlWindow\" a \"htmlcode\" longer than 65,536 characters"}},
        {"15,000 <table><tr><td> left open", qtest::GeneratedOpenHostileTemplate("regress-html-nested-tables.t"),
         {"gives a \"wxHtmlWindow\" a \"htmlcode\" longer than 65,536 characters"}},
        {"9,000 <b> nested", qtest::HtmlTemplate(Repeat("<b>", 9000) + "x" + Repeat("</b>", 9000)),
         {"nests the tags of the HTML text of a \"wxHtmlWindow\" deeper than 32 levels"}},
        {"4,000 <table><tr><td> left open", qtest::HtmlTemplate(Repeat("<table><tr><td>", 4000)),
         {"does not close the tag <table> in its place in the HTML text of a \"wxHtmlWindow\""}},
        // 2: an allocation of gigabytes.
        {"a flex grid sizer of 2147483647 columns", Kept("regress-flexgrid-cols.t"),
         {"\"cols\" of a \"wxFlexGridSizer\" above 100"}},
        // 3: ticks drawn in quadratic time.
        {"a slider of 2147483647 ticks", Kept("regress-slider-ticks.t"), {"\"max\" of a \"wxSlider\" above 1,000,000"}},
        {"a slider of 1,000,000 ticks",
         qtest::FramedTemplate("<object class=\"wxSlider\"><style>wxSL_AUTOTICKS</style><max>1000000</max>"
                               "<tickfreq>1</tickfreq></object>"),
         {"asks a \"wxSlider\" for more than 1,000 ticks"}},
        {"a slider whose tickfreq the toolkit reads from its first piece", Kept("regress-slider-ticks-pieces.t"),
         {"asks a \"wxSlider\" for more than 1,000 ticks"}},
        {"a slider stepping by 0", Kept("regress-slider-tickfreq-zero.t"),
         {"\"tickfreq\" of a \"wxSlider\" the value \"0\""}},
        // 4: a picture scaled to 15000 x 30000.
        {"an image list of 15000 x 30000", Kept("regress-imagelist-size.t"),
         {"\"imagelist/size\" of a \"wxListCtrl\" above 256"}},
        // 5: memory without end.
        {"a colspan of 100,000,000", Kept("regress-html-colspan.t"), {"<td colspan>", "above 100"}},
        {"a rowspan of 100,000,000", Kept("regress-html-rowspan.t"), {"<td rowspan>", "above 100"}},
        {"a status bar of 2147483647 fields", Kept("regress-statusbar-fields.t"),
         {"\"fields\" of a \"wxStatusBar\" above 16"}},
        // 6: minutes of a frozen window.
        {"a combo box of 20,000 entries", qtest::GeneratedOpenHostileTemplate("regress-combo-entries.t"),
         {"gives a \"wxComboBox\" more than 1,000 entries in \"content\""}},
        {"a radio box of 49,900 buttons", qtest::GeneratedOpenHostileTemplate("regress-radio-entries.t"),
         {"gives a \"wxRadioBox\" more than 100 entries in \"content\""}},
        {"an unbroken multiline value of 50 KB", qtest::GeneratedOpenHostileTemplate("regress-multiline-value.t"),
         {"a \"value\" longer than 16,384 characters"}},
        {"a multiline value of one line of 2,000 characters",
         qtest::FramedTemplate("<object class=\"wxTextCtrl\"><style>wxTE_MULTILINE</style><value>" +
                               std::string(2000, 'x') + "</value></object>"),
         {"a \"value\" with a line longer than 1,000 characters"}},
        // 7: a picture bomb among the program's own files.
        {"a picture of 20000 x 20000 pixels", Kept("regress-picture-bomb.t"),
         {"the picture \"serverTemplatesList\", larger than 4,096 x 4,096 pixels"}},
        // 8: a picture of a ";" list outside the folder.
        {"a picture list leading up", Kept("regress-picture-list-outside.t"),
         {"names a file outside the templates folder (\"../up.png\")"}},
    };
    // The templates folder with the pictures the kept templates name, and beside it what the picture
    // list leads up to: a picture the toolkit would read from outside the folder.
    qtest::TempDir dir;
    const wxString folder = dir.File("templates");
    ASSERT_TRUE(wxMkdir(folder));
    ASSERT_TRUE(qtest::WriteBytes(folder + "/x.png", qtest::GreyPng(16, 16)));
    ASSERT_TRUE(qtest::WriteBytes(folder + "/" + qtest::kPictureBombName, qtest::PictureBomb()));
    ASSERT_TRUE(qtest::WriteBytes(dir.File("up.png"), qtest::GreyPng(16, 16)));
    for (const Case& c : cases) {
        ASSERT_TRUE(qtest::WriteBytes(folder + "/Hostile.t", c.bytes)) << c.what;
        const Opened o = OpenInOwnProcess(folder, "Hostile.t");
        EXPECT_TRUE(o.Refused()) << c.what << ": " << o;
        for (const char* words : c.words)
            EXPECT_NE(o.out.find(words), std::string::npos) << c.what << ": " << o.out;
        EXPECT_NE(o.out.find("The form template \"" + (folder + "/Hostile.t").utf8_string() + "\""), std::string::npos)
            << o.out;
    }
}

TEST(FormOpenBounds, FormsThatAskForAsMuchAsAFormMayAreBuiltInBoundedTimeAndMemory) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"HTML tags nested 32 deep and a table of 100 x 100 cells",
         qtest::HtmlTemplate(Repeat("<b>", 31) + "x" + Repeat("</b>", 31) +
                             "<table border=\"1\"><tr><td colspan=\"100\" rowspan=\"100\">x</td></tr></table>")},
        {"a flex grid sizer of 100 columns",
         qtest::FramedTemplate("<object class=\"wxPanel\"><object class=\"wxFlexGridSizer\"><cols>100</cols>" +
                               Repeat("<object class=\"sizeritem\"><object class=\"wxStaticText\"><label>c</label>"
                                      "</object></object>",
                                      100) +
                               "</object></object>")},
        {"a slider of 1,000 ticks",
         qtest::FramedTemplate("<object class=\"wxSlider\"><style>wxSL_AUTOTICKS</style><max>1000</max>"
                               "<tickfreq>1</tickfreq></object>")},
        {"an image list of 256 x 256 pictures",
         qtest::FramedTemplate("<object class=\"wxListCtrl\"><style>wxLC_ICON</style><imagelist><size>256,256</size>"
                               "<bitmap>big.png</bitmap><bitmap stock_id=\"wxART_INFORMATION\"/></imagelist></object>")},
        {"a status bar of 16 fields",
         qtest::FramedTemplate("<object class=\"wxStatusBar\"><fields>16</fields></object>")},
        {"a combo box of 1,000 entries",
         qtest::FramedTemplate("<object class=\"wxComboBox\">" + qtest::Entries(1000) + "</object>")},
        {"a radio box of 100 buttons",
         qtest::FramedTemplate("<object class=\"wxRadioBox\"><label>r</label>" + qtest::Entries(100) + "</object>")},
        {"a multiline value of 16 lines of 999 characters",
         qtest::FramedTemplate("<object class=\"wxTextCtrl\"><style>wxTE_MULTILINE</style><value>" +
                               Repeat(std::string(999, 'x') + "\n", 16) + "</value></object>")},
        {"two pictures of 4096 x 4096 pixels",
         qtest::FramedTemplate("<object class=\"wxStaticBitmap\"><bitmap>big.png;big2.png</bitmap></object>")},
    };
    qtest::TempDir dir;
    ASSERT_TRUE(qtest::WriteBytes(dir.File("big.png"), qtest::GreyPng(4096, 4096)));
    ASSERT_TRUE(qtest::WriteBytes(dir.File("big2.png"), qtest::GreyPng(4096, 4096)));
    const long baseline = BaselineKb();
    for (const Case& c : cases) {
        ASSERT_TRUE(qtest::WriteBytes(dir.File("Full.t"), c.bytes)) << c.what;
        const Opened o = OpenInOwnProcess(dir.Path(), "Full.t");
        EXPECT_TRUE(o.Built()) << c.what << ": " << o;
        // Generous: seconds where the faults took minutes, a gigabyte where they took several.
        EXPECT_LT(o.seconds, 60.0) << c.what << ": " << o;
        EXPECT_LT(o.peakKb, baseline + 1024 * 1024) << c.what << ": " << o;
        std::cout << c.what << ": " << o.seconds << " s, peak " << o.peakKb / 1024 << " MB (a small form: "
                  << baseline / 1024 << " MB)\n";
    }
}

} // namespace
