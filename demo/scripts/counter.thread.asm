; A counting task: started with an interval, function 1 runs every time the
; interval has passed and counts its runs in local 0; function 2 shows the
; count. Function 0 runs when the task starts.
.source "counter"
.locals 1
    function "counter.thread" 0 0 1
        push 0
        push 0
        assign.script               ; count := 0
        return
    end function
    function "counter.thread" 1 0 1
        push 0
        push 0
        read.script
        push 1
        add
        push 0
        assign.script               ; count += 1
        return
    end function
    function "counter.thread" 2 0 1
        push 0
        push 0
        read.script
        call 2 0 1 "タスクは %d 回動きました。"
        call 0 16                   ; show the formatted text
        return
    end function
    end
