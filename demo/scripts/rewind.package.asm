; The rewind scene's screen: Backspace (11) answers 1, a step back; Enter (9)
; or a left click (6) answers 0, go on.
.source "rewind"
    function "rewind.package" 11 0 0
        call 12 4 "rewind" 1
        return
    end function
    function "rewind.package" 9 0 0
        call 12 4 "rewind" 0
        return
    end function
    function "rewind.package" 6 0 0
        call 12 4 "rewind" 0
        return
    end function
    end
