// The scene control: brightness, painting in draw order, the element under the mouse, background and brightness map,
// the effect fade, the scene's objects and the characters that stand in it.
#include "world/g_scene.h"

#include "graphics/g_particle_system.h"
#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"
#include "mmedialib/sound_interface.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "world/command_state.h"
#include "world/g_character.h"
#include "world/game_control_interface.h"
#include "world/m_object.h"
#include "world/m_savegame.h"
#include "world/managed_object.h"
#include "world/running_animations.h"

#include <algorithm>
#include <cmath>

#include <wx/log.h>

namespace {

// Sound fade kind that fades the old music out and the new one in.
constexpr int32_t kMusicFadeMs = 3000;

}  // namespace

// The pictures and the particle system exist from construction on, so Paint and the loaders use
// them without a null check. An unused one is an empty picture or system, not a null pointer.
TGScene::TGScene()
    : m_background(std::make_unique<TPictureIO>()),
      m_brightnessMap(std::make_unique<TPictureIO>()),
      m_particles(std::make_unique<TGParticleSystem>()) {}

// The draw list goes first because it only borrows its pointers. An object that sits in both the
// object list and the kept list is deleted once, since DestroyObject takes it out of both.
// Characters are not owned here: their list is merely emptied.
TGScene::~TGScene() {
  m_drawList.clear();
  DeleteSavegameSlots();
  // The loop ends because DestroyObject erases the front element from the list. Iterating over the
  // list directly would break on that erase.
  while (!m_objects.empty()) {
    DestroyObject(m_objects.front());
  }
  while (!m_keptObjects.empty()) {
    DestroyObject(m_keptObjects.front());
  }
  m_characters.clear();
  m_background.reset();
  m_brightnessMap.reset();
  m_particles.reset();
}

// The grey byte is truncated, not rounded, and repeated in the three colour channels under full
// alpha: 0.5 gives 127.5, so 127, and the result is 0xFF7F7F7F. The mask would let 1.5 (382) wrap
// to 126, so callers must pass a value from 0.0 to 1.0.
uint32_t TGScene::BrightnessColour(float brightness) {
  if (brightness == 1.0f) {
    return 0xFFFFFFFF;
  }
  const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(brightness * 255.0f)) & 0xFF;
  return 0xFF000000u + c * 0x010101u;
}

// The negated comparison also catches NaN, which fails every ordered comparison and so becomes
// 0.0. A plain "less than zero" test would let it through.
void TGScene::SetBrightness(float brightness) {
  if (!(brightness >= 0.0f)) {
    brightness = 0.0f;
  }
  m_brightness = std::min(brightness, 1.0f);
}

// Each layer covers the ones before it: background, draw list from first to last, savegame slots,
// then particles. The brightness is applied here to the background only; characters can ask
// GetLightColour for theirs.
void TGScene::Paint() {
  if (!IsVisible()) {
    return;
  }
  MakeCurrent();
  m_background->Draw(1.0f, BrightnessColour(m_brightness));
  for (TManagedObject* element : m_drawList) {
    element->Draw();
  }
  PaintSavegameSlots();
  if (!m_hasParticles) {
    return;
  }
  StepParticles(*m_particles, m_particleStopwatch);
  int32_t width = 0;
  int32_t height = 0;
  if (g_GameControl != nullptr) {
    g_GameControl->GetGameSize(width, height);
  }
  // The vertical centre is negated: a game of 800 by 600 gives the centre (400, -300). Without a
  // game control the centre is (0, 0).
  m_particles->SetCentre(static_cast<float>(width / 2), static_cast<float>(-(height / 2)));
  if (TGraphicsInterface* graphics = GetGraphicsInterface()) {
    graphics->DrawParticleSystem(m_particles.get(), 0);
  }
}

