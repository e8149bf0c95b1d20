; The play screens over a message: when the engine clock reads 50 s the
; message window waits on a line, and the player (demo/headless.events)
; opens the save screen from the system menu, saves into the third box (its
; thumbnail is the screen as it was, with the line as its comment) and goes
; back with Escape, turns the wheel up for the backlog, scrolls it and closes
; it with the right button, and at last loads the saved box back through the
; menu: the game resumes at the line's marker and says so.
.source "play_screens"
.locals 1
.labels resume
    push 50000
    call 0 10                       ; the engine clock (ms)
    sub
    push 0
    assign.script                   ; local 0 := 50000 - now
    push 0
    push 0
    read.script
    push 0
    gt
    jz start
    push 0
    push 0
    read.script
    push 9
    push 0
    callm                           ; wait the rest of the fifty seconds
start:
    call 100 0 9 4                  ; the flag banks, created when absent
    call 0 2 0x4 1                  ; in a game: saving is allowed
    push 0
    push 40
    assign.global                   ; Global 40 := 0: nothing loaded yet
    push 0
    call 33 1 1
    push 5
    push 33
    callm                           ; the scene's plate steps aside
    call 100 0 16 0
    marker 0 1                      ; the point a save of the line resumes at
resume:
    push 0
    push 40
    read.global
    jz first_time
    call 0 16 "セーブした場面をロードしました。"
    jmp done
first_time:
    push 1
    push 40
    assign.global                   ; Global 40 := 1, saved with the slot
    call 23 2
    call 23 7 0 0 "湊"
    call 100 0 16 4 "灯台の灯りが、もう見えている。" 0 210
    drop
    call 23 3
    call 0 16 "ロードされずに先へ進みました。"
done:
    call 100 0 16 1 0               ; the window slides away
    push 1
    call 33 1 1
    push 5
    push 33
    callm                           ; and the plate comes back
    end
