; A counting task: started with an interval, function 1 runs every time the
; interval has passed and counts its runs in local 0; function 2 says whether
; it ran. Function 0 runs when the task starts.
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
    ; How often it ran depends on the machine's clock (the window's real
    ; time, or the headless runner's frames), so function 2 says only whether.
    function "counter.thread" 2 0 1
        push 0
        push 0
        read.script
        push 0
        gt
        jz idle
        call 0 16 "タスクが動いていました。"
        return
    idle:
        call 0 16 "タスクは動いていませんでした。"
        return
    end function
    end