// Merges two sequences. Unmarked objects are never sorted, so the others are compared only with
// the next unmarked object in line. With unmarked keys 10, 30, 20 and sorted keys 20, 25 the
// result is 10, then the sorted 20 and 25, then the unmarked 30 and 20. Call it after the object
// or character list has changed, because the draw list is not updated by additions to them.
void TGScene::UpdateDrawOrder() {
  std::vector<TManagedObject*> sorted;
  sorted.reserve(m_characters.size());
  for (TGCharacter* character : m_characters) {
    sorted.push_back(character);
  }
  std::vector<TManagedObject*> unmarked;
  unmarked.reserve(m_objects.size());
  for (TManagedObject* object : m_objects) {
    if (object->HasMarkedAnimation()) {
      sorted.push_back(object);
    } else {
      unmarked.push_back(object);
    }
  }
  // The sort must be stable: characters were pushed before the marked objects, so on equal keys a
  // character is painted first and the object covers it.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TManagedObject* a, const TManagedObject* b) {
    return a->GetDrawOrder() < b->GetDrawOrder();
  });
  m_drawList.clear();
  m_drawList.reserve(sorted.size() + unmarked.size());
  size_t i = 0;
  size_t j = 0;
  while (i < unmarked.size() && j < sorted.size()) {
    if (unmarked[i]->GetDrawOrder() >= sorted[j]->GetDrawOrder()) {
      m_drawList.push_back(sorted[j++]);
    } else {
      m_drawList.push_back(unmarked[i++]);
    }
  }
  // At least one of the two remainders is empty here, so the order of these two inserts does not
  // matter.
  m_drawList.insert(m_drawList.end(), unmarked.begin() + static_cast<std::ptrdiff_t>(i), unmarked.end());
  m_drawList.insert(m_drawList.end(), sorted.begin() + static_cast<std::ptrdiff_t>(j), sorted.end());
}

// The hit test works in content coordinates, so the screen point is converted first, which takes
// scrolling into account. Without a game control the filter keeps its default state.
TManagedObject* TGScene::GetObjectAt(const TPoint& screenPoint) {
  if (!IsVisible()) {
    return nullptr;
  }
  TCommandTargetFilter filter;
  if (g_GameControl != nullptr) {
    g_GameControl->GetCommandState().GetTargetFilter(filter);
  }
  const TPoint point = ScreenToContent(screenPoint);
  // The last element painted lies on top, so the search runs backwards and stops at the first hit.
  for (auto it = m_drawList.rbegin(); it != m_drawList.rend(); ++it) {
    if ((*it)->IsHit(point, filter)) {
      return *it;
    }
  }
  return nullptr;
}

// Searches the draw list, not the object list: an object just given to AddObject is found only
// after UpdateDrawOrder has run. Characters are found as well.
TManagedObject* TGScene::FindObject(const TNarravelleObject& row) const {
  for (TManagedObject* element : m_drawList) {
    if (*element == row) {
      return element;
    }
  }
  return nullptr;
}

bool TGScene::HasBrightnessMap() const { return m_brightnessMap->HasPixels(); }

// The point is scaled from background to map pixels and truncated: with a ratio of 0.25, x = 403
// gives 100.75 and so column 100. Points outside the scene take the nearest edge pixel. The clamp
// needs a width and height of at least 1, which LoadBrightnessMap ensures by rejecting any other
// map.
uint32_t TGScene::GetLightColour(const TPoint& point) const {
  if (!HasBrightnessMap()) {
    return BrightnessColour(m_brightness);
  }
  const int32_t width = m_brightnessMap->GetWidth();
  const int32_t height = m_brightnessMap->GetHeight();
  // Doubles: a point far outside the scene must clamp, not overflow.
  const double x = std::clamp(std::trunc(static_cast<double>(m_mapRatioX) * point.x), 0.0, double(width - 1));
  const double y = std::clamp(std::trunc(static_cast<double>(point.y) * m_mapRatioY), 0.0, double(height - 1));
  return m_brightnessMap->GetPixelColour(TPoint(static_cast<int32_t>(x), static_cast<int32_t>(y)), m_brightness);
}

