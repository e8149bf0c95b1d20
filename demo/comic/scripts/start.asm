; The comic demo: three pages of two panels each on one picture sheet, over
; a background that slides with them. A click (or Enter) shows the next
; panel; the third page runs on auto mode; then the pages close and the demo
; ends. Headless, demo/comic/headless.events plays the clicks. A flick left
; or right goes a page back or ahead: ahead, the panel answers -2 and the
; script fast-forwards, asking the pages module (sub-command 4) whether each
; page is the one aimed at; back, play restarts at that page's rewind point.
; The comic menu's seek bar answers the same way: a page ahead through -2,
; an earlier page by a jump to its rewind point.
.source "start"
.labels P0 P1 P2
    call 29 0                      ; the music, effect and voice channels
    call 30 0
    call 31 0
    call 38 0 0 "meswnd.style" 0   ; the packages the message container carries
    call 38 0 0 "select.style" 0
    call 38 0 0 "sysmenu.style" 0
    call 38 0 0 "dialog.style" 0
    call 38 0 0 "seek.style" 0     ; the seek bar between the pages, and its thumbnail
    call 38 0 0 "seek_thumb.style" 0
    push 0                    ; 103
    pushs ""                  ; 102
    pushs ""                  ; 101
    pushs ""                  ; 100
    pushs ""                  ; 99 sample sounds (99-102), kept
    pushs ""                  ; 98
    pushs "start.scd"         ; 97
    push 3000                 ; 96 cursor hide time (ms), restart script, kept
    push 1000                 ; 95
    push 100                  ; 94
    push 50                   ; 93 typewriter, auto wait per character, shortest auto wait (ms)
    push 8421504              ; 92
    push 16777215             ; 91 name and read-text colours
    push 1                    ; 90 seek on: each page is a rewind point
    push 0                    ; 89
    pushs ""                  ; 88
    push 0                    ; 87 title mode button, logo package, extras, seek
    push 1                    ; 86 comic page animation
    push 0                    ; 85
    push 1                    ; 84
    push 1                    ; 83
    push 0                    ; 82
    push 100                  ; 81
    push 0                    ; 80
    push 100                  ; 79
    push 0                    ; 78
    push 100                  ; 77
    push 0                    ; 76
    push 100                  ; 75
    push 50                   ; 74
    push 0                    ; 73
    push 80                   ; 72
    push 0                    ; 71
    push 100                  ; 70
    push 0                    ; 69
    push 100                  ; 68
    push 0                    ; 67
    push 100                  ; 66 Sound defaults (66-85)
    push 1                    ; 65
    push 0                    ; 64
    push 0                    ; 63
    push 0                    ; 62
    push 1                    ; 61
    push 50                   ; 60
    push 50                   ; 59
    push 0                    ; 58 Text defaults (58-65)
    push 0                    ; 57
    push 0                    ; 56
    push 1                    ; 55
    push 0                    ; 54
    push 0                    ; 53
    push 0                    ; 52
    push 1                    ; 51
    push 0                    ; 50
    push 1                    ; 49 System defaults (49-57)
    push 1                    ; 48
    push 1                    ; 47
    push 1                    ; 46
    push 1                    ; 45
    push 1                    ; 44
    push 1                    ; 43
    push 1                    ; 42
    push 1                    ; 41
    push 1                    ; 40
    push 1                    ; 39
    push 1                    ; 38
    push 1                    ; 37
    push 1                    ; 36
    push 1                    ; 35
    push 1                    ; 34
    push 1                    ; 33
    push 1                    ; 32
    push 1                    ; 31
    push 1                    ; 30
    push 1                    ; 29
    push 1                    ; 28
    push 1                    ; 27
    push 1                    ; 26
    push 1                    ; 25
    push 1                    ; 24
    push 1                    ; 23
    push 1                    ; 22
    push 1                    ; 21
    push 1                    ; 20
    push 1                    ; 19 configuration elements shown (19-48)
    pushs "comic"             ; 18 the message-window mode
    pushs ""                  ; 17
    pushs ""                  ; 16
    pushs ""                  ; 15 system sounds
    push 4                    ; 14 speech balloons
    push 0                    ; 13 kept
    pushs ""                  ; 12
    push 0                    ; 11 no music list
    push 0                    ; 10 kept
    push 300                  ; 9
    push 1000                 ; 8 fade priority, fade time (ms)
    pushs ""                  ; 7 kept
    push 300                  ; 6
    push 200                  ; 5
    push 4                    ; 4 characters: entries, priority, time
    push 500                  ; 3
    push 4                    ; 2
    push 1                    ; 1 image banks: priority, slots, default time
    push 0                      ; the template manager's start
    push 0                      ; extension 0
    push 100
    callm
    call 100 0 9 4                    ; the flag banks (Global 0: fast-forwarding)
    call 100 0 21 0 3                 ; the seek range: the three pages
    call 100 0 21 1 3
    marker 0 1                        ; page 1's rewind point
