// What a menu's savegame slot shows of its file: the snapshot's textures and the title, and writing from the screen.
#include "world/savegame_slot_view.h"

#include "data/player_settings.h"
#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"

#include <wx/log.h>

namespace {

constexpr int kSavegamePasswordIndex = 0;
constexpr int kNoPasswordIndex = 1;

const wxString& PasswordOf(int passwordIndex) {
  static const wxString savegamePassword(kDefaultSavegamePassword);
  static const wxString none;
  return passwordIndex == kSavegamePasswordIndex ? savegamePassword : none;
}

// The project every slot reads its title into: separate, so that the
// running game's tables, random sequence and language stay as they are. One
// for the process rather than one per read: building a project's tables took
// longer than reading a savegame's document, and a menu page reads a title
// for each slot it shows, again on every page it turns to. Left a new project
// after each read, so that each read starts as in a project of its own.
TNarravelleGame& TitleProject() {
  static TNarravelleGame project(TNarravelleGame::TInstance::kScratch);
  return project;
}

}  // namespace

TSavegameSlotView::TSavegameSlotView(bool bookmark, int32_t slot, int32_t snapshotWidth, int32_t snapshotHeight)
    : m_file(bookmark, slot),
      m_snapshot(std::make_unique<TPictureIO>()),
      m_snapshotWidth(snapshotWidth),
      m_snapshotHeight(snapshotHeight) {
  m_snapshot->SetPath(m_file.GetSnapshotPathCode());
  m_snapshot->SetTransparency(eTransparencyNone);
}

TSavegameSlotView::~TSavegameSlotView() = default;

bool TSavegameSlotView::CaptureSnapshot(TPictureIO& resized) const {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  TPictureIO* captured = graphics != nullptr ? graphics->GetCapturedPicture() : nullptr;
  if (captured == nullptr || captured->GetWidth() <= 0 || captured->GetHeight() <= 0 || !captured->HasPixels()) {
    return false;
  }
  resized.SetExternalBuffer(graphics->GetPictureBuffer());
  return resized.ResizeImage(*captured, TPoint(m_snapshotWidth, m_snapshotHeight), false, false);
}

bool TSavegameSlotView::SaveGame(TBufferedProjectFileWriter& writer) {
  bool written = false;
  {
    // Gone before the slot reads the new file: its pixels lie in the
    // renderer's picture buffer, which loading may use.
    TPictureIO snapshot;
    const bool captured = !m_file.IsBookmark() && CaptureSnapshot(snapshot);
    written = m_file.Write(writer, captured ? &snapshot : nullptr);
  }
  if (!written) {
    return false;
  }
  // The new file's snapshot must not come from the old one's cached
  // textures; a shown slot reads the new title and picture.
  if (TGraphicsInterface* graphics = GetGraphicsInterface()) {
    graphics->ReleaseCachedSprite(m_snapshot->GetCacheKey());
  }
  const bool shown = m_shown;
  Hide();
  ResetReading();
  if (shown) {
    Show(m_titleAsked);
  }
  return true;
}

bool TSavegameSlotView::OpenContainer(int passwordIndex) {
  if (m_openFailed[passwordIndex]) {
    return false;
  }
  if (!m_file.OpenForReading(PasswordOf(passwordIndex))) {
    m_openFailed[passwordIndex] = true;
    return false;
  }
  return true;
}

void TSavegameSlotView::ReadTitle() {
  TNarravelleGame& project = TitleProject();
  if (project.LoadSavegame(m_file.GetDocumentPathCode(), PasswordOf(kSavegamePasswordIndex))) {
    m_title = project.GetGameObject().GetString(kGameFieldSavegameTitle);
  } else {
    wxLogWarning("The title of the savegame '%s' could not be read.", m_file.GetFileName().GetFullPath());
  }
  // What this file held must not show in the next file's title, nor stay
  // in memory.
  project.InitNewProject();
}

void TSavegameSlotView::ResetReading() {
  m_title.clear();
  m_openFailed[kSavegamePasswordIndex] = false;
  m_openFailed[kNoPasswordIndex] = false;
  m_loadFailed = false;
  m_snapshot->Clear();
  m_snapshot->SetPath(m_file.GetSnapshotPathCode());
}

void TSavegameSlotView::Show(bool readTitle) {
  if (m_file.IsBookmark()) {
    return;
  }
  m_shown = true;
  m_titleAsked = readTitle;
  if (!OpenContainer(kSavegamePasswordIndex)) {
    return;
  }
  if (readTitle) {
    m_title.clear();
    ReadTitle();
  }
  if (!m_loadFailed && !m_snapshot->EnsureTexture(false)) {
    m_loadFailed = true;
  }
}

void TSavegameSlotView::Hide() {
  m_shown = false;
  m_snapshot->Unload();
}

bool TSavegameSlotView::EnsureSnapshot() {
  if (m_snapshot->GetTextures() != nullptr) {
    return true;
  }
  if (m_loadFailed || m_file.IsBookmark()) {
    return false;
  }
  for (int passwordIndex : {kSavegamePasswordIndex, kNoPasswordIndex}) {
    if (OpenContainer(passwordIndex)) {
      m_loadFailed = !m_snapshot->Load(m_file.GetSnapshotPathCode(), eLoadDraw);
      return !m_loadFailed;
    }
  }
  m_loadFailed = true;
  return false;
}