// Must run before LoadBrightnessMap, which divides by the background's size, and before
// UpdateCharacters, which hands the background's height to the characters for their scale.
void TGScene::LoadBackground() {
  if (IsEmpty()) {
    m_background->Clear();
    return;
  }
  m_background->Unload();
  m_background->Assign(GetSprite(kSceneFieldBackground));
  // Loaded now: the brightness map scales against the background's size.
  m_background->EnsureTexture(false);
}

// The old map and its ratios are dropped before anything is checked, so each early return leaves
// the scene without a map and GetLightColour falls back to the even grey. An empty path is a
// normal case and is not logged.
bool TGScene::LoadBrightnessMap() {
  m_brightnessMap = std::make_unique<TPictureIO>();
  m_mapRatioX = 0.0f;
  m_mapRatioY = 0.0f;
  if (IsEmpty()) {
    return false;
  }
  const wxFileName& path = GetPath(kSceneFieldBrightnessMap);
  if (path.GetFullPath().IsEmpty()) {
    return false;
  }
  const int32_t backgroundWidth = m_background->GetWidth();
  const int32_t backgroundHeight = m_background->GetHeight();
  if (backgroundWidth <= 0 || backgroundHeight <= 0) {
    wxLogError("The brightness map \"%s\" of scene \"%s\" is ignored: the scene has no background size.",
               path.GetFullPath(), GetName());
    return false;
  }
  // The map owns its pixels: a borrowed buffer would be overwritten by the
  // next picture the renderer decodes.
  m_brightnessMap->SetExternalBuffer(nullptr);
  if (!m_brightnessMap->Load(path, eLoadDecodeOnly) || !m_brightnessMap->HasPixels() ||
      m_brightnessMap->GetWidth() <= 0 || m_brightnessMap->GetHeight() <= 0) {
    wxLogError("The brightness map \"%s\" of scene \"%s\" cannot be read; the scene is lit evenly.", path.GetFullPath(),
               GetName());
    // The rejected picture may hold pixels but no usable size, and HasBrightnessMap looks only at
    // the pixels, so a fresh picture takes its place.
    m_brightnessMap = std::make_unique<TPictureIO>();
    return false;
  }
  // Map pixels per background pixel: a map 200 wide over a background 800 wide gives 0.25. The map
  // can therefore be much smaller than the scene.
  m_mapRatioX = static_cast<float>(double(m_brightnessMap->GetWidth()) / backgroundWidth);
  m_mapRatioY = static_cast<float>(double(m_brightnessMap->GetHeight()) / backgroundHeight);
  return true;
}

// The states are 0 for off, 1 for fading in, 2 for fully on and 3 for fading out. This method only
// sets up the fade; UpdateEffectFade moves the value and completes the state. Reversing a full
// 1000 ms fade-out after 250 ms gives f = 0.25, so the new fade-in starts at 0.75 and takes a
// quarter of ms.
void TGScene::StartEffectFade(bool fadeIn, int32_t ms) {
  // Read before any Restart below, because it measures how far the fade now running has come.
  const int64_t elapsed = m_effectFadeStopwatch.GetElapsed();
  if (fadeIn) {
    if (m_effectFadeState != 0 && m_effectFadeState != 3) {
      return;
    }
    m_effectFadeStart = 0.0f;
    m_effectFadeTarget = 1.0f;
    if (m_effectFadeState == 3 && elapsed < m_effectFadeTime) {
      const double f = double(elapsed) / m_effectFadeTime;
      m_effectFadeStart = static_cast<float>(1.0 - f);
      m_effectFadeTime = static_cast<int32_t>(f * ms);
    } else {
      m_effectFadeTime = ms;
    }
    m_effectFadeState = 1;
    m_effectFadeStopwatch.Restart();
    // The animations are switched on as the fade-in begins and stay on through the fade-out;
    // UpdateEffectFade switches them off once the value has reached 0. Only elements in the draw
    // list at that moment are told.
    for (TManagedObject* element : m_drawList) {
      element->ShowSceneEffectAnimation(true);
    }
    return;
  }
  if (m_effectFadeState != 1 && m_effectFadeState != 2) {
    return;
  }
  m_effectFadeStart = 1.0f;
  m_effectFadeTarget = 0.0f;
  // Mirror of the case above: a fade-in broken off after a quarter of its time starts the fade-out
  // at 0.25 and gives it a quarter of ms.
  if (m_effectFadeState == 1 && elapsed < m_effectFadeTime) {
    const double f = double(elapsed) / m_effectFadeTime;
    m_effectFadeStart = static_cast<float>(f);
    m_effectFadeTime = static_cast<int32_t>(ms * f);
  } else {
    m_effectFadeTime = ms;
  }
  m_effectFadeState = 3;
  m_effectFadeStopwatch.Restart();
}

