// How the view of a scene wider or taller than the screen moves: towards a
// position the game asked for, after the followed character, and with the
// mouse at the screen border; and the walk sounds that follow the view.
#include "app/game_control.h"
#include "mmedialib/sound_interface.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "world/g_character.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Values of game ints 473 and 474: where the view follows the character.
constexpr int32_t kFollowNone = 0;
constexpr int32_t kFollowLeft = 1;
constexpr int32_t kFollowRight = 2;
constexpr int32_t kFollowUp = 3;
constexpr int32_t kFollowDown = 4;

// After a longer pause (the window was inactive, a video played) a step
// moves one pixel instead of jumping.
constexpr int32_t kMaxStepMs = 500;
constexpr int32_t kWalkSoundPeriodMs = 500;

// The view of the scene and the followed character's frame with the
// follow margins: which edge of the view the character runs past. Frames,
// positions and margins come from the game's data, so the sums are made in
// floating point, where no value can overflow.
struct TFollowView {
  double posX = 0.0;
  double posY = 0.0;
  double viewWidth = 0.0;
  double viewHeight = 0.0;
  double contentWidth = 0.0;
  double contentHeight = 0.0;
  double frameX = 0.0;
  double frameY = 0.0;
  double frameWidth = 0.0;
  double frameHeight = 0.0;
  double marginX = 0.0;
  double marginY = 0.0;

  bool CanScrollRight() const { return contentWidth > viewWidth + posX; }
  bool CanScrollDown() const { return contentHeight > viewHeight + posY; }
  bool PastRight() const { return CanScrollRight() && (frameX + frameWidth + marginX - 1) - posX > viewWidth; }
  bool PastLeft() const { return posX > 0 && frameX - marginX - posX < 0; }
  bool PastTop() const { return posY > 0 && frameY - marginY - posY < 0; }
  bool PastBottom() const { return CanScrollDown() && (frameY + frameHeight + marginY - 1) - posY > viewHeight; }
  // Halved by a shift, as the view's integer sizes are.
  double HalfViewWidth() const { return double(int32_t(viewWidth) >> 1); }
  double HalfViewHeight() const { return double(int32_t(viewHeight) >> 1); }
  // The frame's vertical centre.
  double CentreY() const { return double((2 * int64_t(frameY) + int64_t(frameHeight) - 1) >> 1); }
};

// Pixels to move after elapsed ms at the speed in pixels per ms: one pixel
// after a longer pause, nothing when the clock went back.
double ScrollStep(int32_t elapsed, float speed) {
  if (elapsed > kMaxStepMs) {
    return 1.0;
  }
  return double(std::max(elapsed, 0)) * double(speed);
}

// The character's frame; a character that shows nothing is framed by its
// foot point.
TRect FollowFrame(const TGCharacter& character) {
  const TRect frame = character.GetFrameRect();
  if (frame.width > 0 && frame.height > 0) {
    return frame;
  }
  return TRect(character.GetPosition().x, character.GetPosition().y, 0, 0);
}

TFollowView MakeFollowView(const TPaintControl& scene, const TGCharacter& character, const TNarravelleObject& game) {
  TFollowView view;
  scene.GetExactScrollPosition(view.posX, view.posY);
  view.viewWidth = scene.GetVisibleSize().width;
  view.viewHeight = scene.GetVisibleSize().height;
  view.contentWidth = scene.GetContentWidth();
  view.contentHeight = scene.GetContentHeight();
  const TRect frame = FollowFrame(character);
  view.frameX = frame.x;
  view.frameY = frame.y;
  view.frameWidth = frame.width;
  view.frameHeight = frame.height;
  view.marginX = game.GetInt(kGameFieldScrollMarginX);
  view.marginY = game.GetInt(kGameFieldScrollMarginY);
  return view;
}

bool IsInShownScene(const TGCharacter& character, const TNarravelleObject& game) {
  const TNarravelleObject scene = game.GetLinkedObject(kGameFieldCurrentScene);
  return !scene.IsEmpty() && character.GetLinkedObject(kCharacterFieldScene) == scene;
}

}  // namespace

