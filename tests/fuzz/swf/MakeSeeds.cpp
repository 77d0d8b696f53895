// Writes the fuzz seed corpus: the demo movie in each compression (the plain
// one is where mutations reach the records), and a plain movie with the
// records the demo does not use, so mutations start from every reader.

#include "tests/demo/DemoMovie.h"
#include "tests/swfwriter/BitmapWriter.h"
#include "tests/swfwriter/ButtonWriter.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/FontWriter.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/Records.h"
#include "tests/swfwriter/ShapeWriter.h"
#include "tests/swfwriter/SoundWriter.h"
#include "tests/swfwriter/TextWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace vdn;
using Bytes = std::vector<std::uint8_t>;

void addBitmaps(swfwriter::MovieWriter& movie)
{
    const Bytes jpeg = swfwriter::jpegMarkers(8, 8);
    movie.tag(swf::TagCode::JPEGTables, Bytes(jpeg.begin(), jpeg.begin() + 71));
    movie.tag(swf::TagCode::DefineBits, swfwriter::defineBitsJpegBody(swf::JpegTag::DefineBits, 1, jpeg));
    movie.tag(swf::TagCode::DefineBitsJPEG2, swfwriter::defineBitsJpegBody(swf::JpegTag::DefineBitsJPEG2, 2, jpeg));
    movie.tag(swf::TagCode::DefineBitsJPEG3,
              swfwriter::defineBitsJpegBody(swf::JpegTag::DefineBitsJPEG3, 3, jpeg, Bytes(64, 0x80)));
    movie.tag(swf::TagCode::DefineBitsJPEG4,
              swfwriter::defineBitsJpegBody(swf::JpegTag::DefineBitsJPEG4, 4, jpeg, Bytes(64, 0x40), 1));
    movie.tag(swf::TagCode::DefineBitsLossless,
              swfwriter::defineBitsLosslessBody(5, 3, 2, 2, Bytes{1, 2, 3, 4, 5, 6}, Bytes{0, 1, 0, 0, 1, 0, 0, 0}, 1));
    movie.tag(swf::TagCode::DefineBitsLossless,
              swfwriter::defineBitsLosslessBody(6, 4, 2, 1, {}, Bytes{0x7F, 0xFF, 0x00, 0x1F}, 1));
}

void addShapes(swfwriter::MovieWriter& movie)
{
    const swf::Gradient gradient{swf::SpreadMode::Reflect, swf::InterpolationMode::LinearRgb,
                                 {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}}};
    swf::Shape shape{7, 4, {{0}, {400}, {0}, {400}}};
    shape.edgeBounds = shape.bounds;
    const swf::GradientFill focal{swf::GradientKind::Focal, {}, gradient, 0.5};
    shape.styles.fills = {focal, swf::BitmapFill{5, {20, 20, 0, 0, {0}, {0}}, false, false}};
    shape.styles.lines = {swf::LineStyle{{40}, focal, swf::CapStyle::Square, swf::CapStyle::None,
                                         swf::JoinStyle::Miter, 2.0}};
    shape.records = swfwriter::circle({{200}, {200}}, {200}, 1, 1);
    movie.tag(swf::TagCode::DefineShape4, swfwriter::defineShapeBody(shape));

    swf::MorphShape morph;
    morph.id = 8;
    morph.version = 2;
    morph.fills = {{focal, focal}};
    morph.lines = {{shape.styles.lines[0], shape.styles.lines[0]}};
    morph.startEdges = swfwriter::circle({{0}, {0}}, {100}, 1, 1);
    morph.endEdges = swfwriter::circle({{0}, {0}}, {300}, 0, 0);
    movie.tag(swf::TagCode::DefineMorphShape2, swfwriter::defineMorphShapeBody(morph));
}

