/*
 * Plugs the movie script module and the movie stream factory into the engine, and unplugs the
 * factory again.
 */
#include "audio/movie/register_movie.h"

#include "audio/movie/func_movie.h"
#include "audio/movie/media_stream.h"
#include "core/app/media_stream_slot.h"

namespace audio {

// Declared here because media_stream.h does not offer it.
void SetCodecDialogBox(platform::MessageBox* box);

void RegisterMovieModules(script::ModuleTable& table) {
  table.Set(25, &script::RunModule<CFuncMovie>);
}

void ConnectMovies(platform::MessageBox* dialogs) {
  SetCodecDialogBox(dialogs);
  ConnectMediaStream();
}

void DisconnectMovies() {
  // Streams already made live on.
  SetMediaStreamFactory({});
  SetCodecDialogBox(nullptr);
}

}  // namespace audio
