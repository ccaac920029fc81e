/*
 * Draws the pictures of the demo's command bar and inventory, and separately sets up the interface
 * objects that show them. The two halves meet only in the relative paths: the drawing half writes
 * each picture and appends its path to a list, the other half turns the same paths into sprites
 * through pathOf. Both walk kDemoCommandNames and take a command's file name from
 * GetDemoCommandPicturePath, so a new command needs a name there and a sign in DrawCommand. The
 * command bar and its buttons must already exist in the game, as they are looked up by name, while
 * the inventory is created here.
 */
#include "demo_interfaces.h"

#include "demo_canvas.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <iterator>
#include <utility>

namespace {

// Button kinds and the give command's kind.
// Interfaces docked at the bottom edge, and placed at their position (field
// 302).
constexpr int32_t kDisplacementBottom = 1;
constexpr int32_t kDisplacementAbsolute = 4;

// Shared by the tiles, slots and arrows as their rim, and by the arrows for the arrowhead too.
const TDemoColour kOutline{40, 30, 20};

// The path is resolved against directory and not the working directory; one that is already
// absolute stays as it is.
wxFileName InDirectory(const wxFileName& directory, const wxString& relativePath) {
  wxFileName target(relativePath);
  target.MakeAbsolute(directory.GetFullPath());
  return target;
}

// Corners run clockwise from the top left, with the far edges at x + width and y + height: a box
// at (10, 20) of 30 by 40 gives (10, 20), (40, 20), (40, 60), (10, 60).
TPointList Border(const TRect& box) {
  return {TPoint(box.x, box.y), TPoint(box.x + box.width, box.y), TPoint(box.x + box.width, box.y + box.height),
          TPoint(box.x, box.y + box.height)};
}

// A wooden board with a darker rim.
void DrawBoard(TDemoCanvas& canvas) {
  // The whole canvas is filled first; the gradient then leaves two pixels of this colour showing
  // on each side as the rim.
  canvas.FillRect(TRect(0, 0, canvas.GetWidth(), canvas.GetHeight()), {70, 46, 28});
  canvas.FillVerticalGradient(TRect(2, 2, canvas.GetWidth() - 4, canvas.GetHeight() - 4), {128, 88, 52}, {96, 64, 38});
}

// A command's tile: a plate with its sign, lit while active.
void DrawCommand(TDemoCanvas& canvas, int32_t index, bool active) {
  const TDemoColour plate = active ? TDemoColour{236, 210, 140} : TDemoColour{150, 130, 100};
  const TDemoColour sign = active ? TDemoColour{150, 40, 30} : TDemoColour{70, 50, 40};
  canvas.FillRect(TRect(0, 0, kDemoCommandSize, kDemoCommandSize), kOutline);
  canvas.FillRect(TRect(2, 2, kDemoCommandSize - 4, kDemoCommandSize - 4), plate);
  // The index is the command's place in kDemoCommandNames, so the cases must keep that order, and
  // an index past 2 gets the parcel. The signs use fixed coordinates and do not scale with
  // kDemoCommandSize.
  switch (index) {
    case 0:  // Walk: a boot
      canvas.FillPolygon({{14, 8}, {24, 8}, {24, 26}, {32, 28}, {32, 32}, {14, 32}}, sign);
      break;
    case 1:  // Look: an eye
      canvas.FillEllipse(TRect(6, 12, 28, 16), sign);
      // Painting in the plate's colour hollows the first ellipse into a ring, 4 pixels wide at the
      // sides and 2 above and below, before the pupil goes in.
      canvas.FillEllipse(TRect(10, 14, 20, 12), plate);
      canvas.FillEllipse(TRect(16, 15, 8, 10), sign);
      break;
    case 2:  // Use: a hand
      canvas.FillPolygon({{12, 6}, {18, 6}, {18, 18}, {30, 18}, {30, 34}, {14, 34}, {10, 26}}, sign);
      break;
    default:  // Give: a parcel handed to the right
      canvas.FillRect(TRect(6, 14, 16, 14), sign);
      canvas.FillPolygon({{22, 16}, {30, 16}, {30, 10}, {36, 20}, {30, 30}, {30, 24}, {22, 24}}, sign);
      break;
  }
}

// An empty slot: a sunken square.
void DrawSlot(TDemoCanvas& canvas) {
  canvas.FillRect(TRect(0, 0, 40, 40), kOutline);
  canvas.FillRect(TRect(2, 2, 36, 36), {60, 40, 26});
}

// An arrow pointing up or down.
void DrawArrow(TDemoCanvas& canvas, bool up) {
  canvas.FillRect(TRect(0, 0, 20, 40), kOutline);
  canvas.FillRect(TRect(2, 2, 16, 36), {150, 130, 100});
  if (up) {
    // Both arrows mirror each other about y = 20, the middle of the picture: the tip at 8 becomes
    // 32, the base at 22 becomes 18.
    canvas.FillPolygon({{10, 8}, {17, 22}, {3, 22}}, kOutline);
  } else {
    canvas.FillPolygon({{3, 18}, {17, 18}, {10, 32}}, kOutline);
  }
}

// The path is appended only once its file is written, so after a failure the list names just the
// pictures that were stored.
bool Write(const TDemoCanvas& canvas, const wxFileName& directory, const wxString& path, std::vector<wxString>& paths) {
  if (!canvas.WritePNG(InDirectory(directory, path))) {
    return false;
  }
  paths.push_back(path);
  return true;
}

// The button's pictures: normal, and active when given, at the box.
void SetPictures(TNarravelleGame& game, TNarravelleObject& button, const TRect& box, const wxString& normal,
                 const wxString& active, const TDemoPathMap& pathOf) {
  // The outline and the sprites share the box's corner, which keeps the clickable area over the
  // picture; the box's size does not scale the picture.
  button.SetPointList(kButtonFieldPolygons, Border(box), kSetModeChanged);
  for (const auto& [field, path] :
       {std::pair(kButtonFieldSecondSprite, normal), std::pair(kButtonFieldFirstSprite, active)}) {
    // An empty path leaves that field untouched, which is how the scroll buttons and slots go
    // without an active picture.
    if (path.empty()) {
      continue;
    }
    // A sprite already linked to the button is reused and only a missing one is created, so
    // setting the pictures again adds no second object.
    TNarravelleObject sprite = button.GetLinkedObject(field);
    if (sprite.IsEmpty()) {
      sprite = game.CreateObject(kTableSprites, button, field);
    }
    sprite.SetSprite(kSpriteFieldSprite, MakeSprite(pathOf, path, TPoint(box.x, box.y)), kSetModeChanged);
  }
}

// Sets only the name and the kind; the caller adds outline and pictures with SetPictures.
TNarravelleObject AddButton(TNarravelleGame& game, TNarravelleObject& interface, const wxString& name, int32_t kind) {
  TNarravelleObject button = CreateNamed(game, kTableButtons, interface, kInterfaceFieldButtons, name);
  button.SetInt(kButtonFieldKind, kind, kSetModeChanged);
  return button;
}

// The text also serves as the entry's name. An empty command leaves the entry without a command
// link, which makes it the default comment.
void AddComment(TNarravelleGame& game, TNarravelleObject& set, const TNarravelleObject& command,
                const TNarravelleObject& language, const wxString& text) {
  TNarravelleObject entry = CreateNamed(game, kTableCommentSetEntries, set, kCommentSetFieldEntries, text);
  if (!command.IsEmpty()) {
    entry.SetLink(kCommentSetEntryFieldCommand, command, false);
  }
  // The text object must exist before SetText can fill it, so it is created when the new entry has
  // none yet.
  if (entry.GetLinkedObject(kCommentSetEntryFieldText).IsEmpty()) {
    game.CreateObject(kTableTexts, entry, kCommentSetEntryFieldText);
  }
  SetText(entry.GetLinkedObject(kCommentSetEntryFieldText), language, text);
}

}  // namespace

