// The cache of uploaded pictures' textures by key (TSpriteCache).
#pragma once

#include <cstdint>
#include <list>
#include <map>

#include <wx/arrstr.h>
#include <wx/string.h>

class TGraphicsInterface;
class TPictureTextures;

// Keeps the textures of every uploaded picture under the picture's cache key,
// so that equal pictures share them and textures nobody shows stay for a
// while. The cache holds one use of every entry; an entry with no other use is
// unused, and unused entries are freed oldest first once their bytes pass the
// limit. Owned by the renderer, which frees the textures; main thread only.
class TSpriteCache {
 public:
  static constexpr int32_t kMinSizeMB = 20;
  static constexpr int32_t kMaxSizeMB = 500;

  explicit TSpriteCache(TGraphicsInterface& renderer);
  // Drops what is left without reaching the renderer, which is being destroyed:
  // records are deleted, their texture space goes with the pages.
  ~TSpriteCache();
  TSpriteCache(const TSpriteCache&) = delete;
  TSpriteCache& operator=(const TSpriteCache&) = delete;

  // The textures of the entry whose key equals `key` exactly, letter case
  // included; null otherwise. Uses are not changed.
  TPictureTextures* Find(const wxString& key) const;
  // Stores the textures as the newest entry and gives them the cache's use.
  // Nothing happens when an entry with the key exists, also when its key
  // differs only in letter case (the keys name one entry).
  void Insert(const wxString& key, TPictureTextures* textures);
  // Removes the entry whose key equals `key` ignoring letter case, dropping
  // the cache's use; false when there is none.
  bool Release(const wxString& key);
  // When the unused bytes are above the limit, frees unused entries from the
  // oldest until they are at or below the purge level; false when nothing was
  // to do.
  bool Purge();
  // The limit in MB (clamped to 20..500 with a warning); the purge level is 90 %
  // of it, at least 10 MB.
  void SetSize(int32_t megabytes);
  // Appends the statistics lines.
  void GetInfo(wxArrayString& lines) const;
  // Frees every entry's textures, whatever their uses.
  void Clear();

  size_t GetCount() const { return m_entries.size(); }
  int64_t GetLimit() const { return m_limit; }
  int64_t GetPurgeLevel() const { return m_purgeLevel; }
  // Bytes of the entries that only the cache uses.
  int64_t GetUnusedBytes() const;

 private:
  // Orders keys as their lower-case forms; only differing characters are folded.
  struct TNoCaseLess {
    bool operator()(const wxString& a, const wxString& b) const;
  };
  struct TEntry;
  using TEntryMap = std::map<wxString, TEntry, TNoCaseLess>;
  // Newest first.
  using TAgeList = std::list<TEntryMap::iterator>;
  struct TEntry {
    TPictureTextures* textures = nullptr;
    TAgeList::iterator age;
  };

  void Remove(TEntryMap::iterator entry);

  TGraphicsInterface& m_renderer;
  TEntryMap m_entries;
  TAgeList m_ages;
  int64_t m_limit = 40 * 1048576LL;
  int64_t m_purgeLevel = 30 * 1048576LL;
};
