#include "engine/video/FfmpegVideoDecoding.h"

#include "engine/swf/Video.h"
#include "engine/video/PictureConversion.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <string>

namespace vdn::video {

namespace {

AVCodecID ffmpegCodec(std::uint8_t codecId)
{
    switch (static_cast<swf::VideoCodec>(codecId)) {
    case swf::VideoCodec::SorensonH263:
        return AV_CODEC_ID_FLV1;
    case swf::VideoCodec::ScreenVideo:
        return AV_CODEC_ID_FLASHSV;
    case swf::VideoCodec::ScreenVideo2:
        return AV_CODEC_ID_FLASHSV2;
    case swf::VideoCodec::Vp6:
        return AV_CODEC_ID_VP6F;
    case swf::VideoCodec::Vp6Alpha:
        return AV_CODEC_ID_VP6A;
    }
    return AV_CODEC_ID_NONE;
}

class FfmpegVideoDecoder : public core::VideoDecoder {
public:
    FfmpegVideoDecoder(AVCodecContext* context, std::function<void(std::string_view)> report)
        : m_context(context), m_frame(av_frame_alloc()), m_packet(av_packet_alloc()), m_report(std::move(report))
    {
    }
    ~FfmpegVideoDecoder() override
    {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_context);
    }

    core::VideoPicturePtr decode(std::span<const std::uint8_t> data) override
    {
        if (!m_frame || !m_packet || data.empty())
            return nullptr;
        // libavcodec may read past the end of a packet (by up to its padding),
        // so the data is copied into a padded buffer of its own.
        if (av_new_packet(m_packet, static_cast<int>(data.size())) < 0)
            return nullptr;
        std::copy(data.begin(), data.end(), m_packet->data);
        const int sent = avcodec_send_packet(m_context, m_packet);
        av_packet_unref(m_packet);
        if (sent < 0) {
            reportOnce(sent);
            return nullptr;
        }
        core::VideoPicturePtr picture;
        // One frame in gives at most one picture out: the decoders run on one
        // thread, with no reordering.
        while (avcodec_receive_frame(m_context, m_frame) == 0) {
            picture = m_conversion.convert(*m_frame);
            av_frame_unref(m_frame);
        }
        return picture;
    }

private:
    void reportOnce(int error)
    {
        if (m_reported || !m_report)
            return;
        m_reported = true;
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(error, text, sizeof text);
        m_report(std::string("video frame not decoded (") + avcodec_get_name(m_context->codec_id) + "): " + text);
    }

    AVCodecContext* m_context;
    AVFrame* m_frame;
    AVPacket* m_packet;
    PictureConversion m_conversion;
    std::function<void(std::string_view)> m_report;
    bool m_reported = false;
};

} // namespace

FfmpegVideoDecoding::FfmpegVideoDecoding(std::function<void(std::string_view)> report) : m_report(std::move(report))
{
    av_log_set_level(AV_LOG_QUIET);
}

std::unique_ptr<core::VideoDecoder> FfmpegVideoDecoding::makeDecoder(const core::VideoDecoderSettings& settings)
{
    const AVCodec* codec = avcodec_find_decoder(ffmpegCodec(settings.codecId));
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return nullptr;
    context->thread_count = 1;
    // Sorenson H.263's pictures come out of Flash Player as a floating-point
    // AAN inverse DCT makes them: libavcodec's default integer transform
    // rounds about one pixel in a hundred a level or two away. The codecs
    // with transforms of their own (VP6) do not look at this.
    context->idct_algo = FF_IDCT_FAAN;
    context->max_pixels = maximumVideoPixels;
    // Deblocking 1 turns the codec's loop filter off; other values leave it as
    // the stream codes it (libavcodec cannot add a filter a stream lacks).
    if (settings.deblocking == 1)
        context->skip_loop_filter = AVDISCARD_ALL;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return std::make_unique<FfmpegVideoDecoder>(context, m_report);
}

} // namespace vdn::video
