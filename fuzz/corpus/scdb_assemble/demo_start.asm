; The demo's start-up script: some text, a redraw, a timed wait on the engine
; clock, a message, then a restart into the first scene.
.source "start"
    text "ようこそ。"
    escape 0
    call 0 14                       ; ask for a redraw
    call 0 9 500                    ; wait 500 ms
    call 0 16 "デモを始めます。"      ; a message with the script trace
    call 0 7 "scene1.scd"           ; restart from the first scene
    end
