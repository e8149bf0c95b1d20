/*
 * Measures a bare decode: it opens the file, decodes its best video stream to the end and scales
 * each frame to BGRA in one buffer that the next frame overwrites, so no picture is kept. The loop
 * takes finished frames first and reads another packet only when the decoder asks for input.
 */
#include "platform/ffmpeg/plain_decode.h"

#include <vector>

#include "platform/ffmpeg/ffmpeg_demux.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace platform::ffmpeg {

int64_t DecodePlain(const std::string& path, int width, int height, int threads) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
  // Stays -1 until a decoder is open, so a file that opens but yields no frame answers 0.
  int64_t frames = -1;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    std::string error;
    CodecContextPtr decoder =
        index >= 0 ? OpenDecoder(format->streams[index], threads, &error) : CodecContextPtr();
    if (decoder) {
      frames = 0;
      std::vector<uint8_t> bgra(size_t(width) * height * 4);
      uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
      int strides[4] = {width * 4, 0, 0, 0};
      SwsContext* scaler = nullptr;
      PacketPtr packet(av_packet_alloc());
      FramePtr frame(av_frame_alloc());
      bool input_done = false;
      while (true) {
        const int r = avcodec_receive_frame(decoder.get(), frame.get());
        if (r == 0) {
          const bool same = frame->width == width && frame->height == height;
          scaler = sws_getCachedContext(
              scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
              height, AV_PIX_FMT_BGRA, same ? SWS_BILINEAR : SWS_AREA, nullptr, nullptr, nullptr);
          sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
          av_frame_unref(frame.get());
          ++frames;
          continue;
        }
        // EAGAIN asks for more input; another error, or a nonzero answer once the input has ended,
        // stops the loop.
        if (r != AVERROR(EAGAIN) || input_done) break;
        if (av_read_frame(format, packet.get()) < 0) {
          input_done = true;
          // A null packet starts draining, so frames the decoder still holds come out before the
          // end.
          avcodec_send_packet(decoder.get(), nullptr);
          continue;
        }
        if (packet->stream_index == index) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
      }
      sws_freeContext(scaler);
    }
  }
  avformat_close_input(&format);
  return frames;
}

}  // namespace platform::ffmpeg
