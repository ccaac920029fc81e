#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

class TNarravelleGame;

// The arguments of one action part; links left empty stay unset.
struct TPartArguments {
  TNarravelleObject object1{};  // field 180
  TNarravelleObject object2{};  // field 290
  int32_t int1 = 0;             // field 242
  int32_t int2 = 0;             // field 291
  int32_t int3 = 0;             // field 591
  wxString path{};              // field 181
  wxString text{};              // field 654
};

// Builds small game projects for tests on the data model's own record
// creation: every record is made with its create callbacks, as an author's
// tool would make it, under the owner a game has it under. Pictures are
// one-colour PNG files in the given directory, so their sizes are real and a
// drawn picture is known by its colour.
class TProjectBuilder {
 public:
  TProjectBuilder(TNarravelleGame& game, const std::string& pictureDirectory);

  TNarravelleGame& Game() { return m_game; }
  TNarravelleObject GameRecord() const;

  TNarravelleObject Scene(const wxString& name);
  TNarravelleObject Object(const TNarravelleObject& scene, const wxString& name);
  TNarravelleObject Character(const wxString& name);
  TNarravelleObject Interface(const wxString& name);
  TNarravelleObject Button(const TNarravelleObject& interface, const wxString& name);
  TNarravelleObject Font(const wxString& name);
  // A bitmap font whose sheet holds the alphabet's glyphs side by side, each
  // glyphWidth x height in one colour; characters are 1 pixel apart, a space
  // is as wide as a glyph, lines follow each other without extra spacing.
  // "ab" is 2 * glyphWidth + 1 wide.
  TNarravelleObject BitmapFont(const wxString& name, const wxString& alphabet, int32_t glyphWidth, int32_t height,
                               uint32_t colour);
  TNarravelleObject Dialog(const TNarravelleObject& character, const wxString& name);
  // A dialog part at the end of the dialog's list, available, with its line
  // (its answer and alternative lines stay empty texts).
  TNarravelleObject DialogPart(const TNarravelleObject& dialog, const wxString& line);
  // The character's dialog layout: the fonts of hovered and other entries,
  // the area and the spacing between entries; a background picture filling
  // the area and 10 x 10 arrows at its right edge, the up arrows at its top,
  // the down arrows at its bottom, each picture in a colour of its own.
  void DialogLayout(const TNarravelleObject& character, const TNarravelleObject& highlightFont,
                    const TNarravelleObject& font, const TRect& area, int32_t spacing);
  // A Values or Conditions record of a scene, object, character or of the
  // game (Values only under a scene, object or character).
  TNarravelleObject Value(const TNarravelleObject& owner, const wxString& name, int32_t value);
  TNarravelleObject Condition(const TNarravelleObject& owner, const wxString& name, bool value);
  // A combined condition: first and second joined by operation (0 and, 1 or).
  TNarravelleObject CombinedCondition(const TNarravelleObject& owner, const wxString& name,
                                      const TNarravelleObject& first, const TNarravelleObject& second,
                                      int32_t operation);
  // An action of the game, a scene, an object, a character or a button.
  TNarravelleObject Action(const TNarravelleObject& owner, const wxString& name, int32_t executionType = 0);
  // Appends a part to the action's list; its sort index keeps list order.
  TNarravelleObject Part(const TNarravelleObject& action, int32_t command, const TPartArguments& arguments = {});
  // A Texts record owned by the record's field, with the text in the
  // current language.
  TNarravelleObject Text(const TNarravelleObject& owner, int32_t fieldId, const wxString& text);
  // An animation of an object or an outfit list, with one frame picture and
  // one AnimationFrames row per given colour.
  TNarravelleObject Animation(const TNarravelleObject& owner, int32_t listField, const wxString& name,
                              const std::vector<uint32_t>& frameColours, int32_t width, int32_t height);
  // A cursor whose active and inactive animations have one frame each, a
  // width x height picture of the colour.
  TNarravelleObject Cursor(const wxString& name, uint32_t activeColour, uint32_t inactiveColour, int32_t width,
                           int32_t height);
  // The action started when the animation ends by itself (field 190).
  void SetEndAction(const TNarravelleObject& animation, const TNarravelleObject& action);
  // Writes a width x height picture of one colour (0x00BBGGRR, opaque) and
  // returns its path.
  wxString Picture(const wxString& name, int32_t width, int32_t height, uint32_t colour);
  // From here on, every builder of this process leaves a picture file it
  // wrote before with the same size and colour as it is: for fuzz targets
  // that build the same project for every input into one directory.
  static void KeepWrittenPictures();

  // The game's start action (game link 368).
  void SetStartAction(const TNarravelleObject& action);

 private:
  // One frame picture and one AnimationFrames row per colour.
  void SetFrames(TNarravelleObject animation, const wxString& name, const std::vector<uint32_t>& frameColours,
                 int32_t width, int32_t height);

  TNarravelleObject m_language;
  TNarravelleGame& m_game;
  std::string m_pictureDirectory;
};

// Writes a PNG of width x height pixels of one colour (0x00BBGGRR, opaque) to
// the path; false when it could not be written.
bool WriteSolidPicture(const wxString& path, int32_t width, int32_t height, uint32_t colour);
