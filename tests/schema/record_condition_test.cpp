/*
 * Tests how conditions are evaluated and how plain conditions and values are changed. A plain
 * condition gives its stored value, while a combined one joins the results of up to two linked
 * conditions and can negate either input and the result. The fixture's helpers create both kinds
 * in one scene, and the tests link them into nests, cycles and very long chains. Warnings are
 * checked through a log capture that has to exist before the call that may log.
 */
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/log_capture.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/string.h>

namespace {

// A game with one scene that holds the conditions and values of a test.
class ConditionTest : public testing::Test {
 protected:
  TNarravelleObject Plain(const wxString& name, bool value) {
    TNarravelleObject condition = AddRecord(m_game, kTableConditions, m_scene, kSceneFieldConditions, name);
    // This flag decides which fields matter: when set, the stored value is the result; when
    // cleared, as in Combined, the links, the operation and the negations are.
    condition.SetBool(kConditionFieldPlain, true, kSetModeChanged);
    condition.SetBool(kConditionFieldValue, value, kSetModeChanged);
    return condition;
  }

  // A combined condition; empty handles leave the links empty.
  TNarravelleObject Combined(const wxString& name, const TNarravelleObject& first, const TNarravelleObject& second,
                             int32_t operation, bool negateFirst, bool negateSecond, bool negate) {
    TNarravelleObject condition = AddRecord(m_game, kTableConditions, m_scene, kSceneFieldConditions, name);
    condition.SetBool(kConditionFieldPlain, false, kSetModeChanged);
    condition.SetInt(kConditionFieldOperation, operation, kSetModeChanged);
    condition.SetBool(kConditionFieldNegateFirst, negateFirst, kSetModeChanged);
    condition.SetBool(kConditionFieldNegateSecond, negateSecond, kSetModeChanged);
    condition.SetBool(kConditionFieldNegate, negate, kSetModeChanged);
    // A condition cannot be linked to itself before it exists, so the cycle tests pass an empty
    // handle here and set the link afterwards.
    if (!first.IsEmpty()) {
      condition.SetLink(kConditionFieldFirst, first, false);
    }
    if (!second.IsEmpty()) {
      condition.SetLink(kConditionFieldSecond, second, false);
    }
    return condition;
  }

  static std::string Label(const TNarravelleObject& condition) {
    // Has the form in which the warnings name a condition, which lets the tests compare whole
    // messages.
    return wxString::Format("'%s' (id: %d)", condition.GetName(), condition.GetId().objectId).ToStdString();
  }

  TNarravelleGame m_game;
  TNarravelleObject m_scene = AddRecord(m_game, kTableScenes, m_game.GetGameObject(), kGameFieldScenes, "Hall");
};

}  // namespace

TEST_F(ConditionTest, EvaluateJoinsNegatesAndSkipsEmptyLinks) {
  const TNarravelleObject yes = Plain("yes", true);
  const TNarravelleObject no = Plain("no", false);
  const TNarravelleObject none;

  struct Case {
    const char* name;
    // The table holds references, so yes, no and none must be named objects that outlive it.
    const TNarravelleObject& first;
    const TNarravelleObject& second;
    int32_t operation;
    bool negateFirst, negateSecond, negate;
    bool expected;
  };
  // Operation 0 joins with "and", 1 with "or"; the other numbers tried, 2 and -1, give the first
  // result alone. With both links empty the result starts as true and negateSecond has no effect:
  // negateFirst makes it false, and negate turns that back to true.
  const Case cases[] = {
      {"both empty", none, none, 0, false, false, false, true},
      {"both empty, first negated", none, none, 0, true, false, false, false},
      {"both empty, first and result negated", none, none, 0, true, false, true, true},
      {"both empty, second negated", none, none, 1, false, true, false, true},
      {"yes and no", yes, no, 0, false, false, false, false},
      {"yes or no", yes, no, 1, false, false, false, true},
      {"no or no", no, no, 1, false, false, false, false},
      {"not no and yes", no, yes, 0, true, false, false, true},
      {"yes and not no", yes, no, 0, false, true, false, true},
      {"not (yes and yes)", yes, yes, 0, false, false, true, false},
      {"operation 2 gives the first", no, yes, 2, false, false, false, false},
      {"operation 2 gives the negated first", no, yes, 2, true, false, false, true},
      {"operation -1 gives the first", yes, no, -1, false, false, false, true},
      // An empty first link: the second result alone, even under "or".
      {"empty or no", none, no, 1, false, false, false, false},
      {"empty and not no", none, no, 0, false, true, false, true},
      // An empty second link: the first result alone, even under "and".
      {"yes and not empty", yes, none, 0, false, true, false, true},
      {"not (no or empty)", no, none, 1, false, false, true, true},
  };
  for (const Case& c : cases) {
    const TNarravelleObject condition =
        Combined(c.name, c.first, c.second, c.operation, c.negateFirst, c.negateSecond, c.negate);
    EXPECT_EQ(TTCondition(&condition).Evaluate(), c.expected) << c.name;
  }

  // Combined conditions nest.
  const TNarravelleObject inner = Combined("yes or no", yes, no, 1, false, false, false);
  // The inner condition gives true and "not no" gives true, so the outer "and" is true.
  const TNarravelleObject outer = Combined("outer", inner, no, 0, false, true, false);
  EXPECT_TRUE(TTCondition(&outer).Evaluate());

  EXPECT_TRUE(TTCondition(&yes).Evaluate());
  EXPECT_FALSE(TTCondition(&no).Evaluate());
  // A handle without a record counts as true, like a combined condition without links.
  EXPECT_TRUE(TTCondition().Evaluate());
}

