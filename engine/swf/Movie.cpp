#include "engine/swf/Movie.h"

#include "engine/swf/Reader.h"
#include "engine/swf/TagStream.h"
#include "engine/swf/Tags.h"
#include "engine/swf/Timeline.h"

namespace vdn::swf {

namespace {

// File offset of the body: the signature, version and length come before it.
constexpr std::size_t bodyOffset = 8;

// Reads tags into one timeline. The main timeline also takes definitions
// into the movie; a sprite's timeline takes control tags only.
class TimelineParser {
public:
    TimelineParser(MovieDefinition& movie, bool isMainTimeline)
        : m_movie(movie)
        , m_isMainTimeline(isMainTimeline)
    {
    }

    std::vector<Frame> readTags(Reader& stream, std::size_t declaredFrameCount)
    {
        while (auto tag = readTag(stream)) {
            if (tag->code == static_cast<std::uint16_t>(TagCode::End))
                break; // whatever follows End is not part of the timeline
            dispatch(*tag);
        }
        return m_timeline.finish(declaredFrameCount);
    }

private:
    int swfVersion() const { return m_movie.header.version; }

    void dispatch(Tag& tag)
    {
        if (readControlTag(tag) || !m_isMainTimeline)
            return;
        if (readDefinition(tag) || readMovieAttribute(tag))
            return;
        if (isKnownTag(tag.code) && !isIgnorableTag(tag.code))
            m_timeline.addTag(keepUnparsed(tag.code, tag.body));
    }

    bool readControlTag(Tag& tag)
    {
        Reader& body = tag.body;
        switch (static_cast<TagCode>(tag.code)) {
        case TagCode::ShowFrame:
            m_timeline.showFrame();
            return true;
        case TagCode::FrameLabel:
            m_timeline.addLabel(readFrameLabel(body));
            return true;
        case TagCode::PlaceObject:
            m_timeline.addTag(readPlaceObject(body, 1, swfVersion()));
            return true;
        case TagCode::PlaceObject2:
            m_timeline.addTag(readPlaceObject(body, 2, swfVersion()));
            return true;
        case TagCode::PlaceObject3:
            m_timeline.addTag(readPlaceObject(body, 3, swfVersion()));
            return true;
        case TagCode::RemoveObject:
            m_timeline.addTag(readRemoveObject(body, 1));
            return true;
        case TagCode::RemoveObject2:
            m_timeline.addTag(readRemoveObject(body, 2));
            return true;
        case TagCode::DoAction:
            m_timeline.addTag(readDoAction(body));
            return true;
        case TagCode::StartSound:
        case TagCode::StartSound2:
        case TagCode::SoundStreamHead:
        case TagCode::SoundStreamHead2:
        case TagCode::SoundStreamBlock:
        case TagCode::VideoFrame:
            m_timeline.addTag(keepUnparsed(tag.code, body));
            return true;
        default:
            return false;
        }
    }

    void define(std::uint16_t id, Character&& character) { m_movie.characters.try_emplace(id, std::move(character)); }

    template<typename Definition>
    void define(Definition&& definition)
    {
        const std::uint16_t id = definition.id;
        define(id, Character{std::forward<Definition>(definition)});
    }

    bool readDefinition(Tag& tag)
    {
        Reader& body = tag.body;
        switch (static_cast<TagCode>(tag.code)) {
        case TagCode::DefineShape:
            define(readDefineShape(body, 1));
            return true;
        case TagCode::DefineShape2:
            define(readDefineShape(body, 2));
            return true;
        case TagCode::DefineShape3:
            define(readDefineShape(body, 3));
            return true;
        case TagCode::DefineShape4:
            define(readDefineShape(body, 4));
            return true;
        case TagCode::DefineMorphShape:
            define(readDefineMorphShape(body, 1));
            return true;
        case TagCode::DefineMorphShape2:
            define(readDefineMorphShape(body, 2));
            return true;
        case TagCode::JPEGTables:
            // Only the first counts; the bytes are copied because DefineBits
            // merges them into every image that uses them.
            if (m_jpegTables.empty()) {
                const auto bytes = body.readRest();
                m_jpegTables.assign(bytes.begin(), bytes.end());
            }
            return true;
        case TagCode::DefineBits:
            define(readDefineBitsJpeg(body, JpegTag::DefineBits, m_jpegTables));
            return true;
        case TagCode::DefineBitsJPEG2:
            define(readDefineBitsJpeg(body, JpegTag::DefineBitsJPEG2, {}));
            return true;
        case TagCode::DefineBitsJPEG3:
            define(readDefineBitsJpeg(body, JpegTag::DefineBitsJPEG3, {}));
            return true;
        case TagCode::DefineBitsJPEG4:
            define(readDefineBitsJpeg(body, JpegTag::DefineBitsJPEG4, {}));
            return true;
        case TagCode::DefineBitsLossless:
            define(readDefineBitsLossless(body, 1));
            return true;
        case TagCode::DefineBitsLossless2:
            define(readDefineBitsLossless(body, 2));
            return true;
        case TagCode::DefineSprite:
            define(readDefineSprite(body));
            return true;
        case TagCode::DoInitAction:
            m_timeline.addTag(readDoInitAction(body));
            return true;
        default:
            return false;
        }
    }

    bool readMovieAttribute(Tag& tag)
    {
        Reader& body = tag.body;
        switch (static_cast<TagCode>(tag.code)) {
        case TagCode::SetBackgroundColor:
            if (!m_movie.backgroundColor)
                m_movie.backgroundColor = readRgb(body);
            return true;
        case TagCode::FileAttributes:
            m_movie.fileAttributes = readFileAttributes(body);
            return true;
        case TagCode::ScriptLimits:
            m_movie.scriptLimits = readScriptLimits(body);
            return true;
        case TagCode::ExportAssets: {
            auto assets = readExportAssets(body);
            m_movie.exports.insert(m_movie.exports.end(), assets.begin(), assets.end());
            return true;
        }
        case TagCode::DefineScalingGrid: {
            const std::uint16_t id = body.readU16();
            m_movie.scalingGrids.try_emplace(id, readRect(body));
            return true;
        }
        case TagCode::DefineSceneAndFrameLabelData:
            m_movie.scenes = readSceneAndFrameLabelData(body);
            return true;
        default:
            return false;
        }
    }

    Sprite readDefineSprite(Reader& body)
    {
        Sprite sprite;
        sprite.id = body.readU16();
        sprite.frameCount = body.readU16();
        // A cut tag header inside the sprite is reported as the sprite's.
        Reader stream = body.subReader(body.remaining(), body.context());
        sprite.frames = TimelineParser(m_movie, false).readTags(stream, sprite.frameCount);
        return sprite;
    }

    MovieDefinition& m_movie;
    bool m_isMainTimeline;
    TimelineBuilder m_timeline;
    std::vector<std::uint8_t> m_jpegTables;
};

} // namespace

std::shared_ptr<const MovieDefinition> parseMovie(std::span<const std::uint8_t> file)
{
    const MovieFile movieFile = openMovieFile(file);
    auto movie = std::make_shared<MovieDefinition>();
    Reader body(movieFile.body, bodyOffset, "header");
    movie->header = readHeader(body, movieFile);
    Reader stream = body.subReader(body.remaining(), {});
    movie->frames = TimelineParser(*movie, true).readTags(stream, movie->header.frameCount);
    return movie;
}

} // namespace vdn::swf
