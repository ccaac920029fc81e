// The start values of new records of every table and the reset of run-time fields of records read from a project.
#include "schema/record_callbacks.h"

#include "data/geometry.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/value.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/table_ids.h"

#include <cstdint>
#include <cstdlib>

#include <wx/filename.h>
#include <wx/string.h>
#include <wx/time.h>

namespace {

// Every curve of a particle emitter has this many samples.
constexpr size_t kCurveLength = 100;

// A new record of tableId owned by record in fieldId, with its own start
// values; an empty handle when record belongs to no container.
TNarravelleObject CreateChild(TNarravelleObject& record, int32_t tableId, int32_t fieldId) {
  TNarravelle* container = record.GetOwner();
  // An empty handle can own nothing, and without a container there is no table to create the child
  // in. The callbacks below that only need the child to exist ignore the result.
  if (container == nullptr || record.IsEmpty()) {
    return TNarravelleObject();
  }
  // The child gets its own start values in turn, so one call can build a whole tree: a new
  // character creates an outfit, and that outfit creates eight animations.
  return container->CreateObject(tableId, record, fieldId);
}

// The string is built on the first call and shared by later ones, so naming an action does not
// convert the literal again.
const wxString& GetActionDefaultName() {
  static const wxString name("Action");
  return name;
}

}  // namespace

// Has the signature of the other callbacks and leaves the record as it is, for a place that needs
// a callback but has nothing to set.
void IgnoreRecord(TNarravelleObject& /*record*/) {}

// This overload has the one-argument form of the other record callbacks and draws a project
// number. InitNewProject calls the longer form directly, so that a scratch project can leave the
// number out.
void InitNewGameObject(TNarravelleObject& record) { InitNewGameObject(record, true); }

void InitNewGameObject(TNarravelleObject& record, bool drawProjectNumber) {
  CreateChild(record, kTableLoadings, kGameFieldLoading);
  record.SetInt(kGameFieldSceneChangeDuration, 600, kSetModeQuiet);
  record.SetInt(kGameFieldSceneChangeEffect, 3, kSetModeQuiet);
  record.SetPoint(kGameFieldResolution, TPoint(640, 480), kSetModeQuiet);
  record.SetInt(kGameFieldScrollSpeed, 300, kSetModeQuiet);
  record.SetInt(kGameFieldHoldTime, 600, kSetModeQuiet);
  record.SetInt(kGameFieldTextureFilterMin, 0, kSetModeQuiet);
  record.SetInt(kGameFieldTextureFilterMag, 0, kSetModeQuiet);

  // The language must exist before the link can point to it. The game record owns it through the
  // languages list, and the second field then refers to that same record, so a new project starts
  // with one language already selected.
  const TNarravelleObject language = CreateChild(record, kTableLanguages, kGameFieldLanguages);
  record.SetLink(kGameFieldLanguage, language, false);

  record.SetInt(kGameFieldSetStdCommand, 2, kSetModeQuiet);
  record.SetInt(kGameFieldRightClickBehaviour, 0, kSetModeQuiet);
  record.SetInt(kGameFieldDoubleClickBehaviour, 0, kSetModeQuiet);
  record.SetInt(kGameFieldHoldReleaseBehaviour, 0, kSetModeQuiet);
  record.SetInt(kGameFieldHoldBehaviour, 0, kSetModeQuiet);
  record.SetInt(kGameFieldLeftClickBehaviour, 0, kSetModeQuiet);
  record.SetBool(kGameFieldSkipTextWhileCursorHidden, false, kSetModeQuiet);
  record.SetInt(kGameFieldActionTextMode, 1, kSetModeQuiet);
  record.SetInt(kGameFieldSContainerCount, 0, kSetModeQuiet);
  record.SetInt(kGameFieldCContainerCount, 0, kSetModeQuiet);
  record.SetInt(kGameFieldIContainerCount, 0, kSetModeQuiet);
  record.SetInt(kGameFieldOContainerCount, 0, kSetModeQuiet);
  record.SetInt(kGameFieldVideoCount, 2, kSetModeQuiet);
  record.SetInt(kGameFieldPlainTextAlignment, 0, kSetModeQuiet);
  record.SetInt(kGameFieldSpeechTextAlignment, 2, kSetModeQuiet);
  record.SetBool(kGameFieldKeepCharactersDuringMenu, true, kSetModeQuiet);
  record.SetInt(kGameFieldBlockClicksDuringAnimations, 0, kSetModeQuiet);
  record.SetBool(kGameFieldHideInterfacesOnMenu, true, kSetModeQuiet);

  // The order gives the classes their sort indices, which is the order in
  // which interfaces pick their default class.
  static const char* const kInterfaceClassNames[] = {"MainInterface", "Inventory", "SecondaryInterface",
                                                     "OptionsInterface", "Miscellaneous"};
  for (const char* name : kInterfaceClassNames) {
    TNarravelleObject interfaceClass = CreateChild(record, kTableInterfaceClasses, kGameFieldInterfaceClasses);
    interfaceClass.SetString(kInterfaceClassFieldName, name, kSetModeChanged);
  }

  record.SetInt(kGameFieldPictureCacheSize, 40, kSetModeQuiet);
  record.SetInt(kGameFieldScrollBorderX, 5, kSetModeQuiet);
  record.SetInt(kGameFieldScrollBorderY, 5, kSetModeQuiet);
  record.SetInt(kGameField731, 3, kSetModeQuiet);
  record.SetInt(kGameFieldPreloadBufferSize, 16384, kSetModeQuiet);
  record.SetInt(kGameFieldPictureBufferSize, 40000, kSetModeQuiet);

  // All other start values are set by now, so a project made without a number differs from a
  // normal one in that field alone. Leaving before srand also keeps rand's sequence where it was.
  if (!drawProjectNumber) {
    return;
  }
  // Seeded from the clock in whole seconds: two projects made within the
  // same second get the same number.
  std::srand(static_cast<unsigned>(wxGetLocalTime()));
  // The number lies between 0 and RAND_MAX and is stored as decimal text. As rand is seeded just
  // before, the same second gives the same first value, and later rand calls in the process
  // continue from this seed.
  record.SetString(kGameFieldProjectNumber, wxString::Format("%d", std::rand()), kSetModeQuiet);
}

