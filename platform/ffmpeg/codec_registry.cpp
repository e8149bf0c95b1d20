/*
 * Answers whether FFmpeg has a demuxer or decoder of a given name, through a replaceable registry:
 * a null g_registry means the built-in kFfmpeg, so lookups work before anything has been set.
 */
#include "platform/ffmpeg/codec_registry.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace platform::ffmpeg {
namespace {

class FfmpegRegistry final : public CodecRegistry {
 public:
  bool HasDemuxer(const char* name) const override { return av_find_input_format(name) != nullptr; }
  bool HasDecoder(const char* name) const override {
    return avcodec_find_decoder_by_name(name) != nullptr;
  }
};

const FfmpegRegistry kFfmpeg;
const CodecRegistry* g_registry = nullptr;

}  // namespace

const CodecRegistry& GetCodecRegistry() { return g_registry ? *g_registry : kFfmpeg; }
void SetCodecRegistry(const CodecRegistry* registry) { g_registry = registry; }

}  // namespace platform::ffmpeg
