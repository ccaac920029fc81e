// The text a video subtitle shows, from its ASS event lines.
#pragma once

#include <string>
#include <string_view>

// The text a video subtitle shows, from its ASS event lines. Two forms are
// read: lines of the subtitle file format ("Dialogue: " and nine fields
// before the text) and the decoder's own events (eight fields before the
// text, no "Dialogue:"). Override blocks in braces (nested ones too) are
// dropped; "\N" and "\n" become line feeds, "\h" a space, any other escape
// nothing; each event loses its trailing line feeds and carriage returns,
// and the events are joined by line feeds.
//
// False, with an empty text, when an event has too few fields: the subtitle
// then shows nothing at all.
bool ConvertAssSubtitle(std::string_view ass, std::string& text);
