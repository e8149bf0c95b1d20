; The play screens over a message: when the engine clock reads 50 s the
; message window waits on a line, and the player (demo/headless.events)
; opens the save screen from the system menu, saves into the third box (its
; thumbnail is the screen as it was, with the line as its comment) and goes
; back with Escape, turns the wheel up for the backlog, scrolls it and closes
; it with the right button, and loads the saved box back through the menu:
; the game resumes at the line's marker and says so. A resume point is saved
; there and the game-mode title opens on its own package (ui/title.style:
; the key "title" is free again, the title menu of title.asm is gone by
; then); its "continue" resumes at the marker once more. Global 40 counts
; the steps: 0 the first pass, 1 after the load, 2 after "continue".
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
    push 2
    eq
    jz not_continued
    call 100 0 19 2                 ; the title goes
    call 0 16 "タイトルの「つづきから」で再開しました。"
    jmp done
not_continued:
    push 0
    push 40
    read.global
    jz first_time
    call 0 16 "セーブした場面をロードしました。"
    push 2
    push 40
    assign.global                   ; Global 40 := 2
    call 100 0 9 2                  ; the Global bank and a resume save
    call 100 0 3 3                  ; the resume point ("continue"): the line's marker
    call 100 0 16 1 0               ; the window slides away
    call 38 0 0 "ui/title.style" 0
    call 38 0 0 "title_logo.style" 0
    call 100 0 19 1                 ; the title fades in
    call 100 0 19 0                 ; and waits: "continue" resumes at the marker
    call 100 0 19 2                 ; another button leaves its name
    call 2 0 1 "タイトルで %s が選ばれました。"
    call 0 16
    jmp done
first_time:
    push 1
    push 40
    assign.global                   ; Global 40 := 1, saved with the slot
    call 23 2
    call 23 7 0 0 "湊"
    text "灯台の灯りが、もう見えている。"   ; the line as the backlog keeps it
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
