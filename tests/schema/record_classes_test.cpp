/*
 * Shows that handles made from a row, or copied from such a handle, refer to that same row and
 * turn empty once it is deleted, while default and null handles are empty from the start.
 */
#include "schema/record_classes.h"

#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/s_text.h"
#include "schema/table_ids.h"

#include <gtest/gtest.h>

TEST(RecordClasses, HandlesFollowTheRowTheyAreMadeFrom) {
  TNarravelleGame game;
  TNarravelleObject row = game.CreateObject(kTableScenes, game.GetGameObject(), kGameFieldScenes);
  ASSERT_FALSE(row.IsEmpty());

  TTScene scene(&row);
  TTScene copy(scene);
  EXPECT_EQ(scene.GetId(), row.GetId());
  EXPECT_TRUE(copy == row);
  EXPECT_TRUE(TTScene().IsEmpty());
  EXPECT_TRUE(TTScene(nullptr).IsEmpty());

  EXPECT_TRUE(game.DeleteObject(row));
  EXPECT_TRUE(scene.IsEmpty());
  EXPECT_TRUE(copy.IsEmpty());
}
