; The extra menu's CG gallery (gamemode.asm starts the template manager with
; the extra modes on, after extra_packages.asm loaded their packages): the gallery
; data (demo/scene/gallery.json, sub-command 7), the page's thumbnails and
; two CGs' variation sets; three CGs, ev02 locked (its flag is never set), ev01
; with variations unlocked (flags 60 and 61), one seen but not unlocked for
; the viewer (62 = 2) and one locked (63). The menu opens on the gallery,
; its entries fade in (ev02 shows the locked face), and after a moment the
; menu closes; ev02's flag is then set and the gallery opened again shows
; its thumbnail. The page is not run, so the demo needs no player.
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
    call 100 0 22 0 1         ; the menu on the gallery: the entries fade in
    call 0 9 1500             ; shown for a moment
    call 100 0 22 2           ; the menu closes
    push 1
    push 64
    assign.global             ; ev02 seen, as its scene would set it
    call 100 0 22 0 1         ; opened again: ev02's thumbnail now shows
    call 0 9 1500
    call 100 0 22 2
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
