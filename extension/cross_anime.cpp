/*
 * Makes sprite-animation syncs for scripts and lets a manager that got one as a bare pointer find
 * its shared owner. Execute notes each new sync in a static list of weak shares, and
 * FindAnimeShare locks the one whose address matches, so the list itself keeps no sync alive.
 */
#include "extension/cross_anime.h"

#include <algorithm>
#include <vector>

#include "modules/anime_values.h"

namespace extension {

namespace {

// Every cross-animation sync still alive somewhere, by a weak share.
std::vector<std::weak_ptr<modules::CSpriteAnimeSync>>& Shares() {
  static std::vector<std::weak_ptr<modules::CSpriteAnimeSync>> shares;
  return shares;
}

void Remember(const std::shared_ptr<modules::CSpriteAnimeSync>& sync) {
  auto& shares = Shares();
  // Dead shares are swept only here, when a new sync is made; FindAnimeShare merely passes over
  // them.
  std::erase_if(shares, [](const auto& weak) { return weak.expired(); });
  shares.push_back(sync);
}

}  // namespace

std::shared_ptr<render::ISpriteAnime> FindAnimeShare(const render::ISpriteAnime* anime) {
  if (anime == nullptr) return nullptr;
  for (const auto& weak : Shares()) {
    std::shared_ptr<modules::CSpriteAnimeSync> sync = weak.lock();
    if (sync && static_cast<const render::ISpriteAnime*>(sync.get()) == anime) return sync;
  }
  return nullptr;
}

CCrossAnime::~CCrossAnime() = default;

void CCrossAnime::Execute(CScriptVM& vm, CScript& /*script*/) {
  const int32_t command = vm.PopInt();
  switch (command) {
    case 0:
      m_animation = std::make_shared<modules::CSpriteAnimeSync>();
      Remember(m_animation);
      return;
    case 1: {
      CScriptValue value;
      modules::SetAnimeValue(value, m_animation.get());
      vm.Push(value);
      return;
    }
    case 2:
      if (m_animation) m_animation->Run();
      return;
    default:
      return;
  }
}

}  // namespace extension
