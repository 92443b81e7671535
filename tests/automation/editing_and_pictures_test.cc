// Editing commands and picture capture against real pages: pictures are read back from the BMP
// bytes, edits from the page's own markup.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "automation/page_automation.h"
#include "tests/automation/attached_page_test.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait.h"

namespace automation {
namespace {

using namespace std::chrono_literals;

// --- Pictures ------------------------------------------------------------------------------------

constexpr int kPictureWidth = 40;
constexpr int kPictureHeight = 30;

// A PNG picture, red in its left half and blue in its right half.
std::string HalfRedHalfBluePng() {
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kPictureWidth, kPictureHeight);
  guchar* pixels = gdk_pixbuf_get_pixels(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      guchar* pixel = pixels + y * stride + x * 3;
      const bool left = x < kPictureWidth / 2;
      pixel[0] = left ? 255 : 0;
      pixel[1] = 0;
      pixel[2] = left ? 0 : 255;
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(picture, &buffer, &size, "png", nullptr, nullptr);
  std::string png(buffer, size);
  g_free(buffer);
  g_object_unref(picture);
  return png;
}

// What a BMP file says of itself, read as any reader of the format would.
struct Bmp {
  std::vector<std::uint8_t> bytes;

  std::uint32_t At(std::size_t offset, int size) const {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(offset + i);
    return value;
  }
  std::uint32_t fileSize() const { return At(2, 4); }
  int width() const { return static_cast<int>(At(18, 4)); }
  int height() const { return static_cast<int>(At(22, 4)); }
  int bitsPerPixel() const { return static_cast<int>(At(28, 2)); }
  // Red, green and blue of the pixel at x, y counted from the top left.
  std::array<int, 3> Pixel(int x, int y) const {
    const int bytesPerPixel = bitsPerPixel() / 8;
    const std::size_t rowBytes = (static_cast<std::size_t>(width()) * bytesPerPixel + 3) / 4 * 4;
    const std::size_t at = At(10, 4) + rowBytes * (height() - 1 - y) + x * bytesPerPixel;
    return {bytes.at(at + 2), bytes.at(at + 1), bytes.at(at)};
  }
};

testing::AssertionResult Near(std::array<int, 3> pixel, std::array<int, 3> expected) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(pixel[i] - expected[i]) > 8) {
      return testing::AssertionFailure()
             << "pixel " << pixel[0] << "," << pixel[1] << "," << pixel[2] << " is not "
             << expected[0] << "," << expected[1] << "," << expected[2];
    }
  }
  return testing::AssertionSuccess();
}

constexpr char kPicturePage[] = R"(<!DOCTYPE html><title>pictures</title><body style="margin:4px">
<img id="pic" src="/pic.png" style="display:block">
<div id="box" style="width:50px;height:20px;background:#00ff00"></div>
<img id="second" src="/pic.png" width="20" height="10" style="display:block">
</body>)";

class PictureTest : public tests::AttachedPageTest<kPicturePage> {
 protected:
  static void SetUpTestSuite() {
    tests::AttachedPageTest<kPicturePage>::SetUpTestSuite();
    page_->server().Route(
        "/pic.png", tests::Response{.contentType = "image/png", .body = HalfRedHalfBluePng()});
  }
  GtkClipboard* clipboard() const { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }
};

TEST_F(PictureTest, AnImageByNumberComesAsACompleteBmpOfItsPixels) {
  const Bmp picture{automation_.CopyElementPicture(1)};
  ASSERT_GE(picture.bytes.size(), 54u);
  EXPECT_EQ(picture.bytes[0], 'B');
  EXPECT_EQ(picture.bytes[1], 'M');
  EXPECT_EQ(picture.fileSize(), picture.bytes.size());
  EXPECT_EQ(picture.width(), kPictureWidth);
  EXPECT_EQ(picture.height(), kPictureHeight);
  EXPECT_TRUE(Near(picture.Pixel(2, 2), {255, 0, 0}));
  EXPECT_TRUE(Near(picture.Pixel(kPictureWidth - 3, kPictureHeight - 3), {0, 0, 255}));
}