// A character starts with a name text and one outfit. The outfit is held in the owned list and
// also linked as the one in use, so the character can be drawn from its own outfit without a
// further choice. Run-time values such as visibility and direction are not set here but in
// ResetCharacterState.
void InitNewCharacter(TNarravelleObject& record) {
  CreateChild(record, kTableTexts, kCharacterFieldNameText);
  const TNarravelleObject outfit = CreateChild(record, kTableOutfits, kCharacterFieldOutfits);
  record.SetLink(kCharacterFieldOutfit, outfit, true);
  record.SetBool(kCharacterFieldScaling, true, kSetModeQuiet);
  record.SetInt(kCharacterFieldScaleFactor, 100, kSetModeQuiet);
  record.SetInt(kCharacterFieldDialogLineSpacing, 10, kSetModeQuiet);
  record.SetPoint(kCharacterFieldInteractionPoint, TPoint(-1, -1), kSetModeQuiet);
}

void InitNewInterface(TNarravelleObject& record) {
  record.SetInt(kInterfaceFieldDisplacement, 1, kSetModeQuiet);
  record.SetInt(kInterfaceFieldScrollStep, 1, kSetModeQuiet);
  record.SetBool(kInterfaceFieldShown, true, kSetModeQuiet);
  TNarravelle* container = record.GetOwner();
  // The plain values above need no container, so they are set in any case. Only the choice of a
  // class has to look at the game object.
  if (container == nullptr) {
    return;
  }
  TObjectList classes;
  // The sorted list follows the order in which InitNewGameObject created the classes, so in a new
  // project the first entry is MainInterface. When the list is empty the link is left alone, as
  // there is no element 0 to read.
  if (container->GetGameObject().GetSortedLinkedObjects(kGameFieldInterfaceClasses, classes) && !classes.empty()) {
    record.SetLink(kInterfaceFieldInterfaceClass, classes[0], false);
  }
}

// A button owns a text and two sprites from the start, so code that fills in its name or pictures
// finds the records there and need not create them.
void InitNewButton(TNarravelleObject& record) {
  CreateChild(record, kTableTexts, kButtonFieldNameText);
  CreateChild(record, kTableSprites, kButtonFieldFirstSprite);
  CreateChild(record, kTableSprites, kButtonFieldSecondSprite);
  record.SetInt(kButtonFieldKind, 0, kSetModeChanged);
  record.SetInt(kButtonFieldCommandKind, 0, kSetModeChanged);
  record.SetInt(kButtonFieldUseOn, 2, kSetModeChanged);
  record.SetBool(kButtonFieldDragItem, false, kSetModeChanged);
}