void addControlTags(swfwriter::MovieWriter& movie)
{
    swf::PlaceObject place;
    place.version = 3;
    place.depth = 1;
    place.characterId = 7;
    swf::PlaceObjectExtras extras;
    extras.className = "Seed";
    place.blendMode = swf::BlendMode::Multiply;
    place.cacheAsBitmap = true;
    extras.filters = std::vector<swf::Filter>{
        swf::DropShadowFilter{}, swf::BlurFilter{}, swf::GlowFilter{}, swf::BevelFilter{},
        swf::GradientFilter{swf::GradientFilter::Kind::Glow, {{{1, 2, 3, 4}, 5}}},
        swf::ConvolutionFilter{2, 2, 1, 0, {1, 1, 1, 1}}, swf::ColorMatrixFilter{},
        swf::GradientFilter{swf::GradientFilter::Kind::Bevel, {{{1, 2, 3, 4}, 5}}}};
    place.clipActions = std::make_shared<const swf::ClipActions>(swf::ClipActions{
        swf::ClipEvent::Load | swf::ClipEvent::KeyPress,
        {{swf::ClipEvent::Load, std::nullopt, {0x07, 0x00}}, {swf::ClipEvent::KeyPress, 13, {0x00}}}});
    place.extras = std::make_shared<const swf::PlaceObjectExtras>(std::move(extras));
    movie.tag(swf::TagCode::PlaceObject3, swfwriter::placeObjectBody(place, 10));
    swf::PlaceObject morph;
    morph.version = 1;
    morph.depth = 2;
    morph.characterId = 8;
    morph.matrix = swf::Matrix{};
    morph.colorTransform = swf::ColorTransform{128, 128, 128, 256, 10, 10, 10, 0};
    movie.tag(swf::TagCode::PlaceObject, swfwriter::placeObjectBody(morph, 10));
    movie.tag(swf::TagCode::DoInitAction, swfwriter::doInitActionBody({7, {0x00}}));
    movie.tag(swf::TagCode::DoAction, Bytes{0x07, 0x00});
    movie.showFrame();
    movie.tag(swf::TagCode::RemoveObject, swfwriter::removeObjectBody({7, 1}));
    movie.tag(swf::TagCode::RemoveObject2, swfwriter::removeObjectBody({std::nullopt, 2}));
    movie.frameLabel("end", true);
    movie.showFrame();
}

void addSounds(swfwriter::MovieWriter& movie)
{
    movie.tag(swf::TagCode::DefineSound,
              swfwriter::defineSoundBody({20, {swf::SoundFormat::Adpcm, 1, true, false}, 4, {1, 2, 3, 4}}));
    swf::SoundInfo info{false, true, 10, 20, 2, std::vector<swf::SoundEnvelopePoint>{{0, 1, 2}}};
    movie.tag(swf::TagCode::StartSound, swfwriter::startSoundBody({20, std::nullopt, info}));
    movie.tag(swf::TagCode::StartSound2, swfwriter::startSoundBody({std::nullopt, "Seed", info}));
    movie.tag(swf::TagCode::SoundStreamHead2,
              swfwriter::soundStreamHeadBody({2, {}, {swf::SoundFormat::Mp3, 2, true, true}, 576, 0}));
    movie.tag(swf::TagCode::SoundStreamBlock, Bytes{0, 0, 0xFF, 0xFB});
}

void addButtons(swfwriter::MovieWriter& movie)
{
    swf::Button button{30, 1};
    button.records = {{swf::ButtonState::Up | swf::ButtonState::HitTest, 7, 1, swf::Matrix{}}};
    button.actions = {{swf::ButtonCondition::OverDownToOverUp, std::nullopt, {0x07, 0x00}}};
    movie.tag(swf::TagCode::DefineButton, swfwriter::defineButtonBody(button));
    movie.tag(swf::TagCode::DefineButtonCxform, swfwriter::defineButtonCxformBody(30, {}));
    movie.tag(swf::TagCode::DefineButtonSound,
              swfwriter::defineButtonSoundBody(30, {swf::ButtonSound{20, {}}, std::nullopt, std::nullopt, std::nullopt}));
    button.id = 31;
    button.version = 2;
    button.records.front().filters = {swf::BlurFilter{}};
    button.records.front().blendMode = swf::BlendMode::Add;
    button.actions.push_back({0, 13, {0x00}});
    movie.tag(swf::TagCode::DefineButton2, swfwriter::defineButtonBody(button));
}

