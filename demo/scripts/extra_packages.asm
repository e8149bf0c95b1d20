; The extra menu's packages (demo/ui), loaded before the template manager
; starts: it checks them when it makes the extra modes.
.source "extra_packages"
    call 38 0 0 "extra_base.style" 0
    call 38 0 0 "extra_gallary.style" 0
    call 38 0 0 "cgmode_sub_thumb.style" 0
    call 38 0 0 "extra_music.style" 0
    call 38 0 0 "extra_scene.style" 0
    end
