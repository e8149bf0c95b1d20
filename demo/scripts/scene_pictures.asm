; The first scene's pictures (start.asm: the background, the character, the
; plate and its container) step aside while a full-screen menu is up, and come
; back after it. The caller puts the visibility in Global 99 (0 hidden,
; 1 shown) and calls this script.
.source "scene_pictures"
    push 0
    push 99
    read.global
    call 32 2 1
    push 4
    push 32
    callm
    push 0
    push 99
    read.global
    call 32 2 2
    push 4
    push 32
    callm
    push 0
    push 99
    read.global
    call 32 2 3
    push 4
    push 32
    callm
    push 0
    push 99
    read.global
    call 33 1 1
    push 5
    push 33
    callm
    end
