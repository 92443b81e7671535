// The thirteen typed lists that a snapshot fills. Each entry is a reference of its own to one page
// element, kept until the list is emptied; entries are numbered from 1 in list order.
#pragma once

#include <array>
#include <vector>

#include "platform/dispatch_object.h"

namespace automation {

using ElementList = std::vector<platform::DispatchObject>;

struct ElementLists {
  ElementList divs;
  ElementList buttons;
  ElementList tables;
  ElementList radios;
  ElementList checkboxes;
  ElementList textFields;
  ElementList selects;
  ElementList links;
  ElementList hiddenFields;
  ElementList textAreas;
  ElementList images;
  ElementList forms;
  ElementList spans;
};

// The lists in member order, for the operations that treat all of them alike.
inline constexpr std::array<ElementList ElementLists::*, 13> kListsInOrder = {
    &ElementLists::divs,      &ElementLists::buttons,    &ElementLists::tables,
    &ElementLists::radios,    &ElementLists::checkboxes, &ElementLists::textFields,
    &ElementLists::selects,   &ElementLists::links,      &ElementLists::hiddenFields,
    &ElementLists::textAreas, &ElementLists::images,     &ElementLists::forms,
    &ElementLists::spans,
};

}  // namespace automation
