// Element lookup, focus, visibility and events: the document's elements found by a point, a tag,
// a name or an id, and elements handed in by the caller read, focused, shown or hidden, switched
// on or off and sent events.
#include "automation/page_automation.h"

namespace automation {

using platform::ReadText;

void PageAutomation::FireElementEvent(const DispatchObject& element, const Text& event) {
  // The page's handler under that name, passed on as the event's second argument.
  platform::VariantValue handler = platform::ReadVariant(element, event);
  platform::InvokeForTruth(element, "FireEvent", {event, handler});
}

Text PageAutomation::GetElementOuterText(const DispatchObject& element) {
  return ReadText(element, "outerText");
}
Text PageAutomation::GetElementName(const DispatchObject& element) {
  return ReadText(element, "name");
}
Text PageAutomation::GetElementId(const DispatchObject& element) { return ReadText(element, "id"); }
Text PageAutomation::GetElementOuterHtml(const DispatchObject& element) {
  return ReadText(element, "outerHTML");
}
DispatchObject PageAutomation::GetElementAtPoint(std::int32_t x, std::int32_t y) const {
  return platform::InvokeForObject(pageDocument_, "elementFromPoint", {x, y});
}
DispatchObject PageAutomation::GetTagCollection(const Text& tag) const {
  return platform::InvokeForObject(pageDocument_, "getElementsByTagName", {tag});
}
DispatchObject PageAutomation::FindElementByNameOrId(const Text& text, std::int32_t mode) const {
  // item() with no argument gives the first element of the named ones.
  if (mode == 1) {
    return platform::ReadObjectAlong(
        pageDocument_, {platform::Call("getElementsByName", {text}), platform::Call("item")});
  }
  return platform::InvokeForObject(pageDocument_, "getElementById", {text});
}
void PageAutomation::FocusElement(const DispatchObject& element) {
  platform::Invoke(element, "focus");
}
void PageAutomation::BlurElement(const DispatchObject& element) {
  platform::Invoke(element, "blur");
}
bool PageAutomation::ShowElement(const DispatchObject& element, bool show) {
  // Exactly "input": an engine that reports the tag in capitals takes the style branch.
  if (ReadText(element, "tagName") == "input") {
    return platform::WriteMember(element, "type", Text(show ? "text" : "hidden"));
  }
  DispatchObject style = platform::ReadObject(element, "style");
  return platform::WriteMember(style, "display", Text(show ? "block" : "none"));
}
bool PageAutomation::SetElementDisabled(const DispatchObject& element, bool disabled) {
  return platform::WriteMember(element, "disabled", disabled);
}
bool PageAutomation::IsElementDisabled(const DispatchObject& element) {
  return platform::ReadTruth(element, "disabled");
}

}  // namespace automation
