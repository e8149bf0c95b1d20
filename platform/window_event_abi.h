/* The interface of a window-event plug-in: a Linux shared object that the game
 * ships in its own folder and a script loads. It sees every message of the
 * game's main window and can tell the game that something happened.
 *
 * Plain C, for plug-in authors; build with, for example,
 *   cc -shared -fPIC -o mine.so mine.c
 * and export the functions below with C linkage and default visibility (the
 * VUMA_WINDOW_EVENT_EXPORT macro does both). Each export is optional: the engine
 * looks each one up by name before every use and skips one that is missing.
 *
 *   int32_t WindowProck(void* window, uint32_t message, uintptr_t wparam,
 *                       intptr_t lparam);
 *       Called for every message the main window offers its hooks, with the
 *       message id and its two parameter words as the engine's own message
 *       records carry them (the classic WM_* and VK_* numbers; a touch point is
 *       packed as in the engine's message records: x in hundredths of a client
 *       pixel in the low 32 bits of lparam, y in the high 32 bits). `window` is
 *       an opaque token valid for this call only: never dereference or keep it.
 *       Answer non-zero when the plug-in has handled the message: the engine's
 *       own handling then does not see it.
 *   int32_t Check(void);
 *       Called right after each WindowProck. Answer 1 when the plug-in has an
 *       event for the game: the game's plug-in handler then runs at the next
 *       frame (once per frame however many messages answered 1).
 *   int32_t GetEventCode(void);
 *       Called each time the game serves the event, just before its handler
 *       runs; the result is not used. Meant for forgetting the reported event.
 *   int32_t ClearEventCode(void);
 *       Called when a script asks for it; the result is not used.
 *
 * Every call comes on the engine's main thread. A plug-in may run threads of
 * its own but must not call back into the engine. Once loaded, a plug-in stays
 * loaded until the game ends, also when a script loads another one (it then
 * sees no more messages).
 *
 * The engine loads a plug-in only from a regular file inside the game's folder
 * and never from the save folder; any other path is refused as a failed load.
 */
#ifndef VUMA_PLATFORM_WINDOW_EVENT_ABI_H
#define VUMA_PLATFORM_WINDOW_EVENT_ABI_H

#include <stdint.h>

#ifdef __cplusplus
#define VUMA_WINDOW_EVENT_EXTERN extern "C"
#else
#define VUMA_WINDOW_EVENT_EXTERN
#endif

#define VUMA_WINDOW_EVENT_EXPORT VUMA_WINDOW_EVENT_EXTERN __attribute__((visibility("default")))

/* The export names the engine looks up. */
#define VUMA_WINDOW_EVENT_PROC "WindowProck"
#define VUMA_WINDOW_EVENT_CHECK "Check"
#define VUMA_WINDOW_EVENT_GET_CODE "GetEventCode"
#define VUMA_WINDOW_EVENT_CLEAR_CODE "ClearEventCode"

typedef int32_t (*VumaWindowEventProc)(void* window, uint32_t message, uintptr_t wparam,
                                       intptr_t lparam);
typedef int32_t (*VumaWindowEventCall)(void);

#endif /* VUMA_PLATFORM_WINDOW_EVENT_ABI_H */
