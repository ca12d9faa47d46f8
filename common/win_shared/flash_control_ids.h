#pragma once
// The identities of the player control that the engine and the stand-in
// control share, so the engine works with either: its class, its event
// interface and the dispatch ids that are fixed. Every other method is
// found by name (GetIDsOfNames).

#include <windows.h>
#include <oaidl.h>

namespace vorlane::player {

// The control's class: D27CDB6E-AE6D-11cf-96B8-444553540000.
inline constexpr CLSID kFlashControlClsid = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// The dispatch interface its events come through: D27CDB6D-AE6D-11CF-96B8-444553540000.
inline constexpr IID kFlashEventsIid = {
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

inline constexpr char kFlashModuleName[] = "Flash.ocx";

namespace dispid {
// Properties.
inline constexpr DISPID kQuality = 105;
inline constexpr DISPID kLoop = 106;
inline constexpr DISPID kScaleMode = 120;
inline constexpr DISPID kBackgroundColor = 123;
inline constexpr DISPID kPlaying = 125;
inline constexpr DISPID kWMode = 133;
inline constexpr DISPID kMenu = 135;
inline constexpr DISPID kScale = 137;
inline constexpr DISPID kQuality2 = 141;
// A method, despite its name.
inline constexpr DISPID kFlashVersion = 132;
// Events.
inline constexpr DISPID kFSCommand = 150;
inline constexpr DISPID kOnReadyStateChange = -609;
inline constexpr DISPID kOnProgress = 1958;
}  // namespace dispid

// The first 4 bytes of the persisted-stream form the control's Load takes:
// 66 55 66 55, then the movie's length (32-bit little-endian), then the movie.
inline constexpr DWORD kPersistedMovieMagic = 0x55665566;
inline constexpr DWORD kPersistedMoviePrefixSize = 8;

}  // namespace vorlane::player
