; The question before the first scene: the template manager's yes/no dialog
; (sub-command 4) on the package "dialog" (its pictures are drawn at build
; time). Yes goes on; no ends the demo. The character and the message plate
; step aside while it is asked (the dialog lies at priority 110, under them).
;
; The question opens when the engine clock reads 10 s (at once if that time
; has passed), so that a headless run finds it open at a known frame: run-demo
; passes demo/headless.events, a scripted player that points at "yes" and
; clicks it (at 1 ms per frame, vuma-run's default). In vuma the player
; answers.
.source "question"
.locals 1
    call 38 0 0 "dialog.style" 0    ; the dialog's package
    call 38 4 0 "dialog" "dialog:caption" "デモを続けますか？"
    call 38 4 2 "dialog" "dialog:caption" "デモを続けますか？"
    push 10000
    call 0 10                       ; the engine clock (ms)
    sub
    push 0
    assign.script                   ; local 0 := 10000 - now
    push 0
    push 0
    read.script
    push 0
    gt
    jz ask
    push 0
    push 0
    read.script
    push 9
    push 0
    callm                           ; wait the rest of the ten seconds
ask:
    push 0
    call 32 2 2
    push 4
    push 32
    callm                           ; the character hidden
    push 0
    call 33 1 1
    push 5
    push 33
    callm                           ; and the plate's container
    call 100 0 4                    ; the question: 1 yes, 0 no
    push 1
    call 32 2 2
    push 4
    push 32
    callm                           ; both back
    push 1
    call 33 1 1
    push 5
    push 33
    callm
    jz no
    call 0 16 "続けます。"
    end
no:
    call 0 16 "デモを終わります。"
    call 0 6                        ; quit
    end
