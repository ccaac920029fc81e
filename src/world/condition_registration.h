// Registering a field-change handler on every plain condition that a condition is made of.
#pragma once

#include "data/data_group.h"
#include "data/narravelle_object.h"

class TEventHandlerInterface;

// Registers the handler (field changes) on every plain condition the
// condition is made of and appends each to registered once. Each combined
// condition is walked once, so conditions that branches share cost no more
// than a tree; one met again on its own path is a cycle, logged with the
// chain that leads back to it, below which nothing is registered.
void RegisterOnPlainConditions(const TNarravelleObject& condition, TEventHandlerInterface* handler,
                               TObjectList& registered);

// Unregisters the handler from every condition of the list and empties it;
// conditions deleted meanwhile left empty handles, and their registrations
// went with them.
void UnregisterFromConditions(TEventHandlerInterface* handler, TObjectList& registered);
