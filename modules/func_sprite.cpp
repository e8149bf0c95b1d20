/*
 * Runs the numbered-sprite functions of script module 32 against the document's sprite registry
 * and the sprites' pictures. Execute sends the functions with their own argument layout to
 * separate methods and handles 4-10 and 13 itself through one shared path: pop the sprite, pop its
 * integers, check, act. Functions 0 to 2 address a sprite by number, the later ones by a sprite
 * value that SpriteOf turns into a pointer or null. Arguments are popped before the object is
 * checked, so a refused call leaves the stack balanced. Changes to a sprite end in SetRedrawFlag.
 */
#include "modules/func_sprite.h"

#include <algorithm>
#include <memory>

#include "core/base/exceptions.h"
#include "modules/module_args.h"
#include "modules/sprite_registry.h"
#include "render/image_archive.h"
#include "render/sprite_layer.h"

namespace {

using render::ILayer;
using render::ISpriteLayer;

// Kinds 0-2 have pictures of their own kind; containers and balloons do not.
bool HasOwnPicture(const ISpriteLayer& sprite) {
  // Gates the functions that replace a picture, because the new layer is created with the sprite's
  // own kind.
  const int kind = sprite.GetLayerKind();
  return kind >= 0 && kind <= 2;
}

// A new picture for `sprite`: its kind, `width` x `height`, `dynamic`, attached
// at its position and priority. Null (nothing changed) when no layer of that
// size can be made.
ILayer* AttachNewPicture(ISpriteLayer& sprite, int32_t width, int32_t height, bool dynamic) {
  // Negative sides become 0, so a request for -5 x 20 asks for a 0 x 20 layer.
  std::unique_ptr<ILayer> layer = render::CreateLayer(sprite.GetLayerKind(), std::max(width, 0),
                                                      std::max(height, 0), dynamic ? 1 : 0);
  if (!layer) return nullptr;
  // The raw pointer is taken before the move and stays usable because the sprite then owns the
  // layer.
  ILayer* picture = layer.get();
  // AttachLayer takes a position and priority, so the sprite's present ones are passed back to
  // keep it where it is.
  const render::SpritePoint at = sprite.GetPosition();
  sprite.AttachLayer(std::move(layer), at.x, at.y, sprite.GetPriority());
  return picture;
}

// How many integers functions 4-10 and 13 take after the sprite.
int IntArguments(int32_t function) {
  switch (function) {
    case 4:
    case 5:
    case 7:
      return 1;
    case 6:
    case 8:
      return 2;
    // Functions 9, 10 and 13 take the sprite alone.
    default:
      return 0;
  }
}

}  // namespace

void CFuncSprite::Execute(CScript& /*script*/) {
  const int32_t function = PopInt();
  switch (function) {
    case 0:
      Register();
      return;
    case 1:
      LoadImage();
      return;
    case 2:
      GetSprite();
      return;
    case 3:
      Properties(m_vm, m_document, modules::kNeedSprite);
      return;
    case 11:
      CopyImage();
      return;
    case 12:
      CreateFilled();
      return;
    default:
      break;
  }
  // Functions 0-3, 11 and 12 have already returned, so this leaves 4-10 and 13 for the shared
  // path; other numbers must not touch the stack further.
  if (function < 4 || function > 13) return;

  // 4-10 and 13: the sprite, then the function's own arguments.
  const CScriptValue object = PopValue();
  // Two slots match the largest count IntArguments returns; raise both together.
  int32_t args[2] = {0, 0};
  for (int i = 0; i < IntArguments(function); ++i) args[i] = PopInt();
  ISpriteLayer* sprite = modules::SpriteOf(object);
  if (sprite == nullptr) {
    modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedSprite));
    if (function == 9 || function == 10) PushResult(0);
    return;
  }
  switch (function) {
    case 4:
      if (args[0] != 0) {
        sprite->Show();
      } else {
        sprite->Hide();
      }
      break;
    case 5:
      sprite->SetPriority(args[0]);
      break;
    case 6:
      sprite->SetPosition(args[0], args[1]);
      break;
    case 7:
      sprite->SetAlpha(modules::OpacityFromPercent(args[0]));
      break;
    case 8:
      sprite->SetCenter(static_cast<float>(args[0]), static_cast<float>(args[1]));
      break;
    case 9:
      PushResult(sprite->IsVisible() ? 1 : 0);
      // A plain query returns here and skips the redraw request below.
      return;
    case 10:
      PushResult(sprite->UpdateAnimes() ? 1 : 0);
      // Unlike 9, this goes on to the redraw, since updating the steps can change how the sprite
      // looks.
      break;
    case 13:
      sprite->ClearAnimes();
      break;
    default:
      return;
  }
  m_document.SetRedrawFlag();
}

