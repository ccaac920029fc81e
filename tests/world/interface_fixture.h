#pragma once

#include "graphics/paint_control.h"
#include "harness/project_builder.h"
#include "harness/world_test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/g_action.h"
#include "world/g_interface.h"
#include "world/m_button.h"
#include "world/m_object.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

// The interface "Inventory" (shown, a 200 x 50 background of colour 0x101010,
// scroll step 1) of a game whose items are objects of the scene "Shelf".
// Buttons are squares with a border of their box, a normal picture filling
// the box in their colour and an active one in another; items are 10 x 10
// pictures of their colour.
class InterfaceTest : public ::testing::Test {
 protected:
  InterfaceTest() : build(game.Game(), game.Directory().Path()), shelf(build.Scene("Shelf")) {
    panel = build.Interface("Inventory");
    panel.SetSprite(kInterfaceFieldBackground, TSprite(wxFileName(build.Picture("background", 200, 50, 0x101010))),
                    kSetModeQuiet);
    view.Reset(640, 480);
    view.MakeCurrent();
  }
  ~InterfaceTest() override {
    // The interfaces leave the control before they go.
    game.Control().shownInterfaces.clear();
    game.Control().interfaces.clear();
    ClearRunningActions();
  }

  TNarravelleObject Game() { return game.Game().GetGameObject(); }

  // A button of the kind whose border is the box.
  TNarravelleObject Button(const wxString& name, int32_t kind, const TRect& box = TRect(0, 0, 10, 10),
                           uint32_t colour = 0x0000FF, const TNarravelleObject& interface = TNarravelleObject()) {
    TNarravelleObject row = build.Button(interface.IsEmpty() ? panel : interface, name);
    row.SetInt(kButtonFieldKind, kind, kSetModeQuiet);
    const TPointList border = {TPoint(box.x, box.y), TPoint(box.x + box.width, box.y),
                               TPoint(box.x + box.width, box.y + box.height), TPoint(box.x, box.y + box.height)};
    row.SetPointList(kButtonFieldPolygons, border, kSetModeQuiet);
    const struct {
      int32_t field;
      uint32_t colour;
      const char* suffix;
    } pictures[] = {{kButtonFieldSecondSprite, colour, " normal"}, {kButtonFieldFirstSprite, 0x00FF00, " active"}};
    for (const auto& picture : pictures) {
      TSprite sprite(wxFileName(build.Picture(name + picture.suffix, box.width, box.height, picture.colour)));
      sprite.SetPosition(TPoint(box.x, box.y));
      row.GetLinkedObject(picture.field).SetSprite(kSpriteFieldSprite, sprite, kSetModeQuiet);
    }
    return row;
  }
  // An item: an object of the shelf with a 10 x 10 picture.
  TNarravelleObject Item(const wxString& name, uint32_t colour = 0xFF00FF) {
    TNarravelleObject item = build.Object(shelf, name);
    item.SetInt(kObjectFieldVisibility, 100, kSetModeQuiet);
    item.SetInt(kObjectFieldFadeTarget, 100, kSetModeQuiet);
    item.GetLinkedObject(kObjectFieldSprite)
        .SetSprite(kSpriteFieldSprite, TSprite(wxFileName(build.Picture(name, 10, 10, colour))), kSetModeQuiet);
    return item;
  }
  std::vector<TNarravelleObject> Items(int32_t count) {
    std::vector<TNarravelleObject> items;
    for (int32_t i = 0; i < count; ++i) {
      items.push_back(Item(wxString::Format("Item %d", i), 0x000100 * uint32_t(i + 1)));
    }
    return items;
  }
  static TObjectList List(const std::vector<TNarravelleObject>& rows) {
    TObjectList list;
    for (const TNarravelleObject& row : rows) {
      list.Append(row);
    }
    return list;
  }
  // The run-time interface of the row, one of the game's interfaces and
  // shown.
  THInterface& Make(const TNarravelleObject& row = TNarravelleObject()) {
    THInterface& made = *m_interfaces.emplace_back(std::make_unique<THInterface>(row.IsEmpty() ? panel : row));
    game.Control().interfaces.push_back(&made);
    game.Control().shownInterfaces.push_back(&made);
    return made;
  }
  // The index of the interface's item the element is; -1 for none.
  static int32_t ItemIndex(const TGInterface& interface, const TManagedObject* element) {
    for (size_t i = 0; i < interface.GetItemCount(); ++i) {
      if (interface.GetItem(i) == element) {
        return int32_t(i);
      }
    }
    return -1;
  }
  // The indices of the visible items.
  static std::vector<int32_t> VisibleItems(const TGInterface& interface) {
    std::vector<int32_t> visible;
    for (size_t i = 0; i < interface.GetItemCount(); ++i) {
      if (interface.GetItem(i)->IsVisible()) {
        visible.push_back(int32_t(i));
      }
    }
    return visible;
  }

  TWorldTestGame game;
  TProjectBuilder build;
  TNarravelleObject shelf;
  TNarravelleObject panel;
  TPaintControl view;
  std::vector<std::unique_ptr<THInterface>> m_interfaces;
};
