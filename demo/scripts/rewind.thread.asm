; Closes the rewind scene's screen on its second run (the first comes at
; once) with 2, the time-out, so that the demo goes on without a player.
.source "rewind_timeout"
.locals 1
    function "rewind.thread" 1 0 1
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
        call 12 4 "rewind" 2
        call 14 4 "rewind_close.thread"
        return
    end function
    end
