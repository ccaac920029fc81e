/*
 * Pins down how TSprite behaves as a value: its defaults, what copying, assigning and Reset carry
 * over, what equality looks at and how the setters treat special arguments. The copy and equality
 * tests start from MakeSprite and change one thing at a time. The rectangle's size follows rules
 * of its own: operator= takes it over, while the copy constructor and Assign do not, and equality
 * ignores it.
 */
#include "data/sprite.h"

#include <gtest/gtest.h>

namespace {
// Scale 80 and pause 150 differ from the defaults 100 and -1, so a value lost in a copy shows up.
TSprite MakeSprite() {
  TSprite s(wxFileName("pics/door.png"));
  s.SetName("door");
  s.SetPosition(TPoint(10, 20), 80);
  s.SetTransparency(eTransparencyColorKey, 0xFF00FF);
  s.SetPause(150);
  s.SetMirrored(true);
  s.SetAlpha(true);
  s.SetSize(64, 32);
  return s;
}
}  // namespace

TEST(Sprite, NewSpriteHasDefaults) {
  TSprite s;
  EXPECT_EQ(s.GetScale(), 100);
  EXPECT_EQ(s.GetTransparency(), eTransparencyUndefined);
  EXPECT_EQ(s.GetPause(), -1);
  EXPECT_EQ(s.GetColorKey(), 0);
  EXPECT_FALSE(s.IsMirrored());
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.GetRect(), TRect(0, 0, 0, 0));
  EXPECT_FALSE(TSprite(wxFileName("a.png")).IsEmpty());
}

TEST(Sprite, CopyConstructionDropsTheRectangleAssignmentKeepsIt) {
  TSprite source = MakeSprite();
  TSprite copied(source);
  EXPECT_EQ(copied.GetRect(), TRect(0, 0, 0, 0));
  EXPECT_EQ(copied, source);
  // Scale and alpha flag are checked one by one because the comparison above does not look at
  // them.
  EXPECT_EQ(copied.GetScale(), 80);
  EXPECT_TRUE(copied.HasAlpha());

  TSprite assigned;
  assigned.SetSize(5, 5);
  assigned = source;
  EXPECT_EQ(assigned.GetRect(), TRect(0, 0, 64, 32));
  EXPECT_EQ(assigned, source);

  TSprite viaAssign;
  viaAssign.SetSize(7, 9);
  // Unlike operator=, Assign leaves the target's own size of 7 by 9 in place.
  viaAssign.Assign(source);
  EXPECT_EQ(viaAssign.GetRect(), TRect(0, 0, 7, 9));

  // Reset keeps the rectangle but forgets everything else.
  assigned.Reset();
  EXPECT_EQ(assigned.GetRect(), TRect(0, 0, 64, 32));
  EXPECT_TRUE(assigned.IsEmpty());
  EXPECT_EQ(assigned.GetScale(), 100);
}

TEST(Sprite, EqualityComparesWhatAPictureShows) {
  struct Case {
    const char* what;
    void (*change)(TSprite&);
    bool equal;
  };
  // Each change is applied to one of two equal sprites. The position case leaves out the scale
  // argument, which cannot disturb the result since the scale is not compared. Paths are compared
  // in normalised form but with case.
  const Case cases[] = {
      {"scale", [](TSprite& s) { s.SetPosition(s.GetPosition(), 30); }, true},
      {"rectangle", [](TSprite& s) { s.SetSize(1, 1); }, true},
      {"alpha flag", [](TSprite& s) { s.SetAlpha(false); }, true},
      {"colour key in key mode", [](TSprite& s) { s.SetTransparency(eTransparencyColorKey, 1); }, false},
      {"transparency mode", [](TSprite& s) { s.SetTransparency(eTransparencyAlpha); }, false},
      {"pause", [](TSprite& s) { s.SetPause(151); }, false},
      {"path", [](TSprite& s) { s.SetPath(wxFileName("pics/window.png")); }, false},
      {"path case", [](TSprite& s) { s.SetPath(wxFileName("pics/Door.png")); }, false},
      {"equivalent path", [](TSprite& s) { s.SetPath(wxFileName("pics/../pics/door.png")); }, true},
      {"no path", [](TSprite& s) { s.SetPath(wxFileName()); }, false},
      {"position", [](TSprite& s) { s.SetPosition(TPoint(10, 21)); }, false},
      {"mirror flag", [](TSprite& s) { s.SetMirrored(false); }, false},
      {"name case", [](TSprite& s) { s.SetName("Door"); }, false},
  };
  for (const Case& c : cases) {
    TSprite a = MakeSprite();
    TSprite b = MakeSprite();
    c.change(b);
    EXPECT_EQ(a == b, c.equal) << c.what;
  }

  // Outside key mode the colour key is not compared.
  TSprite a = MakeSprite();
  TSprite b = MakeSprite();
  a.SetTransparency(eTransparencyNone);
  b.SetTransparency(eTransparencyNone);
  // A key is taken over only in key mode. This detour leaves b with 7, while a still has 0xFF00FF.
  b.SetTransparency(eTransparencyColorKey, 7);
  b.SetTransparency(eTransparencyNone);
  EXPECT_NE(a.GetColorKey(), b.GetColorKey());
  EXPECT_EQ(a, b);
}

TEST(Sprite, NoFileDiffersFromEveryFile) {
  // The working directory is where an empty path would lead the file system.
  const wxString names[] = {".", "./", wxFileName::GetCwd(), wxFileName::GetCwd() + "/", "door.png"};
  for (const wxString& name : names) {
    const TSprite named{wxFileName(name)};
    // Compared in both directions, so the rule for a missing file must not depend on which side it
    // stands.
    EXPECT_NE(TSprite(), named) << name;
    EXPECT_NE(named, TSprite()) << name;
    EXPECT_EQ(named, TSprite(wxFileName(name))) << name;
  }
}

TEST(Sprite, SettersFollowTheirRules) {
  TSprite s;
  // A scale of 0 is not stored; the new sprite still reports 100.
  s.SetPosition(TPoint(3, 4), 0);
  EXPECT_EQ(s.GetScale(), 100);
  s.SetPosition(TPoint(3, 4), 50);
  EXPECT_EQ(s.GetScale(), 50);
  EXPECT_EQ(s.GetPosition(), TPoint(3, 4));

  s.SetTransparency(eTransparencyNone, 255);
  EXPECT_EQ(s.GetColorKey(), 0);
  s.SetTransparency(eTransparencyColorKey, 255);
  EXPECT_EQ(s.GetColorKey(), 255);

  struct ScaleCase {
    int32_t width;
    int16_t scale;
    int32_t scaled;
  };
  // Scaled sizes are rounded to the nearest integer with halves going up: 101 at 50 percent is
  // 50.5 and gives 51, 7 at 1 percent is 0.07 and gives 0.
  for (const ScaleCase& c :
       {ScaleCase{101, 50, 51}, ScaleCase{3, 50, 2}, ScaleCase{100, 100, 100}, ScaleCase{7, 1, 0}}) {
    TSprite t;
    t.SetSize(c.width, c.width);
    t.SetPosition(TPoint(), c.scale);
    EXPECT_EQ(t.GetScaledWidth(), c.scaled) << c.width << "@" << c.scale;
    EXPECT_EQ(t.GetScaledHeight(), c.scaled);
  }
}
