// The pictures the program loads from its folder: each must load through the toolkit as the
// program loads it, at the size the windows are laid out for.
#include "tests/support/TestSupport.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <set>

namespace {

wxString Resource(const wxString& name) { return qtest::SourceDir() + "/resources/" + name; }

wxImage Load(const wxString& name, wxBitmapType type, int index = -1) {
    wxLogNull quiet;
    wxImage img;
    img.LoadFile(Resource(name), type, index);
    return img;
}

// A fingerprint that tells the pictograms apart.
std::string Digest(const wxImage& img) {
    return std::string(reinterpret_cast<const char*>(img.GetData()), img.GetWidth() * img.GetHeight() * 3);
}

TEST(Resources, ButtonBitmapsAreDistinctSquareBmps) {
    const char* names[] = {"configureApp.bmp", "startNew.bmp", "checkForApplUpdates.bmp",
                           "downloadTemplates.bmp", "upload.bmp", "manageForms.bmp"};
    std::set<std::string> seen;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(qtest::ReadBytes(Resource(name)).substr(0, 2), "BM");
        wxImage img = Load(name, wxBITMAP_TYPE_BMP);
        ASSERT_TRUE(img.IsOk());
        EXPECT_EQ(img.GetSize(), wxSize(96, 96));
        seen.insert(Digest(img));
    }
    EXPECT_EQ(seen.size(), 6u) << "two buttons share a picture";
}

TEST(Resources, NewFormHintIsAPngOfSplashSize) {
    wxImage img = Load("NewFormHint.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(img.IsOk());
    EXPECT_NEAR(img.GetWidth(), 400, 40);
    EXPECT_NEAR(img.GetHeight(), 260, 40);
}

TEST(Resources, IconHoldsThirtyTwoAndSixteenPixelImages) {
    ASSERT_EQ(wxImage::GetImageCount(Resource("Forms.ico"), wxBITMAP_TYPE_ICO), 2);
    std::set<int> sizes;
    for (int i = 0; i < 2; ++i) {
        wxImage img = Load("Forms.ico", wxBITMAP_TYPE_ICO, i);
        ASSERT_TRUE(img.IsOk()) << i;
        EXPECT_EQ(img.GetWidth(), img.GetHeight());
        sizes.insert(img.GetWidth());
        // Transparent around the sheet, drawn in the middle.
        ASSERT_TRUE(img.HasAlpha() || img.HasMask());
        const int w = img.GetWidth();
        EXPECT_TRUE(img.HasAlpha() ? img.GetAlpha(0, w / 2) < 128 : img.IsTransparent(0, w / 2));
        EXPECT_TRUE(img.HasAlpha() ? img.GetAlpha(w / 2, w / 2) > 200 : !img.IsTransparent(w / 2, w / 2));
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32}));
    // As the template manager reads it: any picture type the toolkit knows.
    wxImage any;
    wxLogNull quiet;
    EXPECT_TRUE(any.LoadFile(Resource("Forms.ico"), wxBITMAP_TYPE_ANY));
}

} // namespace
