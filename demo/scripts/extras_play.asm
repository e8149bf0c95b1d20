; The extra screens run by a player, when the engine clock reads 90 s (at once
; if that time has passed), so that the headless run finds each open at a
; known frame (demo/headless.events plays the player; in vuma the player
; plays):
; - the music room: the player plays the first track, sets the music volume
;   with the slider and goes to scene replay by its tab;
; - scene replay: the player picks the first scene, which plays (here: a
;   message names it);
; - the configuration screen (at 100 s): the player turns one switch with the
;   mouse and one with the keys, and closes the screen with Escape;
; - the settings are saved (save_settings.asm), so the next start opens the
;   music room at the player's volume and the configuration with its switches.
.source "extras_play"
.locals 2
    push 90000
    call 0 10                       ; the engine clock (ms)
    sub
    push 0
    assign.script                   ; local 0 := 90000 - now
    push 0
    push 0
    read.script
    push 0
    gt
    jz play
    push 0
    push 0
    read.script
    push 9
    push 0
    callm                           ; wait the rest of the ninety seconds
play:
    ; The first scene's pictures, its thumbnail and balloons step aside.
    push 0
    push 99
    assign.global
    call 10 1 "scene_pictures.scd"
    push 0
    call 32 2 4
    push 4
    push 32
    callm                           ; the thumbnail (scene1.asm)
    push 0
    call 52 1 1
    push 3
    push 52
    callm                           ; and the two balloons
    push 0
    call 52 1 2
    push 3
    push 52
    callm
    push 1
    push 70
    assign.global                   ; the first two tracks heard, the first scene seen
    push 1
    push 71
    assign.global
    push 1
    push 73
    assign.global
    call 100 0 22 0 2               ; the menu on the music room
    call 100 0 22 1                 ; run it: the player leaves by a tab (its mode) or back (-1)
    push 1
    assign.script                   ; local 1 := the room's result
    push 0
    push 1
    read.script
    push 0
    ge
    jz closed                       ; back: no scene replay
    push 0
    push 1
    read.script
    push 0
    push 22
    push 0
    push 100
    callm                           ; the menu on the mode the tab named
    call 100 0 22 1                 ; run it: scene replay gives "scene:N" or "base:..."
    push 1
    assign.script                   ; local 1 := the choice
    push 0
    push 1
    read.script
    pushs "scene:0"
    eq
    jz closed
    call 100 0 22 2                 ; the menu closes before the scene plays
    call 100 0 14 7                 ; the room's music stops
    call 0 16 "回想: scene_one を再生します。"
    jmp saved
closed:
    call 100 0 22 2
    call 100 0 14 7
saved:
    ; The screens left the screen covered in black.
    call 100 0 11 2 500             ; the fade clears over 500 ms
    ; The configuration screen, when the clock reads 100 s: the player turns
    ; one switch with the mouse and one with the keys, and closes it with
    ; Escape.
    push 100000
    call 0 10
    sub
    push 0
    assign.script                   ; local 0 := 100000 - now
    push 0
    push 0
    read.script
    push 0
    gt
    jz configure
    push 0
    push 0
    read.script
    push 9
    push 0
    callm                           ; wait the rest of the hundred seconds
configure:
    call 100 0 2                    ; the screen runs until the player closes it
    call 10 1 "save_settings.scd"   ; the player's volume and switches for the next start
    ; The scene is back.
    push 1
    push 99
    assign.global
    call 10 1 "scene_pictures.scd"
    push 1
    call 32 2 4
    push 4
    push 32
    callm                           ; the thumbnail (scene1.asm)
    push 1
    call 52 1 1
    push 3
    push 52
    callm                           ; and the two balloons
    push 1
    call 52 1 2
    push 3
    push 52
    callm
    end