void InitNewFont(TNarravelleObject& record) {
  // The alphabet has 62 characters: 26 small letters, 26 capitals and 10 digits. Their order is
  // data as well, since a character's place in this string is what identifies it among the font's
  // characters.
  record.SetString(kFontFieldAlphabet, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                   kSetModeChanged);
  // Negative values are valid for the spacing, so this field must not be treated as unsigned or
  // clamped at 0.
  record.SetInt(kFontFieldSpacing, -4, kSetModeChanged);
  record.SetInt(kFontFieldLineSpacing, 3, kSetModeChanged);
  record.SetInt(kFontFieldSpaceWidth, 10, kSetModeChanged);
  record.SetBool(kFontFieldWrapLines, false, kSetModeChanged);
  record.SetInt(kFontFieldMaxLineWidth, 100, kSetModeChanged);
}

// Sets the values a scene is edited with. Its brightness is a run-time value and comes from
// ResetSceneState.
void InitNewScene(TNarravelleObject& record) {
  CreateChild(record, kTableTexts, kSceneFieldNameText);
  record.SetBool(kSceneFieldBorderScrolling, false, kSetModeChanged);
  record.SetInt(kSceneFieldMusicVolume, 100, kSetModeChanged);
  record.SetInt(kSceneFieldMusicBalance, 0, kSetModeChanged);
  record.SetInt(kSceneFieldSavegamePagingStep, 1, kSetModeChanged);
}

// The scroll factors start at 100 on both axes, so neither axis is favoured. Visibility and its
// fade target are run-time values and are left to ResetObjectState.
void InitNewObject(TNarravelleObject& record) {
  CreateChild(record, kTableTexts, kObjectFieldNameText);
  CreateChild(record, kTableSprites, kObjectFieldSprite);
  record.SetInt(kObjectFieldScrollFactorX, 100, kSetModeChanged);
  record.SetInt(kObjectFieldScrollFactorY, 100, kSetModeChanged);
}

void InitNewAction(TNarravelleObject& record) {
  // The parent decides the start values, so the record must already be attached to it when this
  // runs. CreateChild ensures that by passing the parent and the field to CreateObject.
  const int32_t parentTable = record.GetParentId().tableId;
  const int32_t parentField = record.GetParentFieldId();
  // Character actions are recognised by the parent's table, but the two game actions by the field
  // alone. That holds only as long as no other table uses the same field ids.
  if (parentTable == kTableCharacters || parentField == kGameFieldStandardAction ||
      parentField == kGameFieldStartAction) {
    record.SetName(GetActionDefaultName());
  }
  // Elsewhere the execution type stays as the container made it: an area
  // action sets its own once this has run.
  if (parentTable == kTableObjects) {
    record.SetInt(kActionFieldExecutionType, eExecutionTypeActionCommand, kSetModeQuiet);
  }
}

// All four numbers start at 0, so a part whose command is chosen later does not carry stray
// arguments.
void InitNewActionPart(TNarravelleObject& record) {
  record.SetInt(kActionPartFieldCommand, 0, kSetModeQuiet);
  record.SetInt(kActionPartFieldInt2, 0, kSetModeQuiet);
  record.SetInt(kActionPartFieldInt3, 0, kSetModeQuiet);
  record.SetInt(kActionPartFieldInt1, 0, kSetModeQuiet);
}

// These values apply to any new animation. A creator that needs more sets it afterwards, as
// InitNewOutfit does with the name and the direction.
void InitNewAnimation(TNarravelleObject& record) {
  record.SetPoint(kAnimationFieldPosition, TPoint(0, 0), kSetModeQuiet);
  record.SetInt(kAnimationFieldFrameDelay, 20, kSetModeQuiet);
  record.SetInt(kAnimationFieldLoops, 1, kSetModeQuiet);
  record.SetInt(kAnimationFieldReplayMode, 0, kSetModeQuiet);
}

// A new condition is a plain one, with its operation at 0, so it stands on its own stored value
// until it is changed into a combined one.
void InitNewCondition(TNarravelleObject& record) {
  record.SetBool(kConditionFieldPlain, true, kSetModeChanged);
  record.SetInt(kConditionFieldOperation, 0, kSetModeChanged);
}

