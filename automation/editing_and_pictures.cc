// Editing commands and picture capture: an element's picture through a control range and the
// clipboard, the engine's editing commands on the selection and on the whole document, and the
// selection's markup and text.
#include "automation/element_access.h"
#include "automation/page_automation.h"
#include "platform/clipboard.h"

namespace automation {
namespace {

using detail::CallAlong;
using detail::RunDocumentCommand;
using detail::RunSelectionCommand;
using detail::SelectionRange;
using platform::Call;
using platform::Read;

platform::Path PasteIntoSelection(const Text& markup) {
  platform::Path path = SelectionRange();
  path.push_back(Call("pasteHTML", {markup}));
  return path;
}

}  // namespace

std::vector<std::uint8_t> PageAutomation::CopyElementPicture(std::optional<std::int32_t> i,
                                                             std::optional<Text> id) const {
  // Emptied first, so that a copy that puts nothing there cannot give an older picture.
  platform::EmptyClipboard();
  DispatchObject element =
      i ? GetImageElement(*i)
        : platform::InvokeForObject(pageDocument_, "getElementById", {id.value_or(Text())});
  DispatchObject range =
      platform::ReadObjectAlong(pageDocument_, {Read("body"), Call("createControlRange")});
  platform::Invoke(range, "add", {element});
  element.Release();
  platform::InvokeForTruth(range, "execCommand", {Text("Copy"), false});
  return platform::ClipboardBitmapToBytes();
}

void PageAutomation::SelectionCut() const { RunSelectionCommand(pageDocument_, "CUT"); }
void PageAutomation::SelectionCopy() const { RunSelectionCommand(pageDocument_, "Copy"); }
void PageAutomation::SelectionPaste() const { RunSelectionCommand(pageDocument_, "PASTE"); }
void PageAutomation::SelectionCreateLink() const {
  RunSelectionCommand(pageDocument_, "CreateLink");
}
void PageAutomation::SelectionBold() const { RunSelectionCommand(pageDocument_, "Bold"); }
void PageAutomation::SelectionDelete() const { RunSelectionCommand(pageDocument_, "Delete"); }
void PageAutomation::SelectionIndent() const { RunSelectionCommand(pageDocument_, "Indent"); }
void PageAutomation::SelectionInsertButton() const {
  RunSelectionCommand(pageDocument_, "InsertButton");
}
void PageAutomation::SelectionInsertFieldset() const {
  RunSelectionCommand(pageDocument_, "InsertFieldset");
}
void PageAutomation::SelectionInsertHorizontalRule() const {
  RunSelectionCommand(pageDocument_, "InsertHorizontalRule");
}
void PageAutomation::SelectionInsertIFrame() const {
  RunSelectionCommand(pageDocument_, "InsertIFrame");
}
void PageAutomation::SelectionInsertImage() const {
  RunSelectionCommand(pageDocument_, "InsertImage");
}
void PageAutomation::SelectionInsertInputButton() const {
  RunSelectionCommand(pageDocument_, "InsertInputButton");
}
void PageAutomation::SelectionInsertInputCheckbox() const {
  RunSelectionCommand(pageDocument_, "InsertInputCheckbox");
}
void PageAutomation::SelectionInsertInputFileUpload() const {
  RunSelectionCommand(pageDocument_, "InsertInputFileUpload");
}
void PageAutomation::SelectionInsertInputImage() const {
  RunSelectionCommand(pageDocument_, "InsertInputImage");
}
void PageAutomation::SelectionInsertInputHidden() const {
  RunSelectionCommand(pageDocument_, "InsertInputHidden");
}
void PageAutomation::SelectionInsertInputPassword() const {
  RunSelectionCommand(pageDocument_, "InsertInputPassword");
}
void PageAutomation::SelectionInsertInputRadio() const {
  RunSelectionCommand(pageDocument_, "InsertInputRadio");
}
void PageAutomation::SelectionInsertInputReset() const {
  RunSelectionCommand(pageDocument_, "InsertInputReset");
}
void PageAutomation::SelectionInsertInputText() const {
  RunSelectionCommand(pageDocument_, "InsertInputText");
}
void PageAutomation::SelectionInsertMarquee() const {
  RunSelectionCommand(pageDocument_, "InsertMarquee");
}
void PageAutomation::SelectionInsertOrderedList() const {
  RunSelectionCommand(pageDocument_, "InsertOrderedList");
}
void PageAutomation::SelectionInsertParagraph() const {
  RunSelectionCommand(pageDocument_, "InsertParagraph");
}
void PageAutomation::SelectionInsertSelectDropdown() const {
  RunSelectionCommand(pageDocument_, "InsertSelectDropdown");
}
void PageAutomation::SelectionInsertSelectListbox() const {
  RunSelectionCommand(pageDocument_, "InsertSelectListbox");
}
void PageAutomation::SelectionInsertTextArea() const {
  RunSelectionCommand(pageDocument_, "InsertTextArea");
}
void PageAutomation::SelectionInsertUnorderedList() const {
  RunSelectionCommand(pageDocument_, "InsertUnorderedList");
}
void PageAutomation::SelectionItalic() const { RunSelectionCommand(pageDocument_, "Italic"); }
void PageAutomation::SelectionJustifyCenter() const {
  RunSelectionCommand(pageDocument_, "JustifyCenter");
}
void PageAutomation::SelectionJustifyLeft() const {
  RunSelectionCommand(pageDocument_, "JustifyLeft");
}
void PageAutomation::SelectionJustifyRight() const {
  RunSelectionCommand(pageDocument_, "JustifyRight");
}
void PageAutomation::SelectionOutdent() const { RunSelectionCommand(pageDocument_, "Outdent"); }
void PageAutomation::SelectionUnderline() const { RunSelectionCommand(pageDocument_, "Underline"); }
void PageAutomation::SelectionUnlink() const { RunSelectionCommand(pageDocument_, "Unlink"); }
void PageAutomation::SelectionUnselect() const { RunSelectionCommand(pageDocument_, "Unselect"); }

Text PageAutomation::GetSelectionHtml() const {
  return platform::ReadTextAlong(pageDocument_, SelectionRange(), "htmlText");
}
Text PageAutomation::GetSelectionText() const {
  return platform::ReadTextAlong(pageDocument_, SelectionRange(), "Text");
}
void PageAutomation::PasteSelectionHtml(const Text& markup) const {
  CallAlong(pageDocument_, PasteIntoSelection(markup));
}
void PageAutomation::DocumentEditMode() const { RunDocumentCommand(pageDocument_, "editMode"); }
void PageAutomation::DocumentDirRTL() const { RunDocumentCommand(pageDocument_, "DirRTL"); }
void PageAutomation::DocumentDirLTR() const { RunDocumentCommand(pageDocument_, "DirLTR"); }
void PageAutomation::DocumentPrint() const { RunDocumentCommand(pageDocument_, "Print"); }
void PageAutomation::DocumentSaveAs() const { RunDocumentCommand(pageDocument_, "SaveAs"); }
void PageAutomation::DocumentSelectAll() const { RunDocumentCommand(pageDocument_, "SelectAll"); }
void PageAutomation::SetSelectionHtml(const Text& markup) const {
  CallAlong(pageDocument_, PasteIntoSelection(markup));
}

}  // namespace automation
