; The game mode's configuration: the template manager's start with the
; game's 103 arguments (argument 1 is pushed last, so it lies on top), a
; player option changed through the settings on the first start (later starts
; keep what the player chose), and the settings saved (sub 99
; takes the same arguments again and writes %SAVE%adv_systemstatus.json).
.source "gamemode"
    call 38 0 0 "meswnd.style" 0   ; the packages the message container carries
    call 38 0 0 "select.style" 0
    call 38 0 0 "sysmenu.style" 0
    call 38 0 0 "config.style" 0   ; the configuration screen (extras_play.asm)
    call 38 0 0 "saveload.style" 0  ; the play screens (play_screens.asm)
    call 38 0 0 "saveload_box.style" 0
    call 38 0 0 "log.style" 0
    call 38 0 0 "seek.style" 0
    call 38 0 0 "seek_thumb.style" 0
    call 10 1 "extra_packages.scd"   ; the extra menu's packages (extra.asm)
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
    push 1                    ; 90 (seek on: rewind.asm steps back)
    push 1                    ; 89 the extra modes (extra.asm)
    pushs "title_logo"        ; 88 (the game-mode title's backdrop, play_screens.asm)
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
    push 80                   ; 58 Text defaults (58-65)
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
    pushs "adv"               ; 18 the message-window mode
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
    push 100                  ; 1 image banks: priority, slots, default time
    push 0                      ; the template manager's start
    push 0                      ; extension 0
    push 100
    callm
    call 100 0 1 7 "%SAVE%adv_systemstatus.json"
    jz first_start                  ; settings saved before: the player's own stay
    jmp save
first_start:
    call 100 0 1 1 "Sound:MusicVolume" 90   ; the music at 90 % on the first start
save:
    call 10 1 "save_settings.scd"   ; sub 99 with the same arguments (save_settings.asm)
    end
