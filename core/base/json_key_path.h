#pragma once
// Colon key paths over the JSON node tree (profile_json.h) and the small node
// operations that every JSON reader of the engine shares.
//
// A key path such as "player:items:2:name" is cut at every colon: each colon
// ends a key, also an empty one, and a final empty key after a trailing colon
// is dropped ("a::b" gives a, "", b; "a:b:" gives a, b; "" gives no key). No
// key names the document's root object.
//
// None of these operations shows a message or throws: a miss answers null,
// false or nothing. They never take ownership: every node stays owned by its
// parent and finally by the document.
//
// Threading: none (the tree is used by one thread at a time).
#include <vector>

#include "core/base/profile_json.h"
#include "core/base/profile_json_document.h"
#include "core/base/string_utf8.h"

// The keys of a colon key path, first key first.
std::vector<CStringUTF8> JsonSplitKeyPath(const CStringUTF8& path);

// The node the keys name, or null. The walk passes through objects only, so a
// path that would enter an array element (or step below a value) answers null.
// No key answers the root; a null document, or one without a root, answers null.
IProfileJson* JsonFindPath(const std::vector<CStringUTF8>& keys, CProfileJsonDocument* document);

// True when the document's root object has a member of that name (false for a
// null document or one without a root).
bool JsonHasMember(CProfileJsonDocument* document, CStringUTF8 name);

// A copy of the node's child pointers: an object's members in file order (then
// the order of addition), an array's elements by index. A value node, or null,
// has no children and answers an empty list. The copy does not follow later
// changes of the node.
std::vector<IProfileJson*> JsonGetChildren(const IProfileJson* node);

// Removes every member of that name from the object and deletes each with all
// its descendants. A file may repeat a name; removing all of them keeps the
// saved text free of a member that lookups could no longer reach. Nothing
// happens for a missing name or a node that is not an object.
void JsonRemoveMember(IProfileJson* object, CStringUTF8 name);
