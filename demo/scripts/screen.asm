; A package screen over the first scene: a click moves the character
; (sprite 2, made by the start-up script) to the pointer, Escape closes the
; screen (so does a time-out task after about three seconds, so that the demo
; also ends on its own), and the scene goes on with the character back in
; her place.
.source "screen"
    call 12 0 0 "screen.package"
    call 14 0 0 "timeout.thread" "close.thread"
    call 14 3 "close.thread" 3000
    call 12 3 "screen"              ; waits until the screen is closed
    drop                            ; the value the close passed
    call 14 4 "close.thread"
    call 0 16 "パッケージ画面を閉じました。"
    push 80
    push 440
    call 32 2 2
    push 6
    push 32
    callm                           ; the character back to (440, 80)
    call 0 14
    end