render::ISpriteLayer& CFuncSprite::Registered(int32_t number) {
  IdObjectMap* registry = modules::FindSpriteRegistry(m_document);
  ISpriteLayer* sprite = registry ? modules::FindRegistered(*registry, number) : nullptr;
  // The dereference below relies on ThrowScriptError never returning.
  if (sprite == nullptr) modules::ThrowScriptError(m_document, FormatString(kUnknown, number));
  return *sprite;
}

void CFuncSprite::Register() {
  const int32_t mode = PopInt();
  const int32_t number = PopInt();
  IdObjectMap* registry = modules::FindSpriteRegistry(m_document);
  switch (mode) {
    case 0: {
      // Popped before the registry and the number are checked, so both early returns leave the
      // stack balanced.
      const auto [priority, kind, dynamic] = modules::PopInts<3>(m_vm);
      if (registry == nullptr) return;
      if (registry->IdObjectMapContains(number)) {
        modules::ShowScriptError(m_document, FormatString(kTaken, number));
        return;
      }
      std::unique_ptr<ISpriteLayer> sprite = render::CreateSprite(kind, modules::IsFlag(dynamic));
      if (!sprite) modules::ThrowScriptError(m_document, CStringUTF8(kCreateFailed));
      sprite->SetPriority(priority);
      // The registry takes ownership here; until then a throw deletes the new sprite.
      modules::FileRegistered(*registry, number, std::move(sprite));
      m_document.SetRedrawFlag();
      return;
    }
    default:
      modules::ReleaseOrQuery(m_document, m_vm, registry, mode, number);
      return;
  }
}

void CFuncSprite::LoadImage() {
  const CStringUTF8 name = PopText();
  const int32_t number = PopInt();
  // An unknown number throws here, before the archive is asked for anything.
  ISpriteLayer& sprite = Registered(number);
  render::CImageArchive* images = render::GetImageArchive();
  if (images == nullptr) return;
  // A missing or damaged picture was shown by the archive; the sprite keeps its picture.
  images->LoadSprite(name, sprite.GetLayerKind(), sprite.GetOwner() ? 1 : 0, sprite.GetPriority(),
                     sprite);
  m_document.SetRedrawFlag();
}

void CFuncSprite::GetSprite() {
  const int32_t number = PopInt();
  PushResult(modules::MakeSpriteValue(&Registered(number)));
}

void CFuncSprite::Properties(CScriptVM& vm, script::ScriptHost& host, const char* wrong_kind,
                             int kind, bool centre) {
  const CScriptValue object = vm.Pop();
  // Kept as script values rather than integers, because `set` lies beneath them on the stack: only
  // after popping it is it known whether they are inputs or references to write to.
  const std::array<CScriptValue, 12> property = modules::PopValues<12>(vm);
  const int32_t set = vm.PopInt();
  ISpriteLayer* sprite = modules::SpriteOf(object);
  // A live sprite of another kind is treated like no sprite, so both cases show the caller's
  // message.
  if (sprite != nullptr && kind != -1 && sprite->GetLayerKind() != kind) sprite = nullptr;
  if (sprite == nullptr) {
    modules::ShowScriptError(host, CStringUTF8(wrong_kind));
    return;
  }
  if (set == 0) {
    const render::SpritePoint at = sprite->GetPosition();
    const render::SpritePointF scale = sprite->GetScale();
    const render::SpritePointF at_centre =
        centre ? sprite->GetCenter() : render::SpritePointF{0.0f, 0.0f};
    const int32_t read[12] = {
        sprite->GetPriority(),
        modules::PercentFromOpacity(sprite->GetAlpha()),
        sprite->IsVisible() ? 1 : 0,
        at.x,
        at.y,
        sprite->GetWidth(),
        sprite->GetHeight(),
        modules::PercentFromScale(scale.x),
        modules::PercentFromScale(scale.y),
        modules::TruncateToInt(sprite->GetAngle()),
        modules::TruncateToInt(at_centre.x),
        modules::TruncateToInt(at_centre.y),
    };
    for (size_t i = 0; i < property.size(); ++i) modules::WriteIntOut(property[i], read[i]);
    return;
  }
  // Every value is read before the first setter runs. The indexes follow the argument order: 0
  // priority, 1 opacity, 2 visible, 3-4 position, 5-6 width and height, 7-8 scale, 9 angle, 10-11
  // centre; 5 and 6 are read but not applied.
  int32_t v[12];
  for (size_t i = 0; i < property.size(); ++i) v[i] = property[i].GetIntDeref();
  sprite->SetPriority(v[0]);
  sprite->SetAlpha(modules::OpacityFromPercent(v[1]));
  sprite->SetVisible(v[2] != 0 ? 1 : 0);
  sprite->SetPosition(v[3], v[4]);
  sprite->SetScale(modules::ScaleFromPercent(v[7]), modules::ScaleFromPercent(v[8]));
  sprite->SetAngle(static_cast<float>(v[9]));
  if (centre) sprite->SetCenter(static_cast<float>(v[10]), static_cast<float>(v[11]));
  host.SetRedrawFlag();
}

