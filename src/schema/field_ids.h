// The named field ids of the game record and of every table of a game project.
#pragma once

#include <cstdint>

// Field ids of the game record and of every table, grouped per table in the
// order in which each table registers its fields. Code reads and writes
// fields only through these names. A field named by its number alone is kept
// so that files carrying it load and save unchanged; the player itself does
// not read it.

// Game record (table -1, 121 fields)
// random number given to a new project, as decimal text
inline constexpr int32_t kGameFieldProjectNumber = 370;
inline constexpr int32_t kGameFieldSavegameTitle = 537;  // title of a savegame (scene name, date and time)
inline constexpr int32_t kGameFieldScenes = 117;
inline constexpr int32_t kGameFieldCharacters = 118;
inline constexpr int32_t kGameFieldInterfaces = 662;
inline constexpr int32_t kGameFieldFonts = 120;
inline constexpr int32_t kGameFieldLanguages = 259;
inline constexpr int32_t kGameFieldStartScene = 121;
// objects held by the game itself (inventory items outside scenes)
inline constexpr int32_t kGameFieldObjects = 349;
inline constexpr int32_t kGameFieldLoading = 358;  // loading screen (owned Loadings record)
inline constexpr int32_t kGameField124 = 124;
inline constexpr int32_t kGameField125 = 125;
inline constexpr int32_t kGameFieldResolution = 126;  // game width and height
inline constexpr int32_t kGameFieldCursors = 215;
inline constexpr int32_t kGameFieldIntroVideo = 224;
// when the standard command is set again: 0 always, 1 never, 2 on success
inline constexpr int32_t kGameFieldSetStdCommand = 244;
inline constexpr int32_t kGameFieldSceneChangeDuration = 234;  // scene-change effect duration in ms
inline constexpr int32_t kGameFieldScrollSpeed = 246;          // border-scrolling speed in pixels per second
// flag handed to the video player with the intro video
inline constexpr int32_t kGameFieldIntroVideoFlag = 247;
inline constexpr int32_t kGameFieldFirstCharacter = 303;  // character the game starts with
// mouse-button behaviour of a right click (0 to 4)
inline constexpr int32_t kGameFieldRightClickBehaviour = 304;
// items may be dragged (with the command's own drag flag)
inline constexpr int32_t kGameFieldDragItems = 305;
inline constexpr int32_t kGameFieldLanguage = 306;  // current language (Languages record)
inline constexpr int32_t kGameFieldActions = 318;
inline constexpr int32_t kGameFieldStartAction = 368;     // action started when the game starts
inline constexpr int32_t kGameFieldStandardAction = 337;  // action of right-click behaviours 3 and 4
inline constexpr int32_t kGameField369 = 369;
inline constexpr int32_t kGameFieldHoldTime = 377;  // mouse hold time in ms before the button counts as held
// mouse-button behaviour of a left double click
inline constexpr int32_t kGameFieldDoubleClickBehaviour = 378;
inline constexpr int32_t kGameFieldDoubleClickAction = 379;
// mouse-button behaviour when the left button is released after a hold
inline constexpr int32_t kGameFieldHoldReleaseBehaviour = 380;
inline constexpr int32_t kGameFieldHoldReleaseAction = 381;
// mouse-button behaviour while the left button is held (4: run the hold action)
inline constexpr int32_t kGameFieldHoldBehaviour = 385;
inline constexpr int32_t kGameFieldHoldAction = 386;  // action run while the left button is held
inline constexpr int32_t kGameFieldParticleContainers = 448;
inline constexpr int32_t kGameFieldSceneChangeEffect = 547;  // scene-change effect (eFade set)
inline constexpr int32_t kGameFieldTextureFilterMin = 548;   // texture filtering for minification
inline constexpr int32_t kGameFieldTextureFilterMag = 549;   // texture filtering for magnification
inline constexpr int32_t kGameFieldCurrentCharacter = 468;
inline constexpr int32_t kGameFieldCurrentScene = 469;
inline constexpr int32_t kGameFieldScrollPosition = 470;
inline constexpr int32_t kGameFieldScrollTarget = 471;  // requested scroll position
inline constexpr int32_t kGameFieldScrollRequest = 472;
inline constexpr int32_t kGameFieldScrollDirectionX = 473;
inline constexpr int32_t kGameFieldScrollDirectionY = 474;
inline constexpr int32_t kGameField475 = 475;
inline constexpr int32_t kGameFieldShownDialog = 476;   // dialog being shown when the game was saved
inline constexpr int32_t kGameFieldBlockingText = 477;  // blocking text being shown (ActiveTexts record)
inline constexpr int32_t kGameField478 = 478;
// interfaces are not painted while the current scene is a menu scene
inline constexpr int32_t kGameFieldHideInterfacesOnMenu = 628;
inline constexpr int32_t kGameFieldInterfacesHidden = 479;
// cursor hidden; a click then only skips the blocking text
inline constexpr int32_t kGameFieldCursorHidden = 480;
inline constexpr int32_t kGameFieldDialogAction = 481;  // owning link to the action of the chosen dialog part
inline constexpr int32_t kGameField482 = 482;
inline constexpr int32_t kGameFieldPendingCommand = 483;      // pending command request: active command
inline constexpr int32_t kGameFieldPendingItem = 484;         // pending command request: item in use
inline constexpr int32_t kGameFieldPendingItemDragged = 485;  // pending command request: item dragged
inline constexpr int32_t kGameFieldPendingRequestKind = 615;  // pending command request: request kind
inline constexpr int32_t kGameFieldTargetObject = 486;        // target object of the current command
inline constexpr int32_t kGameField556 = 556;
inline constexpr int32_t kGameField487 = 487;
// scrolling keeps the followed character centred
inline constexpr int32_t kGameFieldScrollFollowsCharacter = 561;
inline constexpr int32_t kGameFieldFollowedCharacter = 611;  // character that the view follows
// mouse-button behaviour of a left click (4: run the left-click action)
inline constexpr int32_t kGameFieldLeftClickBehaviour = 562;
inline constexpr int32_t kGameFieldLeftClickAction = 563;
// blocking texts may be skipped while the cursor is hidden
inline constexpr int32_t kGameFieldSkipTextWhileCursorHidden = 565;
// key actions that do not skip texts also work while a dialog is shown
inline constexpr int32_t kGameFieldKeyActionsInDialogs = 578;
inline constexpr int32_t kGameFieldInterruptedDialog = 579;  // dialog interrupted when a menu scene opened
inline constexpr int32_t kGameFieldTurnBeforeImmediateActions = 582;
// text output mode: 0 text and speech, 1 only speech, 2 only text
inline constexpr int32_t kGameFieldTextOutputMode = 583;
inline constexpr int32_t kGameField616 = 616;
inline constexpr int32_t kGameFieldSContainerCount = 617;  // number of s containers
inline constexpr int32_t kGameFieldSContainerPath = 618;   // base path of the s containers
inline constexpr int32_t kGameFieldCContainerCount = 619;  // number of c containers
inline constexpr int32_t kGameFieldCContainerPath = 620;   // base path of the c containers
// video setting (greater than 0: the video base path is kept)
inline constexpr int32_t kGameFieldVideoCount = 621;
inline constexpr int32_t kGameFieldVideoPath = 622;  // base path of the numbered video files
inline constexpr int32_t kGameField627 = 627;
inline constexpr int32_t kGameFieldActiveCommand = 610;  // active command (Buttons record)
// 0 no action text, 1 kept inside the screen, 2 centred on the action-text rectangle
inline constexpr int32_t kGameFieldActionTextMode = 588;
inline constexpr int32_t kGameFieldActionTextFont = 589;
// rectangle on which the action text is centred in mode 2
inline constexpr int32_t kGameFieldActionTextRect = 590;
inline constexpr int32_t kGameFieldScreenShake = 629;
inline constexpr int32_t kGameFieldShakeAmplitude = 630;
inline constexpr int32_t kGameFieldShakePeriod = 631;
// alignment of texts without a speaking character
inline constexpr int32_t kGameFieldPlainTextAlignment = 592;
inline constexpr int32_t kGameFieldSpeechTextAlignment = 593;  // alignment of texts said by a character
inline constexpr int32_t kGameFieldCutsceneAction = 633;       // cutscene action running (skipped by Escape)
// keep the playable scene's characters loaded while a menu is shown
inline constexpr int32_t kGameFieldKeepCharactersDuringMenu = 642;
// 1: clicks refused during action animations, 2: also during random ones
inline constexpr int32_t kGameFieldBlockClicksDuringAnimations = 643;
inline constexpr int32_t kGameFieldTextSpeed = 646;  // text speed in percent
inline constexpr int32_t kGameFieldScripts = 651;
inline constexpr int32_t kGameFieldInterfaceClasses = 661;
inline constexpr int32_t kGameFieldScrollMarginX = 667;
inline constexpr int32_t kGameFieldScrollMarginY = 668;
inline constexpr int32_t kGameFieldPictureCacheSize = 669;  // picture cache size in MB
inline constexpr int32_t kGameFieldIContainerCount = 670;   // number of i containers
inline constexpr int32_t kGameFieldIContainerPath = 671;    // base path of the i containers
// number of o containers (the o container is opened when greater than 0)
inline constexpr int32_t kGameFieldOContainerCount = 682;
inline constexpr int32_t kGameFieldOContainerPath = 683;  // path of the o container
inline constexpr int32_t kGameFieldObjectTextFont = 685;  // font of object texts
inline constexpr int32_t kGameFieldItemInUse = 686;
inline constexpr int32_t kGameFieldHoveredObject = 687;
// border width in pixels that starts border scrolling
inline constexpr int32_t kGameFieldScrollBorderX = 689;
// border height in pixels that starts border scrolling
inline constexpr int32_t kGameFieldScrollBorderY = 690;
inline constexpr int32_t kGameFieldVideosScrambled = 699;          // video files have their first 300 bytes scrambled
inline constexpr int32_t kGameFieldSavegameDirectoryFirst = 700;   // first part of the savegame directory
inline constexpr int32_t kGameFieldSavegameDirectorySecond = 701;  // second part of the savegame directory
// output mode of texts of objects (as the text output mode)
inline constexpr int32_t kGameFieldObjectTextOutputMode = 702;
inline constexpr int32_t kGameFieldModels = 717;
inline constexpr int32_t kGameFieldItemDragged = 730;
inline constexpr int32_t kGameField731 = 731;
// "GamePreloadedPicBufferSize": preloaded-picture buffer in KB
inline constexpr int32_t kGameFieldPreloadBufferSize = 732;
inline constexpr int32_t kGameFieldPictureBufferSize = 733;  // "GamePicBufferSize": picture buffer in KB
inline constexpr int32_t kGameFieldSubtitleFont = 735;       // font of video subtitles
// position of video subtitles; (-1, -1) is the default position
inline constexpr int32_t kGameFieldSubtitlePosition = 736;
inline constexpr int32_t kGameFieldSubtitleLanguage = 737;  // subtitle language of videos
inline constexpr int32_t kGameFieldAudioLanguage = 738;     // audio language of videos
// with the next one, the texture pages of files before 154
inline constexpr int32_t kGameFieldTexturePagesFirst = 739;
inline constexpr int32_t kGameFieldTexturePagesSecond = 740;
// number of 256 x 256 texture pages created in advance
inline constexpr int32_t kGameFieldTexturePages = 743;