// Only the command's name is lowered: "Walk" gives pictures/command_walk.png, or
// pictures/command_walk_active.png when active.
wxString GetDemoCommandPicturePath(const wxString& command, bool active) {
  return "pictures/command_" + command.Lower() + (active ? "_active.png" : ".png");
}

// Stops at the first picture that cannot be written and returns false; files written before it
// stay in place and in paths. The slot and arrow canvases must keep the sizes that DrawSlot and
// DrawArrow have fixed in their coordinates.
bool WriteDemoInterfacePictures(const wxFileName& directory, std::vector<wxString>& paths) {
  TDemoCanvas bar(kDemoCommandBarRect.width, kDemoCommandBarRect.height);
  DrawBoard(bar);
  TDemoCanvas inventory(kDemoInventoryRect.width, kDemoInventoryRect.height);
  DrawBoard(inventory);
  TDemoCanvas slot(40, 40);
  DrawSlot(slot);
  TDemoCanvas up(20, 40);
  DrawArrow(up, true);
  TDemoCanvas down(20, 40);
  DrawArrow(down, false);
  if (!Write(bar, directory, kDemoCommandBarPath, paths) || !Write(inventory, directory, kDemoInventoryPath, paths) ||
      !Write(slot, directory, kDemoItemSlotPath, paths) || !Write(up, directory, kDemoScrollUpPath, paths) ||
      !Write(down, directory, kDemoScrollDownPath, paths)) {
    return false;
  }
  for (int32_t i = 0; i < int32_t(std::size(kDemoCommandNames)); ++i) {
    for (const bool active : {false, true}) {
      TDemoCanvas command(kDemoCommandSize, kDemoCommandSize);
      DrawCommand(command, i, active);
      if (!Write(command, directory, GetDemoCommandPicturePath(kDemoCommandNames[i], active), paths)) {
        return false;
      }
    }
  }
  return true;
}

