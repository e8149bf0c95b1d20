#pragma once
// A script host whose data archive is a map; an absent file shows a message
// as the document's archive read does.
#include <map>
#include <string>
#include <vector>

#include "tests/script/fake_script_host.h"

namespace gamemode::extra_test {

class ArchiveHost : public script::testing::FakeScriptHost {
 public:
  bool ReadArchiveFile(const CStringUTF8& name, std::vector<uint8_t>& out) override {
    auto found = archive.find(name.str());
    if (found == archive.end()) {
      ShowMessageBox(FormatScriptError(CStringUTF8(name.str() + " が見つかりません。")), 0);
      return false;
    }
    out.assign(found->second.begin(), found->second.end());
    return true;
  }
  std::map<std::string, std::string> archive;
};

}  // namespace gamemode::extra_test
