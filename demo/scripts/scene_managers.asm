; A scene on the template manager's own managers (module 100, extension 0):
; the background with a sparkle over it cross-fades in while the character
; enters (one wait on the template's shared sync), the character changes
; expression in place, the scene shakes, the screen fades to black and back.
; The flag list marks the background-with-sparkle picture in Global 3.
.source "scene_managers"
    call 100 0 12 19 "flags.json"          ; image manager: the flag list
    call 100 0 12 1 "bg.png"               ; the base picture
    call 100 0 12 5 "spark0.png" 1180 40 0 ; slot 0: the sparkle, top right
    call 100 0 12 6                        ; composed into the hidden bank
    call 100 0 12 8 -1                     ; cross-fade over the default time
    call 100 0 13 1 "names.json"           ; character manager: the list
    call 100 0 13 2 "chara.json" 1 100 640 120 1
    call 100 0 13 3 "face" 0 1
    call 100 0 13 4 1
    call 100 0 13 5 1 -1                   ; the character fades in
    call 100 0 7 0                         ; one wait for both
    call 100 0 12 13
    drop
    call 100 0 13 12
    call 100 0 13 2 "chara.json" 1 100 640 120 1
    call 100 0 13 3 "face" 1 1             ; the other expression
    call 100 0 13 4 1
    call 100 0 13 5 1 -1                   ; cross-faded in place
    call 100 0 7 0
    call 100 0 13 12
    call 100 0 15 0 16 0                   ; the shake
    call 0 9 60
    call 100 0 15 0 -16 0
    call 0 9 60
    call 100 0 15 0 0 0
    call 100 0 11 3 -16777216 -1           ; fade to black
    call 100 0 12 12                       ; the scene cleared under the black
    call 100 0 13 7 0
    call 100 0 7 0
    call 100 0 13 12
    call 100 0 11 2 -1                     ; and back
    end