TEST_F(PictureTest, AnyElementByIdAsShown) {
  const Bmp box{automation_.CopyElementPicture(std::nullopt, "box")};
  ASSERT_FALSE(box.bytes.empty());
  EXPECT_EQ(box.width(), 50);
  EXPECT_EQ(box.height(), 20);
  EXPECT_TRUE(Near(box.Pixel(25, 10), {0, 255, 0}));
  // Shown at half its size, the picture is half as large.
  const Bmp second{automation_.CopyElementPicture(std::nullopt, "second")};
  EXPECT_EQ(second.width(), 20);
  EXPECT_EQ(second.height(), 10);
}

TEST_F(PictureTest, TheNumberWinsOverTheId) {
  const Bmp picture{automation_.CopyElementPicture(1, "box")};
  EXPECT_EQ(picture.width(), kPictureWidth);
}

struct NothingCase {
  const char* description;
  std::optional<std::int32_t> number;
  std::optional<Text> id;
};

class NothingCopiedTest : public PictureTest, public testing::WithParamInterface<NothingCase> {};

TEST_P(NothingCopiedTest, GivesNoBytesAndLeavesTheClipboardEmpty) {
  GdkPixbuf* older = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 4);
  gdk_pixbuf_fill(older, 0xffffffff);
  gtk_clipboard_set_image(clipboard(), older);
  g_object_unref(older);
  ASSERT_TRUE(gtk_clipboard_wait_is_image_available(clipboard()));

  EXPECT_TRUE(automation_.CopyElementPicture(GetParam().number, GetParam().id).empty());
  EXPECT_FALSE(gtk_clipboard_wait_is_image_available(clipboard()));
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingCopiedTest,
                         testing::Values(NothingCase{"NumberZero", 0, std::nullopt},
                                         NothingCase{"Negative", -1, "pic"},
                                         NothingCase{"PastTheEnd", 3, std::nullopt},
                                         NothingCase{"UnknownId", std::nullopt, "nosuch"},
                                         NothingCase{"NeitherGiven", std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.description); });

TEST(PictureWithoutDocumentTest, GivesNoBytes) {
  PageAutomation empty;
  EXPECT_TRUE(empty.CopyElementPicture(1).empty());
  EXPECT_TRUE(empty.CopyElementPicture(std::nullopt, "pic").empty());
}

// --- The selection
// ---------------------------------------------------------------------------------

constexpr char kEditablePage[] = R"(<!DOCTYPE html><title>edit</title>
<body contenteditable="true"><p id="t">hello world</p><p id="m">a <b>b</b> c</p></body>)";

class SelectionTest : public tests::AttachedPageTest<kEditablePage> {
 protected:
  // Selects "world" of the first paragraph.
  void SelectWorld() {
    page_->EvaluateInPage(
        "const r = document.createRange(), n = document.getElementById('t').firstChild;"
        "r.setStart(n, 6); r.setEnd(n, 11);"
        "getSelection().removeAllRanges(); getSelection().addRange(r); 1");
  }
  std::string Markup(const char* id) {
    return page_->EvaluateInPage(std::string("document.getElementById('") + id + "').innerHTML");
  }
};

// Commands of the engine's own, each on "world" selected.
struct StyleCase {
  const char* description;
  void (PageAutomation::*command)() const;
  const char* check;
  const char* expected;
};

class StyleCommandTest : public SelectionTest, public testing::WithParamInterface<StyleCase> {};

TEST_P(StyleCommandTest, ActsOnTheSelection) {
  SelectWorld();
  (automation_.*GetParam().command)();
  EXPECT_EQ(page_->EvaluateInPage(GetParam().check), GetParam().expected);
}

constexpr char kFirstParagraph[] = "document.getElementById('t').innerHTML";

