#include "engine/swf/Movie.h"

#include "engine/swf/Reader.h"
#include "engine/swf/TagStream.h"
#include "engine/swf/Tags.h"
#include "engine/swf/Timeline.h"

namespace vdn::swf {

namespace {

// File offset of the body: the signature, version and length come before it.
constexpr std::size_t bodyOffset = 8;

class MovieParser {
public:
    explicit MovieParser(MovieDefinition& movie)
        : m_movie(movie)
    {
    }

    void readTags(Reader& stream)
    {
        while (auto tag = readTag(stream)) {
            if (tag->code == static_cast<std::uint16_t>(TagCode::End))
                break; // whatever follows End is not part of the movie
            dispatch(*tag);
        }
        m_movie.frames = m_timeline.finish(m_movie.header.frameCount);
    }

private:
    void dispatch(Tag& tag)
    {
        switch (static_cast<TagCode>(tag.code)) {
        case TagCode::ShowFrame:
            m_timeline.showFrame();
            return;
        case TagCode::FrameLabel:
            m_timeline.addLabel(readFrameLabel(tag.body));
            return;
        case TagCode::SetBackgroundColor:
            if (!m_movie.backgroundColor)
                m_movie.backgroundColor = readRgb(tag.body);
            return;
        default:
            break;
        }
        if (isKnownTag(tag.code) && !isIgnorableTag(tag.code))
            m_timeline.addTag(keepUnparsed(tag.code, tag.body));
    }

    MovieDefinition& m_movie;
    TimelineBuilder m_timeline;
};

} // namespace

std::shared_ptr<const MovieDefinition> parseMovie(std::span<const std::uint8_t> file)
{
    const MovieFile movieFile = openMovieFile(file);
    auto movie = std::make_shared<MovieDefinition>();
    Reader body(movieFile.body, bodyOffset, "header");
    movie->header = readHeader(body, movieFile);
    Reader stream(body.readRest(), body.offset());
    MovieParser(*movie).readTags(stream);
    return movie;
}

} // namespace vdn::swf