// Scenes (table 4, 24 fields)
inline constexpr int32_t kSceneFieldBackground = 236;
inline constexpr int32_t kSceneFieldNameText = 364;  // the scene's name text (owned Texts record)
inline constexpr int32_t kSceneFieldMusic = 132;     // background music file
// continue the music of the previous scene instead of starting its own
inline constexpr int32_t kSceneFieldContinueMusic = 365;
inline constexpr int32_t kSceneField133 = 133;
inline constexpr int32_t kSceneFieldMusicVolume = 315;
inline constexpr int32_t kSceneFieldMusicBalance = 316;
inline constexpr int32_t kSceneFieldObjects = 136;
inline constexpr int32_t kSceneFieldBorderScrolling = 232;     // mouse at the screen border scrolls the scene
inline constexpr int32_t kSceneFieldIsMenu = 292;              // menu scene (not a playable scene)
inline constexpr int32_t kSceneFieldMenuCursor = 293;          // cursor of a menu scene
inline constexpr int32_t kSceneFieldSavegameAreas = 322;       // savegame slot areas of a menu scene
inline constexpr int32_t kSceneFieldSavegamePagingStep = 323;  // paging step of the savegame slots, in slots
inline constexpr int32_t kSceneFieldValues = 332;
inline constexpr int32_t kSceneFieldConditions = 330;
inline constexpr int32_t kSceneFieldActions = 335;
inline constexpr int32_t kSceneFieldSavegameTitleFont = 348;  // font of savegame titles
inline constexpr int32_t kSceneFieldParticleContainer = 441;
inline constexpr int32_t kSceneFieldBrightnessMap = 550;
inline constexpr int32_t kSceneFieldScrollArea = 568;
inline constexpr int32_t kSceneFieldBrightness = 594;  // brightness in percent (0 to 100)
inline constexpr int32_t kSceneFieldWaySystems = 640;
inline constexpr int32_t kSceneFieldWaySystem = 641;  // current way system
inline constexpr int32_t kSceneFieldActionAreas = 681;

