; Closes the demo's package screen on its second run (the first comes at once),
; so that the demo ends without a player.
.source "timeout"
.locals 1
    function "timeout.thread" 1 0 1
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
        call 12 4 "screen" 0        ; its value is the screen script's to drop
        call 14 4 "close.thread"   ; its alias
        return
    end function
    end