// Creates three separate texts. Each of them receives one text language per language of the game,
// so in a project with two languages a single dialog part brings three texts and six text language
// records.
void InitNewDialogPart(TNarravelleObject& record) {
  record.SetInt(kDialogPartFieldReturnTo, 0, kSetModeChanged);
  CreateChild(record, kTableTexts, kDialogPartFieldText);
  CreateChild(record, kTableTexts, kDialogPartFieldAnswerText);
  CreateChild(record, kTableTexts, kDialogPartFieldAlternativeText);
}

void InitNewText(TNarravelleObject& record) {
  TNarravelle* container = record.GetOwner();
  TObjectList languages;
  // Without a container, or without any language, the text stays without children. Languages must
  // therefore exist before the texts that are to be filled in for them.
  if (container == nullptr || !container->GetObjects(kTableLanguages, languages, false)) {
    return;
  }
  for (const auto& language : languages) {
    // Every language gets a child of its own that links back to it. With three languages the text
    // owns three children, and the link tells which child belongs to which language, so their
    // position in the list need not.
    TNarravelleObject textLanguage = CreateChild(record, kTableTextLanguages, kTextFieldTextLanguages);
    textLanguage.SetLink(kTextLanguageFieldLanguage, *language, true);
  }
}

// The two animations are separate records, so changing one leaves the other alone. Both start with
// the values of InitNewAnimation.
void InitNewCursor(TNarravelleObject& record) {
  CreateChild(record, kTableAnimations, kCursorFieldFirstAnimation);
  CreateChild(record, kTableAnimations, kCursorFieldSecondAnimation);
}

void InitNewOutfit(TNarravelleObject& record) {
  record.SetInt(kOutfitFieldWalkSpeed, 350, kSetModeChanged);

  struct TDirectionalAnimation {
    const char* name;
    int32_t direction;
  };
  // The directions are angles in degrees that run counter-clockwise from the right: 0 is right, 90
  // is back, 180 is left and 270 is front, towards the viewer.
  static const TDirectionalAnimation kAnimations[] = {{"front", 270}, {"back", 90}, {"left", 180}, {"right", 0}};
  // Each of the two lists gets its own four animations, eight records in all. The same names
  // appear in both lists, so a name alone does not identify an animation: the list it is in
  // matters too.
  for (const int32_t listField : {kOutfitFieldWalkAnimations, kOutfitFieldStandingAnimations}) {
    for (const TDirectionalAnimation& entry : kAnimations) {
      TNarravelleObject animation = CreateChild(record, kTableAnimations, listField);
      // Name and direction are set after CreateChild returns, on top of the general start values
      // the animation already has.
      animation.SetName(entry.name);
      animation.SetInt(kAnimationFieldDirection, entry.direction, kSetModeChanged);
    }
  }

  record.SetInt(kOutfitFieldCameraHeightOffset, 0, kSetModeChanged);
  record.SetInt(kOutfitFieldCameraPitch, 0, kSetModeChanged);
  record.SetFloat(kOutfitFieldLightX, 1.0f, kSetModeChanged);
  record.SetFloat(kOutfitFieldLightY, 1.0f, kSetModeChanged);
  record.SetFloat(kOutfitFieldLightZ, 1.0f, kSetModeChanged);
  record.SetInt(kOutfitFieldDiffuseColour, 0x99998E, kSetModeChanged);
  record.SetInt(kOutfitFieldModelScale, 100, kSetModeChanged);
  record.SetBool(kOutfitFieldShadow, true, kSetModeChanged);
  record.SetInt(kOutfitFieldShadowTranslucency, 20, kSetModeChanged);
  record.SetBool(kOutfitFieldToonShading, false, kSetModeChanged);
  record.SetInt(kOutfitFieldToonLevels, 3, kSetModeChanged);
  record.SetBool(kOutfitFieldContour, true, kSetModeChanged);
  record.SetInt(kOutfitFieldContourColour, 0, kSetModeChanged);
  record.SetInt(kOutfitFieldContourWidth, 20, kSetModeChanged);
  record.SetInt(kOutfitFieldAmbientColour, 0x7F7F66, kSetModeChanged);
}