// Objects (table 6, 24 fields)
inline constexpr int32_t kObjectFieldNameText = 251;  // the object's name text (owned Texts record)
inline constexpr int32_t kObjectFieldPolygons = 341;  // clickable polygons, separated by (-10000, -10000)
// direction a character faces at the object, degrees (-1 none)
inline constexpr int32_t kObjectFieldDirection = 222;
inline constexpr int32_t kObjectFieldCondition = 169;  // condition that shows the object
inline constexpr int32_t kObjectFieldSprite = 170;     // the object's picture (owned Sprites record)
inline constexpr int32_t kObjectFieldAnimation = 171;  // the object's own animation
inline constexpr int32_t kObjectFieldActions = 172;
inline constexpr int32_t kObjectField174 = 174;
inline constexpr int32_t kObjectFieldConditions = 175;
inline constexpr int32_t kObjectFieldAnimations = 176;
inline constexpr int32_t kObjectFieldDrawOrder = 329;  // draw-order key
inline constexpr int32_t kObjectFieldValues = 333;
inline constexpr int32_t kObjectFieldPosition = 339;  // position where a character stands at the object
inline constexpr int32_t kObjectFieldIsItem = 350;    // the object is an item
inline constexpr int32_t kObjectFieldVisibleWhenConditionFalse = 359;
inline constexpr int32_t kObjectFieldIgnoreStandardCommand = 384;
inline constexpr int32_t kObjectFieldParticleContainer = 467;
inline constexpr int32_t kObjectFieldScrollFactorX = 538;  // horizontal scroll factor in percent
inline constexpr int32_t kObjectFieldScrollFactorY = 539;  // vertical scroll factor in percent
inline constexpr int32_t kObjectFieldVisibility = 600;     // alpha in percent
inline constexpr int32_t kObjectFieldFadeTarget = 601;     // fade target in percent
inline constexpr int32_t kObjectFieldFadeTime = 602;       // fade time in ms
// animation started or hidden with the scene effect
inline constexpr int32_t kObjectFieldEffectAnimation = 665;
inline constexpr int32_t kObjectFieldEffectAnimationPosition = 666;  // position of the scene-effect animation

// Points (table 5, 3 fields)
inline constexpr int32_t kPointFieldScale = 145;  // character scale in percent at the way point (-1 none)
inline constexpr int32_t kPointFieldPosition = 146;
inline constexpr int32_t kPointFieldNeighbours = 147;  // connected way points

// WaySystems (table 29, 2 fields)
inline constexpr int32_t kWaySystemFieldOutline = 638;  // walkable area outline
inline constexpr int32_t kWaySystemFieldPoints = 639;   // way points (owned Points records)

// ActionAreas (table 32, 2 fields)
inline constexpr int32_t kActionAreaFieldOutline = 674;  // area outline
inline constexpr int32_t kActionAreaFieldAreaActions = 675;

// AreaActions (table 33, 3 fields)
inline constexpr int32_t kAreaActionFieldCharacter = 678;  // character the area reacts to; any on creation
// works also while the area's scene is not shown
inline constexpr int32_t kAreaActionFieldWorksOffScreen = 679;
// action run (owned Actions record, execution type 29)
inline constexpr int32_t kAreaActionFieldAction = 680;