bool TGameControl::UpdateScrolling() {
  TNarravelleObject game = m_game->GetGameObject();
  THScene& scene = GetScene();
  const bool requested = game.GetBool(kGameFieldScrollRequest);
  const bool followedInScene = m_followedCharacter != nullptr && IsInShownScene(*m_followedCharacter, game);
  // A requested scroll runs also while the mouse rests in the border;
  // following does not.
  if ((!requested && (IsBorderScrolling() || !followedInScene)) || IsMenuActive() || m_followedCharacter == nullptr ||
      scene.IsInitializing()) {
    m_scrollStopwatch.Restart();
    return false;
  }
  const double step = ScrollStep(m_scrollStopwatch.GetElapsed(), m_scrollSpeed);
  double posX = 0.0;
  double posY = 0.0;
  scene.GetExactScrollPosition(posX, posY);
  bool moved = false;

  if (requested) {
    const TPoint target = game.GetPoint(kGameFieldScrollTarget);
    // One axis towards its target coordinate; false when it did not move (it
    // is there, snapped onto it, or at the scene's edge).
    const auto stepAxis = [step](double pos, double view, double content, int32_t goal, auto&& setScroll) {
      if (content > view + pos && goal > pos) {
        const double next = pos + step;
        if (std::trunc(next) > goal) {
          setScroll(float(goal));
          return false;
        }
        setScroll(float(next));
        return true;
      }
      if (pos > 0 && goal < pos) {
        const double next = pos - step;
        if (std::trunc(next) < goal) {
          setScroll(float(goal));
          return false;
        }
        setScroll(float(next));
        return true;
      }
      return false;
    };
    const bool movedX = stepAxis(posX, scene.GetVisibleSize().width, scene.GetContentWidth(), target.x,
                                 [&scene](float value) { scene.SetScrollX(value); });
    const bool movedY = stepAxis(posY, scene.GetVisibleSize().height, scene.GetContentHeight(), target.y,
                                 [&scene](float value) { scene.SetScrollY(value); });
    moved = movedX || movedY;
    if (!moved) {
      game.SetBool(kGameFieldScrollRequest, false, kSetModeQuiet);
      scene.SetBorderScrolling(scene.GetBool(kSceneFieldBorderScrolling));
    }
  } else if (game.GetBool(kGameFieldScrollFollowsCharacter)) {
    const TGCharacter& character = *m_followedCharacter;
    const TFollowView view = MakeFollowView(scene, character, game);
    const int32_t direction = character.GetInt(kCharacterFieldDirection);
    const bool walking = character.IsWalking();

    // Which way to follow: only towards where the character runs out of
    // view and, while it walks, where it is heading (0 right, 90 up, 180
    // left, 270 down).
    int32_t followX = game.GetInt(kGameFieldScrollDirectionX);
    if (followX == kFollowNone) {
      if (view.PastRight() && (direction <= 90 || direction >= 270 || !walking)) {
        followX = kFollowRight;
      } else if (view.PastLeft() && ((direction >= 90 && direction <= 270) || !walking)) {
        followX = kFollowLeft;
      }
    }
    if (walking && ((followX == kFollowRight && direction > 90 && direction < 270) ||
                    (followX != kFollowRight && (direction < 90 || direction > 270)))) {
      followX = kFollowNone;
    }
    int32_t followY = game.GetInt(kGameFieldScrollDirectionY);
    if (followY == kFollowNone) {
      if (view.PastTop() && (direction <= 180 || !walking)) {
        followY = kFollowUp;
      } else if (view.PastBottom() && (direction >= 180 || !walking)) {
        followY = kFollowDown;
      }
    }
    if (walking && ((followY == kFollowUp && direction > 180 && direction < 360) ||
                    (followY != kFollowUp && direction > 0 && direction < 180))) {
      followY = kFollowNone;
    }

    // The view moves until the character has passed its centre or the
    // scene's edge is reached.
    const double characterX = character.GetPosition().x;
    if (followX == kFollowRight) {
      if (view.CanScrollRight() && characterX + view.HalfViewWidth() - posX > view.viewWidth) {
        scene.SetScrollX(float(posX + step));
        moved = true;
      } else {
        followX = kFollowNone;
      }
    } else if (followX == kFollowLeft) {
      if (posX > 0 && characterX - view.HalfViewWidth() - posX < 0) {
        scene.SetScrollX(float(posX - step));
        moved = true;
      } else {
        followX = kFollowNone;
      }
    }
    const double centreY = view.CentreY();
    if (followY == kFollowDown) {
      if (view.CanScrollDown() && centreY + view.HalfViewHeight() - posY > view.viewHeight) {
        scene.SetScrollY(float(posY + step));
        moved = true;
      } else {
        followY = kFollowNone;
      }
    } else if (followY == kFollowUp) {
      if (posY > 0 && centreY - view.HalfViewHeight() - posY < 0) {
        scene.SetScrollY(float(posY - step));
        moved = true;
      } else {
        followY = kFollowNone;
      }
    }
    game.SetInt(kGameFieldScrollDirectionX, followX, kSetModeQuiet);
    game.SetInt(kGameFieldScrollDirectionY, followY, kSetModeQuiet);
  }
  game.SetPoint(kGameFieldScrollPosition, scene.GetScrollPosition(), kSetModeQuiet);
  m_scrollStopwatch.Restart();
  return moved;
}

void TGameControl::ScrollWithCharacter(const TNarravelleObject& character) {
  TNarravelleObject game = m_game->GetGameObject();
  if (IsMenuActive() || m_followedCharacter == nullptr || character.IsEmpty() ||
      character != game.GetLinkedObject(kGameFieldFollowedCharacter) ||
      !game.GetBool(kGameFieldScrollFollowsCharacter) || !IsInShownScene(*m_followedCharacter, game)) {
    return;
  }
  const TFollowView view = MakeFollowView(GetScene(), *m_followedCharacter, game);
  if (view.PastRight()) {
    game.SetInt(kGameFieldScrollDirectionX, kFollowRight, kSetModeQuiet);
  } else if (view.PastLeft()) {
    game.SetInt(kGameFieldScrollDirectionX, kFollowLeft, kSetModeQuiet);
  }
  if (view.PastTop()) {
    game.SetInt(kGameFieldScrollDirectionY, kFollowUp, kSetModeQuiet);
  } else if (view.PastBottom()) {
    game.SetInt(kGameFieldScrollDirectionY, kFollowDown, kSetModeQuiet);
  }
}