// Has to be called repeatedly while a fade runs, since nothing else here advances the value. When
// the value already equals the target, the state is completed at once, whatever time was set.
void TGScene::UpdateEffectFade() {
  if (m_effectFadeValue != m_effectFadeTarget) {
    const int64_t elapsed = m_effectFadeStopwatch.GetElapsed();
    // A time of 0 jumps straight to the target and keeps the division below from dividing by zero.
    if (m_effectFadeTime != 0 && elapsed < m_effectFadeTime) {
      // Linear between start and target: from 0.75 to 1.0 in 250 ms, the value after 100 ms is
      // 0.75 + 0.4 * 0.25 = 0.85.
      m_effectFadeValue = m_effectFadeStart + static_cast<float>(elapsed) / static_cast<float>(m_effectFadeTime) *
                                                  (m_effectFadeTarget - m_effectFadeStart);
    } else {
      // The target is assigned exactly, not computed, because the comparison that follows tests
      // floats for equality.
      m_effectFadeValue = m_effectFadeTarget;
    }
  }
  if (m_effectFadeValue != m_effectFadeTarget) {
    return;
  }
  if (m_effectFadeState == 3) {
    for (TManagedObject* element : m_drawList) {
      element->ShowSceneEffectAnimation(false);
    }
    m_effectFadeState = 0;
  } else if (m_effectFadeState == 1) {
    m_effectFadeState = 2;
  }
}

// A new system is made even for an empty container, so m_particles stays non-null and
// m_hasParticles alone tells whether there is something to paint.
void TGScene::SetParticles(const TNarravelleObject& container) {
  m_particles = std::make_unique<TGParticleSystem>();
  m_hasParticles = !container.IsEmpty();
  if (m_hasParticles) {
    m_particles->LoadFromData(container);
    int32_t width = 0;
    int32_t height = 0;
    if (g_GameControl != nullptr) {
      g_GameControl->GetGameSize(width, height);
    }
    // Comes after LoadFromData because it reads the camera distance and view tangent back from the
    // system.
    m_particles->SetPixelScale(
        TParticleSystem::ComputePixelScale(m_particles->GetCameraZ(), m_particles->GetViewTangent(), height));
    m_particleStopwatch.Restart();
  }
}

// Ownership passes to the raw pointer in m_objects, from which DestroyObject later deletes it. The
// object is not painted or hit until UpdateDrawOrder has run.
void TGScene::AddObject(std::unique_ptr<TManagedObject> object) {
  if (object) {
    m_objects.push_back(object.release());
  }
}

// The pointer is only compared with the owned ones before it is used, so null, a character or an
// object already gone is ignored.
void TGScene::DeleteObject(TManagedObject* object) {
  const bool owned = std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end() ||
                     std::find(m_keptObjects.begin(), m_keptObjects.end(), object) != m_keptObjects.end();
  if (owned) {
    DestroyObject(object);
  }
}

// The object leaves all three lists before the delete, so none is left with a dangling pointer. As
// this changes the lists, callers loop over a copy or take the front element until the list is
// empty.
void TGScene::DestroyObject(TManagedObject* object) {
  m_drawList.erase(std::remove(m_drawList.begin(), m_drawList.end(), object), m_drawList.end());
  m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
  m_keptObjects.erase(std::remove(m_keptObjects.begin(), m_keptObjects.end(), object), m_keptObjects.end());
  delete object;
}