TEST_F(ConditionTest, CyclicReferenceWarnsOnceAndCountsAsFalse) {
  const TNarravelleObject yes = Plain("yes", true);
  // The %s in the name shows that names reach the log as plain text and are not read as part of a
  // format.
  TNarravelleObject orLoop = Combined("Loop 50%s", TNarravelleObject(), yes, 1, false, false, false);
  orLoop.SetLink(kConditionFieldFirst, orLoop, false);
  TNarravelleObject andLoop = Combined("And", TNarravelleObject(), yes, 0, false, false, false);
  andLoop.SetLink(kConditionFieldFirst, andLoop, false);

  {
    // The block ends this capture before the next one starts, so a list of warnings belongs to a
    // single evaluation.
    TLogCapture log;
    // The link back to itself counts as false, and "false or yes" is true.
    EXPECT_TRUE(TTCondition(&orLoop).Evaluate());
    const std::string expected = "Tried to evaluate condition " + Label(orLoop) +
                                 " which has a cyclic reference: " + Label(orLoop) + " - " + Label(orLoop);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{expected});
  }
  {
    TLogCapture log;
    // Here "false and yes" is false. If a cycle counted as true, this would be true, so this case
    // is the one that settles which value a cycle has.
    EXPECT_FALSE(TTCondition(&andLoop).Evaluate());
    EXPECT_EQ(log.Warnings().size(), 1u);
  }

  // A cycle through another condition names every condition on the way.
  TNarravelleObject a = Combined("A", TNarravelleObject(), yes, 1, false, false, false);
  const TNarravelleObject b = Combined("B", a, TNarravelleObject(), 0, false, false, false);
  a.SetLink(kConditionFieldFirst, b, false);
  TLogCapture log;
  // B is reached from A and leads back to A, which counts as false there; B's second link is
  // empty, so B is false, and A is "false or yes".
  EXPECT_TRUE(TTCondition(&a).Evaluate());
  const std::string expected = "Tried to evaluate condition " + Label(a) +
                               " which has a cyclic reference: " + Label(a) + " - " + Label(b) + " - " + Label(a);
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{expected});
}

TEST_F(ConditionTest, SharedSubConditionsAreEvaluatedOncePerEvaluation) {
  // Thirty levels, each joining the level below with itself and negating
  // the result: walked path by path that is 2^30 evaluations.
  const TNarravelleObject yes = Plain("yes", true);
  TNarravelleObject loop = Combined("loop", TNarravelleObject(), yes, 1, false, false, false);
  loop.SetLink(kConditionFieldFirst, loop, false);
  for (const TNarravelleObject& bottom : {yes, loop}) {
    SCOPED_TRACE(bottom.GetName().ToStdString());
    TNarravelleObject level = bottom;
    for (int i = 1; i <= 30; ++i) {
      // Both links lead to the same level, so "and" and "or" alike give that level's value, and
      // the final negation flips it.
      level = Combined(wxString::Format("level %d", i), level, level, i % 2, false, false, true);
    }
    TLogCapture log;
    // The loop is true (its own cycle counts as false, "or yes" makes it
    // true), so both give true after an even number of negations.
    EXPECT_TRUE(TTCondition(&level).Evaluate());
    const std::vector<std::string> warnings = log.Warnings();
    // One warning shows that the loop was evaluated once, however many paths lead to it. The
    // ASSERT also protects the access to warnings[0].
    ASSERT_EQ(warnings.size(), bottom == loop ? 1u : 0u);
    if (bottom == loop) {
      // The path in the warning begins at the condition on which Evaluate was called, here the top
      // level, and not at the loop itself.
      EXPECT_NE(warnings[0].find("which has a cyclic reference: " + Label(level)), std::string::npos);
    }
  }
}

