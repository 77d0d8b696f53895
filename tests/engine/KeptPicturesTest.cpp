// A cached or filtered clip's picture is kept from frame to frame: each
// change to what it shows must still show, as a renderer that keeps nothing
// draws it, and a clip that only moves by whole pixels keeps its picture.
#include "engine/core/BitmapObject.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/MovieClip.h"
#include "engine/render/Renderer.h"
#include "tests/engine/TestMovies.h"

#include <gtest/gtest.h>

#include <functional>

namespace vdn {
namespace {

using namespace test;

constexpr std::uint16_t BlueSquare = 1;  // 10..30
constexpr std::uint16_t GreenSquare = 2; // 30..45
constexpr std::uint16_t Inner = 3;       // two frames: the blue square, then the green one too
constexpr std::uint16_t Cached = 4;      // the inner clip

std::shared_ptr<const swf::MovieDefinition> keptPictureMovie()
{
    auto movie = newMovie();
    defineRectangle(movie, BlueSquare, {0, 0, 255, 255}, 10, 10, 20, 20);
    defineRectangle(movie, GreenSquare, {0, 160, 0, 200}, 30, 30, 15, 15);
    swfwriter::TagWriter inner;
    place(inner, 1, BlueSquare);
    inner.showFrame();
    place(inner, 2, GreenSquare);
    inner.showFrame();
    defineSprite(movie, Inner, inner);
    swfwriter::TagWriter cached;
    place(cached, 1, Inner, {}, "inner");
    cached.showFrame();
    defineSprite(movie, Cached, cached);
    place(movie, 1, Cached, translatedBy(5, 5), "cached");
    movie.showFrame();
    return finish(movie);
}

QImage drawWith(render::Renderer& renderer, MoviePlayer& player, render::Quality quality)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    renderer.render(image, player.root(), {}, Qt::white, quality);
    return image;
}

// The movie's cached clip, with a text field and a script's bitmap added
// to what it holds.
struct KeptPictureStage {
    MoviePlayer player{keptPictureMovie()};
    core::MovieClip& cached = static_cast<core::MovieClip&>(*player.root().objectAt(1));
    core::MovieClip& inner = static_cast<core::MovieClip&>(*cached.objectAt(1));
    std::shared_ptr<core::BitmapBuffer> pixels =
        std::make_shared<core::BitmapBuffer>(*core::BitmapBuffer::make(8, 6, 6, false, 0xFFFF8000));
    core::EditTextObject* field = nullptr;

