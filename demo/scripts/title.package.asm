; The title menu's screen, run through module 100's extension 10 with the hit
; list "title.style": function 30 gets (button name, 1) when the pointer
; enters a button and (name, 0) when it leaves, and shows the button's lit or
; normal frame; function 31 gets (name, x, y, value) for a left click or
; Enter, and closes the menu with 1 on "start" and 2 on "quit". Function 3
; (the close event) gives the screen an entry of its own, so the menu can be
; closed by name.
.source "title"
.locals 1
    function "title.package" 3 0 0
        return
    end function
    function "title.package" 30 2 0
        push 0
        push 0
        read.frame
        pushs "start"
        eq
        push 0
        push 0
        read.frame
        pushs "quit"
        eq
        lor
        jz not_button
        push 0
        push 1
        read.frame                  ; the state: 1 lit, 0 normal
        push 0
        push 0
        read.frame                  ; the button
        pushs "title"
        push 8
        push 2
        push 38
        callm
    not_button:
        return
    end function
    function "title.package" 31 4 0
        push 0
        push 0
        read.frame
        pushs "start"
        eq
        jz not_start
        call 12 4 "title" 1
        return
    not_start:
        push 0
        push 0
        read.frame
        pushs "quit"
        eq
        jz done
        call 12 4 "title" 2
    done:
        return
    end function
    end
