// The request to stop a project load at once when the player is asked to quit.
#pragma once

// A quit that arrives while a game loads: the reader of project documents
// ends its read at the next element, as a failure without an error message,
// so that the player can shut down at once instead of after a long load.
// Savegames are always read to their end. Safe in a signal handler.

void RequestLoadStop();
bool IsLoadStopRequested();
// Lets documents be read again (tests, a process that goes on without
// quitting).
void ClearLoadStopRequest();
