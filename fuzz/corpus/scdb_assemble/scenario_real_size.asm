.source "scenario"
.locals 16
.labels start l1 l2
start:
    marker 0 0
    text "line 1: the quick brown fox jumps over the lazy dog"
    escape 0
    push 3
    push 0
    push 1
    assign.script
    escape 1 {
        text "name4"
    }
    call 0 9 5
    marker 6 18
    text "line 7: the quick brown fox jumps over the lazy dog"
    escape 0
    push 9
    push 0
    push 1
    assign.script
    escape 1 {
        text "name10"
    }
    call 0 9 11
    marker 12 36
    text "line 13: the quick brown fox jumps over the lazy dog"
    escape 0
    push 15
    push 0
    push 1
    assign.script
    escape 1 {
        text "name16"
    }
    call 0 9 17
    marker 18 54
    text "line 19: the quick brown fox jumps over the lazy dog"
    escape 0
    push 21
    push 0
    push 1
    assign.script
    escape 1 {
        text "name22"
    }
    call 0 9 23
    marker 24 72
    text "line 25: the quick brown fox jumps over the lazy dog"
    escape 0
    push 27
    push 0
    push 1
    assign.script
    escape 1 {
        text "name28"
    }
    call 0 9 29
    marker 30 90
    text "line 31: the quick brown fox jumps over the lazy dog"
    escape 0
    push 33
    push 0
    push 1
    assign.script
    escape 1 {
        text "name34"
    }
    call 0 9 35
    marker 36 108
    text "line 37: the quick brown fox jumps over the lazy dog"
    escape 0
    push 39
    push 0
    push 1
    assign.script
    escape 1 {
        text "name40"
    }
    call 0 9 41
    marker 42 126
    text "line 43: the quick brown fox jumps over the lazy dog"
    escape 0
    push 45
    push 0
    push 1
    assign.script
    escape 1 {
        text "name46"
    }
    call 0 9 47
    marker 48 144
    text "line 49: the quick brown fox jumps over the lazy dog"
    escape 0
    push 51
    push 0
    push 1
    assign.script
    escape 1 {
        text "name52"
    }
    call 0 9 53
    marker 54 162
    text "line 55: the quick brown fox jumps over the lazy dog"
    escape 0
    push 57
    push 0
    push 1
    assign.script
    escape 1 {
        text "name58"
    }
    call 0 9 59
    marker 60 180
    text "line 61: the quick brown fox jumps over the lazy dog"
    escape 0
    push 63
    push 0
    push 1
    assign.script
    escape 1 {
        text "name64"
    }
    call 0 9 65
    marker 66 198
    text "line 67: the quick brown fox jumps over the lazy dog"
    escape 0
    push 69
    push 0
    push 1
    assign.script
    escape 1 {
        text "name70"
    }
    call 0 9 71
    marker 72 216
    text "line 73: the quick brown fox jumps over the lazy dog"
    escape 0
    push 75
    push 0
    push 1
    assign.script
    escape 1 {
        text "name76"
    }
    call 0 9 77
    marker 78 234
    text "line 79: the quick brown fox jumps over the lazy dog"
    escape 0
    push 81
    push 0
    push 1
    assign.script
    escape 1 {
        text "name82"
    }
    call 0 9 83
    marker 84 252
    text "line 85: the quick brown fox jumps over the lazy dog"
    escape 0
    push 87
    push 0
    push 1
    assign.script
    escape 1 {
        text "name88"
    }
    call 0 9 89
    marker 90 270
    text "line 91: the quick brown fox jumps over the lazy dog"
    escape 0
    push 93
    push 0
    push 1
    assign.script
    escape 1 {
        text "name94"
    }
    call 0 9 95
    marker 96 288
    text "line 97: the quick brown fox jumps over the lazy dog"
    escape 0
    push 99
    push 0
    push 1
    assign.script
    escape 1 {
        text "name100"
    }
