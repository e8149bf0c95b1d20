; The extra menu's music room and scene replay (after extra.asm's gallery):
; the sound data (three sound-gen tracks, demo/scene/sound.json) and the
; scene data (two scenes, demo/scene/scenes.json). The first track is played
; as the game would play it, which marks it heard; the second was heard
; before (flag 71); the third stays locked. The menu opens on the music room
; (the track current, its title and times shown), then on scene replay
; (scene 0 unlocked, scene 1 locked), and closes each time: the screens are not run, so
; the demo needs no player. The music stops before the demo goes on.
.source "extra_music"
    push 1
    push 71
    assign.global             ; the second track heard before
    push 1
    push 73
    assign.global             ; scene 0 unlocked; scene 1 (flag 74) locked
    call 100 0 14 50 "sound.json"
    call 100 0 14 1 "room_a.ogg" 1 0   ; the first track, looping, on music channel 0
    call 100 0 22 4 "scenes.json"
    ; The first scene's pictures (start.asm) step aside meanwhile.
    push 0
    call 32 2 1
    push 4
    push 32
    callm
    push 0
    call 32 2 2
    push 4
    push 32
    callm
    push 0
    call 32 2 3
    push 4
    push 32
    callm
    push 0
    call 33 1 1
    push 5
    push 33
    callm
    call 100 0 22 0 2         ; the menu on the music room
    call 0 9 1500
    call 100 0 22 2
    call 100 0 22 0 0         ; the menu again, on scene replay
    call 0 9 1000
    call 100 0 22 2           ; the menu closes; the music plays on
    call 0 9 500
    call 100 0 14 7           ; and stops before the demo goes on
    push 1
    call 32 2 1
    push 4
    push 32
    callm
    push 1
    call 32 2 2
    push 4
    push 32
    callm
    push 1
    call 32 2 3
    push 4
    push 32
    callm
    push 1
    call 33 1 1
    push 5
    push 33
    callm                     ; the scene's pictures are back
    end
