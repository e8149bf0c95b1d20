#pragma once
// The movie player as the shell sees it: the document makes it at its first
// start through the factory the engine connects (audio/movie's CMediaStream,
// which opens the media archive and runs the decoder check there; a failure
// throws CExecException and stops the start), keeps it and deletes it before
// the sound device closes. Without a factory the document has none.
#include <functional>
#include <memory>
#include <utility>

class IMediaStream {
 public:
  virtual ~IMediaStream() = default;
};

using MediaStreamFactory = std::function<std::unique_ptr<IMediaStream>()>;

inline MediaStreamFactory& MediaStreamFactorySlot() {
  static MediaStreamFactory factory;
  return factory;
}
inline void SetMediaStreamFactory(MediaStreamFactory factory) {
  MediaStreamFactorySlot() = std::move(factory);
}
inline std::unique_ptr<IMediaStream> MakeMediaStream() {
  const MediaStreamFactory& factory = MediaStreamFactorySlot();
  return factory ? factory() : nullptr;
}
