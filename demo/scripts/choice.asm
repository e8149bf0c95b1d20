; The end of the first scene: a four-way choice over two pages through the
; template manager's sub-command 18 on the package "select" (its buttons are
; the title menu's pictures). The enable table (flag 0x1000, base 30) closes
; the second choice, which is drawn grey and cannot be picked; "next" turns
; to the second page with the fourth.
;
; The choice opens when the engine clock reads 40 s (at once if that time has
; passed), so that the headless run finds it open at a known frame: run-demo's
; scripted player (demo/headless.events) clicks "next" and then the fourth
; choice. In vuma the player picks.
.source "choice"
.locals 1
    push 40000
    call 0 10                       ; the engine clock (ms)
    sub
    push 0
    assign.script                   ; local 0 := 40000 - now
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
    callm                           ; wait the rest of the forty seconds
ask:
    push 1
    push 30
    assign.global                   ; Global 30-33: the enable flags
    push 0
    push 31
    assign.global                   ; the second choice is closed
    push 1
    push 32
    assign.global
    push 1
    push 33
    assign.global
    call 22 0                       ; a fresh list
    push 10
    choice {
        text "森へ向かう"
    }
    push 20
    choice {
        text "川を渡る"
    }
    push 30
    choice {
        text "村へ戻る"
    }
    push 40
    choice {
        text "夜を待つ"
    }
    call 0 2 0x1000 1               ; the enable table applies
    call 100 0 18 1 30              ; its base
    call 100 0 18 0                 ; the choice: value + 1
    call 0 2 0x1000 0
    call 2 0 1 "選んだ値 + 1 = %d"
    call 0 16
    end
