// The sprite cache: entries by key ignoring case, unused bytes and their purge, and the info lines.
#include "graphics/sprite_cache.h"

#include "graphics/graphics_interface.h"

#include <algorithm>
#include <cwctype>

#include <wx/log.h>

namespace {

// Keeps uploaded textures findable by key and frees those nobody else uses when their bytes pass a
// limit. The map m_entries and the list m_ages describe the same entries and point at each other
// through iterators, so an entry joins and leaves both together. The cache itself holds one use,
// so a count of 1 means unused. Age is the order of insertion, as Find moves nothing in the list.
bool IsUnused(const TPictureTextures* textures) { return textures != nullptr && textures->GetUseCount() == 1; }

wxString SizeLine(const wxString& key, const TPictureTextures* textures) {
  return key + wxString::Format(" (%lld KB)", (long long)(textures->byteSize / 1024));
}

}  // namespace

bool TSpriteCache::TNoCaseLess::operator()(const wxString& a, const wxString& b) const {
  // A pointer into the string, or a converted copy in builds storing UTF-8.
  const auto bufferA = a.wc_str();
  const auto bufferB = b.wc_str();
  const wchar_t* wideA = bufferA;
  const wchar_t* wideB = bufferB;
  const size_t lengthA = a.length();
  const size_t lengthB = b.length();
  const size_t common = std::min(lengthA, lengthB);
  for (size_t i = 0; i < common; ++i) {
    wint_t charA = wint_t(wideA[i]);
    wint_t charB = wint_t(wideB[i]);
    if (charA != charB) {
      charA = std::towlower(charA);
      charB = std::towlower(charB);
      if (charA != charB) {
        // The folded characters decide, not the raw ones: B has a lower code than a but sorts
        // after it here, and Ab and aB are the same key.
        return charA < charB;
      }
    }
  }
  return lengthA < lengthB;
}

TSpriteCache::TSpriteCache(TGraphicsInterface& renderer) : m_renderer(renderer) {}

TSpriteCache::~TSpriteCache() {
  for (auto& [key, entry] : m_entries) {
    delete entry.textures;
  }
}

TPictureTextures* TSpriteCache::Find(const wxString& key) const {
  auto entry = m_entries.find(key);
  // The map finds a.png for A.PNG as well; the exact comparison makes that a miss, though Insert
  // still regards the key as taken.
  if (entry == m_entries.end() || entry->first != key) {
    return nullptr;
  }
  return entry->second.textures;
}

void TSpriteCache::Insert(const wxString& key, TPictureTextures* textures) {
  auto [entry, inserted] = m_entries.try_emplace(key);
  // A key that differs only in letter case names the existing entry: the
  // textures must not get a use that nothing would ever drop.
  if (!inserted) {
    return;
  }
  entry->second.textures = textures;
  if (textures != nullptr) {
    textures->AddUse();
  }
  // Map iterators stay valid while other entries come and go, which lets the list keep them.
  m_ages.push_front(entry);
  entry->second.age = m_ages.begin();
}

bool TSpriteCache::Release(const wxString& key) {
  auto entry = m_entries.find(key);
  if (entry == m_entries.end()) {
    return false;
  }
  TPictureTextures* textures = entry->second.textures;
  // When others still use the textures, only the entry goes and the textures stay with them.
  if (textures != nullptr && textures->RemoveUse() <= 0) {
    m_renderer.FreePictureTextures(textures);
  }
  Remove(entry);
  return true;
}

int64_t TSpriteCache::GetUnusedBytes() const {
  int64_t unused = 0;
  for (const auto& [key, entry] : m_entries) {
    if (IsUnused(entry.textures)) {
      unused += entry.textures->byteSize;
    }
  }
  return unused;
}

bool TSpriteCache::Purge() {
  int64_t unused = GetUnusedBytes();
  // The purge starts above one mark and stops at a lower one: with the initial 40 and 30 MB, 41 MB
  // unused are cut to 30 MB or less.
  if (unused <= m_limit || m_ages.empty()) {
    return false;
  }
  auto age = m_ages.end();
  // The walk starts past the oldest entry and steps towards newer ones before looking; entries in
  // use are passed over.
  while (age != m_ages.begin() && unused > m_purgeLevel) {
    --age;
    TEntryMap::iterator entry = *age;
    TPictureTextures* textures = entry->second.textures;
    if (textures == nullptr) {
      wxLogWarning("Cache contains empty entry!");
    } else if (textures->GetUseCount() == 1) {
      unused -= textures->byteSize;
      m_renderer.FreePictureTextures(textures);
    } else {
      continue;
    }
    // The list iterator goes with the entry; continue from the next older one.
    auto older = age;
    ++older;
    Remove(entry);
    age = older;
  }
  return true;
}

void TSpriteCache::SetSize(int32_t megabytes) {
  if (megabytes < kMinSizeMB) {
    wxLogWarning("Invalid cache size. Cache size set to minimum size of 20 MB.");
    megabytes = kMinSizeMB;
  } else if (megabytes > kMaxSizeMB) {
    wxLogWarning("Invalid cache size. Cache size set to maximum size of 500 MB.");
    megabytes = kMaxSizeMB;
  }
  m_limit = int64_t(megabytes) * 1048576;
  // The fraction is cut off: 25 MB gives 22. Nothing is freed here; the new limits count from the
  // next Purge.
  int32_t purgeMB = int32_t(megabytes * 0.9);
  if (purgeMB < 10) {
    purgeMB = 10;
  }
  m_purgeLevel = int64_t(purgeMB) * 1048576;
}

void TSpriteCache::GetInfo(wxArrayString& lines) const {
  const int64_t unused = GetUnusedBytes();
  lines.Add(wxString::Format("Total number of sprites in cache: %lu", (unsigned long)m_entries.size()));
  lines.Add(wxEmptyString);
  lines.Add("Sprites which are not used anymore but still in cache:");
  // Used means unused textures counted against the limit: 10 MB of 40 MB print as 10240 and 30720
  // KB. Free is negative while the limit is exceeded.
  lines.Add(wxString::Format("Used: %lld KB, Free: %lld KB", (long long)(unused / 1024),
                             (long long)((m_limit - unused) / 1024)));
  for (const TEntryMap::iterator& entry : m_ages) {
    if (IsUnused(entry->second.textures)) {
      lines.Add(SizeLine(entry->first, entry->second.textures));
    }
  }
  lines.Add(wxEmptyString);
  lines.Add("Sprites which are currently used:");
  for (const TEntryMap::iterator& entry : m_ages) {
    const TPictureTextures* textures = entry->second.textures;
    if (textures != nullptr && textures->GetUseCount() > 1) {
      lines.Add(SizeLine(entry->first, textures));
    }
  }
}

void TSpriteCache::Clear() {
  for (auto& [key, entry] : m_entries) {
    if (entry.textures != nullptr) {
      m_renderer.FreePictureTextures(entry.textures);
    }
  }
  m_entries.clear();
  m_ages.clear();
}

void TSpriteCache::Remove(TEntryMap::iterator entry) {
  // The list node goes first, since its iterator is stored in the map entry that the next line
  // destroys.
  m_ages.erase(entry->second.age);
  m_entries.erase(entry);
}
