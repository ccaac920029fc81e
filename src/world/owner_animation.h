// Starting, stopping and watching an animation for whoever shows it.
#pragma once

class TGAnimation;
class TNarravelleObject;

// Starting, stopping and watching an animation for whoever shows it: an
// outfit's animation plays on its character, any other on the element that
// shows the animation's parent row (or on nobody when none does).

// Starts the animation on request; null when nothing started: no Animations
// row was given, the character
// of an outfit animation plays an action animation already, or an element's
// animation is running already.
TGAnimation* StartAnimationForOwner(const TNarravelleObject& animation, bool reverse);
// An outfit animation stops only while it is its character's current action
// animation (the character returns to standing); any other is hidden
// whatever its owners.
void StopAnimationForOwner(const TNarravelleObject& animation);
// An Animations row that is running, an outfit's animation whose character
// plays an action animation, or a Characters row whose character plays one.
bool IsAnimationBusy(const TNarravelleObject& row);
