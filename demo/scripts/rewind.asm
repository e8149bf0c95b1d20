; The rewind scene, in the game mode that gamemode.asm configures with its
; seek feature (argument 90) on: three messages each behind a message marker
; (one rewind point each), a step back to the previous message, and the end
; of the game through system command 0, which keeps the read record, the
; shared flags and the settings in the save folder.
;
; After the third message a small screen waits: Backspace steps back to the
; previous message, Enter or a click goes on. With no player the screen closes
; after a second and steps back once on its own. Global 1 remembers the step
; back: the Global bank survives the jump, the Local bank is the point's.
.source "rewind"
.labels m1 m2 m3
    call 100 0 9 4                  ; the flag banks; Global from the shared file
    call 100 0 9 5                  ; the read record, created when absent
    push 0
    push 1
    assign.global                   ; Global 1 := 0: no step back yet
    push 1
    push 0
    assign.local                    ; Local 0 := 1: the message count
    marker 0 1
m1:
    call 24 3 0                     ; message 0 is read
    call 0 16 "巻き戻し 1/3: 最初のメッセージです。"
    push 2
    push 0
    assign.local
    marker 1 1
m2:
    call 24 3 1
    push 0
    push 0
    read.local
    call 2 0 1 "巻き戻し 2/3: 二つ目のメッセージです (Local 0 = %d)。"
    call 0 16
    push 3
    push 0
    assign.local
    marker 2 1
m3:
    call 24 3 2
    call 0 16 "巻き戻し 3/3: 三つ目のメッセージです。Backspace で一つ前に戻ります。"
    call 12 0 0 "rewind.package"
    call 14 0 0 "rewind.thread" "rewind_close.thread"
    call 14 3 "rewind_close.thread" 1000
    call 12 3 "rewind"              ; 1 back, 0 go on, 2 the time-out
    call 14 4 "rewind_close.thread"
    push 0
    push 1
    read.global
    jz may_step_back
    drop
    jmp done
may_step_back:
    jz done                         ; 0: go on
    push 1
    push 1
    assign.global                   ; stepped back (kept across the jump)
    call 0 16 "一つ前のメッセージに戻ります。"
    call 100 0 8 4 1                ; the previous point of kind 1
    call 100 0 8 6                  ; jump to it: the game goes on at m2
done:
    call 0 16 "既読と共有フラグを保存して終了します。"
    call 100 0 9 0                  ; save and quit
    end
