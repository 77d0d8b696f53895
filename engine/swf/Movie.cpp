#include "engine/swf/Movie.h"

#include "engine/swf/LegacyText.h"
#include "engine/swf/Reader.h"
#include "engine/swf/TagStream.h"
#include "engine/swf/Tags.h"
#include "engine/swf/Timeline.h"

#include <atomic>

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

    // The frames, and how the tags ended in `end`.
    std::vector<Frame> readTags(Reader& stream, TimelineEnd& end)
    {
        end = TimelineEnd::Cut;
        for (bool firstTag = true;; firstTag = false) {
            std::optional<Tag> tag;
            try {
                tag = readTag(stream);
            } catch (const FormatError& error) {
                // A cut download or a tag length past the end: the timeline
                // ends here. A stream cut before its first tag is no movie.
                if (firstTag && m_isMainTimeline)
                    throw;
                passOver(error);
                break;
            }
            if (!tag)
                break;
            if (tag->code == static_cast<std::uint16_t>(TagCode::End)) {
                if (!m_timeline.framePending())
                    end = TimelineEnd::Finished;
                break; // whatever follows End is not part of the timeline
            }
            try {
                dispatch(*tag);
            } catch (const MemoryLimitError&) {
                throw;
            } catch (const FormatError& error) {
                passOver(error);
            }
        }
        if (m_isMainTimeline)
            m_movie.framesShown = m_timeline.frameCount();
        return m_timeline.finish();
    }

