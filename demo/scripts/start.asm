; The demo's start-up script: the quit hook and a counting task, looping
; music, some text, a redraw, a timed wait on the engine clock, a chime and a
; message, then a restart into the first scene.
.source "start"
    call 1 0 0 "hook.lib"           ; quitting runs hook.lib's function 0
    call 14 0 0 "counter.thread" "count.thread"
    call 14 3 "count.thread" 100    ; count every 100 ms
    call 29 0                       ; the music channels (Ogg Vorbis)
    call 30 0                       ; the effect channels
    call 29 10 90 0                 ; music at 90 % (-10 dB with the full range)
    call 29 1 "bgm.ogg" 1 0         ; looping music on channel 0
    call 30 10 100 0                ; effects at full level
    text "ようこそ。"
    escape 0
    call 0 14                       ; ask for a redraw
    call 0 9 500                    ; wait 500 ms
    call 30 1 "chime.ogg" 0 0       ; the effect
    call 0 16 "デモを始めます。"      ; a message with the script trace
    call 0 7 "scene1.scd"           ; restart from the first scene
    end