void InitNewParticle(TNarravelleObject& record) {
  // The float constants are written as float literals: the stored bit
  // patterns are those of the nearest single-precision values.
  const TFloatList zeroCurve(kCurveLength, 0.0f);
  const TFloatList oneCurve(kCurveLength, 1.0f);
  // A list of 100 integers with 1 at index 0 and at index 99 and 0 between them. It has the length
  // of the float curves, so an index means the same sample in both. Setting front and back needs
  // kCurveLength to be at least 1.
  TIntList endsCurve(kCurveLength, 0);
  endsCurve.front() = 1;
  endsCurve.back() = 1;

  // An empty file name means that no picture is chosen yet. One column and one row below then
  // describe the whole picture as a single frame.
  record.SetPath(kParticleFieldPicture, wxFileName(), kSetModeChanged);
  record.SetInt(kParticleFieldBlendMode, 2, kSetModeChanged);
  record.SetInt(kParticleFieldFrameColumns, 1, kSetModeChanged);
  record.SetInt(kParticleFieldFrameRows, 1, kSetModeChanged);
  record.SetInt(kParticleFieldKind, 1, kSetModeChanged);
  record.SetInt(kParticleFieldSourceX, 200, kSetModeChanged);
  record.SetInt(kParticleFieldSourceY, 200, kSetModeChanged);
  record.SetInt(kParticleFieldSourceType, 1, kSetModeChanged);
  record.SetFloat(kParticleFieldBoxWidth, 1.0f, kSetModeChanged);
  record.SetFloat(kParticleFieldBoxHeight, 1.0f, kSetModeChanged);
  record.SetFloat(kParticleFieldBoxDepth, 0.0f, kSetModeChanged);
  record.SetInt(kParticleFieldMaxParticles, 250, kSetModeChanged);
  record.SetFloat(kParticleFieldRate, 1.0f, kSetModeChanged);
  record.SetInt(kParticleFieldSpreadA, 22, kSetModeChanged);
  record.SetInt(kParticleFieldSpreadB, 22, kSetModeChanged);
  // In each of the following pairs the minimum does not exceed the maximum: sizes run from 0.03 to
  // 0.3 and speeds from 0.01 to 0.02. Both life values are 60, which leaves no spread at all.
  record.SetFloat(kParticleFieldStartSizeMin, 0.03f, kSetModeChanged);
  record.SetFloat(kParticleFieldStartSizeMax, 0.3f, kSetModeChanged);
  record.SetFloat(kParticleFieldSpeedMin, 0.01f, kSetModeChanged);
  record.SetFloat(kParticleFieldSpeedMax, 0.02f, kSetModeChanged);
  record.SetInt(kParticleFieldLifeMin, 60, kSetModeChanged);
  record.SetInt(kParticleFieldLifeMax, 60, kSetModeChanged);
  // In both limits the three colour bytes are equal, so they are grey and white whichever order
  // the channels are stored in.
  record.SetInt(kParticleFieldStartColourMin, 0x7F7F7F, kSetModeChanged);
  record.SetInt(kParticleFieldStartColourMax, 0xFFFFFF, kSetModeChanged);
  record.SetInt(kParticleFieldDirectionTilt, 0, kSetModeChanged);
  record.SetInt(kParticleFieldDirectionTurn, 0, kSetModeChanged);
  // Only one colour curve is counted at first, yet all four are filled below. Raising the count
  // later then finds curves of the full 100 samples and no empty lists.
  record.SetInt(kParticleFieldColourCurveCount, 1, kSetModeChanged);
  record.SetInt(kParticleFieldCurveColour1, 0, kSetModeChanged);
  record.SetInt(kParticleFieldCurveColour2, 0, kSetModeChanged);
  record.SetInt(kParticleFieldCurveColour3, 0, kSetModeChanged);
  record.SetInt(kParticleFieldCurveColour4, 0, kSetModeChanged);
  for (const int32_t field : {kParticleFieldColourCurve1, kParticleFieldColourCurve2, kParticleFieldColourCurve3,
                              kParticleFieldColourCurve4}) {
    record.SetFloatList(field, zeroCurve, kSetModeChanged);
  }
  // These four integer lists go with the colour curves set just before, one for each, and must
  // keep the same length of 100.
  for (const int32_t field : {kParticleField426, kParticleField427, kParticleField428, kParticleField429}) {
    record.SetIntList(field, endsCurve, kSetModeChanged);
  }
  record.SetInt(kParticleFieldForceMode, 0, kSetModeChanged);
  record.SetFloat(kParticleFieldForceStrength, 0.0f, kSetModeChanged);
  record.SetInt(kParticleFieldForceTilt, 0, kSetModeChanged);
  record.SetInt(kParticleFieldForceTurn, 0, kSetModeChanged);
  record.SetFloat(kParticleFieldAttractorX, 0.0f, kSetModeChanged);
  record.SetFloat(kParticleFieldAttractorY, 0.0f, kSetModeChanged);
  record.SetFloat(kParticleFieldAttractorZ, 0.0f, kSetModeChanged);
  record.SetFloat(kParticleFieldDamping, 0.999f, kSetModeChanged);
  // The size curve is 1 throughout, while the colour and frame curves are 0. Exchanging the two
  // constant lists would give a new emitter a size curve of zeros.
  record.SetFloatList(kParticleFieldSizeCurve, oneCurve, kSetModeChanged);
  record.SetIntList(kParticleField439, endsCurve, kSetModeChanged);
  record.SetInt(kParticleFieldLastFrame, -1, kSetModeChanged);
  record.SetFloatList(kParticleFieldFrameCurve, zeroCurve, kSetModeChanged);
  record.SetIntList(kParticleField445, endsCurve, kSetModeChanged);
}

