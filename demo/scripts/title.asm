; The title menu: a style package (demo/ui/title.style, beside the settings) with a
; caption and two buttons, "はじめる" and "おわる", and the title music, music
; ID 1 of music.csv (module 100's extension 4). Its package screen
; (title.package.asm) runs through module 100's extension 10, which names
; the button under the pointer: hovering a button shows its lit frame, and a
; click closes the menu with 1 (start) or 2 (quit). Without a click a task
; (title_timeout.thread.asm) starts the game after two and a half seconds,
; so the demo also runs to its end without a player.
.source "title"
    call 38 0 0 "title.style" 0
    call 38 4 0 "title" "caption" "VUMA デモ"
    call 38 4 2 "title" "caption" "VUMA デモ"
    call 38 4 0 "title" "start_label" "はじめる"
    call 38 4 2 "title" "start_label" "はじめる"
    call 38 4 0 "title" "quit_label" "おわる"
    call 38 4 2 "title" "quit_label" "おわる"
    call 38 1 0 "title"             ; shown
    call 100 4 0 "music.csv" 0 0 0 0
    call 100 4 2 1 1 0              ; the title music, looping, on channel 0
    call 100 10 0 0 "title.package" "title.style" "pack:title:30" "pack:title:31" ""
    call 14 0 0 "title_timeout.thread" "title_close.thread"
    call 14 3 "title_close.thread" 2500
    call 100 10 3 "title"           ; waits for the choice
    call 14 4 "title_close.thread"
    call 38 0 1 "title"             ; the menu goes
    call 0 14
    push 2
    eq
    jz start
    call 1 1 0                      ; quit: the quit hook ends the game
start:
    end
