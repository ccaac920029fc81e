// The conversion steps of the project version update, shared by its sources.
#pragma once

#include <cstdint>

class TNarravelle;

// The conversion steps of the project version update, shared by the sources
// of TNarravelleGame::UpdateVersion. Each step runs when the file version is
// below its number, in ascending order, over the records of a table in the
// table's own order as they were when the step's part began (records the part
// creates are not visited). Values are written only when they change and
// without notification unless a step says otherwise.

// The steps below 100 to below 113: a project of version 99 to 112 then means
// what a version 113 project means.
void UpdateVersionBefore114(TNarravelle& game, int32_t fileVersion);

// The steps below 114 to below 152 and the one for versions 151 to 153: a
// project of version 113 to 153 then means what a current project means.
void UpdateVersionBefore154(TNarravelle& game, int32_t fileVersion);