void TGameControl::CenterOnCurrentCharacter() {
  TNarravelleObject game = m_game->GetGameObject();
  if (m_currentCharacter == nullptr || !IsInShownScene(*m_currentCharacter, game)) {
    return;
  }
  THScene& scene = GetScene();
  const TPoint position = m_currentCharacter->GetPosition();
  if (position != TPoint(-1, -1)) {
    const TSize& view = scene.GetVisibleSize();
    scene.SetScrollX(float(int64_t(position.x) - (view.width >> 1)));
    const TRect frame = m_currentCharacter->GetFrameRect();
    if (frame.width > 0 && frame.height > 0) {
      scene.SetScrollY(float(int64_t(frame.y) + (frame.height >> 1) - (view.height >> 1)));
    } else {
      scene.SetScrollY(float(int64_t(position.y) - (view.height >> 1)));
    }
  }
  game.SetInt(kGameFieldScrollDirectionX, kFollowNone, kSetModeQuiet);
  game.SetInt(kGameFieldScrollDirectionY, kFollowNone, kSetModeQuiet);
  game.SetPoint(kGameFieldScrollPosition, scene.GetScrollPosition(), kSetModeQuiet);
}

void TGameControl::ApplyScrollPosition() {
  TNarravelleObject game = m_game->GetGameObject();
  THScene& scene = GetScene();
  const TPoint target = game.GetPoint(kGameFieldScrollTarget);
  scene.SetScrollX(float(target.x));
  scene.SetScrollY(float(target.y));
  game.SetPoint(kGameFieldScrollPosition, scene.GetScrollPosition(), kSetModeQuiet);
  if (game.GetBool(kGameFieldScrollFollowsCharacter)) {
    CenterOnCurrentCharacter();
  }
  game.SetBool(kGameFieldScrollRequest, false, kSetModeQuiet);
}

void TGameControl::ScrollAtBorder() {
  if (IsQuitRequested()) {
    return;
  }
  m_borderScrolling = false;
  THScene& scene = GetScene();
  if (scene.HasBorderScrolling()) {
    const TNarravelleObject game = m_game->GetGameObject();
    const int32_t borderX = game.GetInt(kGameFieldScrollBorderX);
    const int32_t borderY = game.GetInt(kGameFieldScrollBorderY);
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    GetMousePosition(mouseX, mouseY);
    const bool right = mouseX >= int64_t(m_gameWidth) - borderX;
    const bool left = mouseX <= borderX;
    const bool bottom = mouseY >= int64_t(m_gameHeight) - borderY;
    const bool top = mouseY <= borderY;
    m_borderScrolling = left || right || top || bottom;
    const double step = ScrollStep(m_borderScrollStopwatch.GetElapsed(), m_scrollSpeed);
    double posX = 0.0;
    double posY = 0.0;
    scene.GetExactScrollPosition(posX, posY);
    // Against the game size, not the scene's visible size: the border is the
    // screen's.
    if (right && scene.GetContentWidth() > m_gameWidth + posX) {
      scene.SetScrollX(float(posX + step));
    }
    if (left && posX > 0) {
      scene.SetScrollX(float(posX - step));
    }
    if (bottom && scene.GetContentHeight() > m_gameHeight + posY) {
      scene.SetScrollY(float(posY + step));
    }
    if (top && posY > 0) {
      scene.SetScrollY(float(posY - step));
    }
  }
  m_borderScrollStopwatch.Restart();
}

void TGameControl::UpdateWalkSounds() {
  if (m_walkSoundStopwatch.GetElapsed() < kWalkSoundPeriodMs) {
    return;
  }
  TSoundInterface* sound = GetSoundInterface();
  if (sound != nullptr) {
    const THScene& scene = GetScene();
    const int32_t width = scene.GetVisibleSize().width;
    const int32_t scrollX = scene.GetScrollPosition().x;
    for (TGCharacter* character : scene.GetCharacters()) {
      if (!character->IsWalkSoundPlaying()) {
        continue;
      }
      // Left edge -100, right edge 100; a view without width has no sides.
      int32_t pan = 0;
      if (width > 0) {
        const int64_t x = std::clamp<int64_t>(int64_t(character->GetPosition().x) - scrollX, 0, width);
        pan = int32_t(double(x) / (double(width) / 200.0) - 100.0);
      }
      const int32_t volume = std::clamp<int32_t>(character->GetScale(), 0, 100);
      sound->SetVolume(character->GetWalkSoundFile(), volume, pan, kSoundKindBuffered);
    }
  }
  m_walkSoundStopwatch.Restart();
}