std::unique_ptr<TManagedObject> TGScene::CreateObject(const TNarravelleObject& row) {
  return std::make_unique<THObject>(row);
}

// An object survives only if it is in the kept list and its countdown is still positive; either
// condition alone is not enough.
void TGScene::ReleaseObjects() {
  const std::vector<TManagedObject*> objects = m_objects;
  for (TManagedObject* object : objects) {
    // A kept object with a running countdown lives on in the kept list.
    const bool kept = std::find(m_keptObjects.begin(), m_keptObjects.end(), object) != m_keptObjects.end();
    if (object->GetUnloadCountdown() <= 0 || !kept) {
      DestroyObject(object);
    }
  }
  // The survivors are all in the kept list, which is their sole owner from here on, so emptying
  // the object list loses none of them.
  m_objects.clear();
  m_drawList.clear();
  DeleteSavegameSlots();
}

// Only marks what is loaded now; nothing is deleted here. The countdowns take effect in the later
// BuildObjects and UpdateCharacters calls. For the scene objects it keeps the rule that an object
// is in the kept list exactly when its countdown is positive.
void TGScene::KeepLoaded(int32_t kind, int32_t count) {
  if (kind == 0 || kind == 1) {
    for (TManagedObject* object : m_objects) {
      object->SetUnloadCountdown(count);
      // An object without a countdown would be deleted by the next release
      // and must not stay behind in the kept list.
      const bool kept = std::find(m_keptObjects.begin(), m_keptObjects.end(), object) != m_keptObjects.end();
      if (count > 0 && !kept) {
        m_keptObjects.push_back(object);
      } else if (count <= 0 && kept) {
        // One erase is enough, because an object is added to the kept list only when it is not yet
        // in it.
        m_keptObjects.erase(std::find(m_keptObjects.begin(), m_keptObjects.end(), object));
      }
    }
  }
  if (kind == 0 || kind == 2) {
    for (TGCharacter* character : m_characters) {
      character->SetUnloadCountdown(count);
    }
  }
}

// An object still in the shown scene must not be deleted under the running scene. It loses its
// countdown and its place in the kept list, so the next ReleaseObjects deletes it. The others are
// hidden and deleted at once.
void TGScene::DeleteObjects() {
  const std::vector<TManagedObject*> kept = m_keptObjects;
  m_keptObjects.clear();
  for (TManagedObject* object : kept) {
    if (std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end()) {
      object->SetUnloadCountdown(0);
    } else {
      object->HideAnimations();
      DestroyObject(object);
    }
  }
}

// The steps depend on their order: release the old objects, reuse or create the new ones, count
// down what remains kept, then collect the characters and build the draw list from both.
void TGScene::BuildObjects() {
  TObjectList rows;
  if (!IsEmpty()) {
    GetLinkedObjects(kSceneFieldObjects, kSortBySortIndex, rows);
  }
  ReleaseObjects();
  // Running backwards puts the last row first in the list. Unmarked objects are painted in list
  // order, so the first row ends up in front.
  for (size_t i = rows.GetCount(); i-- > 0;) {
    const TNarravelleObject& row = rows[i];
    auto kept = std::find_if(m_keptObjects.begin(), m_keptObjects.end(),
                             [&row](const TManagedObject* object) { return *object == row; });
    if (kept != m_keptObjects.end()) {
      TManagedObject* object = *kept;
      // Taking the object out of the kept list hands it over to the object list and stops a second
      // entry with the same row from taking it again; that entry gets a new object. With its
      // countdown at 0 it goes at the next release unless KeepLoaded is called again.
      m_keptObjects.erase(kept);
      object->SetUnloadCountdown(0);
      m_objects.push_back(object);
    } else if (std::unique_ptr<TManagedObject> object = CreateObject(row)) {
      m_objects.push_back(object.release());
    }
  }
  for (TManagedObject* object : m_objects) {
    AttachRunningAnimationsToOwner(object);
  }
  // Reset before the areas are built, because making the slots chooses the page to show.
  m_selectedSlot = -1;
  m_firstShownSlot = 0;
  if (!IsEmpty() && GetBool(kSceneFieldIsMenu)) {
    BuildSavegameAreas();
  }
  // Runs after the reuse above, so an object the new scene has taken over is not counted down. The
  // copy is needed because DestroyObject erases from the kept list.
  const std::vector<TManagedObject*> kept = m_keptObjects;
  for (TManagedObject* object : kept) {
    object->CountDownUnload();
    if (object->GetUnloadCountdown() <= 0) {
      DestroyObject(object);
    }
  }
  // The characters must be collected first, since the draw list is built from them.
  UpdateCharacters();
  UpdateDrawOrder();
  if (g_GameControl != nullptr) {
    g_GameControl->ResetInteraction();
  }
}