    KeptPictureStage()
    {
        swf::Rect bounds;
        bounds.xMax.value = 40 * 20;
        bounds.yMax.value = 20 * 20;
        auto text = std::make_unique<core::EditTextObject>(player.context(), nullptr, bounds, firstScriptDepth(5),
                                                           placedAt(40, 5), &cached, core::DisplayObject::Origin::Script);
        field = text.get();
        cached.placeObjectByScript(std::move(text));
        field->setText("Kept");
        cached.placeObjectByScript(std::make_unique<core::BitmapObject>(
            pixels, core::BitmapObject::Snapping::Auto, false, firstScriptDepth(6), placedAt(60, 40), &cached));
    }
    static std::int32_t firstScriptDepth(std::int32_t depth) { return core::firstScriptDepth + depth; }
    static core::Placement placedAt(double x, double y)
    {
        core::Placement placement;
        placement.matrix = translatedBy(x, y);
        return placement;
    }
    static void change(core::DisplayObject& object, const std::function<void(core::Placement&)>& how)
    {
        core::Placement placement = object.placement();
        how(placement);
        object.setPlacement(std::move(placement));
    }
};

swf::DropShadowFilter shadow(swf::Rgba color)
{
    swf::DropShadowFilter filter;
    filter.color = color;
    filter.blurX = filter.blurY = 2;
    filter.distance = 4;
    filter.angle = 0.785398;
    filter.strength = 1;
    filter.compositeSource = true;
    filter.passes = 1;
    return filter;
}

struct Change {
    const char* name;
    std::function<void(KeptPictureStage&)> apply;
};

std::vector<Change> changes()
{
    using Stage = KeptPictureStage;
    return {
        {"nothing", [](Stage&) {}},
        {"nothing, once more", [](Stage&) {}},
        {"a child moves", [](Stage& s) { Stage::change(s.inner, [](auto& p) { p.matrix = translatedBy(3, 7); }); }},
        {"a child is recoloured",
         [](Stage& s) {
             Stage::change(s.inner, [](auto& p) {
                 p.colorTransform.redMultiply = 0;
                 p.colorTransform.redAdd = 200;
             });
         }},
        {"the text changes", [](Stage& s) { s.field->setText("Changed text"); }},
        {"a child's drawing grows",
         [](Stage& s) {
             core::Drawing& drawing = s.inner.drawingForScript();
             drawing.beginFill(swf::SolidFill{{200, 0, 200, 255}});
             drawing.moveTo(pixelPoint(0, 40));
             drawing.lineTo(pixelPoint(20, 40));
             drawing.lineTo(pixelPoint(20, 55));
             drawing.endFill();
         }},
        {"the shown bitmap's pixels change",
         [](Stage& s) {
             s.pixels->setStraight(2, 2, 0xFF00FFFF);
             s.pixels->markChanged();
         }},
        {"a child's timeline goes on a frame", [](Stage& s) { s.inner.gotoFrame(1); }},
        {"a child is hidden", [](Stage& s) { Stage::change(*s.field, [](auto& p) { p.visible = false; }); }},
        {"a child is removed", [](Stage& s) { s.cached.removeByScript(Stage::firstScriptDepth(6)); }},
        {"its filters change",
         [](Stage& s) {
             Stage::change(s.cached, [](auto& p) {
                 if (p.filters.empty())
                     p.filters.push_back(swf::Filter{shadow({0, 0, 0, 255})});
                 else
                     p.filters = {swf::Filter{shadow({255, 0, 0, 255})}};
             });
         }},
        {"it moves by whole pixels", [](Stage& s) { Stage::change(s.cached, [](auto& p) { p.matrix = translatedBy(7, 2); }); }},
        {"it moves by a fraction", [](Stage& s) { Stage::change(s.cached, [](auto& p) { p.matrix = translatedBy(7.35, 2.6); }); }},
        {"it is scaled",
         [](Stage& s) {
             Stage::change(s.cached, [](auto& p) {
                 p.matrix.scaleX = 1.3;
                 p.matrix.scaleY = 0.8;
             });
         }},
        {"it is turned",
         [](Stage& s) {
             Stage::change(s.cached, [](auto& p) {
                 p.matrix.rotateSkew0 = 0.2;
                 p.matrix.rotateSkew1 = -0.2;
             });
         }},
        {"it is recoloured",
         [](Stage& s) {
             Stage::change(s.cached, [](auto& p) {
                 p.colorTransform.alphaMultiply = 128;
             });
         }},
        {"it is cut by a scrollRect", [](Stage& s) { Stage::change(s.cached, [](auto& p) { p.scrollRect = core::ScrollRect{0, 0, 30, 30}; }); }},
    };
}

TEST(KeptPictures, EveryChangeToWhatACachedOrFilteredClipShowsShowsAsAFreshDrawingHasIt)
{
    for (const render::Quality quality : {render::Quality::High, render::Quality::Low}) {
        for (const bool filtered : {false, true}) {
            SCOPED_TRACE(filtered ? "filtered" : "cached");
            SCOPED_TRACE(quality == render::Quality::High ? "high" : "low");
            KeptPictureStage stage;
            KeptPictureStage::change(stage.cached, [&](auto& p) {
                p.cacheAsBitmap = !filtered;
                if (filtered)
                    p.filters = {swf::Filter{shadow({0, 0, 0, 255})}};
            });
            render::Renderer kept(std::shared_ptr<const swf::MovieDefinition>(&stage.player.definition(), [](auto*) {}));
            QImage previous;
            for (const Change& change : changes()) {
                SCOPED_TRACE(change.name);
                change.apply(stage);
                render::Renderer fresh(
                    std::shared_ptr<const swf::MovieDefinition>(&stage.player.definition(), [](auto*) {}));
                const QImage expected = drawWith(fresh, stage.player, quality);
                EXPECT_EQ(drawWith(kept, stage.player, quality), expected);
                if (!std::string_view(change.name).starts_with("nothing"))
                    EXPECT_NE(expected, previous) << "the change shows nothing";
                previous = expected;
            }
        }
    }
}

TEST(KeptPictures, AClipMovedByWholePixelsIsNotDrawnAgain)
{
    KeptPictureStage stage;
    KeptPictureStage::change(stage.cached, [](auto& p) { p.cacheAsBitmap = true; });
    render::Renderer kept(std::shared_ptr<const swf::MovieDefinition>(&stage.player.definition(), [](auto*) {}));
    const QImage before = drawWith(kept, stage.player, render::Quality::High);
    const QRgb orange = before.pixel(67, 47);
    // Pixels changed behind the renderer's back (no markChanged) show only
    // when the clip is drawn again.
    stage.pixels->setStraight(2, 2, 0xFF00FFFF);
    KeptPictureStage::change(stage.cached, [](auto& p) { p.matrix = translatedBy(8, 9); });
    const QImage moved = drawWith(kept, stage.player, render::Quality::High);
    EXPECT_EQ(moved.pixel(70, 51), orange);
    EXPECT_EQ(moved.copy(3, 4, 90, 90), before.copy(0, 0, 90, 90));
    KeptPictureStage::change(stage.cached, [](auto& p) {
        p.matrix = translatedBy(8, 9);
        p.matrix.scaleX = p.matrix.scaleY = 1.0001;
    });
    EXPECT_EQ(QColor(drawWith(kept, stage.player, render::Quality::High).pixel(70, 51)), QColor(0, 255, 255));
}

} // namespace
} // namespace vdn
