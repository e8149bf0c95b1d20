; The title menu: a style package (demo/ui/title.style, beside the settings) with a
; caption and two buttons, "はじめる" and "おわる". Its package screen
; (title.package.asm) asks the package which button lies under a click; the
; menu closes with 1 (start) or 2 (quit). Without a click a task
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
    call 12 0 0 "title.package"
    call 14 0 0 "title_timeout.thread" "title_close.thread"
    call 14 3 "title_close.thread" 2500
    call 12 3 "title"               ; waits for the choice
    call 14 4 "title_close.thread"
    call 38 0 1 "title"             ; the menu goes
    call 0 14
    push 2
    eq
    jz start
    call 1 1 0                      ; quit: the quit hook ends the game
start:
    end
