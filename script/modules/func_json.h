#pragma once
// Script module 15: named JSON documents kept in the document's JSON registry
// (shared with the audio manager of the extension modules), and their nodes by
// colon key path (core/base/json_key_path.h).
//   sub 0 (mode, path or name): 0 new empty document under the base name
//          unless one is there; 1 load from the data archive; 2 load from disk
//          (expanded path); 3 save (expanded path, the document named by its
//          base name); 4 -> 1 when something exists at the expanded path;
//          5 -> 1 when a document is registered under the name as given
//   sub 1 (name): a new empty document, replacing one of that name
//   sub 2 (document, path, kind): create the node unless it exists
//   sub 3 (document, path): remove the node
//   sub 4 (document, array path, kind): append an element
//   sub 5 (document, array path, index, kind): insert an element before index
//   sub 6 (document, path) -> the node's value
//   sub 7 (document, path, value): write the node's value (its kind stays)
//   sub 8 (document, path) -> the number of elements or members
//   sub 9 (document, path) -> 1 when the path names a node through objects
// Kinds: 1 array, 32 integer, 64 object, 128 string. Numbers with a fraction
// are exchanged as integers in hundredths, truncated toward zero.
//
// Every error is shown with the script trace and the script goes on; every
// sub-function pops all its arguments and pushes its result (0) also when it
// stops early. A save that cannot be written completely is reported ("%s の作成
// に失敗しました。") and leaves the old file whole; an insert index outside 0 to
// the element count is refused with a message.
#include <vector>

#include "core/base/json_key_path.h"
#include "script/func.h"

class CFuncJson : public CFunc {
 public:
  explicit CFuncJson(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

  // The reporting walk: the node the keys name (arrays entered by decimal
  // index), or null after showing which key is missing. No key: the root.
  IProfileJson* GetPath(const std::vector<CStringUTF8>& keys, CProfileJsonDocument* document);

 private:
  void FileOperation(int32_t mode, const CStringUTF8& path);
  void Load(const CStringUTF8& path, bool from_disk);
  void Save(const CStringUTF8& path);
  void NodeOperation(int32_t sub);
  void Show(const CStringUTF8& message);
};
