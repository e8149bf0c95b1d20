; Closes the title menu with 1 (start) on its second run (the first comes at
; once), so that the demo goes on without a player.
.source "title_timeout"
.locals 1
    function "title_timeout.thread" 1 0 1
        push 0
        push 0
        read.script
        push 1
        add
        push 0
        assign.script
        push 0
        push 0
        read.script
        push 2
        lt
        jz close
        return
    close:
        call 12 4 "title" 1
        call 14 4 "title_close.thread"
        return
    end function
    end