// Characters (table 0, 50 fields)
inline constexpr int32_t kCharacterFieldNameText = 271;  // the character's name text (owned Texts record)
inline constexpr int32_t kCharacterFieldWalkSound = 272;
inline constexpr int32_t kCharacterFieldInterfaces = 585;
inline constexpr int32_t kCharacterFieldFont = 275;
inline constexpr int32_t kCharacterFieldOutfit = 276;      // current outfit (Outfits record)
inline constexpr int32_t kCharacterFieldCommentSet = 277;  // current comment set (CommentSets record)
inline constexpr int32_t kCharacterFieldDialogCursor = 283;
inline constexpr int32_t kCharacterFieldDialogs = 278;
inline constexpr int32_t kCharacterFieldTexts = 279;  // owned texts, only in files before version 32
inline constexpr int32_t kCharacterFieldActions = 280;
inline constexpr int32_t kCharacterFieldOutfits = 281;
inline constexpr int32_t kCharacterFieldCommentSets = 282;
// object whose position and direction start the character
inline constexpr int32_t kCharacterFieldStartObject = 311;
inline constexpr int32_t kCharacterFieldValues = 334;
inline constexpr int32_t kCharacterFieldConditions = 331;
inline constexpr int32_t kCharacterFieldScaling = 456;              // scaling on (false: always 100 percent)
inline constexpr int32_t kCharacterFieldDialogHighlightFont = 457;  // font of the hovered dialog entry
inline constexpr int32_t kCharacterFieldDialogFont = 581;           // font of the other dialog entries
// dialog rectangle (the whole game area when unset)
inline constexpr int32_t kCharacterFieldDialogRect = 458;
inline constexpr int32_t kCharacterFieldDialogUpHovered = 459;
inline constexpr int32_t kCharacterFieldDialogUp = 460;
inline constexpr int32_t kCharacterFieldDialogDownHovered = 461;
inline constexpr int32_t kCharacterFieldDialogDown = 462;
inline constexpr int32_t kCharacterFieldDialogBackground = 463;
inline constexpr int32_t kCharacterFieldDialogLineSpacing = 464;  // extra space between dialog lines
inline constexpr int32_t kCharacterFieldActive = 502;             // active (shown)
inline constexpr int32_t kCharacterFieldScene = 503;
inline constexpr int32_t kCharacterFieldFollowedCharacter = 504;
inline constexpr int32_t kCharacterFieldApproachedCharacter = 505;
// action started when the followed or approached character is reached
inline constexpr int32_t kCharacterFieldReachedAction = 506;
inline constexpr int32_t kCharacterFieldFollowDistance = 507;
// kind of the playing animation (1 walk, 4 action animation, 5 random)
inline constexpr int32_t kCharacterFieldAnimationKind = 508;
inline constexpr int32_t kCharacterFieldDirection = 599;  // direction in degrees
inline constexpr int32_t kCharacterFieldWalkState = 511;  // walking state (0 none, 2 standing)
inline constexpr int32_t kCharacterFieldPosition = 512;
// walk destination; a change makes the character walk there
inline constexpr int32_t kCharacterFieldDestination = 513;
inline constexpr int32_t kCharacterFieldWalkTarget = 515;  // walk target object
inline constexpr int32_t kCharacterFieldActiveCommand = 517;
inline constexpr int32_t kCharacterField598 = 598;
inline constexpr int32_t kCharacterField553 = 553;
inline constexpr int32_t kCharacterField554 = 554;
inline constexpr int32_t kCharacterField555 = 555;
inline constexpr int32_t kCharacterFieldAnimationVariant = 564;
// scale factor in percent applied to the scale-table value
inline constexpr int32_t kCharacterFieldScaleFactor = 566;
inline constexpr int32_t kCharacterFieldVisibility = 595;  // alpha in percent
inline constexpr int32_t kCharacterFieldFadeTarget = 596;  // fade target in percent
inline constexpr int32_t kCharacterFieldFadeTime = 597;    // fade time in ms
inline constexpr int32_t kCharacterFieldItems = 663;       // inventory items
// colour 0xRRGGBB the character is drawn in (-1 none)
inline constexpr int32_t kCharacterFieldTintColour = 664;
// where others stand to reach the character; (-1, -1) none
inline constexpr int32_t kCharacterFieldInteractionPoint = 734;

// Outfits (table 17, 25 fields)
// directional walk animations (owned, kept sorted by direction)
inline constexpr int32_t kOutfitFieldWalkAnimations = 267;
// directional talk animations (owned, kept sorted by direction)
inline constexpr int32_t kOutfitFieldTalkAnimations = 268;
inline constexpr int32_t kOutfitFieldRandomAnimations = 321;
inline constexpr int32_t kOutfitFieldCharacterAnimations = 269;
// directional standing animations (owned, kept sorted by direction)
inline constexpr int32_t kOutfitFieldStandingAnimations = 383;
inline constexpr int32_t kOutfitFieldWalkSpeed = 270;  // walk speed in pixels per second
inline constexpr int32_t kOutfitFieldModelFile = 708;  // 3D model file
inline constexpr int32_t kOutfitField709 = 709;
inline constexpr int32_t kOutfitFieldCameraHeightOffset = 710;
inline constexpr int32_t kOutfitFieldCameraPitch = 711;  // camera pitch in degrees
inline constexpr int32_t kOutfitField712 = 712;
inline constexpr int32_t kOutfitFieldLightX = 713;
inline constexpr int32_t kOutfitFieldLightY = 714;
inline constexpr int32_t kOutfitFieldLightZ = 715;
inline constexpr int32_t kOutfitFieldDiffuseColour = 716;  // 0xRRGGBB
inline constexpr int32_t kOutfitFieldModelScale = 718;     // model scale in percent
inline constexpr int32_t kOutfitFieldShadow = 719;
inline constexpr int32_t kOutfitFieldShadowTranslucency = 720;  // in percent
inline constexpr int32_t kOutfitFieldToonShading = 721;
inline constexpr int32_t kOutfitFieldToonLevels = 722;
inline constexpr int32_t kOutfitFieldContour = 723;
inline constexpr int32_t kOutfitFieldContourColour = 724;  // 0xRRGGBB
inline constexpr int32_t kOutfitFieldContourWidth = 725;   // in tenths of a pixel
inline constexpr int32_t kOutfitFieldModelTextures = 728;
inline constexpr int32_t kOutfitFieldAmbientColour = 729;  // 0xRRGGBB