bool TGScene::IsShownScene(const TNarravelleObject& scene) const {
  const TNarravelleObject& shown = *this;
  return !scene.IsEmpty() && scene == shown;
}

// Compares the list before the call with each character's scene link to tell who joins, stays or
// leaves. The draw list is not touched, so a character that joins is painted only after
// UpdateDrawOrder. Without a game control the list stays empty.
void TGScene::UpdateCharacters() {
  const std::vector<TGCharacter*> old = m_characters;
  m_characters.clear();
  if (g_GameControl == nullptr) {
    return;
  }
  const bool menu = !IsEmpty() && GetBool(kSceneFieldIsMenu);
  const bool keepDuringMenu = GetControlGameRecord().GetBool(kGameFieldKeepCharactersDuringMenu);
  const int32_t rows = m_background->GetHeight();
  // Copies: starting an animation may run scripts that move characters and
  // so rebuild the scene's list meanwhile.
  const std::vector<TGCharacter*> characters = g_GameControl->GetCharacters();
  for (TGCharacter* character : characters) {
    const bool wasShown = std::find(old.begin(), old.end(), character) != old.end();
    if (IsShownScene(character->GetLinkedObject(kCharacterFieldScene))) {
      character->PlayWalkSound();
      character->ResetRandomAnimationTimer();
      character->SetScaleRows(rows);
      // A character that returns while its countdown still runs has kept its outfit loaded, so it
      // is not loaded again. One that was shown before is left as it is, so its animation does not
      // restart.
      if (!wasShown && character->GetUnloadCountdown() <= 0) {
        character->PreloadOutfitAnimations();
        character->PlayStateAnimation();
      }
      character->SetUnloadCountdown(0);
      // A script started by the animation above may have rebuilt the list and entered this
      // character already.
      if (std::find(m_characters.begin(), m_characters.end(), character) == m_characters.end()) {
        m_characters.push_back(character);
      }
      continue;
    }
    if (character->IsWalkSoundPlaying()) {
      character->StopWalkSound();
    }
    // Without a countdown, only a character that was just shown has something to unload. A running
    // countdown overrides this, so a character can also be unloaded several scenes after it left.
    bool unload = wasShown;
    if (character->GetUnloadCountdown() > 0) {
      character->CountDownUnload();
      // With game field 642 the countdown a menu gives lasts only while menus
      // are shown: the first playable scene unloads those not in it.
      unload = character->GetUnloadCountdown() <= 0 || (!menu && keepDuringMenu);
    }
    if (unload) {
      character->UnloadPictures();
      character->UnloadOutfitAnimations();
    }
  }
  // Played once the list is complete, and over a copy, since these animations may change the list
  // too.
  const std::vector<TGCharacter*> shown = m_characters;
  for (TGCharacter* character : shown) {
    character->PlayStandingAnimation();
  }
}

