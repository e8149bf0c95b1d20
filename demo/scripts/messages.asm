; The story read as a player reads it: two lines typed into speech balloons,
; then five named messages in the message window (the second goes on on the
; first's page, the fourth speaks with a voice), and one message read again
; that skip passes at once. Auto mode is on, so the headless demo reads on by
; itself; a player may click to complete or advance.
.source "messages"
    call 31 0                       ; the voice channels
    call 100 0 9 5                  ; the read record, created when absent
    call 0 2 0x10 1                 ; message history on: names come from it
    call 100 0 1 1 "Game:Auto" 1
    call 100 0 1 1 "Text:TextSpeed" 50
    call 100 0 1 1 "Text:TextSkip" 0
    call 100 0 1 1 "Text:WndAlpha" 30      ; the window and balloon plates 70 % opaque
    ; Two balloons over the scene, faded in with the first balloon message.
    call 52 0 0 0 "window.png" 640 70 40 500 "IPAGothic" 24 26 28 0 12 0 0 0 0xFFFFFF 0 0 0 24 22
    call 52 0 0 3 "window.png" 100 150 35 500 "IPAGothic" 22 24 26 0 10 0 0 0 0xFFFFFF 0 0 0 22 18
    call 100 0 17 0 "やっと着いたね。" 0 200
    drop
    call 100 0 17 0 "ここが、港町。" 3 201
    drop
    call 52 0 1 0                   ; the balloons go
    call 52 0 1 3
    ; The message window: fresh, then five messages with their names. The
    ; scene's own plate (container 1) steps aside meanwhile.
    push 0
    call 33 1 1
    push 5
    push 33
    callm
    call 100 0 16 0
    call 23 2
    call 23 7 0 0 "葵"
    call 100 0 16 4 "潮の匂いがする。" 1 202
    drop
    call 23 3
    call 23 2
    call 23 7 0 0 "葵"
    call 100 0 16 4 "……ずっと来てみたかったんだ。" 0 203
    drop
    call 23 3
    call 23 2
    call 23 7 0 0 "湊"
    call 100 0 16 4 "なら、まずは灯台まで歩こう。" 0 204
    drop
    call 23 3
    call 23 2
    call 23 7 0 0 "葵"
    call 31 3 "voice_aoi.ogg" 0 1   ; the next message's voice, queued on channel 1
    call 100 0 16 4 "うん、行こう！" 0 205
    drop
    call 23 3
    call 23 2
    call 23 7 0 0 "湊"
    call 100 0 16 4 "足元に気をつけて。" 0 206
    drop
    call 23 3
    ; Read again with skip on: shown whole and passed at once.
    call 100 0 1 1 "Text:TextSkip" 1
    call 23 2
    call 23 7 0 0 "湊"
    call 100 0 16 4 "なら、まずは灯台まで歩こう。" 0 204
    drop
    call 23 3
    call 100 0 1 1 "Text:TextSkip" 0
    call 100 0 16 1 0               ; the window slides away
    push 1
    call 33 1 1
    push 5
    push 33
    callm                           ; and the plate comes back
    call 100 0 1 1 "Game:Auto" 0
    call 100 0 1 1 "Text:WndAlpha" 80      ; the game's own setting back
    end