// Animations (table 9, 19 fields)
inline constexpr int32_t kAnimationFieldRandomPauses = 184;
// replay backwards, only in files before version 112
inline constexpr int32_t kAnimationFieldOldReverse = 185;
inline constexpr int32_t kAnimationFieldOldRandom = 186;   // random replay, only in files before version 112
inline constexpr int32_t kAnimationFieldLoops = 187;       // number of loops (0 endless)
inline constexpr int32_t kAnimationFieldFrameDelay = 188;  // frame delay in ms
inline constexpr int32_t kAnimationFieldPosition = 189;
inline constexpr int32_t kAnimationFieldEndAction = 190;
inline constexpr int32_t kAnimationFieldFrames = 235;     // frame pictures
inline constexpr int32_t kAnimationFieldMirrorOf = 284;   // animation that this one mirrors
inline constexpr int32_t kAnimationFieldDirection = 285;  // direction in degrees (-1 any)
inline constexpr int32_t kAnimationFieldMarked = 338;     // mark read by the scene's draw list
// frames stay for their own sprite pauses instead of the frame delay
inline constexpr int32_t kAnimationFieldUseFramePauses = 344;
inline constexpr int32_t kAnimationFieldOldPicture = 360;  // single picture of files before version 111
inline constexpr int32_t kAnimationField366 = 366;
inline constexpr int32_t kAnimationFieldOffset = 367;
inline constexpr int32_t kAnimationFieldFrameRecords = 576;    // frame settings (owned AnimationFrames records)
inline constexpr int32_t kAnimationFieldReplayMode = 656;      // replay mode (eReplay set)
inline constexpr int32_t kAnimationFieldModelAnimation = 726;  // animation index in the 3D model
inline constexpr int32_t kAnimationFieldTicksPerSecond = 727;  // ticks per second of the model animation

// AnimationFrames (table 28, 5 fields)
inline constexpr int32_t kAnimationFrameFieldIndex = 571;  // 0-based frame index the record belongs to
inline constexpr int32_t kAnimationFrameFieldSound = 572;  // sound file played at the frame
inline constexpr int32_t kAnimationFrameFieldVolume = 573;
inline constexpr int32_t kAnimationFrameFieldBalance = 574;
inline constexpr int32_t kAnimationFrameFieldAction = 575;  // action started at the frame

// Models (table 35, 2 fields)
inline constexpr int32_t kModelFieldFile = 706;
inline constexpr int32_t kModelFieldFiles = 707;

// ActiveAnimations (table 26, 16 fields)
inline constexpr int32_t kActiveAnimationFieldAnimation = 626;  // the Animations record being played
inline constexpr int32_t kActiveAnimationFieldLoopsLeft = 493;  // loops left (0 endless)
inline constexpr int32_t kActiveAnimationFieldBackwards = 541;
inline constexpr int32_t kActiveAnimationFieldFrame = 494;  // current frame (-1 before the first)
inline constexpr int32_t kActiveAnimationField495 = 495;
inline constexpr int32_t kActiveAnimationFieldPosition = 496;
// elapsed ms of the current frame, stored when saving
inline constexpr int32_t kActiveAnimationFieldElapsed = 497;
inline constexpr int32_t kActiveAnimationFieldSize = 499;              // size in percent (-1 none)
inline constexpr int32_t kActiveAnimationFieldPausing = 500;           // a random pause is running
inline constexpr int32_t kActiveAnimationFieldPause = 501;             // pause in ms
inline constexpr int32_t kActiveAnimationFieldRandomFrameCount = 542;  // frames picked at random so far
inline constexpr int32_t kActiveAnimationFieldPreloaded = 577;
inline constexpr int32_t kActiveAnimationFieldActive = 580;
inline constexpr int32_t kActiveAnimationFieldFirstFrame = 644;  // first frame of the played range, 1-based
inline constexpr int32_t kActiveAnimationFieldLastFrame = 645;   // last frame of the played range, 1-based
inline constexpr int32_t kActiveAnimationFieldStartedOnRequest = 691;

// Actions (table 7, 4 fields)
inline constexpr int32_t kActionFieldExecutionType = 159;  // when the action runs (eExecutionType set)
inline constexpr int32_t kActionFieldObject = 160;         // object used with the command (may be set to any object)
inline constexpr int32_t kActionFieldCommand = 161;        // command (Buttons record) the action answers
inline constexpr int32_t kActionFieldParts = 162;          // the action's parts, in order (owned ActionParts records)

// ActionParts (table 8, 8 fields)
inline constexpr int32_t kActionPartFieldCommand = 179;  // command id of the part; the arguments depend on it
inline constexpr int32_t kActionPartFieldObject1 = 180;
inline constexpr int32_t kActionPartFieldPath = 181;
inline constexpr int32_t kActionPartFieldInt1 = 242;
inline constexpr int32_t kActionPartFieldObject2 = 290;
inline constexpr int32_t kActionPartFieldInt2 = 291;
inline constexpr int32_t kActionPartFieldInt3 = 591;
inline constexpr int32_t kActionPartFieldString = 654;