P0:
    push 0
    push 0
    read.global
    jz PLAY0
    call 100 0 20 4 0                 ; fast-forwarding: is this the page aimed at?
    jz NEXT0
    push 0
    push 0
    assign.global
PLAY0:
    call 100 0 20 0 0 "page1.style"   ; into the container off screen
    call 100 0 12 1 "bg.png"          ; each page's background, set before its turn
    call 100 0 20 1                   ; the first page: the background fades in
    call 100 0 20 2 0 1 -1            ; panel 0 shown, waits for the player
    push -2
    eq
    jz SHOWN00
    push 1                            ; a flick ahead: fast-forward
    push 0
    assign.global
    jmp NEXT0
SHOWN00:
    call 100 0 20 2 1 1 -1            ; panel 1 shown, waits for the player
    push -2
    eq
    jz SHOWN01
    push 1                            ; a flick ahead: fast-forward
    push 0
    assign.global
    jmp NEXT0
SHOWN01:
NEXT0:
    marker 1 1                        ; page 2's rewind point
P1:
    push 0
    push 0
    read.global
    jz PLAY1
    call 100 0 20 4 1                 ; fast-forwarding: is this the page aimed at?
    jz NEXT1
    push 0
    push 0
    assign.global
PLAY1:
    call 100 0 20 0 1 "page2.style"   ; into the container off screen
    call 100 0 12 1 "bg.png"          ; each page's background, set before its turn
    call 100 0 20 1                   ; page and background slide in from the left
    call 100 0 20 2 0 1 -1            ; panel 0 shown, waits for the player
    push -2
    eq
    jz SHOWN10
    push 1                            ; a flick ahead: fast-forward
    push 0
    assign.global
    jmp NEXT1
SHOWN10:
    call 100 0 20 2 1 1 -1            ; panel 1 shown, waits for the player
    push -2
    eq
    jz SHOWN11
    push 1                            ; a flick ahead: fast-forward
    push 0
    assign.global
    jmp NEXT1
SHOWN11:
NEXT1:
    marker 2 1                        ; page 3's rewind point
P2:
    push 0
    push 0
    read.global
    jz PLAY2
    call 100 0 20 4 2                 ; fast-forwarding: is this the page aimed at?
    jz NEXT2
    push 0
    push 0
    assign.global
PLAY2:
    call 100 0 20 0 2 "page3.style"   ; into the container off screen
    call 100 0 12 1 "bg.png"          ; each page's background, set before its turn
    call 100 0 20 1                   ; the turn
    call 100 0 1 1 "Game:Auto" 1      ; the last page reads itself
    call 100 0 20 2 0 1 -1            ; panel 0 shown, waits for the player
    push -2
    eq
    jz SHOWN20
    push 1                            ; a flick ahead: fast-forward
    push 0
    assign.global
    jmp NEXT2
SHOWN20:
    call 100 0 20 2 1 1 -1            ; panel 1 shown, waits for the player
    push -2
    eq
    jz SHOWN21
    push 1                            ; a flick ahead: fast-forward
    push 0
    assign.global
    jmp NEXT2
SHOWN21:
NEXT2:
    call 100 0 1 1 "Game:Auto" 0
    call 100 0 20 3                   ; the pages close
    end
