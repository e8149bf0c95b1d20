#pragma once
// Movies for the tests, made at test time by the ffmpeg command line (Debian
// "ffmpeg"). Each is small: 64x48 pictures, one second.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace movie_test {

inline bool HaveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// Runs "ffmpeg -v error -y <args> <out>"; true when it made the file.
inline bool Ffmpeg(const std::string& args, const std::filesystem::path& out) {
  const std::string command = "ffmpeg -nostdin -v error -y " + args + " '" + out.string() + "'";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(out);
}

// Red for 0.5 s, then blue for 0.5 s (64x48, 25 fps), and a 1 kHz tone for 1 s.
inline std::string RedBlueInputs(const char* size = "64x48") {
  return std::string("-f lavfi -i color=red:s=") + size +
         ":r=25:d=0.5 -f lavfi -i color=blue:s=" + size +
         ":r=25:d=0.5 -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=1 " +
         "-filter_complex \"[0:v][1:v]concat=n=2:v=1[v]\" -map \"[v]\" -map 2:a ";
}

// The MPEG-1 system stream (mpeg1video, mp2).
inline bool MakeRedBlueMpg(const std::filesystem::path& out) {
  return Ffmpeg(RedBlueInputs() + "-c:v mpeg1video -b:v 400k -c:a mp2 -f mpeg", out);
}
// The same movie as ".mp4" (h264, aac), ".avi" (mpeg4, mp3), ".wmv" (wmv2, wmav2).
inline bool MakeRedBlueMp4(const std::filesystem::path& out) {
  return Ffmpeg(RedBlueInputs() + "-c:v libx264 -pix_fmt yuv420p -c:a aac -f mp4", out);
}
inline bool MakeRedBlueAvi(const std::filesystem::path& out) {
  return Ffmpeg(RedBlueInputs() + "-c:v mpeg4 -c:a libmp3lame -f avi", out);
}
inline bool MakeRedBlueWmv(const std::filesystem::path& out) {
  return Ffmpeg(RedBlueInputs() + "-c:v wmv2 -c:a wmav2 -f asf", out);
}

}  // namespace movie_test