// Conditions (table 10, 8 fields)
// plain condition (its value is the result); false: combined condition
inline constexpr int32_t kConditionFieldPlain = 193;
inline constexpr int32_t kConditionFieldValue = 194;   // value of a plain condition
inline constexpr int32_t kConditionFieldNegate = 195;  // negate the result
inline constexpr int32_t kConditionFieldNegateFirst = 196;
inline constexpr int32_t kConditionFieldNegateSecond = 197;
inline constexpr int32_t kConditionFieldOperation = 198;  // joins the two conditions: 0 and, 1 or
inline constexpr int32_t kConditionFieldFirst = 199;
inline constexpr int32_t kConditionFieldSecond = 200;

// Values (table 20, 6 fields)
inline constexpr int32_t kValueFieldValue = 328;
// start with a random value between the minimum and the maximum
inline constexpr int32_t kValueFieldRandom = 345;
inline constexpr int32_t kValueFieldMin = 346;
inline constexpr int32_t kValueFieldMax = 347;
inline constexpr int32_t kValueFieldString = 632;  // string value
inline constexpr int32_t kValueField376 = 376;

// Scripts (table 30, 2 fields)
inline constexpr int32_t kScriptFieldText = 652;  // script text
inline constexpr int32_t kScriptFieldType = 653;  // script type (eScriptType set)

// ActiveActions (table 25, 6 fields)
inline constexpr int32_t kActiveActionFieldAction = 625;  // the Actions record being run
// the current part has started what it waits for
inline constexpr int32_t kActiveActionFieldPartStarted = 488;
// index of the current part (-1 before the first)
inline constexpr int32_t kActiveActionFieldPartIndex = 489;
inline constexpr int32_t kActiveActionFieldSkipDepth = 490;  // depth of if-blocks being skipped
inline constexpr int32_t kActiveActionFieldWaiting = 491;    // the action is in a pause
inline constexpr int32_t kActiveActionFieldElapsed = 492;    // elapsed wait in ms, stored when saving

// ScriptVariables (table 34, 5 fields)
inline constexpr int32_t kScriptVariableFieldValueType = 695;  // Lua type of the value
inline constexpr int32_t kScriptVariableFieldKeyType = 694;    // Lua type of the key
inline constexpr int32_t kScriptVariableFieldValue = 696;      // the value as text
inline constexpr int32_t kScriptVariableFieldGlobal = 697;     // restored as a Lua global
// entries of a table value (ScriptVariables records)
inline constexpr int32_t kScriptVariableFieldChildren = 698;

// Interfaces (table 1, 25 fields)
// scroll step of the item placeholders (sign ignored)
inline constexpr int32_t kInterfaceFieldScrollStep = 138;
inline constexpr int32_t kInterfaceFieldBackground = 238;
inline constexpr int32_t kInterfaceFieldButtons = 140;
inline constexpr int32_t kInterfaceFieldStandardCommand = 298;  // standard command (Buttons record)
// position for displacement 4, mouse offset for displacement 5
inline constexpr int32_t kInterfaceFieldPosition = 302;
inline constexpr int32_t kInterfaceFieldDisplacement = 314;  // screen placement (eInterfaceDisplacement set)
// font of the action text shown on the interface
inline constexpr int32_t kInterfaceFieldActionTextFont = 320;
// rectangle of the action text shown on the interface
inline constexpr int32_t kInterfaceFieldActionTextRect = 319;
inline constexpr int32_t kInterfaceField389 = 389;
// space the interface takes at its screen edge (0 or less: its size)
inline constexpr int32_t kInterfaceFieldDisplacementSize = 324;
inline constexpr int32_t kInterfaceFieldPolygons = 325;  // clickable border
// action started when the mouse leaves the interface
inline constexpr int32_t kInterfaceFieldLeaveAction = 388;
inline constexpr int32_t kInterfaceFieldConditions = 452;
inline constexpr int32_t kInterfaceFieldValues = 453;
inline constexpr int32_t kInterfaceField608 = 608;
inline constexpr int32_t kInterfaceFieldItemOffset = 609;  // first item shown in the item placeholders
inline constexpr int32_t kInterfaceField586 = 586;
inline constexpr int32_t kInterfaceFieldShown = 606;
inline constexpr int32_t kInterfaceFieldVisibility = 603;      // alpha in percent
inline constexpr int32_t kInterfaceFieldFadeTarget = 604;      // fade target in percent
inline constexpr int32_t kInterfaceFieldFadeTime = 605;        // fade time in ms
inline constexpr int32_t kInterfaceFieldActiveCommand = 607;   // active command (Buttons record)
inline constexpr int32_t kInterfaceFieldShowActionText = 587;  // the interface shows the action text
inline constexpr int32_t kInterfaceFieldInterfaceClass = 659;  // interface class (InterfaceClasses record)
inline constexpr int32_t kInterfaceFieldScreenPosition = 688;  // screen position after the last layout

// InterfaceClasses (table 31, 1 field)
inline constexpr int32_t kInterfaceClassFieldName = 660;

// Buttons (table 2, 19 fields)
inline constexpr int32_t kButtonFieldOldKind = 153;       // button kind of files before version 100
inline constexpr int32_t kButtonFieldFirstSprite = 342;   // first picture (owned Sprites record)
inline constexpr int32_t kButtonFieldSecondSprite = 343;  // second picture (owned Sprites record)
inline constexpr int32_t kButtonFieldCursor = 229;        // cursor of the command
inline constexpr int32_t kButtonFieldNameText = 295;      // the button's name text (owned Texts record)
// connecting text of a two-object command (owned Texts record)
inline constexpr int32_t kButtonFieldConnectingText = 296;
// 0 item placeholder, 3 command, 6 command in a group (eButton set)
inline constexpr int32_t kButtonFieldKind = 297;
inline constexpr int32_t kButtonFieldCommandKind = 612;
inline constexpr int32_t kButtonFieldUseOn = 336;  // objects the command can be used on
inline constexpr int32_t kButtonField387 = 387;
// the command may be used on the current character
inline constexpr int32_t kButtonFieldIncludeCurrentCharacter = 613;
inline constexpr int32_t kButtonFieldPolygons = 454;  // clickable polygons
inline constexpr int32_t kButtonFieldActions = 455;
inline constexpr int32_t kButtonFieldCondition = 543;  // condition that enables the button
inline constexpr int32_t kButtonFieldNegateCondition = 544;
inline constexpr int32_t kButtonFieldAnimation = 545;  // the button's own animation
inline constexpr int32_t kButtonFieldAnimations = 546;
// items are dragged with this command (with the game's drag flag)
inline constexpr int32_t kButtonFieldDragItem = 567;
inline constexpr int32_t kButtonFieldGroupButtons = 584;  // buttons of the group

