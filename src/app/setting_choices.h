// The named values that the command line and "config.ini" share.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

// The named values that the command line and "config.ini" share; names are
// compared without regard to case.
struct TSettingChoice {
  const char* name;
  int32_t value;
};

inline constexpr TSettingChoice kResolutionChoices[] = {{"Game", 0}, {"Auto", 1}, {"Desktop", 2}};
inline constexpr TSettingChoice kCompressionChoices[] = {{"Disabled", 0}, {"Enabled", 1}};
inline constexpr TSettingChoice kQualityChoices[] = {{"Low", 0}, {"Medium", 1}, {"High", 2}};
inline constexpr TSettingChoice kLogLevelChoices[] = {{"Error", 1}, {"Warning", 2}, {"Info", 5}};

// The value of the choice named text; false and result unchanged when none is.
template <size_t N>
bool MatchChoice(const wxString& text, const TSettingChoice (&choices)[N], int32_t& result) {
  for (const TSettingChoice& choice : choices) {
    if (text.CmpNoCase(choice.name) == 0) {
      result = choice.value;
      return true;
    }
  }
  return false;
}
