; The title menu's handler: 6 (left button) closes the menu with 1 when the
; button goes down or up on "start" and with 2 on "quit", as the style
; package answers which widget lies under the pointer.
.source "title"
.locals 2
    function "title.package" 6 3 0
        push 0
        push 1
        read.frame                  ; y
        push 0
        push 0
        read.frame                  ; x
        pushs "title"
        push 4
        push 1
        push 38
        callm                       ; the widget under the pointer: "start", "quit" or ""
        push 1
        assign.script               ; kept in local 1
        push 0
        push 1
        read.script
        pushs "start"
        eq
        jz not_start
        call 12 4 "title" 1
        return
    not_start:
        push 0
        push 1
        read.script
        pushs "quit"
        eq
        jz done
        call 12 4 "title" 2
    done:
        return
    end function
    end
