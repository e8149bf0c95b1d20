; The demo's start-up script: a two-second opening movie (the player may skip
; it), the quit hook, the title menu (title.asm) and a counting task, looping
; music, the first scene's pictures (sprites and a container), some text, a
; redraw, a timed wait on the engine clock, a chime and a message, then a
; restart into the first scene's script (the pictures stay).
.source "start"
.locals 1
    call 32 0 0 90 100 0 0          ; sprite 90 for the movie, priority 100
    push 0xFF000000
    push 720
    push 1280
    push 0
    push 0
    call 32 2 90
    push 12
    push 32
    callm                           ; a black 1280x720 picture
    push 1
    call 32 2 90
    push 4
    push 32
    callm                           ; shown
    call 32 2 90
    push 6
    push 25
    callm                           ; the movie plays into it
    call 0 2 256 1                  ; a key or a click may skip the movie
    call 25 4 100                   ; movie sound at full level
    call 25 0 "opening.mpg" 0       ; from the media archive, once
    call 25 1
    call 25 5                       ; wait: 1 skipped, 0 ended
    drop
    call 32 0 1 90                  ; the movie's sprite goes
    call 1 0 0 "hook.lib"           ; quitting runs hook.lib's function 0
    call 29 0                       ; the music channels (Ogg Vorbis)
    call 29 10 90 0                 ; music at 90 % (-10 dB with the full range)
    call 10 1 "title.scd"           ; the title menu (title.asm) and its music
    call 14 0 0 "counter.thread" "count.thread"
    call 14 3 "count.thread" 100    ; count every 100 ms
    call 30 0                       ; the effect channels
    call 30 10 100 0                ; effects at full level
    ; The first scene: the background, a character and the message plate in
    ; a container, all memory sprites, drawn in priority order.
    call 32 0 0 1 100 0 0           ; sprite 1 (priority 100): the background
    call 32 1 "bg.png" 1
    push 0
    call 32 2 1
    push 7
    push 32
    callm                           ; transparent until it fades in
    call 32 0 0 2 200 0 0           ; sprite 2 (200): the character
    call 32 1 "chara.png" 2
    call 32 0 0 3 0 0 0             ; sprite 3: the plate, drawn by its container
    call 32 1 "window.png" 3
    call 33 0 0 1 40 500 1200 200 300 0 0   ; container 1 (300) at (40, 500)
    push 80                         ; a sprite value is pushed by module 32's
    push 1280                       ; function 2, so these calls are spelled out:
    call 32 2 2                     ; arguments last first, then the function
    push 6                          ; and the module
    push 32
    callm                           ; the character to (1280, 80), off screen
    push 0
    call 32 2 3
    call 33 1 1
    push 2
    push 33
    callm                           ; the plate into the container
    push 1
    call 32 2 1
    push 4
    push 32
    callm                           ; show the background
    push 1
    call 32 2 2
    push 4
    push 32
    callm                           ; the character
    push 1
    call 32 2 3
    push 4
    push 32
    callm                           ; the plate
    push 1
    call 33 1 1
    push 5
    push 33
    callm                           ; and the container
    ; The scene fades in and the character slides in under one wait; a
    ; sparkle (a change animation) plays in the top right corner.
    call 40 0 0 "spark" "spark.json" 0 400
    call 40 7 "spark" 0 0           ; play sequence 0, no wait
    push 600
    push 0
    push 100
    push 0
    call 32 2 1
    push 2
    push 34
    callm                           ; the background from 0 to 100 % over 600 ms
    push 800
    push 0
    push 80
    push 440
    push 80
    push 1280
    call 32 2 2
    push 1
    push 34
    callm                           ; the character from x 1280 to 440 over 800 ms
    call 35 0 0                     ; a wait
    push 0
    assign.script                   ; kept in local 0
    call 32 2 1
    push 0
    push 0
    read.script
    push 1
    push 35
    callm                           ; the background joins it
    call 32 2 2
    push 0
    push 0
    read.script
    push 1
    push 35
    callm                           ; and the character
    call 17 0 2 0 1                 ; the wait, by reference (the run empties it)
    push 2
    push 35
    callm                           ; run it: the script goes on when both are done
    text "ようこそ。"
    escape 0
    call 0 14                       ; ask for a redraw
    call 0 9 500                    ; wait 500 ms
    call 30 1 "chime.ogg" 0 0       ; the effect
    call 0 16 "デモを始めます。"      ; a message with the script trace
    call 10 1 "gamemode.scd"        ; the game mode's configuration (gamemode.asm)
    call 10 1 "question.scd"        ; the yes/no question (question.asm)
    call 10 1 "scene_managers.scd"  ; a scene on its managers (scene_managers.asm)
    call 10 1 "messages.scd"        ; the story in the message window and balloons (messages.asm)
    call 10 1 "extra.scd"           ; the extra menu: gallery, music room, scene replay (extra.asm)
    call 0 7 "scene1.scd"           ; restart from the first scene
    end
