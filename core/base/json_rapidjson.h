#pragma once
// The RapidJSON headers, for the JSON sources of this folder only.
//
// RapidJSON 1.1.0 grows its internal stacks (the parse stack, the writer's
// level stack, the string buffer) from a null pointer: the first growth check
// computes "null + size" before any memory exists. Nothing is ever read or
// written through that pointer, but clang's pointer-overflow check reports the
// arithmetic itself, so that one check is switched off for the library's
// functions; every other sanitizer check still covers them.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif

#include <rapidjson/document.h>
#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#if defined(__clang__)
#pragma clang attribute pop
#endif