INSTANTIATE_TEST_SUITE_P(
    Commands, StyleCommandTest,
    testing::Values(
        StyleCase{"Bold", &PageAutomation::SelectionBold, kFirstParagraph, "hello <b>world</b>"},
        StyleCase{"Italic", &PageAutomation::SelectionItalic, kFirstParagraph,
                  "hello <i>world</i>"},
        StyleCase{"Underline", &PageAutomation::SelectionUnderline, kFirstParagraph,
                  "hello <u>world</u>"},
        StyleCase{"Unselect", &PageAutomation::SelectionUnselect,
                  "String(getSelection().rangeCount)", "0"},
        StyleCase{"JustifyCenter", &PageAutomation::SelectionJustifyCenter,
                  "getComputedStyle(document.getElementById('t')).textAlign", "center"}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(SelectionTest, BoldWithNothingSelectedChangesNothing) {
  page_->EvaluateInPage("getSelection().removeAllRanges(); 1");
  automation_.SelectionBold();
  EXPECT_EQ(Markup("t"), "hello world");
  EXPECT_EQ(Markup("m"), "a <b>b</b> c");
}

TEST_F(SelectionTest, TheSelectionsMarkupAndText) {
  page_->EvaluateInPage(
      "const r = document.createRange(); r.selectNodeContents(document.getElementById('m'));"
      "getSelection().removeAllRanges(); getSelection().addRange(r); 1");
  EXPECT_EQ(automation_.GetSelectionHtml(), "a <b>b</b> c");
  EXPECT_EQ(automation_.GetSelectionText(), "a b c");
  PageAutomation empty;
  EXPECT_EQ(empty.GetSelectionText(), "");
  EXPECT_EQ(empty.GetSelectionHtml(), "");
}

class PasteTest : public SelectionTest,
                  public testing::WithParamInterface<void (PageAutomation::*)(const Text&) const> {
};

TEST_P(PasteTest, MarkupTakesTheSelectionsPlace) {
  SelectWorld();
  (automation_.*GetParam())("<i>new</i>");
  EXPECT_EQ(Markup("t"), "hello <i>new</i>");
}

INSTANTIATE_TEST_SUITE_P(BothOperations, PasteTest,
                         testing::Values(&PageAutomation::PasteSelectionHtml,
                                         &PageAutomation::SetSelectionHtml));

// Commands the engine lacks, supplied as the elements they insert, and some of its own.
struct InsertCase {
  const char* description;
  void (PageAutomation::*command)() const;
  const char* inserted;  // a selector for what the command puts in
};

class InsertTest : public SelectionTest, public testing::WithParamInterface<InsertCase> {};

TEST_P(InsertTest, InsertsAtTheSelection) {
  const std::string found =
      std::string("String(document.body.querySelector('") + GetParam().inserted + "') !== null)";
  ASSERT_EQ(page_->EvaluateInPage(found), "false");
  SelectWorld();
  (automation_.*GetParam().command)();
  EXPECT_EQ(page_->EvaluateInPage(found), "true");
  // In the selection's place.
  EXPECT_EQ(page_->EvaluateInPage("String(document.body.textContent.includes('world'))"), "false");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, InsertTest,
    testing::Values(
        InsertCase{"Button", &PageAutomation::SelectionInsertButton, "button"},
        InsertCase{"Fieldset", &PageAutomation::SelectionInsertFieldset, "fieldset"},
        InsertCase{"IFrame", &PageAutomation::SelectionInsertIFrame, "iframe"},
        InsertCase{"Checkbox", &PageAutomation::SelectionInsertInputCheckbox,
                   "input[type=checkbox]"},
        InsertCase{"FileUpload", &PageAutomation::SelectionInsertInputFileUpload,
                   "input[type=file]"},
        InsertCase{"TextField", &PageAutomation::SelectionInsertInputText, "input[type=text]"},
        InsertCase{"Marquee", &PageAutomation::SelectionInsertMarquee, "marquee"},
        InsertCase{"Listbox", &PageAutomation::SelectionInsertSelectListbox, "select[multiple]"},
        InsertCase{"TextArea", &PageAutomation::SelectionInsertTextArea, "textarea"},
        InsertCase{"HorizontalRule", &PageAutomation::SelectionInsertHorizontalRule, "hr"}),
    [](const auto& info) { return std::string(info.param.description); });

// --- The whole document
// ------------------------------------------------------------------------------

constexpr char kPlainPage[] = R"(<!DOCTYPE html><title>plain</title><p id="t">hello world</p>)";

using DocumentCommandTest = tests::AttachedPageTest<kPlainPage>;

struct DocumentCase {
  const char* description;
  void (PageAutomation::*command)() const;
  const char* check;
  const char* expected;
};

class DocumentCommandsTest : public DocumentCommandTest,
                             public testing::WithParamInterface<DocumentCase> {};

TEST_P(DocumentCommandsTest, ActsOnTheWholeDocument) {
  (automation_.*GetParam().command)();
  EXPECT_EQ(page_->EvaluateInPage(GetParam().check), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DocumentCommandsTest,
    testing::Values(DocumentCase{"EditMode", &PageAutomation::DocumentEditMode,
                                 "document.designMode", "on"},
                    DocumentCase{"DirRTL", &PageAutomation::DocumentDirRTL,
                                 "getComputedStyle(document.body).direction", "rtl"},
                    DocumentCase{"DirLTR", &PageAutomation::DocumentDirLTR,
                                 "document.documentElement.dir", "ltr"},
                    DocumentCase{"SelectAll", &PageAutomation::DocumentSelectAll,
                                 "getSelection().toString().trim()", "hello world"}),
    [](const auto& info) { return std::string(info.param.description); });

// The view asks for its print dialog once the call has returned; the test answers in its place.
TEST_F(DocumentCommandTest, PrintAsksForThePrintDialog) {
  int asked = 0;
  const gulong handler = g_signal_connect(
      page_->view(), "print", G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer n) {
        ++*static_cast<int*>(n);
        return TRUE;
      }),
      &asked);
  automation_.DocumentPrint();
  EXPECT_TRUE(tests::WaitUntil([&] { return asked == 1; }));
  g_signal_handler_disconnect(page_->view(), handler);
}

GtkFileChooser* OpenSaveDialog() {
  GtkFileChooser* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
      found = GTK_FILE_CHOOSER(w->data);
    }
  }
  g_list_free(windows);
  return found;
}

