/*
 * Vorlane Engine plug-in kit.
 *
 * A plug-in is a 32-bit Windows DLL packed into the program as an item and
 * named in the program's plug-in list (name, library file, parameters). The
 * engine loads it from its working folder when it starts, and looks up the
 * exports below by their plain names (export them undecorated, for instance
 * with a .def file or -Wl,--kill-at). Every export is optional. All of them,
 * and the engine callback, use the __stdcall convention: the callee removes
 * the arguments. Every call, the callback included, happens on the engine's
 * user-interface thread.
 *
 * Texts are zero-terminated single-byte (ANSI) texts. A text the plug-in
 * hands to the engine must stay valid until the call returns and must end
 * within 65,536 bytes; the engine copies it and ignores a longer one.
 *
 * A fault raised inside an export (an access violation, for instance) is
 * caught by the engine: see each export for what follows. Written in C++,
 * catch your exceptions inside each export: a compiler whose exceptions are
 * not the system's structured exceptions cannot hand them to the engine.
 */
#ifndef VORLANE_PLUGIN_H
#define VORLANE_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

#define VORLANE_CALL __stdcall

/* Selectors of the engine callback. */
#define VORLANE_APPLICATION_WINDOW (-1) /* result: the application window (HWND) */
#define VORLANE_MAIN_WINDOW 0           /* result: the main window (HWND) */
#define VORLANE_RESERVED 1              /* result: 0 */
#define VORLANE_FULL_SCREEN 2           /* result: 1 while full-screen, else 0 */
#define VORLANE_PLAYER_INTERFACE 3      /* result: the player control's interface
                                           pointer; no reference is added */
#define VORLANE_ADD_MEMORY_FILE 101     /* *name is the file name, content its
                                           text: the movie can then load the
                                           file by that name; result 0 */
/* Any other selector answers 0. */

/* The engine callback handed to VorlaneInit. The second argument is the
 * address of a text address (only VORLANE_ADD_MEMORY_FILE reads it), the
 * third a text; pass 0 for what a selector does not read. */
typedef long(VORLANE_CALL* VorlaneCallback)(long selector, const char** name, const char* content);

/* "VorlaneInit": once, right after loading, with the callback and the
 * parameters from the plug-in list. A fault here shows "Error initializing
 * plug-in" and the plug-in stays loaded. */
typedef void(VORLANE_CALL* VorlaneInitFunction)(VorlaneCallback callback, const char* parameters);

/* "FSCommandFunction": a prefixed movie command ("vcommand:" and its
 * variants) whose text, after the prefix, begins with the plug-in's name
 * (the name must be lower-case: the command's first characters are
 * lower-cased before the comparison). Set *handled to non-zero to end the
 * command there. Return 0, or a text that replaces the command for the
 * plug-ins after this one and for the engine's own commands: returning
 * "setup" without setting *handled opens the Setup dialog. A fault here is
 * ignored and the next plug-in gets the command. */
typedef const char*(VORLANE_CALL* VorlaneCommandFunction)(const char* command, unsigned char* handled);

/* "BeforeShow": once, at the end of the main window's creation.
 * "AfterShow": once, when the main window is first painted.
 * A fault in either is reported with its own text; the next plug-in is
 * still called. */
typedef void(VORLANE_CALL* VorlaneShowFunction)(void);

/* "VorlaneUninit": once, when the program ends, before the library is
 * freed; the argument is always 0. No command is offered from here on. */
typedef void(VORLANE_CALL* VorlaneUninitFunction)(unsigned long reserved);

/* A before-show program (a library named first in a splash, credits or
 * before-show text) exports "BeforeShow" with three arguments instead: a
 * 256-byte scratch buffer, the window about to be shown, and the text's
 * parameters, followed by one more zero byte. The library is freed as soon
 * as the call returns. */
typedef void(VORLANE_CALL* VorlaneRunnerFunction)(char* scratch, void* window, const char* parameters);

#ifdef __cplusplus
}
#endif

#endif /* VORLANE_PLUGIN_H */