void CFuncSprite::CopyImage() {
  const CScriptValue destination_value = PopValue();
  const CScriptValue source_value = PopValue();
  ISpriteLayer* destination = modules::SpriteOf(destination_value);
  ISpriteLayer* source = modules::SpriteOf(source_value);
  // Only the destination must have a picture of its own kind; the source may be any live sprite,
  // containers and balloons included.
  if (destination == nullptr || source == nullptr || !HasOwnPicture(*destination)) {
    modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedSprite));
    return;
  }
  ILayer* from = source->GetPixelLayer();
  // A source without a pixel layer counts as 0 x 0, so the destination gets an empty picture
  // instead of an error.
  const int32_t width = from != nullptr ? from->GetWidth() : 0;
  const int32_t height = from != nullptr ? from->GetHeight() : 0;
  // Filled before it is attached: the source may be the destination itself,
  // whose old picture the attach deletes.
  std::unique_ptr<ILayer> layer =
      render::CreateLayer(destination->GetLayerKind(), width, height, source->GetOwner() ? 1 : 0);
  // Nothing has been attached yet, so the destination keeps its old picture.
  if (!layer) return;
  if (from != nullptr) layer->Copy(0, 0, width, height, from, 0, 0, 1);
  const render::SpritePoint at = destination->GetPosition();
  destination->AttachLayer(std::move(layer), at.x, at.y, destination->GetPriority());
  m_document.SetRedrawFlag();
}

void CFuncSprite::CreateFilled() {
  const CScriptValue object = PopValue();
  const auto [x, y, width, height, colour] = modules::PopInts<5>(m_vm);
  ISpriteLayer* sprite = modules::SpriteOf(object);
  if (sprite == nullptr || !HasOwnPicture(*sprite)) {
    modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedSprite));
    return;
  }
  // Checked before any layer is created, so an oversized request throws with the sprite's old
  // picture still in place.
  if (!modules::IsPictureSizeAllowed(width, height)) {
    modules::ThrowScriptError(m_document, CStringUTF8(kCreateFailed));
  }
  ILayer* picture = AttachNewPicture(*sprite, width, height, sprite->GetOwner());
  // std::clamp needs its lower bound not above its upper one, which positive sides guarantee.
  if (picture != nullptr && width > 0 && height > 0) {
    // The rectangle is the whole new picture at (x, y): what reaches outside it is cut.
    const int32_t left = std::clamp(x, 0, width);
    const int32_t top = std::clamp(y, 0, height);
    // The sum is taken in 64 bits because x + width can exceed int32_t. With width 100, x = 30
    // gives left 30 and right 100, so 70 columns are filled; x = -10 gives 0 and 90, so 90 are.
    const int32_t right = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + width, 0, width));
    const int32_t bottom =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + height, 0, height));
    // A rectangle wholly outside fails here: with width 100, x = 150 clamps both edges to 100, and
    // x = -200 clamps both to 0.
    if (right > left && bottom > top) {
      picture->FillColor(left, top, right - left, bottom - top, static_cast<uint32_t>(colour), 1);
    }
  }
  m_document.SetRedrawFlag();
}