// Only the width varies with the scene; the height is the view's, whatever the background's own
// height.
void SetDemoSceneScrollArea(TNarravelleObject& scene, int32_t backgroundWidth) {
  scene.SetRect(kSceneFieldScrollArea, TRect(0, 0, backgroundWidth, kDemoSceneViewHeight), kSetModeChanged);
}

void AddDemoInterfaces(TNarravelleGame& game, TNarravelleObject& gameObject, TNarravelleObject& character,
                       const TNarravelleObject& language, const TNarravelleObject& font, const TDemoPathMap& pathOf) {
  TNarravelleObject bar;
  gameObject.FindLinkedObject("Command bar", kGameFieldInterfaces, bar);
  bar.SetSprite(kInterfaceFieldBackground, MakeSprite(pathOf, kDemoCommandBarPath, TPoint(0, 0)), kSetModeChanged);
  bar.SetInt(kInterfaceFieldDisplacement, kDisplacementBottom, kSetModeChanged);
  bar.SetInt(kInterfaceFieldDisplacementSize, kDemoCommandBarBorder, kSetModeChanged);
  bar.SetBool(kInterfaceFieldShowActionText, true, kSetModeChanged);
  bar.SetRect(kInterfaceFieldActionTextRect, kDemoActionTextRect, kSetModeChanged);
  bar.SetLink(kInterfaceFieldActionTextFont, font, false);
  // Filled in by the loop below and needed after it, when the comment for looking at things is
  // linked to this command.
  TNarravelleObject look;
  for (int32_t i = 0; i < int32_t(std::size(kDemoCommandNames)); ++i) {
    const wxString name = kDemoCommandNames[i];
    TNarravelleObject command;
    bar.FindLinkedObject(name, kInterfaceFieldButtons, command);
    // Tiles stand side by side with 4 pixels before each: the third, i = 2, starts at 12 plus two
    // tile widths.
    const TRect box(4 + i * (kDemoCommandSize + 4), 2, kDemoCommandSize, kDemoCommandSize);
    SetPictures(game, command, box, GetDemoCommandPicturePath(name, false), GetDemoCommandPicturePath(name, true),
                pathOf);
    if (name == "Walk") {
      bar.SetLink(kInterfaceFieldStandardCommand, command, false);
    } else if (name == "Give") {
      command.SetInt(kButtonFieldCommandKind, eButtonGive, kSetModeChanged);
    } else if (name == "Look") {
      look = command;
    }
  }

  TNarravelleObject inventory = CreateNamed(game, kTableInterfaces, gameObject, kGameFieldInterfaces, "Inventory");
  inventory.SetSprite(kInterfaceFieldBackground, MakeSprite(pathOf, kDemoInventoryPath, TPoint(0, 0)), kSetModeChanged);
  // Placed absolutely, the inventory needs the position set next, where the docked bar has a
  // displacement size instead.
  inventory.SetInt(kInterfaceFieldDisplacement, kDisplacementAbsolute, kSetModeChanged);
  inventory.SetPoint(kInterfaceFieldPosition, TPoint(kDemoInventoryRect.x, kDemoInventoryRect.y), kSetModeChanged);
  inventory.SetInt(kInterfaceFieldScrollStep, 1, kSetModeChanged);
  TNarravelleObject up = AddButton(game, inventory, "Scroll up", eButtonScrollUp);
  SetPictures(game, up, kDemoScrollUpRect, kDemoScrollUpPath, wxString(), pathOf);
  // Slot names count from 1, the rectangles from 0, so "Slot 1" takes the first entry of
  // kDemoItemSlots.
  for (int32_t i = 0; i < int32_t(std::size(kDemoItemSlots)); ++i) {
    TNarravelleObject slot = AddButton(game, inventory, wxString::Format("Slot %d", i + 1), eButtonPlaceholder);
    SetPictures(game, slot, kDemoItemSlots[i], kDemoItemSlotPath, wxString(), pathOf);
  }
  TNarravelleObject down = AddButton(game, inventory, "Scroll down", eButtonScrollDown);
  SetPictures(game, down, kDemoScrollDownRect, kDemoScrollDownPath, wxString(), pathOf);

  // A character's interfaces go by their order among the game's, and the
  // first lies on top.
  inventory.Move(kMoveToFront);
  // Listed in the same order the two now have among the game's interfaces.
  TObjectList interfaces;
  interfaces.Append(inventory);
  interfaces.Append(bar);
  character.SetLinkedObjects(kCharacterFieldInterfaces, interfaces, false);

  TNarravelleObject comments =
      CreateNamed(game, kTableCommentSets, character, kCharacterFieldCommentSets, "Wanderer's comments");
  AddComment(game, comments, TNarravelleObject(), language, kDemoDefaultComment);
  AddComment(game, comments, look, language, kDemoLookComment);
  // Creating the set only put it among the character's comment sets; this separate link names it
  // as the character's current one.
  character.SetLink(kCharacterFieldCommentSet, comments, false);
}
