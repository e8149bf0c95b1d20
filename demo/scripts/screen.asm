; A package screen: the character stands on the background; a click moves
; her to the pointer, Escape closes the screen (so does a time-out task after
; about three seconds, so that the demo also ends on its own), and the scene
; goes on.
.source "screen"
    call 32 0 0 100 0 2 0           ; sprite 100: the background, priority 0
    call 32 1 "bg.png" 100
    call 32 0 0 101 10 2 0          ; sprite 101: the character, priority 10
    call 32 1 "chara.png" 101
    push 120                        ; y
    push 560                        ; x
    call 32 2 101                   ; the sprite value
    push 6
    push 32
    callm                           ; place her
    push 1
    call 32 2 100
    push 4
    push 32
    callm                           ; show the background
    push 1
    call 32 2 101
    push 4
    push 32
    callm                           ; and the character
    call 0 14                       ; redraw
    call 12 0 0 "screen.package"
    call 14 0 0 "timeout.thread" "close.thread"
    call 14 3 "close.thread" 3000
    call 12 3 "screen"              ; waits until the screen is closed
    drop                            ; the value the close passed
    call 14 4 "close.thread"
    call 0 16 "パッケージ画面を閉じました。"
    call 32 0 1 101                 ; release the sprites
    call 32 0 1 100
    call 0 14
    end
