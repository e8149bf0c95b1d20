; The first scene: text with code embedded in it, a counted loop, a longer
; wait, and the end of the game.
.source "scene1"
.locals 1
    text "シーン1"
    escape 1 {
        text "（中身）"
    }
loop:
    push 0
    push 0
    read.script                     ; local 0
    push 1
    add
    push 0
    assign.script                   ; local 0 += 1
    push 0
    push 0
    read.script
    push 3
    lt
    jz done                         ; three rounds
    call 0 9 100                    ; wait 100 ms each round
    jmp loop
done:
    call 0 9 1000
    call 0 16 "シーン1が終わりました。"
    call 0 6                        ; quit without asking
    end
