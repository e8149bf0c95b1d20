; The extra menu's CG gallery (gamemode.asm starts the template manager with
; the extra modes on, after extra_packages.asm loaded their packages): the gallery
; data (demo/scene/gallery.json, sub-command 7), the page's thumbnails and
; two CGs' variation sets; three CGs, ev02 locked (its flag is never set), ev01
; with variations unlocked (flags 60 and 61), one seen but not unlocked for
; the viewer (62 = 2) and one locked (63). The menu opens on the gallery,
; its entries fade in (ev02 shows the locked face), and after a moment the
; menu closes; ev02's flag is then set and the gallery opened again shows
; its thumbnail. Then the music room and scene replay are shown (below). The
; screens are not run here, so this part needs no player (extras_play.asm runs
; them later).
.source "extra"
    call 27 0                 ; the flag banks (Global 100)
    push 1
    push 60
    assign.global             ; ev01: variations 0 and 1 seen
    push 1
    push 61
    assign.global
    push 2
    push 62
    assign.global             ; variation 2 shown in the grid, not in the viewer
    push 1
    push 65
    assign.global             ; ev03 seen; ev02 (flag 64) stays locked
    call 100 0 22 7 "gallery.json"
    call 100 0 22 5 "g_thumbs.json"
    call 100 0 22 6 "ev01" "g_var_ev01.json"
    call 100 0 22 6 "ev03" "g_var_ev03.json"
    push 0
    push 99
    assign.global
    call 10 1 "scene_pictures.scd"   ; the first scene's pictures step aside
    call 100 0 22 0 1         ; the menu on the gallery: the entries fade in
    call 0 9 1500             ; shown for a moment
    call 100 0 22 2           ; the menu closes
    push 1
    push 64
    assign.global             ; ev02 seen, as its scene would set it
    call 100 0 22 0 1         ; opened again: ev02's thumbnail now shows
    call 0 9 1500
    call 100 0 22 2
    ; The music room and scene replay: the sound data (three sound-gen
    ; tracks, demo/scene/sound.json) and the scene data (two scenes,
    ; demo/scene/scenes.json). The first track is played as the game would
    ; play it, which marks it heard; the second was heard before (flag 71);
    ; the third stays locked. The menu opens on the music room (the track
    ; current, its title and times shown), then on scene replay (scene 0
    ; unlocked, scene 1 locked), and closes each time. The music stops
    ; before the demo goes on.
    push 1
    push 71
    assign.global             ; the second track heard before
    push 1
    push 73
    assign.global             ; scene 0 unlocked; scene 1 (flag 74) locked
    call 100 0 14 50 "sound.json"
    call 100 0 14 1 "room_a.ogg" 1 0   ; the first track, looping, on music channel 0
    call 100 0 22 4 "scenes.json"
    call 100 0 22 0 2         ; the menu on the music room
    call 0 9 1500
    call 100 0 22 2
    call 100 0 22 0 0         ; the menu again, on scene replay
    call 0 9 1000
    call 100 0 22 2           ; the menu closes; the music plays on
    call 0 9 500
    call 100 0 14 7           ; and stops before the demo goes on
    push 1
    push 99
    assign.global
    call 10 1 "scene_pictures.scd"   ; the scene's pictures are back
    end
