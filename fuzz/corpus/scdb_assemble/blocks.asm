.source "blocks"
.locals 2
.labels top done
top:
    push 0
    jz done
    escape 1 {
        text "inside"
        escape 1 {
            pushs "deeper"
            drop
        }
    }
    choice {
        text "caption"
    }
    choice done {
        text "other"
    }
    marker 1 2
    call 0 9 500
    jmp top
done:
    end
