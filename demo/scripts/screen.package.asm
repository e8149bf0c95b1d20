; The screen's handlers: 6 (left button) moves the character to the pointer
; on the press and tells the area-map cell clicked; 10 (Escape) closes the
; screen.
.source "screen"
    function "screen.package" 6 3 0
        push 0
        push 2
        read.frame                  ; the press (1) or the release (0)
        jz released
        push 0
        push 1
        read.frame                  ; y
        push 0
        push 0
        read.frame                  ; x
        call 32 2 2
        push 6
        push 32
        callm                       ; the character goes to (x, y)
        call 0 14
        push 0
        push 1
        read.frame
        push 0
        push 0
        read.frame
        pushs "menu"
        push 2
        push 41
        callm                       ; the area-map cell under the click
        call 2 0 1 "エリア %d がクリックされました。"
        call 0 16
    released:
        return
    end function
    function "screen.package" 10 3 0
        call 12 4 "screen" 0
        return
    end function
    end