void addTexts(swfwriter::MovieWriter& movie)
{
    swf::Text text{40, 2, {{0}, {2000}, {0}, {400}}, swf::Matrix{}};
    text.records = {{50, swf::Rgba{1, 2, 3, 4}, swf::Twips{10}, swf::Twips{20}, swf::Twips{240}, {{0, {100}}, {1, {-100}}}}};
    movie.tag(swf::TagCode::DefineText2, swfwriter::defineTextBody(text));
    swf::EditText edit{41, {{0}, {2000}, {0}, {400}}};
    edit.fontId = 50;
    edit.fontHeight = swf::Twips{240};
    edit.color = swf::Rgba{};
    edit.maxLength = 10;
    edit.layout = swf::EditTextLayout{swf::TextAlign::Center, {1}, {2}, {3}, {4}};
    edit.variableName = "seed";
    edit.initialText = "<b>seed</b>";
    edit.html = true;
    movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
    movie.tag(swf::TagCode::CSMTextSettings, swfwriter::csmTextSettingsBody(41, {1, 1, 0.5f, 0.5f}));
}

void addFonts(swfwriter::MovieWriter& movie)
{
    const std::vector<std::vector<swf::ShapeRecord>> glyphs = {
        swfwriter::polygon({{{0}, {0}}, {{500}, {-1000}}, {{1000}, {0}}}, 1, 0), {}};
    movie.tag(swf::TagCode::DefineFont, swfwriter::defineFontBody({50, 1, glyphs}));
    movie.tag(swf::TagCode::DefineFontInfo2,
              swfwriter::defineFontInfoBody({50, "Seed", {.wideCodes = true}, 1, {'a', 'b'}}));
    swf::Font font{51, 3, glyphs, "Seed3"};
    font.flags.wideCodes = true;
    font.codes = {'a', 'b'};
    font.layout = swf::FontLayout{900, 200, 0, {1000, 500}, {{}, {}}, {{'a', 'b', -10}}};
    movie.tag(swf::TagCode::DefineFont3, swfwriter::defineFontBody(font));
    movie.tag(swf::TagCode::DefineFontName, swfwriter::defineFontNameBody({51, "Seed 3", "none"}));
    movie.tag(swf::TagCode::DefineFontAlignZones,
              swfwriter::defineFontAlignZonesBody(51, {1, {{{{0.5f, 1}, {0.25f, 2}}, true, true}, {{}, false, false}}}));
    movie.tag(swf::TagCode::DefineFont4, swfwriter::defineFont4Body({52, "Seed4", false, true, {1, 2, 3}}));
}

Bytes otherRecordsMovie()
{
    swfwriter::MovieWriter movie(10, swfwriter::pixelRect(100, 100));
    movie.tag(swf::TagCode::FileAttributes, swfwriter::fileAttributesBody({}));
    movie.tag(swf::TagCode::ScriptLimits, Bytes{0, 1, 15, 0});
    movie.tag(swf::TagCode::DefineSceneAndFrameLabelData,
              swfwriter::sceneAndFrameLabelDataBody({{{0, "Scene 1"}}, {{1, "end"}}}));
    addBitmaps(movie);
    addShapes(movie);
    movie.tag(swf::TagCode::ExportAssets, swfwriter::exportAssetsBody({{7, "Seed"}}));
    movie.tag(swf::TagCode::DefineScalingGrid, swfwriter::scalingGridBody(7, {{10}, {390}, {10}, {390}}));
    addSounds(movie);
    addButtons(movie);
    addFonts(movie);
    addTexts(movie);
    addControlTags(movie);
    return movie.finish(swf::Compression::None);
}

bool write(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::fprintf(stderr, "make_swf_seeds: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_swf_seeds DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    bool written = write(directory / "demo-fws.swf", demo::demoMovie(swf::Compression::None))
                   && write(directory / "demo-cws.swf", demo::demoMovie(swf::Compression::Zlib))
                   && write(directory / "demo-zws.swf", demo::demoMovie(swf::Compression::Lzma))
                   && write(directory / "other-records.swf", otherRecordsMovie());
    return written ? 0 : 1;
}