// Dialogs (table 11, 1 field)
// parts of the dialog, in order (owned DialogParts records)
inline constexpr int32_t kDialogFieldParts = 202;

// DialogParts (table 12, 13 fields)
inline constexpr int32_t kDialogPartFieldCondition = 204;  // condition that shows the part (empty: always)
inline constexpr int32_t kDialogPartField219 = 219;
// the part is shown when the condition is false
inline constexpr int32_t kDialogPartFieldNegateCondition = 614;
inline constexpr int32_t kDialogPartFieldText = 205;    // the line (owned Texts record)
inline constexpr int32_t kDialogPartFieldAction = 206;  // the part's action (owned Actions record)
// action used when the first one is empty (owned Actions record)
inline constexpr int32_t kDialogPartFieldSecondAction = 655;
// said by the dialog's owner after the line (owned Texts record)
inline constexpr int32_t kDialogPartFieldAnswerText = 286;
inline constexpr int32_t kDialogPartFieldReturnTo = 287;         // where the dialog continues (eDialogReturnTo set)
inline constexpr int32_t kDialogPartFieldOnce = 288;             // offered only once
inline constexpr int32_t kDialogPartFieldSubDialog = 289;        // sub-dialog (owned Dialogs record)
inline constexpr int32_t kDialogPartFieldAlternativeText = 465;  // alternative line (owned Texts record)
// say the alternative line instead of the shown one
inline constexpr int32_t kDialogPartFieldSayAlternative = 466;
// still offered; cleared when a once-part was chosen
inline constexpr int32_t kDialogPartFieldAvailable = 317;

// Texts (table 14, 1 field)
inline constexpr int32_t kTextFieldTextLanguages = 253;  // one TextLanguages record per language (owned)

// TextLanguages (table 19, 3 fields)
inline constexpr int32_t kTextLanguageFieldText = 256;
inline constexpr int32_t kTextLanguageFieldSpeech = 257;    // speech file
inline constexpr int32_t kTextLanguageFieldLanguage = 258;  // the language (Languages record)

// Languages (table 18) has no fields.

// Fonts (table 3, 9 fields)
inline constexpr int32_t kFontFieldPicture = 248;   // font picture (character sheet)
inline constexpr int32_t kFontFieldRects = 143;     // rectangles of the characters on the font picture
inline constexpr int32_t kFontFieldAlphabet = 249;  // characters in the order of the rectangles
// spacing between two characters where no kerning pair applies
inline constexpr int32_t kFontFieldSpacing = 250;
inline constexpr int32_t kFontFieldLineSpacing = 540;  // added to the character height
inline constexpr int32_t kFontFieldSpaceWidth = 623;   // width of a space
inline constexpr int32_t kFontFieldWrapLines = 634;
inline constexpr int32_t kFontFieldMaxLineWidth = 635;  // maximum line width when wrapping
inline constexpr int32_t kFontFieldKerning = 703;       // kerning pairs, separated by "|"

// Cursors (table 15, 5 fields)
inline constexpr int32_t kCursorField240 = 240;  // cursor pictures of files before version 99
inline constexpr int32_t kCursorField241 = 241;  // cursor pictures of files before version 99
// first cursor animation (owned Animations record)
inline constexpr int32_t kCursorFieldFirstAnimation = 647;
// second cursor animation (owned Animations record)
inline constexpr int32_t kCursorFieldSecondAnimation = 648;
inline constexpr int32_t kCursorFieldHotSpot = 239;  // hot spot, only in files before version 100

// CommentSets (table 16, 2 fields)
inline constexpr int32_t kCommentSetFieldOldTexts = 264;  // texts of files before version 48
inline constexpr int32_t kCommentSetFieldEntries = 557;   // entries (owned CommentSetEntries records)

// CommentSetEntries (table 27, 2 fields)
inline constexpr int32_t kCommentSetEntryFieldText = 559;  // the entry's text (owned Texts record)
// command the entry answers (empty: any command)
inline constexpr int32_t kCommentSetEntryFieldCommand = 560;

// Loadings (table 21, 4 fields)
inline constexpr int32_t kLoadingFieldMusic = 357;       // music file of the loading screen
inline constexpr int32_t kLoadingFieldBackground = 353;  // background of the loading screen
inline constexpr int32_t kLoadingFieldBar = 355;         // progress bar picture
inline constexpr int32_t kLoadingFieldBarMode = 356;

// Sprites (table 13, 1 field)
inline constexpr int32_t kSpriteFieldSprite = 237;

