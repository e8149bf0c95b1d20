; The first scene: a save in slot 1 and the resume from it, two speech
; balloons, text with code
; embedded in it, a counted loop, a longer wait, whether the counting task
; ran, a thumbnail of the screen saved and shown, an area map for the
; package screen's clicks, and the end of the game through the quit hook.
.source "scene1"
.locals 1
.labels resume
    call 27 0                       ; size the flag banks; Global from the system flag file
    push 0
    push 0
    assign.global                   ; Global 0 := 0: not resumed yet
    push 3
    push 0
    assign.local                    ; a Local value the slot keeps
    marker 0 0                      ; the point a save resumes at
resume:
    push 0
    push 0
    read.global
    jz first_time
    call 0 16 "スロット1から再開しました。"
    jmp scene
first_time:
    call 27 1 1                     ; save slot 1
    push 1
    push 0
    assign.global                   ; Global 0 := 1, kept across the load
    call 27 3                       ; the Global bank to the system flag file
    call 27 2 1                     ; load slot 1: the game resumes at "resume"
scene:
    ; Two speech balloons over the scene: the character's, and a smaller one
    ; whose frame is faded (function 11) while its text stays whole.
    call 52 0 0 1 "balloon.png" 620 60 100 500 "IPAGothic" 24 26 28 0 12 0 0 0 0x202028 0 0 0 28 22
    call 52 0 0 2 "balloon.png" 120 90 80 500 "IPAGothic" 20 22 24 0 10 0 1 0 0x203060 0xFFFFFF 0 0 24 16
    pushs "こんにちは、旅の人。"
    call 52 1 1
    push 0
    push 10
    push 52
    callm                           ; balloon 1's text
    pushs "こんにちは、旅の人。"
    call 52 1 1
    push 2
    push 10
    push 52
    callm                           ; and its shown text
    pushs "村はこの道の先です。"
    call 52 1 2
    push 0
    push 10
    push 52
    callm
    pushs "村はこの道の先です。"
    call 52 1 2
    push 2
    push 10
    push 52
    callm
    push 55
    call 52 1 2
    push 11
    push 52
    callm                           ; balloon 2's frame at 55 %
    push 1
    call 52 1 1
    push 3
    push 52
    callm                           ; shown
    push 1
    call 52 1 2
    push 3
    push 52
    callm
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
    call 30 1 "chime.ogg" 0 1       ; the effect on a second channel
    call 29 7 60 0                  ; the music fades out over 60 steps of 15 ms
    ; A thumbnail as the save screen keeps one: the screen captured into the
    ; capture sprite (-1) at 320 x 180, saved, loaded back into sprite 4 and
    ; shown in the top-right corner.
    call 39 0 320 180
    drop
    call 32 2 -1
    pushs "%SAVE%\\thumb.dat"
    push 2
    push 39
    callm
    call 32 0 0 4 400 0 0
    call 32 2 4
    pushs "%save%/thumb.dat"
    push 1
    push 39
    callm
    push 20
    push 940
    call 32 2 4
    push 6
    push 32
    callm                           ; to (940, 20)
    push 1
    call 32 2 4
    push 4
    push 32
    callm                           ; shown
    call 0 14
    ; The area map: 4 x 3 numbered cells scaled over the whole screen; the
    ; package screen below tells the cell under a click.
    call 41 0 "menu.map" "menu"
    call 41 3 "menu" 32000 24000
    call 0 9 1000
    call 10 1 "screen.scd"          ; the package screen (screen.asm)
    call 10 1 "choice.scd"          ; the four-way choice (choice.asm)
    call 10 1 "play_screens.scd"    ; save, backlog, seek bar and load (play_screens.asm)
    call 10 1 "extras_play.scd"     ; the extra screens run by the player (extras_play.asm)
    call 0 16 "シーン1が終わりました。"
    call 14 2 "count" 2             ; whether the task ran
    call 14 4 "count.thread"
    call 10 1 "rewind.scd"          ; the rewind scene (rewind.asm) ends the game
    call 1 1 0                      ; the quit hook ends the game
    end