// Moves only the character itself; callers refresh the scene's list through UpdateCharacters. The
// point (-1, -1) is passed on unchanged when the scene is empty or has no first object to supply a
// position.
void TGScene::PlaceCharacter(const TNarravelleObject& character, const TPoint& point, int32_t direction,
                             const TNarravelleObject& scene) {
  TGCharacter* placed = g_GameControl != nullptr ? g_GameControl->GetCharacter(character) : nullptr;
  if (placed == nullptr) {
    return;
  }
  TPoint at = point;
  if (at == TPoint(-1, -1) && !scene.IsEmpty()) {
    // The scene the character goes to, which need not be the shown one.
    TObjectList objects;
    scene.GetLinkedObjects(kSceneFieldObjects, kSortBySortIndex, objects);
    if (!objects.empty() && !objects[0].IsEmpty()) {
      at = objects[0].GetPoint(kObjectFieldPosition);
    }
  }
  placed->PlaceInScene(scene, at, direction);
}

// An object's scene is its parent row. Within the same scene only the position and, unless it is
// -1, the direction are written, and neither the character list nor the used item changes.
void TGScene::PlaceCharacterAtObject(const TNarravelleObject& character, const TNarravelleObject& object,
                                     int32_t direction) {
  if (object.IsEmpty()) {
    return;
  }
  TGCharacter* placed = g_GameControl != nullptr ? g_GameControl->GetCharacter(character) : nullptr;
  if (placed == nullptr) {
    return;
  }
  const TNarravelleObject objectScene = object.GetParent();
  // Taken before the move, because the link names the new scene afterwards and the scene being
  // left could no longer be recognised.
  const TNarravelleObject characterScene = placed->GetLinkedObject(kCharacterFieldScene);
  const TPoint point = object.GetPoint(kObjectFieldPosition);
  if (objectScene == characterScene) {
    placed->SetPoint(kCharacterFieldPosition, point, kSetModeChanged);
    if (direction != -1) {
      placed->SetInt(kCharacterFieldDirection, direction, kSetModeChanged);
    }
    return;
  }
  // Only a move into or out of the shown scene changes who stands in it; a move between two other
  // scenes needs no rebuild.
  const bool refresh = IsShownScene(objectScene) || IsShownScene(characterScene);
  PlaceCharacter(*placed, point, direction, objectScene);
  if (refresh) {
    UpdateCharacters();
  }
  // The game control cannot be null here, since the placed character came from it.
  g_GameControl->GetCommandState().ClearUsedItem();
}

// An empty scene means the character stays where it is and only its point is written. There (-1,
// -1) is stored as given; only a move to another scene replaces it with the first object's
// position.
void TGScene::PlaceCharacterInScene(const TNarravelleObject& character, const TNarravelleObject& scene,
                                    const TPoint& point) {
  TGCharacter* placed = g_GameControl != nullptr ? g_GameControl->GetCharacter(character) : nullptr;
  if (placed == nullptr) {
    return;
  }
  const TNarravelleObject characterScene = placed->GetLinkedObject(kCharacterFieldScene);
  if (scene.IsEmpty() || scene == characterScene) {
    placed->SetPoint(kCharacterFieldPosition, point, kSetModeChanged);
    return;
  }
  const bool refresh = IsShownScene(scene) || IsShownScene(characterScene);
  PlaceCharacter(*placed, point, -1, scene);
  if (refresh) {
    UpdateCharacters();
  }
  g_GameControl->GetCommandState().ClearUsedItem();
}

// Null and characters already listed are ignored, so the list holds each one once.
void TGScene::AddCharacter(TGCharacter* character) {
  if (character != nullptr && std::find(m_characters.begin(), m_characters.end(), character) == m_characters.end()) {
    m_characters.push_back(character);
  }
}

// Clears the character from the draw list as well, so that Paint and GetObjectAt no longer reach
// it. The character is not deleted, as the scene does not own it.
void TGScene::RemoveCharacter(TGCharacter* character) {
  m_characters.erase(std::remove(m_characters.begin(), m_characters.end(), character), m_characters.end());
  TManagedObject* element = character;
  m_drawList.erase(std::remove(m_drawList.begin(), m_drawList.end(), element), m_drawList.end());
}