// ActiveTexts (table 24, 12 fields)
inline constexpr int32_t kActiveTextFieldText = 624;       // the Texts record shown
inline constexpr int32_t kActiveTextFieldRemaining = 521;  // text after the current part
inline constexpr int32_t kActiveTextFieldPart = 522;       // current part (what is shown now)
inline constexpr int32_t kActiveTextFieldPosition = 523;   // position of the text
// display time of the current part in ms (-1: until skipped or the speech ends)
inline constexpr int32_t kActiveTextFieldDuration = 524;
inline constexpr int32_t kActiveTextFieldElapsed = 525;  // elapsed display time in ms, stored when saving
inline constexpr int32_t kActiveTextFieldFont = 526;
// background text (placed in the scene's scroll area)
inline constexpr int32_t kActiveTextFieldBackground = 527;
inline constexpr int32_t kActiveTextFieldOldOwner = 528;  // owner in savegames before version 124
inline constexpr int32_t kActiveTextFieldActive = 529;
inline constexpr int32_t kActiveTextFieldWaitingForSpeech = 530;
inline constexpr int32_t kActiveTextFieldOwner = 684;  // object or character the text belongs to

// Particles (table 22, 53 fields)
inline constexpr int32_t kParticleFieldPicture = 392;  // particle picture file
// 0 alpha (sorted), 1 additive, 2 one minus destination colour
inline constexpr int32_t kParticleFieldBlendMode = 393;
inline constexpr int32_t kParticleFieldFrameColumns = 394;
inline constexpr int32_t kParticleFieldFrameRows = 395;
inline constexpr int32_t kParticleFieldKind = 396;          // particle kind 0 to 3
inline constexpr int32_t kParticleFieldOldSourceX = 397;    // source x of files before version 152
inline constexpr int32_t kParticleFieldOldSourceY = 398;    // source y of files before version 152
inline constexpr int32_t kParticleFieldSourceType = 399;    // 1 point, 2 box
inline constexpr int32_t kParticleFieldBoxWidth = 400;      // in pixels
inline constexpr int32_t kParticleFieldBoxHeight = 401;     // in pixels
inline constexpr int32_t kParticleFieldBoxDepth = 402;      // in pixels
inline constexpr int32_t kParticleFieldMaxParticles = 403;  // maximum number of particles
inline constexpr int32_t kParticleFieldRate = 404;          // emission rate, particles per step
inline constexpr int32_t kParticleFieldSpreadA = 405;       // spread angle in degrees
inline constexpr int32_t kParticleFieldSpreadB = 406;       // spread angle in degrees
inline constexpr int32_t kParticleFieldStartSizeMin = 407;
inline constexpr int32_t kParticleFieldStartSizeMax = 408;
inline constexpr int32_t kParticleFieldSpeedMin = 409;
inline constexpr int32_t kParticleFieldSpeedMax = 410;
inline constexpr int32_t kParticleFieldLifeMin = 411;           // in steps
inline constexpr int32_t kParticleFieldLifeMax = 412;           // in steps
inline constexpr int32_t kParticleFieldStartColourMin = 413;    // 0xRRGGBB
inline constexpr int32_t kParticleFieldStartColourMax = 414;    // 0xRRGGBB
inline constexpr int32_t kParticleFieldDirectionTilt = 415;     // tilt about the x axis, degrees
inline constexpr int32_t kParticleFieldDirectionTurn = 416;     // turn about the z axis, degrees
inline constexpr int32_t kParticleFieldColourCurveCount = 417;  // number of colour curves in use
inline constexpr int32_t kParticleFieldCurveColour1 = 418;      // colour of curve 1, 0xRRGGBB
inline constexpr int32_t kParticleFieldCurveColour2 = 419;
inline constexpr int32_t kParticleFieldCurveColour3 = 420;
inline constexpr int32_t kParticleFieldCurveColour4 = 421;
inline constexpr int32_t kParticleFieldColourCurve1 = 422;  // 100 samples each
inline constexpr int32_t kParticleFieldColourCurve2 = 423;
inline constexpr int32_t kParticleFieldColourCurve3 = 424;
inline constexpr int32_t kParticleFieldColourCurve4 = 425;
inline constexpr int32_t kParticleField426 = 426;  // int curves: stored, not read by the player
inline constexpr int32_t kParticleField427 = 427;
inline constexpr int32_t kParticleField428 = 428;
inline constexpr int32_t kParticleField429 = 429;
inline constexpr int32_t kParticleFieldForceMode = 430;      // 0, 1 or 2
inline constexpr int32_t kParticleFieldForceStrength = 431;  // also the attractor strength
inline constexpr int32_t kParticleFieldForceTilt = 432;      // degrees about x
inline constexpr int32_t kParticleFieldForceTurn = 433;      // degrees about z
inline constexpr int32_t kParticleFieldAttractorX = 434;
inline constexpr int32_t kParticleFieldAttractorY = 435;
inline constexpr int32_t kParticleFieldAttractorZ = 436;
inline constexpr int32_t kParticleFieldDamping = 437;
inline constexpr int32_t kParticleFieldSizeCurve = 438;  // 100 samples
inline constexpr int32_t kParticleField439 = 439;
inline constexpr int32_t kParticleFieldLastFrame = 443;   // last frame of the picture (-1 all)
inline constexpr int32_t kParticleFieldFrameCurve = 444;  // 100 samples
inline constexpr int32_t kParticleField445 = 445;
inline constexpr int32_t kParticleFieldSourceX = 741;  // source position in pixels
inline constexpr int32_t kParticleFieldSourceY = 742;

// ParticleContainers (table 23, 4 fields)
inline constexpr int32_t kParticleContainerFieldParticles = 451;  // emitters (owned Particles records)
inline constexpr int32_t kParticleContainerFieldCameraZ = 446;
inline constexpr int32_t kParticleContainerFieldViewTangent = 447;
inline constexpr int32_t kParticleContainerFieldPrewarmTime = 442;  // pre-warm time in seconds

// Spare description (record tag 37, no table, 3 fields)
inline constexpr int32_t kSpareField38 = 38;
inline constexpr int32_t kSpareField56 = 56;
inline constexpr int32_t kSpareField57 = 57;
