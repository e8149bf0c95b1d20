#pragma once
// Conversions of message text shared by the string module and the message
// windows of the game-mode layer.
//
// The text buffer keeps whatever embedded code appends to a message between
// two carriage returns (0x0D). Mode 0 strips those sections: every carriage
// return toggles "inside a section" and is dropped, and only characters
// outside a section are kept (an unmatched carriage return drops the rest).
// Mode 1 expands the escaped notation: "\n" gives a line break, "\r...\r" a
// section (inside it a backslash and the next character give that character;
// a section the text leaves open is closed anyway), and a backslash before any
// other character drops both. Any other mode gives the empty text.
#include <cstdint>

#include "core/base/string_utf8.h"

void FormatScriptText(CStringUTF8& result, int32_t mode, CStringUTF8 source);
CStringUTF8 FormatScriptText(int32_t mode, const CStringUTF8& source);