void InitNewParticleContainer(TNarravelleObject& record) {
  record.SetInt(kParticleContainerFieldPrewarmTime, 0, kSetModeChanged);
  record.SetFloat(kParticleContainerFieldCameraZ, -3.0f, kSetModeChanged);
  // The literal is 2/3 in single precision. Together with the camera's distance of 3 from the
  // origin it gives an extent of 2, so changing one of the two values alone changes how much of
  // the scene is in view.
  record.SetFloat(kParticleContainerFieldViewTangent, 0.6666667f, kSetModeChanged);
}

void InitNewActiveText(TNarravelleObject& record) { record.SetBool(kActiveTextFieldActive, false, kSetModeQuiet); }

void InitNewActiveAction(TNarravelleObject& record) {
  // The first part has index 0, so -1 means that no part has been reached yet. With the waiting
  // and started flags cleared, a new record describes an action that has not begun.
  record.SetInt(kActiveActionFieldPartIndex, -1, kSetModeQuiet);
  record.SetInt(kActiveActionFieldSkipDepth, 0, kSetModeQuiet);
  record.SetBool(kActiveActionFieldWaiting, false, kSetModeQuiet);
  record.SetBool(kActiveActionFieldPartStarted, false, kSetModeQuiet);
}

// Describes an animation that has not started: inactive, not preloaded, and at frame -1, which is
// before the first frame 0. The size is -1 as well, a value no real size can have, so it cannot be
// mistaken for a known one.
void InitNewActiveAnimation(TNarravelleObject& record) {
  record.SetBool(kActiveAnimationFieldBackwards, false, kSetModeQuiet);
  record.SetInt(kActiveAnimationFieldFrame, -1, kSetModeQuiet);
  record.SetBool(kActiveAnimationFieldPreloaded, false, kSetModeQuiet);
  record.SetBool(kActiveAnimationFieldActive, false, kSetModeQuiet);
  record.SetInt(kActiveAnimationFieldRandomFrameCount, 0, kSetModeQuiet);
  record.SetInt(kActiveAnimationFieldSize, -1, kSetModeQuiet);
  record.SetInt(kActiveAnimationFieldPause, 0, kSetModeQuiet);
  record.SetBool(kActiveAnimationFieldStartedOnRequest, false, kSetModeQuiet);
}

// The entry owns its text, which in turn gets a child for each language through InitNewText.
void InitNewCommentSetEntry(TNarravelleObject& record) { CreateChild(record, kTableTexts, kCommentSetEntryFieldText); }

void InitNewAnimationFrame(TNarravelleObject& record) {
  // Full volume and centred balance are the same start values that InitNewScene gives a scene's
  // music, so a frame's sound begins at the same level.
  record.SetInt(kAnimationFrameFieldVolume, 100, kSetModeChanged);
  record.SetInt(kAnimationFrameFieldBalance, 0, kSetModeChanged);
}

void InitNewScript(TNarravelleObject& record) { record.SetInt(kScriptFieldType, 0, kSetModeChanged); }