// A non-empty row stands for an active registration. It is ended here, before the base classes
// that hold the row are destroyed.
THScene::~THScene() {
  if (!IsEmpty()) {
    UnregisterEventHandler(this);
  }
}

// The registration belongs to the row attached at the time of the call. The old one must therefore
// end before Attach replaces the row, and the new one begin after it.
void THScene::AttachSceneRow(const TNarravelleObject& scene) {
  if (scene.IsEmpty()) {
    return;
  }
  if (!IsEmpty()) {
    UnregisterEventHandler(this);
  }
  Attach(&scene);
  RegisterEventHandler(this, kEventFieldChanged);
}

// A way system belongs to its parent scene, which need not be the shown one, so the characters are
// picked by that parent. When the link is empty, the empty row is passed on, and that takes the
// way system away.
void THScene::ApplyWaySystem() {
  if (IsEmpty() || g_GameControl == nullptr) {
    return;
  }
  const TNarravelleObject waySystem = GetLinkedObject(kSceneFieldWaySystem);
  // Without a way system the scene's own characters lose theirs.
  const TNarravelleObject& shown = *this;
  const TNarravelleObject scene = waySystem.IsEmpty() ? shown : waySystem.GetParent();
  const std::vector<TGCharacter*> characters = g_GameControl->GetCharacters();
  for (TGCharacter* character : characters) {
    if (character->GetLinkedObject(kCharacterFieldScene) == scene) {
      character->SetWaySystem(waySystem, true);
    }
  }
}

// The field is a percentage: 40 gives 0.4, while 150 is stored back as 100 and gives 1.0. The
// write-back is quiet so that the correction does not raise another change of the same field.
void THScene::ReadBrightness() {
  if (IsEmpty()) {
    return;
  }
  const int32_t value = GetInt(kSceneFieldBrightness);
  const int32_t kept = std::clamp(value, 0, 100);
  if (kept != value) {
    SetInt(kSceneFieldBrightness, kept, kSetModeQuiet);
  }
  SetBrightness(static_cast<float>(kept) / 100.0f);
}

// Applies a change of the shown row at once, one field at a time. Fields without a case need no
// action here, and the sound cases do nothing without a sound interface.
void THScene::OnFieldChanged(int32_t /*eventType*/, int32_t fieldId, TNarravelleObject* /*relatedObject*/) {
  TSoundInterface* sound = g_GameControl != nullptr ? g_GameControl->GetSoundInterface() : nullptr;
  switch (fieldId) {
    case kSceneFieldMusic:
      if (sound != nullptr) {
        // Ends a fade still in progress before the new music starts, so that the fade begun below
        // is the only one running.
        sound->FinishFade();
        sound->PlaySound(GetPath(kSceneFieldMusic), GetInt(kSceneFieldMusicVolume), GetInt(kSceneFieldMusicBalance),
                         true, eMusicVolume, true);
        sound->StartFade(eFadeToNew, kMusicFadeMs, false);
      }
      break;
    case kSceneFieldBorderScrolling:
      SetBorderScrolling(GetBool(kSceneFieldBorderScrolling));
      break;
    // Only the levels of the music are adjusted; it is not started again.
    case kSceneFieldMusicVolume:
    case kSceneFieldMusicBalance:
      if (sound != nullptr) {
        sound->SetVolume(GetPath(kSceneFieldMusic), GetInt(kSceneFieldMusicVolume), GetInt(kSceneFieldMusicBalance),
                         eMusicVolume);
      }
      break;
    case kSceneFieldBrightnessMap:
      // The result can be ignored: after a failure the scene has no map and is lit evenly.
      LoadBrightnessMap();
      break;
    case kSceneFieldScrollArea:
      SetScrollArea(GetRect(kSceneFieldScrollArea), GetContentWidth(), GetContentHeight());
      break;
    case kSceneFieldBrightness:
      ReadBrightness();
      break;
    case kSceneFieldWaySystem:
      ApplyWaySystem();
      break;
    default:
      break;
  }
}
