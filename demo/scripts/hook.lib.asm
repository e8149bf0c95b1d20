; The demo's hook library, registered under 0 (quit) by the start-up script:
; closing the window or choosing the menu's quit runs function 0 here instead
; of the engine's own question. The hook says goodbye and ends the game.
.source "hook"
    function "hook" 0 0 0
        call 0 16 "フック: デモを終了します。"
        call 1 2 1                  ; the quit request is served
        call 0 6                    ; quit without the engine's question
        return
    end function
    end
