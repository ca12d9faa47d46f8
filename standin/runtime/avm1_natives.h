// The numbers of the built-in functions the action machine provides.
#pragma once

namespace vorlane::swf {

enum Native : int {
    kNativeNone = 0,
    // Constructors and conversion functions.
    kNativeObject = 1, kNativeArray, kNativeString, kNativeNumber, kNativeBoolean, kNativeDate, kNativeColor,
    kNativeSound, kNativeLoadVars, kNativeFunction, kNativeMovieClip, kNativeXml, kNativeXmlNode,
    kNativeMovieClipLoader,
    // Global functions.
    kNativeTrace = 20, kNativeParseInt, kNativeParseFloat, kNativeIsNaN, kNativeIsFinite, kNativeEscape,
    kNativeUnescape, kNativeSetInterval, kNativeClearInterval, kNativeGetTimer, kNativeSetTimeout,
    kNativeAsSetPropFlags, kNativeFsCommand, kNativeRegisterClass, kNativeAddListener, kNativeRemoveListener,
    kNativeBroadcastMessage, kNativeIntervalNoop,
    // Object.prototype and Function.prototype.
    kNativeObjectToString = 50, kNativeObjectValueOf, kNativeHasOwnProperty, kNativeAddProperty, kNativeWatch,
    kNativeFunctionCall, kNativeFunctionApply,
    // Math.
    kNativeMathAbs = 70, kNativeMathCeil, kNativeMathFloor, kNativeMathRound, kNativeMathSqrt, kNativeMathSin,
    kNativeMathCos, kNativeMathTan, kNativeMathAsin, kNativeMathAcos, kNativeMathAtan, kNativeMathAtan2,
    kNativeMathExp, kNativeMathLog, kNativeMathPow, kNativeMathMin, kNativeMathMax, kNativeMathRandom,
    // String.prototype (on the string itself) and String.fromCharCode.
    kNativeStringFirst = 100, kNativeCharAt = kNativeStringFirst, kNativeCharCodeAt, kNativeIndexOf,
    kNativeLastIndexOf, kNativeSubstr, kNativeSubstring, kNativeSlice, kNativeSplit, kNativeToUpperCase,
    kNativeToLowerCase, kNativeConcatString, kNativeStringToString, kNativeStringLast = kNativeStringToString,
    kNativeFromCharCode,
    // Array.prototype.
    kNativeArrayFirst = 130, kNativePush = kNativeArrayFirst, kNativePop, kNativeShift, kNativeUnshift,
    kNativeArraySlice, kNativeSplice, kNativeJoin, kNativeReverse, kNativeSort, kNativeSortOn, kNativeConcat,
    kNativeArrayToString, kNativeArrayLast = kNativeArrayToString,
    // Number.prototype and Boolean.prototype.
    kNativeNumberToString = 160, kNativeValueOfPrimitive,
    // MovieClip.prototype.
    kNativeClipFirst = 200, kNativeClipPlay = kNativeClipFirst, kNativeClipStop, kNativeClipGotoAndPlay,
    kNativeClipGotoAndStop, kNativeClipNextFrame, kNativeClipPrevFrame, kNativeClipAttach, kNativeClipDuplicate,
    kNativeClipRemove, kNativeClipCreateEmpty, kNativeClipGetBounds, kNativeClipHitTest, kNativeClipSwapDepths,
    kNativeClipGetDepth, kNativeClipNextHighestDepth, kNativeClipLocalToGlobal, kNativeClipGlobalToLocal,
    kNativeClipBeginFill, kNativeClipBeginGradientFill, kNativeClipLineStyle, kNativeClipMoveTo, kNativeClipLineTo,
    kNativeClipCurveTo, kNativeClipEndFill, kNativeClipClear, kNativeClipGetUrl, kNativeClipLoadVariables,
    kNativeClipStartDrag, kNativeClipStopDrag, kNativeClipGetBytesLoaded, kNativeClipGetBytesTotal,
    kNativeClipLoadMovie, kNativeClipUnloadMovie, kNativeClipGetInstanceAtDepth, kNativeClipGetSwfVersion,
    kNativeClipSetMask, kNativeClipCreateTextField, kNativeClipLast = kNativeClipCreateTextField,
    // Key, Mouse, Stage.
    kNativeKeyIsDown = 260, kNativeKeyGetCode, kNativeKeyGetAscii, kNativeMouseShow, kNativeMouseHide,
    // Date.prototype.
    kNativeDateGetTime = 280, kNativeDateGetFullYear, kNativeDateGetMonth, kNativeDateGetDate, kNativeDateGetDay,
    kNativeDateGetHours, kNativeDateGetMinutes, kNativeDateGetSeconds, kNativeDateGetMilliseconds,
    kNativeDateSetTime, kNativeDateSetFullYear, kNativeDateSetMonth, kNativeDateSetDate, kNativeDateSetHours,
    kNativeDateSetMinutes, kNativeDateSetSeconds, kNativeDateSetMilliseconds, kNativeDateGetTimezoneOffset,
    kNativeDateToString, kNativeDateGetYear, kNativeDateUtc = 310,
    kNativeDateUtcForm = 1000,  // added to a Date method's number: its universal-time form
    // Color.prototype.
    kNativeColorSetRgb = 300, kNativeColorGetRgb, kNativeColorSetTransform, kNativeColorGetTransform,
    // Sound.prototype.
    kNativeSoundAttach = 320, kNativeSoundStart, kNativeSoundStop, kNativeSoundSetVolume, kNativeSoundGetVolume,
    kNativeSoundSetPan, kNativeSoundGetPan,
    // LoadVars.prototype.
    kNativeLoadVarsLoad = 340, kNativeLoadVarsDecode, kNativeLoadVarsToString, kNativeLoadVarsSend, kNativeLoadVarsOnData,
    // XML.prototype and XMLNode.prototype.
    kNativeXmlFirst = 380, kNativeXmlParse = kNativeXmlFirst, kNativeXmlLoad, kNativeXmlOnData, kNativeXmlToString,
    kNativeXmlAppendChild, kNativeXmlCreateElement, kNativeXmlCreateTextNode, kNativeXmlHasChildNodes,
    kNativeXmlRemoveNode, kNativeXmlLast = kNativeXmlRemoveNode,
    // SharedObject.
    kNativeSharedGetLocal = 400, kNativeSharedFlush, kNativeSharedClear, kNativeSharedGetSize,
    // MovieClipLoader.prototype.
    kNativeLoaderLoadClip = 420, kNativeLoaderUnloadClip, kNativeLoaderGetProgress,
    // System, ContextMenu, ExternalInterface: what movies ask of a stand-alone player with no page around it.
    kNativeReturnFalse = 360, kNativeContextMenu, kNativeContextMenuItem,
    // TextField.prototype and TextFormat.
    kNativeTextField = 440, kNativeTextFormat, kNativeFieldGetTextFormat, kNativeFieldSetTextFormat,
    kNativeFieldReplaceSel, kNativeFieldReplaceText,
};

}  // namespace vorlane::swf
