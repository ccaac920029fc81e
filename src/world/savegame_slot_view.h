// What a menu's savegame slot shows of its file: the snapshot's textures and the title, and writing from the screen.
#pragma once

#include "world/savegame_file.h"

#include <cstdint>
#include <memory>

#include <wx/string.h>

class TBufferedProjectFileWriter;
class TPictureIO;

// A savegame or bookmark file as a menu's slot shows it: its title and
// snapshot read from the file, and its writing from a savegame document and
// the renderer's captured screen at the slot's size. A savegame may come
// from anywhere: a file that does not open, with either password, shows
// nothing and logs why, each password once. The slot element of a menu
// scene owns one. Main thread only.
class TSavegameSlotView {
 public:
  // Snapshot width and height: the size the snapshot is written and shown
  // at (0 for bookmarks, which have none).
  TSavegameSlotView(bool bookmark, int32_t slot, int32_t snapshotWidth, int32_t snapshotHeight);
  ~TSavegameSlotView();
  TSavegameSlotView(const TSavegameSlotView&) = delete;
  TSavegameSlotView& operator=(const TSavegameSlotView&) = delete;

  const TSavegameFile& GetFile() const { return m_file; }

  // The renderer's captured picture resized to the snapshot size, into
  // resized (whose pixels lie in the renderer's picture buffer until its
  // next use); false when there is no capture or the resize fails.
  bool CaptureSnapshot(TPictureIO& resized) const;
  // Writes the file from a finished savegame document and, for a savegame,
  // the captured snapshot (TSavegameFile::Write). After a successful write a
  // shown slot reads its title and snapshot again.
  bool SaveGame(TBufferedProjectFileWriter& writer);

  // The slot comes into view: the file is opened with the savegame password,
  // its title read when asked (a menu without a title font needs none) and
  // its snapshot loaded. Bookmarks show nothing.
  void Show(bool readTitle);
  // The snapshot's textures go; title and failures are kept.
  void Hide();
  // Before each draw: loads the snapshot unless its textures exist or an
  // earlier load failed, trying the savegame password (unless it failed
  // already) and then none (files written without one). True when the
  // snapshot can be drawn.
  bool EnsureSnapshot();

  // Empty unless the file opened with the savegame password and its
  // document loaded.
  const wxString& GetTitle() const { return m_title; }
  TPictureIO& GetSnapshot() { return *m_snapshot; }

 private:
  // Opens the file as the savegame container with the password of index i
  // (0 the savegame password, 1 none); a failure is remembered.
  bool OpenContainer(int passwordIndex);
  void ReadTitle();
  void ResetReading();

  TSavegameFile m_file;
  std::unique_ptr<TPictureIO> m_snapshot;
  wxString m_title;
  int32_t m_snapshotWidth;
  int32_t m_snapshotHeight;
  bool m_shown = false;
  bool m_titleAsked = false;
  // Per password: opening the file with it failed.
  bool m_openFailed[2] = {false, false};
  bool m_loadFailed = false;
};