private:
    int swfVersion() const { return m_movie.header.version; }

    void passOver(const FormatError& error)
    {
        if (m_movie.problems.size() < maxReportedProblems)
            m_movie.problems.push_back(error);
        ++m_movie.problemCount;
    }

    void dispatch(Tag& tag)
    {
        if (readControlTag(tag) || !m_isMainTimeline)
            return;
        if (readDefinition(tag) || readMovieAttribute(tag))
            return;
        if (isKnownTag(tag.code) && !isIgnorableTag(tag.code))
            addTag(tag.body, keepUnparsed(tag.code, tag.body));
    }

    bool readControlTag(Tag& tag)
    {
        Reader& body = tag.body;
        switch (static_cast<TagCode>(tag.code)) {
        case TagCode::ShowFrame:
            body.charge(1, sizeof(Frame), "frames");
            m_timeline.showFrame();
            return true;
        case TagCode::FrameLabel:
            m_timeline.addLabel(readFrameLabel(body));
            return true;
        case TagCode::PlaceObject:
            addTag(body, readPlaceObject(body, 1, swfVersion()));
            return true;
        case TagCode::PlaceObject2:
            addTag(body, readPlaceObject(body, 2, swfVersion()));
            return true;
        case TagCode::PlaceObject3:
            addTag(body, readPlaceObject(body, 3, swfVersion()));
            return true;
        case TagCode::RemoveObject:
            addTag(body, readRemoveObject(body, 1));
            return true;
        case TagCode::RemoveObject2:
            addTag(body, readRemoveObject(body, 2));
            return true;
        case TagCode::DoAction:
            addTag(body, readDoAction(body));
            return true;
        case TagCode::StartSound:
            addTag(body, readStartSound(body, 1));
            return true;
        case TagCode::StartSound2:
            addTag(body, readStartSound(body, 2));
            return true;
        case TagCode::SoundStreamHead:
            addTag(body, readSoundStreamHead(body, 1));
            return true;
        case TagCode::SoundStreamHead2:
            addTag(body, readSoundStreamHead(body, 2));
            return true;
        case TagCode::SoundStreamBlock:
            addTag(body, readSoundStreamBlock(body));
            return true;
        case TagCode::VideoFrame:
            addVideoFrame(readVideoFrame(body));
            return true;
        default:
            return false;
        }
    }

    template<typename Record>
    void addTag(const Reader& body, Record&& tag)
    {
        body.charge(1, sizeof(ControlTag), "timeline tags");
        m_timeline.addTag(std::forward<Record>(tag));
    }

    template<typename Definition>
    void define(const Reader& body, Definition&& definition)
    {
        body.charge(1, sizeof(Character), "characters");
        const std::uint16_t id = definition.id;
        m_movie.characters.try_emplace(id, std::forward<Definition>(definition));
    }

    // The definition a later tag adds to (DefineButtonCxform to a button,
    // DefineFontInfo to a font, ...); such a tag for an id that is not of
    // that kind, or not defined before it, is left unused.
    template<typename Definition>
    Definition* defined(std::uint16_t id)
    {
        const auto found = m_movie.characters.find(id);
        return found == m_movie.characters.end() ? nullptr : std::get_if<Definition>(&found->second);
    }

    // A VideoFrame for a stream not defined before it is left unused, as is
    // a second one for the same frame number; in a sprite too, as the
    // frames belong to the stream, not to the timeline they came in.
    void addVideoFrame(VideoFrame frame)
    {
        if (VideoStream* stream = defined<VideoStream>(frame.streamId))
            stream->frames.try_emplace(frame.frameNumber, std::move(frame.data));
    }

    // CSMTextSettings applies to a static or edit text defined before it.
    void applyCsmTextSettings(const CsmTextSettingsTag& tag)
    {
        if (Text* text = defined<Text>(tag.textId))
            text->csmSettings = tag.settings;
        else if (EditText* edit = defined<EditText>(tag.textId))
            edit->csmSettings = tag.settings;
    }

    bool readDefinition(Tag& tag)
    {
        Reader& body = tag.body;
        switch (static_cast<TagCode>(tag.code)) {
        case TagCode::DefineShape:
            define(body, readDefineShape(body, 1));
            return true;
        case TagCode::DefineShape2:
            define(body, readDefineShape(body, 2));
            return true;
        case TagCode::DefineShape3:
            define(body, readDefineShape(body, 3));
            return true;
        case TagCode::DefineShape4:
            define(body, readDefineShape(body, 4));
            return true;
        case TagCode::DefineMorphShape:
            define(body, readDefineMorphShape(body, 1));
            return true;
        case TagCode::DefineMorphShape2:
            define(body, readDefineMorphShape(body, 2));
            return true;
        case TagCode::JPEGTables:
            // Only the first counts; the bytes are copied because DefineBits
            // merges them into every image that uses them.
            if (m_jpegTables.empty()) {
                const auto bytes = body.readRest();
                body.charge(bytes.size(), 1, "bytes of JPEG tables");
                m_jpegTables.assign(bytes.begin(), bytes.end());
            }
            return true;
        case TagCode::DefineBits:
            define(body, readDefineBitsJpeg(body, JpegTag::DefineBits, m_jpegTables));
            return true;
        case TagCode::DefineBitsJPEG2:
            define(body, readDefineBitsJpeg(body, JpegTag::DefineBitsJPEG2, {}));
            return true;
        case TagCode::DefineBitsJPEG3:
            define(body, readDefineBitsJpeg(body, JpegTag::DefineBitsJPEG3, {}));
            return true;
        case TagCode::DefineBitsJPEG4:
            define(body, readDefineBitsJpeg(body, JpegTag::DefineBitsJPEG4, {}));
            return true;
        case TagCode::DefineBitsLossless:
            define(body, readDefineBitsLossless(body, 1));
            return true;
        case TagCode::DefineBitsLossless2:
            define(body, readDefineBitsLossless(body, 2));
            return true;
        case TagCode::DefineSound:
            define(body, readDefineSound(body));
            return true;
        case TagCode::DefineButton:
            define(body, readDefineButton(body, 1));
            return true;
        case TagCode::DefineButton2:
            define(body, readDefineButton(body, 2));
            return true;
        case TagCode::DefineButtonCxform: {
            const ButtonCxform cxform = readDefineButtonCxform(body);
            if (Button* button = defined<Button>(cxform.buttonId))
                button->colorTransform = cxform.colorTransform;
            return true;
        }
        case TagCode::DefineButtonSound: {
            ButtonSounds sounds = readDefineButtonSound(body);
            if (Button* button = defined<Button>(sounds.buttonId))
                button->sounds = std::move(sounds.sounds);
            return true;
        }
        case TagCode::DefineFont:
            define(body, readDefineFont(body, 1));
            return true;
        case TagCode::DefineFont2:
            define(body, readDefineFont(body, 2));
            return true;
        case TagCode::DefineFont3:
            define(body, readDefineFont(body, 3));
            return true;
        case TagCode::DefineFont4:
            define(body, readDefineFont4(body));
            return true;
        case TagCode::DefineFontInfo:
        case TagCode::DefineFontInfo2: {
            FontInfoTag info = readDefineFontInfo(body, tag.code == static_cast<std::uint16_t>(TagCode::DefineFontInfo) ? 1 : 2);
            if (Font* font = defined<Font>(info.fontId)) {
                font->name = std::move(info.name);
                font->flags = info.flags;
                font->languageCode = info.languageCode.value_or(font->languageCode);
                font->codes = std::move(info.codes);
            }
            return true;
        }
        case TagCode::DefineFontName: {
            FontNameTag name = readDefineFontName(body);
            if (Font* font = defined<Font>(name.fontId)) {
                font->displayName = std::move(name.name);
                font->copyright = std::move(name.copyright);
            }
            return true;
        }
        case TagCode::DefineFontAlignZones: {
            FontAlignZonesTag zones = readDefineFontAlignZones(body);
            if (Font* font = defined<Font>(zones.fontId))
                font->alignZones = std::move(zones.zones);
            return true;
        }
        case TagCode::DefineText:
            define(body, readDefineText(body, 1));
            return true;
        case TagCode::DefineText2:
            define(body, readDefineText(body, 2));
            return true;
        case TagCode::DefineEditText:
            define(body, readDefineEditText(body));
            return true;
        case TagCode::CSMTextSettings: {
            const CsmTextSettingsTag settings = readCsmTextSettings(body);
            applyCsmTextSettings(settings);
            return true;
        }
        case TagCode::DefineVideoStream:
            define(body, readDefineVideoStream(body));
            return true;
        case TagCode::DefineSprite:
            define(body, readDefineSprite(body));
            return true;
        case TagCode::DoInitAction:
            addTag(body, readDoInitAction(body));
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
        case TagCode::ImportAssets:
            if (swfVersion() < 8)
                addImport(body, readImportAssets(body, 1));
            return true;
        case TagCode::ImportAssets2:
            addImport(body, readImportAssets(body, 2));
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

    void addImport(const Reader& body, ImportedAssets imported)
    {
        body.charge(1, sizeof(ImportedAssets), "imports");
        imported.frame = m_timeline.frameCount();
        m_movie.imports.push_back(std::move(imported));
    }

    Sprite readDefineSprite(Reader& body)
    {
        Sprite sprite;
        sprite.id = body.readU16();
        sprite.frameCount = body.readU16();
        // A cut tag header inside the sprite is reported as the sprite's.
        Reader stream = body.subReader(body.remaining(), body.context());
        sprite.frames = TimelineParser(m_movie, false).readTags(stream, sprite.end);
        return sprite;
    }

    MovieDefinition& m_movie;
    bool m_isMainTimeline;
    TimelineBuilder m_timeline;
    std::vector<std::uint8_t> m_jpegTables;
};

struct Decoding {
    const LegacyTextDecoder& decoder;

    void operator()(std::string& text) const { text = textOfFile(text, decoder); }
    void operator()(std::optional<std::string>& text) const
    {
        if (text)
            (*this)(*text);
    }

    void frames(std::vector<Frame>& timeline) const
    {
        for (Frame& frame : timeline) {
            for (FrameLabel& label : frame.labels)
                (*this)(label.name);
            for (ControlTag& tag : frame.tags) {
                if (auto* place = std::get_if<PlaceObject>(&tag))
                    (*this)(place->name);
            }
        }
    }
};

// For a movie of SWF 5 or earlier: the names and texts of its records
// (frame labels, instance names, export names, edit text variables and
// texts, font names) to UTF-8, so they compare equal with the strings its
// scripts push, which the interpreter converts with the same decoder.
void decodeLegacyStrings(MovieDefinition& movie, const LegacyTextDecoder& decoder)
{
    if (movie.header.version > 5)
        return;
    const Decoding decode{decoder};
    decode.frames(movie.frames);
    for (ExportedAsset& asset : movie.exports)
        decode(asset.name);
    for (ImportedAssets& imported : movie.imports) {
        decode(imported.url);
        for (ExportedAsset& asset : imported.assets)
            decode(asset.name);
    }
    for (auto& [id, character] : movie.characters) {
        if (auto* sprite = std::get_if<Sprite>(&character)) {
            decode.frames(sprite->frames);
        } else if (auto* edit = std::get_if<EditText>(&character)) {
            decode(edit->variableName);
            decode(edit->initialText);
        } else if (auto* font = std::get_if<Font>(&character)) {
            decode(font->name);
        }
    }
}

} // namespace

std::shared_ptr<const MovieDefinition> parseMovie(std::span<const std::uint8_t> file, std::size_t memoryLimit,
                                                  const LegacyTextDecoder& legacyText)
{
    const MovieFile movieFile = openMovieFile(file);
    auto movie = std::make_shared<MovieDefinition>();
    static std::atomic<std::uint64_t> lastSerial{0};
    movie->serial = ++lastSerial;
    MemoryBudget budget(memoryLimit);
    Reader body(movieFile.body, bodyOffset, "header");
    body.setBudget(&budget);
    movie->header = readHeader(body, movieFile);
    Reader stream = body.subReader(body.remaining(), {});
    movie->frames = TimelineParser(*movie, true).readTags(stream, movie->end);
    decodeLegacyStrings(*movie, legacyText);
    return movie;
}

} // namespace vdn::swf
