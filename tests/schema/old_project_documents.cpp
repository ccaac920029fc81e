/*
 * Writes project documents of older versions as XML text, built string by string without the
 * game's own saving code. A TOldRecord collects attributes and child elements in two separate
 * strings, and TOldProject groups its records by table and puts the root element with the version
 * around them. Links are plain numbers in the text, so a record may refer to one that is added
 * later, and no check is made that the target exists. BuildEveryStepProject uses both classes to
 * fill a project with fields and odd cases that depend on the project's version.
 */
#include "old_project_documents.h"

#include "schema/field_ids.h"
#include "schema/table_ids.h"

#include <map>
#include <stdexcept>

namespace {

// A table is written as one element that holds the elements of its records. For scenes, T101
// encloses one T129 for each scene.
struct TTableTags {
  int32_t tableElement;
  int32_t recordElement;
};

// The element ids of the tables the documents use, and of their records.
const std::map<int32_t, TTableTags>& TableTags() {
  static const std::map<int32_t, TTableTags> tags = {
      {kTableCharacters, {105, 148}},      {kTableInterfaces, {102, 137}},  {kTableButtons, {106, 152}},
      {kTableFonts, {103, 141}},           {kTableScenes, {101, 129}},      {kTableObjects, {107, 163}},
      {kTableActions, {108, 158}},         {kTableActionParts, {109, 178}}, {kTableAnimations, {110, 182}},
      {kTableConditions, {111, 192}},      {kTableDialogs, {112, 201}},     {kTableDialogParts, {113, 203}},
      {kTableCursors, {225, 226}},         {kTableOutfits, {265, 266}},     {kTableTextLanguages, {254, 255}},
      {kTableAnimationFrames, {569, 570}}, {kTablePoints, {104, 144}},      {kTableValues, {326, 327}},
      {kTableParticles, {390, 391}},
  };
  return tags;
}

// Throws for a table without an entry, so a forgotten one stops the test with its number and does
// not yield a document with wrong tags. The game record has no entry either, which is why Element
// deals with it first.
const TTableTags& Tags(int32_t tableId) {
  const auto found = TableTags().find(tableId);
  if (found == TableTags().end()) {
    throw std::runtime_error("no tags for table " + std::to_string(tableId));
  }
  return found->second;
}

// Works through the text once, so the ampersands it adds are not escaped again. Apostrophes may
// stay, because Attribute puts values in double quotes.
std::string Escape(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      // An XML parser turns a plain line break inside an attribute into a space. Only the
      // character reference brings the line break back.
      case '\n':
        escaped += "&#10;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Begins with the space that separates it from what stands before, so calls can simply be joined.
// The value is taken as it is: free text has to go through Escape first.
std::string Attribute(int32_t id, const std::string& value) { return " T" + std::to_string(id) + "=\"" + value + "\""; }

// Writes whether the link owns its target, then the target's object id and table id. The element
// is the field's id for a single link and 15 for an entry of a list.
std::string LinkForm(int32_t element, const TObjectId& target, bool owning) {
  return "<T" + std::to_string(element) + Attribute(21, owning ? "T" : "F") +
         Attribute(13, std::to_string(target.objectId)) + Attribute(19, std::to_string(target.tableId)) +
         Attribute(36, "F") + "/>\n";
}

std::string PointForm(int32_t element, const TPoint& point) {
  return "<T" + std::to_string(element) + Attribute(1, std::to_string(point.x)) +
         Attribute(2, std::to_string(point.y)) + "/>\n";
}

// The position is a child element, so a sprite needs a closing tag, unlike points and links. The
// path is escaped here, and callers pass it as plain text.
std::string SpriteForm(int32_t element, const std::string& path, const TPoint& position) {
  const std::string name = "T" + std::to_string(element);
  return "<" + name + Attribute(12, "") + Attribute(32, "-1") + Attribute(7, Escape(path)) + Attribute(50, "0") +
         ">\n" + PointForm(8, position) + "</" + name + ">\n";
}

// Empty items still give an element, just one without children, so a list can be present and
// empty.
std::string ListForm(int32_t field, const std::string& items) {
  const std::string name = "T" + std::to_string(field);
  return "<" + name + ">\n" + items + "</" + name + ">\n";
}

}  // namespace

// The name is kept as given and escaped when the element is written.
TOldRecord::TOldRecord(int32_t tableId, int32_t objectId, const std::string& name, int32_t sortIndex)
    : m_tableId(tableId), m_objectId(objectId), m_name(name), m_sortIndex(sortIndex) {}

// This and the other setters return the record so that calls can be chained. Values are written in
// the order of the calls, and nothing looks for a field set before: setting the same attribute
// twice would give XML that no parser accepts.
TOldRecord& TOldRecord::Int(int32_t field, int32_t value) {
  m_attributes += Attribute(field, std::to_string(value));
  return *this;
}

// Takes the number as text, so the document holds exactly these digits and no rounding or locale
// can change them. The text is not escaped.
TOldRecord& TOldRecord::Float(int32_t field, const std::string& value) {
  m_attributes += Attribute(field, value);
  return *this;
}

TOldRecord& TOldRecord::Bool(int32_t field, bool value) {
  m_attributes += Attribute(field, value ? "T" : "F");
  return *this;
}

TOldRecord& TOldRecord::String(int32_t field, const std::string& value) {
  m_attributes += Attribute(field, Escape(value));
  return *this;
}

// Goes into the string of children, not of attributes, so points, sprites and links may be mixed
// freely with simple values in a chain.
TOldRecord& TOldRecord::Point(int32_t field, const TPoint& value) {
  m_children += PointForm(field, value);
  return *this;
}

TOldRecord& TOldRecord::Sprite(int32_t field, const std::string& path, const TPoint& position) {
  m_children += SpriteForm(field, path, position);
  return *this;
}

// The entries of the list are written with element 29, whatever the field is.
TOldRecord& TOldRecord::Sprites(int32_t field, const std::vector<std::pair<std::string, TPoint>>& sprites) {
  std::string items;
  for (const auto& [path, position] : sprites) {
    items += SpriteForm(29, path, position);
  }
  m_children += ListForm(field, items);
  return *this;
}

TOldRecord& TOldRecord::Rects(int32_t field, const std::vector<TRect>& rects) {
  std::string items;
  for (const TRect& rect : rects) {
    // The edges are written as top, left, bottom and right, and the last two belong to the
    // rectangle, hence the minus one. With x 6, y 0, width 5 and height 9 they are 0, 6, 8 and 10.
    items += "<T22" + Attribute(3, std::to_string(rect.y)) + Attribute(4, std::to_string(rect.x)) +
             Attribute(5, std::to_string(rect.y + rect.height - 1)) +
             Attribute(6, std::to_string(rect.x + rect.width - 1)) + "/>\n";
  }
  m_children += ListForm(field, items);
  return *this;
}

TOldRecord& TOldRecord::Link(int32_t field, const TObjectId& target, bool owning) {
  m_children += LinkForm(field, target, owning);
  return *this;
}

// One ownership flag holds for the whole list. Targets are written in the given order, and
// repeated ones are kept.
TOldRecord& TOldRecord::Links(int32_t field, const std::vector<TObjectId>& targets, bool owning) {
  std::string items;
  for (const TObjectId& target : targets) {
    items += LinkForm(15, target, owning);
  }
  m_children += ListForm(field, items);
  return *this;
}

// Puts the record's identity in front of the collected attributes and the children between the
// tags. It changes nothing, so it can be called again after further fields are set.
std::string TOldRecord::Element() const {
  // The game record has fixed tags and the ids 1 and 1. Its name and ids from the constructor are
  // not used here.
  if (m_tableId == kTableGame) {
    return "<T116" + Attribute(12, "") + Attribute(13, "1") + Attribute(14, "1") + Attribute(55, "-1") + m_attributes +
           ">\n" + m_children + "</T116>\n";
  }
  const std::string name = "T" + std::to_string(Tags(m_tableId).recordElement);
  return "<" + name + Attribute(12, Escape(m_name)) + Attribute(13, std::to_string(m_objectId)) +
         Attribute(14, std::to_string(m_sortIndex)) + Attribute(55, "-1") + m_attributes + ">\n" + m_children + "</" +
         name + ">\n";
}

// The game record exists from the start and is reached through Game(), so it must not be added
// with Add.
TOldProject::TOldProject(int32_t version) : m_version(version), m_game(kTableGame, 1, "", 1) {}

TOldRecord& TOldProject::Add(int32_t tableId, int32_t objectId, const std::string& name, int32_t sortIndex) {
  // Called only for its exception: an unknown table fails here, at the line that adds the record,
  // and not later in Document.
  Tags(tableId);
  // Callers keep this reference while they add more records, as BuildEveryStepProject does with
  // its buttons. The container must therefore leave its elements in place when it grows, as a
  // std::deque does.
  return m_records.emplace_back(tableId, objectId, name, sortIndex);
}

// Writes the game record first, then one element for each table that has records. Tables follow in
// the order in which they were first used, and records within a table in the order they were
// added.
std::string TOldProject::Document() const {
  std::vector<int32_t> tableOrder;
  std::map<int32_t, std::string> tables;
  for (const TOldRecord& record : m_records) {
    // Must be asked before the text is appended, because the index operator below creates the
    // entry. The separate vector is needed since the map sorts by table id and would lose the
    // order of first use.
    if (tables.find(record.GetTableId()) == tables.end()) {
      tableOrder.push_back(record.GetTableId());
    }
    tables[record.GetTableId()] += record.Element();
  }
  std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<T100" + Attribute(53, "-1") +
                         Attribute(54, "-1") + Attribute(17, std::to_string(m_version)) + ">\n" + m_game.Element();
  for (const int32_t tableId : tableOrder) {
    const std::string name = "T" + std::to_string(Tags(tableId).tableElement);
    document += "<" + name + Attribute(18, "1000") + Attribute(52, "-1") + Attribute(19, std::to_string(tableId)) +
                ">\n" + tables[tableId] + "</" + name + ">\n";
  }
  return document + "</T100>\n";
}

// The version given to the project decides which old fields are written. Version 105, for example,
// gets the fields for below 111 and below 112 but not those for below 100. The remaining records
// are the same in each version.
void BuildEveryStepProject(TOldProject& project) {
  using namespace every_step;
  const bool before100 = project.GetVersion() < 100;
  const bool before111 = project.GetVersion() < 111;
  const bool before112 = project.GetVersion() < 112;
  // The constructor takes the object id first, and this helper turns the order round so that the
  // table comes first in the calls below.
  auto id = [](int32_t tableId, int32_t objectId) { return TObjectId(objectId, tableId); };

  // The links name records that are added further down. The farewell action is owned here by the
  // game, while the dialog part that uses it links to it without owning it.
  project.Game()
      .String(kGameField125, "a<br>b")
      .Int(kGameFieldSContainerCount, 5)
      .Int(kGameFieldCContainerCount, 6)
      .Int(kGameFieldVideoCount, 7)
      .Bool(kGameFieldKeepCharactersDuringMenu, false)
      .Bool(kGameFieldHideInterfacesOnMenu, false)
      .Int(kGameFieldBlockClicksDuringAnimations, 9)
      .Int(kGameFieldHoldBehaviour, 3)
      .Int(kGameFieldActionTextMode, 7)
      .Link(kGameFieldFirstCharacter, id(kTableCharacters, kHero), false)
      .Links(kGameFieldCharacters, {id(kTableCharacters, kHero)}, true)
      .Links(kGameFieldScenes, {id(kTableScenes, kScene)}, true)
      .Links(kGameFieldFonts,
             {id(kTableFonts, kFontWithA), id(kTableFonts, kSecondFont), id(kTableFonts, kFontWithoutRects)}, true)
      .Links(kGameFieldCursors, {id(kTableCursors, kCursor)}, true)
      .Links(kGameFieldActions, {id(kTableActions, kFarewellAction)}, true);

  // The interfaces are linked with the second one first, against their sort indexes 0 and 1, so
  // the two orders disagree.
  project.Add(kTableCharacters, kHero, "Hero")
      .Links(kCharacterFieldInterfaces, {id(kTableInterfaces, kSecondInterface), id(kTableInterfaces, kFirstInterface)},
             true)
      .Links(kCharacterFieldOutfits, {id(kTableOutfits, kOutfit)}, true)
      .Links(kCharacterFieldDialogs, {id(kTableDialogs, kDialog)}, true);
  project.Add(kTableInterfaces, kFirstInterface, "Main", 0)
      .Link(kInterfaceFieldActionTextFont, id(kTableFonts, kSecondFont), false)
      .Links(kInterfaceFieldButtons, {id(kTableButtons, kButton), id(kTableButtons, kOtherButton)}, true);
  project.Add(kTableInterfaces, kSecondInterface, "Inventory", 1)
      .Link(kInterfaceFieldActionTextFont, id(kTableFonts, kFontWithoutRects), false);
  TOldRecord& button = project.Add(kTableButtons, kButton, "Look", 0).Int(kButtonFieldKind, 3);
  TOldRecord& otherButton = project.Add(kTableButtons, kOtherButton, "Take", 1).Int(kButtonFieldKind, 6);
  // Below version 100 each button has its old kind beside the present one, with different values:
  // 4 beside 3, and 1 beside 6. It is therefore visible which of them a load goes by.
  if (before100) {
    button.Int(kButtonFieldOldKind, 4).Bool(kButtonField387, true);
    otherButton.Int(kButtonFieldOldKind, 1).Bool(kButtonField387, false);
  }

  // Two rectangles for alphabets of two characters. The first font has an "a" as its second
  // character, the second has none, and the third has one but an empty list of rectangles.
  const std::vector<TRect> rects = {TRect(0, 0, 6, 9), TRect(6, 0, 5, 9)};
  project.Add(kTableFonts, kFontWithA, "Big").String(kFontFieldAlphabet, "xa").Rects(kFontFieldRects, rects);
  project.Add(kTableFonts, kSecondFont, "Small").String(kFontFieldAlphabet, "xy").Rects(kFontFieldRects, rects);
  project.Add(kTableFonts, kFontWithoutRects, "Empty").String(kFontFieldAlphabet, "ab").Rects(kFontFieldRects, {});

  // Covers spaces and line breaks at the end, one space, two spaces, a break written as markup,
  // and no text at all. The ids count up from the first, so the order of this array decides which
  // id each text gets.
  const char* const texts[] = {"Hello \n \n", " ", "  ", "a<br>b", ""};
  int32_t textId = kFirstTextLanguage;
  for (const char* text : texts) {
    project.Add(kTableTextLanguages, textId++).String(kTextLanguageFieldText, text);
  }

  // The reference is kept because the hot spot is added only for versions below 100. Both
  // animations are owned by the cursor and get 5 loops.
  TOldRecord& cursor = project.Add(kTableCursors, kCursor, "Arrow")
                           .Link(kCursorFieldFirstAnimation, id(kTableAnimations, kCursorAnimation), true)
                           .Link(kCursorFieldSecondAnimation, id(kTableAnimations, kCursorSecondAnimation), true);
  if (before100) {
    cursor.Point(kCursorFieldHotSpot, TPoint(3, 4));
  }
  for (const int32_t animation : {kCursorAnimation, kCursorSecondAnimation}) {
    project.Add(kTableAnimations, animation, "Arrow").Int(kAnimationFieldLoops, 5);
  }

  // The walking set has the directions 0, 90, 180, 270 and 45, while only 90 has a standing
  // animation. The linked order matches the sort indexes 0 to 4.
  project.Add(kTableOutfits, kOutfit, "Clothes")
      .Links(kOutfitFieldWalkAnimations,
             {id(kTableAnimations, kWalkRight), id(kTableAnimations, kWalkBack), id(kTableAnimations, kWalkLeft),
              id(kTableAnimations, kWalkFront), id(kTableAnimations, kWalkDiagonal)},
             true)
      .Links(kOutfitFieldStandingAnimations, {id(kTableAnimations, kStandBack)}, true);
  TOldRecord& walkRight = project.Add(kTableAnimations, kWalkRight, "right", 0)
                              .Int(kAnimationFieldDirection, 0)
                              .Point(kAnimationFieldOffset, TPoint(2, 3));
  TOldRecord& walkBack = project.Add(kTableAnimations, kWalkBack, "back", 1).Int(kAnimationFieldDirection, 90);
  // Below 111 the right and back animations hold a single picture in an old field. From 111 on
  // that field is absent, and they have no picture at all in the document.
  if (before111) {
    walkRight.Sprite(kAnimationFieldOldPicture, "right.png", TPoint(1, 1));
    walkBack.Sprite(kAnimationFieldOldPicture, "back.png", TPoint(0, 0));
  }
  // Refers to the right animation as its mirror source without owning it, and has no frames of its
  // own.
  project.Add(kTableAnimations, kWalkLeft, "left", 2)
      .Int(kAnimationFieldDirection, 180)
      .Link(kAnimationFieldMirrorOf, id(kTableAnimations, kWalkRight), false);
  project.Add(kTableAnimations, kWalkFront, "front", 3).Int(kAnimationFieldDirection, 270);
  project.Add(kTableAnimations, kWalkDiagonal, "diagonal", 4)
      .Int(kAnimationFieldDirection, 45)
      .Sprites(kAnimationFieldFrames, {{"walk.png", TPoint(0, 0)}});
  project.Add(kTableAnimations, kStandBack, "back", 0)
      .Int(kAnimationFieldDirection, 90)
      .Sprites(kAnimationFieldFrames, {{"stand.png", TPoint(0, 0)}});

  project.Add(kTableScenes, kScene, "Hall")
      .Links(kSceneFieldObjects, {id(kTableObjects, kLamp), id(kTableObjects, kKey), id(kTableObjects, kStone)}, true);
  // The lamp owns its animation through a single link, whereas the key below does so through a
  // list.
  project.Add(kTableObjects, kLamp, "Lamp").Link(kObjectFieldAnimation, id(kTableAnimations, kLampAnimation), true);
  // The second frame has its own position, 5 and 7, besides the offset of the whole animation, 3
  // and 4, so a mix-up of the two would show.
  TOldRecord& lampAnimation = project.Add(kTableAnimations, kLampAnimation, "Burning")
                                  .Sprites(kAnimationFieldFrames, {{"a.png", TPoint(0, 0)}, {"b.png", TPoint(5, 7)}})
                                  .Int(kAnimationFieldLoops, 0)
                                  .Point(kAnimationFieldOffset, TPoint(3, 4));
  if (before111) {
    lampAnimation.Bool(kAnimationField366, false);
  }
  if (before112) {
    lampAnimation.Bool(kAnimationFieldOldReverse, true);
  }
  // The three actions differ in their execution type, 6, 3 and 4, and belong to an object that is
  // marked as an item.
  project.Add(kTableObjects, kKey, "Key")
      .Bool(kObjectFieldIsItem, true)
      .Links(kObjectFieldActions,
             {id(kTableActions, kKeyUseAction), id(kTableActions, kKeyGiveAction), id(kTableActions, kKeyOtherAction)},
             true)
      .Links(kObjectFieldAnimations, {id(kTableAnimations, kKeyAnimation)}, true);
  project.Add(kTableActions, kKeyUseAction, "Use").Int(kActionFieldExecutionType, 6);
  project.Add(kTableActions, kKeyGiveAction, "Give").Int(kActionFieldExecutionType, 3);
  project.Add(kTableActions, kKeyOtherAction, "Look").Int(kActionFieldExecutionType, 4);
  project.Add(kTableAnimations, kKeyAnimation, "Turning")
      .Sprites(kAnimationFieldFrames, {{"c.png", TPoint(0, 0)}, {"d.png", TPoint(8, 9)}})
      .Int(kAnimationFieldLoops, 2)
      .Links(kAnimationFieldFrameRecords,
             {id(kTableAnimationFrames, kKeyFrame), id(kTableAnimationFrames, kStrayFrame)}, true);
  // Index 5 lies beyond the two frames of the key's animation, so this record matches no frame. It
  // is added before the matching one although it is linked after it.
  project.Add(kTableAnimationFrames, kStrayFrame).Int(kAnimationFrameFieldIndex, 5);
  project.Add(kTableAnimationFrames, kKeyFrame)
      .Int(kAnimationFrameFieldIndex, 1)
      .Link(kAnimationFrameFieldAction, id(kTableActions, kKeyFrameAction), true);
  project.Add(kTableActions, kKeyFrameAction)
      .Links(kActionFieldParts, {id(kTableActionParts, kKeyFramePart), id(kTableActionParts, kKeyFrameSecondPart)},
             true);
  // Both parts have the sort index 0, so the index alone does not order them. The order of the
  // links is the one thing that tells them apart.
  project.Add(kTableActionParts, kKeyFramePart, "", 0);
  project.Add(kTableActionParts, kKeyFrameSecondPart, "", 0);
  // The action has the same name and execution type 6 as the key's first one, but the stone is not
  // marked as an item.
  project.Add(kTableObjects, kStone, "Stone").Links(kObjectFieldActions, {id(kTableActions, kStoneAction)}, true);
  project.Add(kTableActions, kStoneAction, "Use")
      .Int(kActionFieldExecutionType, 6)
      .Links(kActionFieldParts,
             {id(kTableActionParts, kReferringPart), id(kTableActionParts, kInvalidIfPart),
              id(kTableActionParts, kModePart)},
             true);
  project.Add(kTableActionParts, kInvalidIfPart, "", 1)
      .Int(kActionPartFieldCommand, 103)
      .Int(kActionPartFieldInt1, 2)
      .Int(kActionPartFieldInt2, 2);
  project.Add(kTableActionParts, kModePart, "", 2).Int(kActionPartFieldCommand, 123).Int(kActionPartFieldInt1, 1);

  // The list holds the same point twice and then a record of another table, a scene. The other
  // point has no link back.
  project.Add(kTablePoints, kWayPoint)
      .Links(kPointFieldNeighbours,
             {id(kTablePoints, kOtherWayPoint), id(kTablePoints, kOtherWayPoint), id(kTableScenes, kScene)}, false);
  project.Add(kTablePoints, kOtherWayPoint);
  // The name contains angle brackets, which Element has to escape for the document to stay
  // readable. No record links to this animation.
  project.Add(kTableAnimations, kTempAnimation, "<TempMirroredAnimation>");
  // Both values have a fraction and one is negative, so a conversion to whole numbers would have
  // something to lose in either direction.
  project.Add(kTableParticles, kParticle)
      .Float(kParticleFieldOldSourceX, "12.75")
      .Float(kParticleFieldOldSourceY, "-3.5");
  // Refers to the greeting action without owning it. The owner is the dialog part added below, so
  // the reference crosses from a scene object's action into a dialog.
  project.Add(kTableActionParts, kReferringPart)
      .Link(kActionPartFieldObject1, id(kTableActions, kGreetingAction), false);

  project.Add(kTableDialogs, kDialog, "Talk")
      .Links(kDialogFieldParts, {id(kTableDialogParts, kGreeting), id(kTableDialogParts, kFarewell)}, true);
  // The greeting owns its action, while the farewell only refers to one and owns a sub-dialog
  // instead. The two ways to hold an action thus stand side by side in one dialog.
  TOldRecord& greeting = project.Add(kTableDialogParts, kGreeting, "Greeting", 0)
                             .Link(kDialogPartFieldAction, id(kTableActions, kGreetingAction), true);
  TOldRecord& farewell = project.Add(kTableDialogParts, kFarewell, "Farewell", 1)
                             .Link(kDialogPartFieldAction, id(kTableActions, kFarewellAction), false)
                             .Link(kDialogPartFieldSubDialog, id(kTableDialogs, kSubDialog), true);
  // The field is written as true for one part and false for the other, so both values occur below
  // version 100.
  if (before100) {
    greeting.Bool(kDialogPartField219, true);
    farewell.Bool(kDialogPartField219, false);
  }
  project.Add(kTableDialogs, kSubDialog, "More").Links(kDialogFieldParts, {id(kTableDialogParts, kSubPart)}, true);
  project.Add(kTableDialogParts, kSubPart, "Again", 0);
  project.Add(kTableActions, kGreetingAction, "Hello")
      .Links(kActionFieldParts, {id(kTableActionParts, kGreetingParts[0]), id(kTableActionParts, kGreetingParts[1])},
             true);
  project.Add(kTableActionParts, kGreetingParts[0], "", 0);
  project.Add(kTableActionParts, kGreetingParts[1], "", 1);
  project.Add(kTableActions, kFarewellAction, "Bye");

  // No record links to these three animations. Below 112 the first has both old flags, the second
  // just the reverse one and the third none. From 112 on they differ only in id and name.
  TOldRecord& random = project.Add(kTableAnimations, kRandomAnimation, "Random");
  TOldRecord& reverse = project.Add(kTableAnimations, kReverseAnimation, "Reverse");
  project.Add(kTableAnimations, kForwardAnimation, "Forward");
  if (before112) {
    random.Bool(kAnimationFieldOldRandom, true).Bool(kAnimationFieldOldReverse, true);
    reverse.Bool(kAnimationFieldOldReverse, true);
  }
}
