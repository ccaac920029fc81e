#pragma once

#include <string>

class TNarravelle;

// Documents of data containers for the loading tests of every library:
// saving a container to text, and a deep comparison of two containers.

// The document Save writes for the container (not finished: no compression
// and no scrambling).
std::string SaveDocument(TNarravelle& container, bool savegame);
// Writes text to a new file and returns its path.
std::string WriteDocument(const std::string& path, const std::string& text);

// Every object that a document of the kind holds is in actual with the same
// id, name, sort index, parent and parent field, and the same values of the
// fields such a document holds; game values, root values, stored marks and
// the link records agree.
void ExpectSameContents(const TNarravelle& expected, const TNarravelle& actual, bool savegame);
// The link records are exactly one per plain link with a target, found by
// scanning every link of every object.
void ExpectLinkRecordsMatchLinks(const TNarravelle& container);