// Answers as a user would, pressing again while the dialog is still busy reading its folder;
// true once it has closed.
bool Answer(GtkFileChooser* dialog, GtkResponseType response) {
  return tests::WaitUntil([&] {
    gtk_dialog_response(GTK_DIALOG(dialog), response);
    return OpenSaveDialog() == nullptr;
  });
}

TEST_F(DocumentCommandTest, SaveAsOffersTheSaveDialogAndSavesWhatTheUserChooses) {
  automation_.DocumentSaveAs();
  GtkFileChooser* dialog = nullptr;
  ASSERT_TRUE(tests::WaitUntil([&] { return (dialog = OpenSaveDialog()) != nullptr; }));
  const std::filesystem::path saved = tests::TestHome() / "saved.mht";
  gtk_file_chooser_set_current_folder(dialog, tests::TestHome().c_str());
  gtk_file_chooser_set_current_name(dialog, "saved.mht");
  ASSERT_TRUE(Answer(dialog, GTK_RESPONSE_ACCEPT));
  const auto contents = [&] {
    std::ifstream file(saved);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  EXPECT_TRUE(tests::WaitUntil([&] { return contents().find("hello world") != std::string::npos; }))
      << contents();
}

TEST_F(DocumentCommandTest, SaveAsCancelledSavesNothing) {
  const auto before = std::distance(std::filesystem::directory_iterator(tests::TestHome()), {});
  automation_.DocumentSaveAs();
  GtkFileChooser* dialog = nullptr;
  ASSERT_TRUE(tests::WaitUntil([&] { return (dialog = OpenSaveDialog()) != nullptr; }));
  gtk_file_chooser_set_current_folder(dialog, tests::TestHome().c_str());
  ASSERT_TRUE(Answer(dialog, GTK_RESPONSE_CANCEL));
  tests::Pump(200ms);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tests::TestHome()), {}), before);
}

}  // namespace
}  // namespace automation