void InitNewAreaAction(TNarravelleObject& record) {
  TNarravelleObject action = CreateChild(record, kTableActions, kAreaActionFieldAction);
  // Must follow CreateChild: InitNewAction has then run for the new action and, as its parent is
  // not an object, has left the execution type alone. The value set here therefore stays.
  action.SetInt(kActionFieldExecutionType, eExecutionTypeCharacterEntersArea, kSetModeQuiet);
  // The area action starts out applying to any character instead of a particular one, so it works
  // before a character is chosen.
  record.SetLinkAny(kAreaActionFieldCharacter, false);
}

// Sets run-time fields only. None of them is touched by InitNewGameObject, so project settings
// such as the resolution or the interface classes survive this reset.
void ResetGameState(TNarravelleObject& record) {
  record.SetInt(kGameFieldTextOutputMode, 0, kSetModeQuiet);
  record.SetInt(kGameFieldObjectTextOutputMode, 0, kSetModeQuiet);
  record.SetBool(kGameFieldCursorHidden, false, kSetModeQuiet);
  record.SetBool(kGameFieldInterfacesHidden, false, kSetModeQuiet);
  record.SetBool(kGameFieldScreenShake, false, kSetModeQuiet);
  record.SetInt(kGameFieldTextSpeed, 100, kSetModeQuiet);
  record.SetPoint(kGameFieldSubtitlePosition, TPoint(-1, -1), kSetModeQuiet);
}

void ResetCharacterState(TNarravelleObject& record) {
  record.SetBool(kCharacterFieldActive, true, kSetModeQuiet);
  record.SetInt(kCharacterFieldAnimationVariant, 0, kSetModeQuiet);
  // Visibility is a percentage, as ListCharacters prints it. The fade target equals it and the
  // fade time is 0, so no fade is left to run; changing only one of the three would leave a fade
  // half described.
  record.SetInt(kCharacterFieldVisibility, 100, kSetModeQuiet);
  record.SetInt(kCharacterFieldFadeTarget, 100, kSetModeQuiet);
  record.SetInt(kCharacterFieldFadeTime, 0, kSetModeQuiet);
  // Direction 0 is the angle that InitNewOutfit gives to the animations named "right", so a
  // character faces right after the reset.
  record.SetInt(kCharacterFieldDirection, 0, kSetModeQuiet);
  record.SetInt(kCharacterFieldFollowDistance, -1, kSetModeQuiet);
  // Colours use the values 0 to 0xFFFFFF, so -1 can stand for no tint. 0 could not, because it is
  // black.
  record.SetInt(kCharacterFieldTintColour, -1, kSetModeQuiet);
}

// Shown is also set by InitNewInterface. The rest is set only here, with visibility and fade
// target both at 100 so that no fade is pending.
void ResetInterfaceState(TNarravelleObject& record) {
  record.SetBool(kInterfaceFieldShown, true, kSetModeQuiet);
  record.SetInt(kInterfaceFieldVisibility, 100, kSetModeQuiet);
  record.SetInt(kInterfaceFieldFadeTarget, 100, kSetModeQuiet);
  record.SetInt(kInterfaceFieldFadeTime, 0, kSetModeQuiet);
  record.SetInt(kInterfaceFieldItemOffset, 0, kSetModeQuiet);
}

// The brightness is a percentage, which ListScenes prints with a percent sign, so 100 shows the
// scene undimmed.
void ResetSceneState(TNarravelleObject& record) { record.SetInt(kSceneFieldBrightness, 100, kSetModeChanged); }

void ResetObjectState(TNarravelleObject& record) {
  // Visibility and target have to agree: if they differed, the object would be described as still
  // fading from one to the other.
  record.SetInt(kObjectFieldVisibility, 100, kSetModeChanged);
  record.SetInt(kObjectFieldFadeTarget, 100, kSetModeChanged);
}

// Makes the part available again, so a dialog part that was switched off during an earlier game
// can be offered in the next one.
void ResetDialogPartState(TNarravelleObject& record) { record.SetBool(kDialogPartFieldAvailable, true, kSetModeQuiet); }

// Reads the list of the record's parent, so the language must already belong to the game object. A
// count of 0 or 1 fills in the name and returns true. From 2 on the result is false and name keeps
// what the caller had in it, so the caller has to check the result before using it.
bool GetLanguageDefaultName(const TNarravelleObject& record, wxString& name) {
  // Only the game's one language gets a default name.
  if (record.GetParent().GetListCount(kGameFieldLanguages) > 1) {
    return false;
  }
  name = "MFORBLAN";
  return true;
}
