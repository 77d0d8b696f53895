#include "engine/core/VideoObject.h"

#include "engine/core/MovieContext.h"

#include <iterator>

namespace vdn::core {

VideoObject::VideoObject(MovieContext& context, const swf::VideoStream& stream, std::int32_t depth,
                         Placement placement, MovieClip* parent)
    : DisplayObject(Kind::Video, depth, std::move(placement), parent), m_context(context), m_stream(&stream)
{
}

VideoObject::~VideoObject() = default;

std::int32_t VideoObject::pictureWidth() const
{
    const VideoPicturePtr shown = picture();
    return shown ? shown->width : 0;
}

std::int32_t VideoObject::pictureHeight() const
{
    const VideoPicturePtr shown = picture();
    return shown ? shown->height : 0;
}

VideoPicturePtr VideoObject::picture() const
{
    VideoPicturePtr shown = m_feed ? m_feed->picture : embeddedPicture();
    return shown == m_cleared ? nullptr : shown;
}

void VideoObject::attach(std::shared_ptr<VideoFeed> feed)
{
    m_feed = std::move(feed);
    if (m_feed && m_deblocking != 0)
        m_feed->deblocking = m_deblocking;
    m_cleared = nullptr;
    markContentChanged();
    m_context.markChanged();
}

void VideoObject::clear()
{
    m_cleared = m_feed ? m_feed->picture : embeddedPicture();
    markContentChanged();
    m_context.markChanged();
}

void VideoObject::setDeblocking(int deblocking)
{
    if (deblocking == m_deblocking)
        return;
    m_deblocking = deblocking;
    if (m_feed)
        m_feed->deblocking = deblocking;
    // The frames shown so far were filtered as asked before.
    m_decoder.reset();
    m_decodedFrame.reset();
}

VideoPicturePtr VideoObject::embeddedPicture() const
{
    const std::uint16_t target = placement().ratio;
    if (m_decodedFrame == target)
        return m_picture;
    VideoDecoding* decoding = m_context.videoDecoding();
    const auto& frames = m_stream->frames;
    const auto end = frames.upper_bound(target);
    if (!decoding || end == frames.begin())
        return nullptr;
    // The last key frame at or before the target; the first frame when
    // none says it is one.
    auto from = std::prev(end);
    while (from != frames.begin() && !swf::isVideoKeyFrame(m_stream->codecId, from->second))
        --from;
    const bool goesOn = m_decoder && m_decodedFrame && *m_decodedFrame >= from->first && *m_decodedFrame < target;
    if (goesOn) {
        from = frames.upper_bound(*m_decodedFrame);
    } else {
        m_decoder = decoding->makeDecoder({m_stream->codecId, m_deblocking ? m_deblocking : m_stream->deblocking});
        m_picture = nullptr;
        if (!m_decoder)
            m_context.reportOnce("video of codec " + std::to_string(m_stream->codecId) + " is not decoded");
    }
    if (m_decoder) {
        for (auto frame = from; frame != end; ++frame)
            if (VideoPicturePtr decoded = m_decoder->decode(frame->second))
                m_picture = std::move(decoded);
    }
    m_decodedFrame = target;
    return m_picture;
}

} // namespace vdn::core