TEST_F(ConditionTest, LongChainsEvaluateWithoutDeepRecursion) {
  // 100,000 levels, each the negation of the one below through its first
  // link: walked by recursion, this overflows the stack.
  constexpr int kLevels = 100000;
  const TNarravelleObject yes = Plain("yes", true);
  const TNarravelleObject no = Plain("no", false);
  struct Case {
    const char* name;
    const TNarravelleObject& bottomValue;
    bool cycle;  // the bottom level also reaches the top through its second link
    bool expected;
  };
  const Case cases[] = {
      {"ends in yes", yes, false, true},
      {"ends in no", no, false, false},
      // The cycle counts as false; "no or false" is false at the bottom.
      {"ends in no or the top again", no, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Operation 1 has no effect while the second link is empty; it matters once the cycle case
    // fills that link.
    TNarravelleObject bottom = Combined("bottom", c.bottomValue, TNarravelleObject(), 1, false, false, false);
    TNarravelleObject level = bottom;
    // Counting from 1 includes the bottom in kLevels, which leaves 99,999 negating levels above
    // it.
    for (int i = 1; i < kLevels; ++i) {
      level = Combined("level", level, TNarravelleObject(), 0, false, false, true);
    }
    if (c.cycle) {
      // This has to wait until the chain is built, because the top level does not exist earlier.
      bottom.SetLink(kConditionFieldSecond, level, false);
    }
    TLogCapture log;
    // An odd number of negations above the bottom.
    EXPECT_EQ(TTCondition(&level).Evaluate(), !c.expected);
    const std::vector<std::string> warnings = log.Warnings();
    ASSERT_EQ(warnings.size(), c.cycle ? 1u : 0u);
    if (c.cycle) {
      // The path is very long, so just its start and its end are compared.
      const std::string head =
          "Tried to evaluate condition " + Label(level) + " which has a cyclic reference: " + Label(level) + " - ";
      EXPECT_EQ(warnings[0].compare(0, head.size(), head), 0);
      const std::string tail = Label(bottom) + " - " + Label(level);
      // The sizes are unsigned: for a shorter warning the subtraction below would wrap round to a
      // huge position, and substr would throw.
      ASSERT_GT(warnings[0].size(), tail.size());
      EXPECT_EQ(warnings[0].substr(warnings[0].size() - tail.size()), tail);
    }
  }
}

TEST_F(ConditionTest, SetValueChangesOnlyPlainConditions) {
  TNarravelleObject plain = Plain("plain", false);
  TNarravelleObject combined = Combined("combined", TNarravelleObject(), TNarravelleObject(), 0, false, false, false);
  TFieldChangeCounter counter(kConditionFieldValue);
  plain.RegisterEventHandler(&counter, kEventFieldChanged);

  TTCondition condition(&plain);
  EXPECT_TRUE(condition.SetValue(true));
  EXPECT_TRUE(plain.GetBool(kConditionFieldValue));
  EXPECT_EQ(counter.m_count, 1);
  // Setting the value it already has returns false and sends no notification, so the result tells
  // whether something changed.
  EXPECT_FALSE(condition.SetValue(true));
  EXPECT_EQ(counter.m_count, 1);

  // A combined condition gets its result from its links, so the call is refused and the stored
  // value stays false.
  EXPECT_FALSE(TTCondition(&combined).SetValue(true));
  EXPECT_FALSE(combined.GetBool(kConditionFieldValue));
  EXPECT_FALSE(TTCondition().SetValue(true));
  plain.UnregisterEventHandler(&counter);
}

TEST_F(ConditionTest, SetRandomValueStaysInItsRange) {
  // The percent sign in the name has to arrive unchanged in the warning. The expected text below
  // writes it as %% because it passes through Format.
  TNarravelleObject record = AddValue(m_game, m_scene, "Dice 100%", 0, "");
  TTValue value(&record);
  // A fixed seed makes draws taken from std::rand the same on repeated runs with the same library.
  std::srand(7);

  {
    TLogCapture log;
    for (int i = 0; i < 5; ++i) {
      value.SetRandomValue(4, 4);
      EXPECT_EQ(record.GetInt(kValueFieldValue), 4);
    }
    // The widest range: its size does not fit 32 bits.
    for (int i = 0; i < 5; ++i) {
      value.SetRandomValue(INT32_MIN, INT32_MAX);
    }
    // Every int32_t lies in the widest range, so there is no value to compare; what counts is that
    // bounds in the right order, equal ones included, log nothing.
    EXPECT_TRUE(log.GetEntries().empty());
  }

  // Bounds the wrong way round are swapped, with a warning each time.
  TLogCapture log;
  bool seen[3] = {};
  for (int i = 0; i < 60; ++i) {
    value.SetRandomValue(3, 1);
    const int32_t drawn = record.GetInt(kValueFieldValue);
    // Both range checks must come before the write to seen, since a value outside 1 to 3 would
    // index past the array.
    ASSERT_GE(drawn, 1);
    ASSERT_LE(drawn, 3);
    seen[drawn - 1] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  ASSERT_EQ(log.Warnings().size(), 60u);
  EXPECT_EQ(log.Warnings()[0], wxString::Format("Value 'Dice 100%%' (id: %d) has a random range from 3 to 1; the "
                                                "bounds are swapped",
                                                record.GetId().objectId)
                                   .ToStdString());
}
