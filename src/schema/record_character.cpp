// A character's items: adding and removing them and scrolling its inventory to the last one.
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/record_classes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Button kind of an item slot of an inventory interface.

bool Contains(const TObjectList& list, const TNarravelleObject& object) {
  return std::any_of(list.begin(), list.end(), [&object](const auto& element) { return *element == object; });
}

// Scrolls an inventory interface so that the last of itemCount items is in
// its slots: the offset grows by whole steps until the slots reach it.
void ScrollToLastItem(TNarravelleObject& interface, int64_t itemCount) {
  TObjectList buttons;
  interface.GetLinkedObjects(kInterfaceFieldButtons, kSortStored, buttons);
  const int64_t slots = std::count_if(buttons.begin(), buttons.end(), [](const auto& button) {
    return button->GetInt(kButtonFieldKind) == eButtonPlaceholder;
  });
  if (slots == 0) {
    return;
  }
  const int64_t step = std::abs(int64_t(interface.GetInt(kInterfaceFieldScrollStep)));
  int64_t offset = interface.GetInt(kInterfaceFieldItemOffset);
  const int64_t missing = itemCount - (slots + offset);
  if (step <= 0 || missing <= 0) {
    return;
  }
  offset += (missing + step - 1) / step * step;
  interface.SetInt(kInterfaceFieldItemOffset, int32_t(std::min<int64_t>(offset, INT32_MAX)), kSetModeChanged);
}

}  // namespace

bool TTCharacter::AddItem(const TNarravelleObject& object, bool scroll) {
  TObjectList items;
  GetLinkedObjects(kCharacterFieldItems, kSortStored, items);
  if (object.IsEmpty() || Contains(items, object)) {
    return false;
  }
  items.Append(object);
  if (!SetLinkedObjects(kCharacterFieldItems, items, true)) {
    return false;
  }
  if (scroll) {
    TObjectList interfaces;
    GetLinkedObjects(kCharacterFieldInterfaces, kSortStored, interfaces);
    for (const auto& interface : interfaces) {
      ScrollToLastItem(*interface, int64_t(items.size()));
    }
  }
  return true;
}

void TTCharacter::AddItems(const TObjectList& objects) {
  TObjectList items;
  GetLinkedObjects(kCharacterFieldItems, kSortStored, items);
  for (const auto& object : objects) {
    if (!object->IsEmpty() && !Contains(items, *object)) {
      items.Append(*object);
    }
  }
  SetLinkedObjects(kCharacterFieldItems, items, true);
}

bool TTCharacter::RemoveItem(const TNarravelleObject& object) {
  TObjectList items;
  GetLinkedObjects(kCharacterFieldItems, kSortStored, items);
  const auto found = std::find_if(items.begin(), items.end(), [&object](const auto& item) { return *item == object; });
  if (object.IsEmpty() || found == items.end()) {
    return false;
  }
  items.Erase(found);
  return SetLinkedObjects(kCharacterFieldItems, items, true);
}