l1:
    call 0 9 101
    marker 102 306
    text "line 103: the quick brown fox jumps over the lazy dog"
    escape 0
    push 105
    push 0
    push 1
    assign.script
    escape 1 {
        text "name106"
    }
    call 0 9 107
    marker 108 324
    text "line 109: the quick brown fox jumps over the lazy dog"
    escape 0
    push 111
    push 0
    push 1
    assign.script
    escape 1 {
        text "name112"
    }
    call 0 9 113
    marker 114 342
    text "line 115: the quick brown fox jumps over the lazy dog"
    escape 0
    push 117
    push 0
    push 1
    assign.script
    escape 1 {
        text "name118"
    }
    call 0 9 119
    marker 120 360
    text "line 121: the quick brown fox jumps over the lazy dog"
    escape 0
    push 123
    push 0
    push 1
    assign.script
    escape 1 {
        text "name124"
    }
    call 0 9 125
    marker 126 378
    text "line 127: the quick brown fox jumps over the lazy dog"
    escape 0
    push 129
    push 0
    push 1
    assign.script
    escape 1 {
        text "name130"
    }
    call 0 9 131
    marker 132 396
    text "line 133: the quick brown fox jumps over the lazy dog"
    escape 0
    push 135
    push 0
    push 1
    assign.script
    escape 1 {
        text "name136"
    }
    call 0 9 137
    marker 138 414
    text "line 139: the quick brown fox jumps over the lazy dog"
    escape 0
    push 141
    push 0
    push 1
    assign.script
    escape 1 {
        text "name142"
    }
    call 0 9 143
    marker 144 432
    text "line 145: the quick brown fox jumps over the lazy dog"
    escape 0
    push 147
    push 0
    push 1
    assign.script
    escape 1 {
        text "name148"
    }
    call 0 9 149
    marker 150 450
    text "line 151: the quick brown fox jumps over the lazy dog"
    escape 0
    push 153
    push 0
    push 1
    assign.script
    escape 1 {
        text "name154"
    }
    call 0 9 155
    marker 156 468
    text "line 157: the quick brown fox jumps over the lazy dog"
    escape 0
    push 159
    push 0
    push 1
    assign.script
    escape 1 {
        text "name160"
    }
    call 0 9 161
    marker 162 486
    text "line 163: the quick brown fox jumps over the lazy dog"
    escape 0
    push 165
    push 0
    push 1
    assign.script
    escape 1 {
        text "name166"
    }
    call 0 9 167
    marker 168 504
    text "line 169: the quick brown fox jumps over the lazy dog"
    escape 0
    push 171
    push 0
    push 1
    assign.script
    escape 1 {
        text "name172"
    }
    call 0 9 173
    marker 174 522
    text "line 175: the quick brown fox jumps over the lazy dog"
    escape 0
    push 177
    push 0
    push 1
    assign.script
    escape 1 {
        text "name178"
    }
    call 0 9 179
    marker 180 540
    text "line 181: the quick brown fox jumps over the lazy dog"
    escape 0
    push 183
    push 0
    push 1
    assign.script
    escape 1 {
        text "name184"
    }
    call 0 9 185
    marker 186 558
    text "line 187: the quick brown fox jumps over the lazy dog"
    escape 0
    push 189
    push 0
    push 1
    assign.script
    escape 1 {
        text "name190"
    }
    call 0 9 191
    marker 192 576
    text "line 193: the quick brown fox jumps over the lazy dog"
    escape 0
    push 195
    push 0
    push 1
    assign.script
    escape 1 {
        text "name196"
    }
    call 0 9 197
    marker 198 594
    text "line 199: the quick brown fox jumps over the lazy dog"
    escape 0
l2:
    choice {
        text "yes"
    }
    choice l1 {
        text "no"
    }
    push 201
    push 0
    push 1
    assign.script
    escape 1 {
        text "name202"
    }
    call 0 9 203
    marker 204 612
    text "line 205: the quick brown fox jumps over the lazy dog"
    escape 0
    push 207
    push 0
    push 1
    assign.script
    escape 1 {
        text "name208"
    }
    call 0 9 209
    marker 210 630
    text "line 211: the quick brown fox jumps over the lazy dog"
    escape 0
    push 213
    push 0
    push 1
    assign.script
    escape 1 {
        text "name214"
    }
    call 0 9 215
    marker 216 648
    text "line 217: the quick brown fox jumps over the lazy dog"
    escape 0
    push 219
    push 0
    push 1
    assign.script
    escape 1 {
        text "name220"
    }
    call 0 9 221
    marker 222 666
    text "line 223: the quick brown fox jumps over the lazy dog"
    escape 0
    push 225
    push 0
    push 1
    assign.script
    escape 1 {
        text "name226"
    }
    call 0 9 227
    marker 228 684
    text "line 229: the quick brown fox jumps over the lazy dog"
    escape 0
    push 231
    push 0
    push 1
    assign.script
    escape 1 {
        text "name232"
    }
    call 0 9 233
    marker 234 702
    text "line 235: the quick brown fox jumps over the lazy dog"
    escape 0
    push 237
    push 0
    push 1
    assign.script
    escape 1 {
        text "name238"
    }
    call 0 9 239
    marker 240 720
    text "line 241: the quick brown fox jumps over the lazy dog"
    escape 0
    push 243
    push 0
    push 1
    assign.script
    escape 1 {
        text "name244"
    }
    call 0 9 245
    marker 246 738
    text "line 247: the quick brown fox jumps over the lazy dog"
    escape 0
    push 249
    push 0
    push 1
    assign.script
    escape 1 {
        text "name250"
    }
    call 0 9 251
    marker 252 756
    text "line 253: the quick brown fox jumps over the lazy dog"
    escape 0
    push 255
    push 0
    push 1
    assign.script
    escape 1 {
        text "name256"
    }
    call 0 9 257
    marker 258 774
    text "line 259: the quick brown fox jumps over the lazy dog"
    escape 0
    push 261
    push 0
    push 1
    assign.script
    escape 1 {
        text "name262"
    }
    call 0 9 263
    marker 264 792
    text "line 265: the quick brown fox jumps over the lazy dog"
    escape 0
    push 267
    push 0
    push 1
    assign.script
    escape 1 {
        text "name268"
    }
    call 0 9 269
    marker 270 810
    text "line 271: the quick brown fox jumps over the lazy dog"
    escape 0
    push 273
    push 0
    push 1
    assign.script
    escape 1 {
        text "name274"
    }
    call 0 9 275
    marker 276 828
    text "line 277: the quick brown fox jumps over the lazy dog"
    escape 0
    push 279
    push 0
    push 1
    assign.script
    escape 1 {
        text "name280"
    }
    call 0 9 281
    marker 282 846
    text "line 283: the quick brown fox jumps over the lazy dog"
    escape 0
    push 285
    push 0
    push 1
    assign.script
    escape 1 {
        text "name286"
    }
    call 0 9 287
    marker 288 864
    text "line 289: the quick brown fox jumps over the lazy dog"
    escape 0
    push 291
    push 0
    push 1
    assign.script
    escape 1 {
        text "name292"
    }
    call 0 9 293
    marker 294 882
    text "line 295: the quick brown fox jumps over the lazy dog"
    escape 0
    push 297
    push 0
    push 1
    assign.script
    escape 1 {
        text "name298"
    }
    call 0 9 299
    jmp start
    end
