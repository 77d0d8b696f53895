#include "engine/render/TextDrawing.h"

#include "engine/core/EditTextObject.h"
#include "engine/core/MovieClip.h"
#include "engine/core/StaticTextObject.h"
#include "engine/render/AliasedCoverage.h"
#include "engine/render/CoverageFill.h"
#include "engine/render/ShapeGeometry.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>

namespace vdn::render {

namespace {

// Device fonts are the system's. Flash Player's three default faces, and
// the Windows faces movies name most, stand for faces of the same metrics
// (Debian's Liberation fonts): the same advances, so lines break where the
// movie's author saw them break. Other names go to the system's font
// matching as they are.
QStringList familiesFor(const std::string& family)
{
    static const std::pair<const char*, QStringList> metricCompatible[] = {
        {"_sans", {"Liberation Sans"}},
        {"Arial", {"Liberation Sans"}},
        {"Helvetica", {"Liberation Sans"}},
        {"_serif", {"Liberation Serif"}},
        {"Times New Roman", {"Liberation Serif"}},
        {"Times", {"Liberation Serif"}},
        {"_typewriter", {"Liberation Mono"}},
        {"Courier New", {"Liberation Mono"}},
        {"Courier", {"Liberation Mono"}},
    };
    const QString name = QString::fromStdString(family);
    for (const auto& [asked, faces] : metricCompatible)
        if (name.compare(QLatin1String(asked), Qt::CaseInsensitive) == 0)
            return faces;
    return {name};
}

QFont qtFont(const core::DeviceFont& font, double scale = 1)
{
    QFont out;
    out.setFamilies(familiesFor(font.family));
    out.setPixelSize(static_cast<int>(std::lround(std::clamp(font.size * scale, 1.0, 100000.0))));
    out.setBold(font.bold);
    out.setItalic(font.italic);
    out.setKerning(false);
    return out;
}

// Device fonts measured with the font engine that draws them, once the
// program has a GUI application (fonts need one).
class QtFontMetrics : public core::DeviceFontMetrics {
public:
    double advance(const core::DeviceFont& font, char16_t character) const override
    {
        if (!QGuiApplication::instance())
            return estimate().advance(font, character);
        return metrics(font).horizontalAdvance(QChar(character));
    }
    double ascent(const core::DeviceFont& font) const override
    {
        return QGuiApplication::instance() ? metrics(font).ascent() : estimate().ascent(font);
    }
    double descent(const core::DeviceFont& font) const override
    {
        return QGuiApplication::instance() ? metrics(font).descent() : estimate().descent(font);
    }
    std::vector<std::string> families() const override
    {
        if (!QGuiApplication::instance())
            return estimate().families();
        std::vector<std::string> names;
        for (const QString& family : QFontDatabase::families())
            names.push_back(family.toStdString());
        return names;
    }

private:
    const QFontMetricsF& metrics(const core::DeviceFont& font) const
    {
        const std::string key = font.family + '\n' + std::to_string(font.size) + (font.bold ? "b" : "")
                                + (font.italic ? "i" : "");
        const std::lock_guard lock(m_mutex);
        auto found = m_metrics.find(key);
        if (found == m_metrics.end())
            found = m_metrics.emplace(key, QFontMetricsF(qtFont(font))).first;
        return found->second;
    }

    mutable std::mutex m_mutex;
    mutable std::unordered_map<std::string, QFontMetricsF> m_metrics;
};

// What scripts measure is what is drawn: the drawing side puts its font
// engine in place as the program starts, before any movie runs.
[[maybe_unused]] const bool metricsInstalled = [] {
    static const QtFontMetrics metrics;
    core::DeviceFontMetrics::install(&metrics);
    return true;
}();

// How large a stretch's outline grows before a glyph that overlaps it is
// covered apart (a few dozen glyphs).
constexpr int MaximumUnitedElements = 2000;

QColor colorOf(std::uint32_t rgb, const ColorMatrix& color)
{
    return color.apply(swf::Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                 static_cast<std::uint8_t>(rgb), 255});
}

double unitsPerEm(const swf::Font& font)
{
    return font.version >= 3 ? 20480.0 : 1024.0;
}

// The background and border, sharp on whole device pixels as Flash Player
// draws them: the fill covers the box, the border's one-pixel lines lie on
// its first and on its last edge, so the right and bottom ones just outside.
void drawFrame(QPainter& painter, const QRectF& box, const QTransform& transform,
               const core::EditTextObject::Options& options, const ColorMatrix& color, Quality quality)
{
    if (!options.background && !options.border)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colorOf(options.borderColor, color));
    pen.setCosmetic(true);
    pen.setWidth(1);
    const bool upright = transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0;
    if (upright) {
        // Far past any picture, a field a script scaled without bounds is
        // cut, so its box converts to whole pixels within range.
        const QRectF mapped = transform.mapRect(box).intersected(QRectF(-1e7, -1e7, 2e7, 2e7));
        const auto pixel = [](double at) { return static_cast<int>(std::floor(at)); };
        // The corner snaps down; the size keeps its nearest whole pixels.
        const QRect device(pixel(mapped.left()), pixel(mapped.top()), qRound(mapped.width()), qRound(mapped.height()));
        painter.setTransform(QTransform());
        if (options.background)
            painter.fillRect(device, colorOf(options.backgroundColor, color));
        if (options.border) {
            // Flash Player leaves the bottom right corner pixel out of the
            // lines.
            const QColor line = colorOf(options.borderColor, color);
            const int x0 = device.left();
            const int y0 = device.top();
            const int x1 = x0 + device.width();
            const int y1 = y0 + device.height();
            painter.fillRect(QRect(x0, y0, x1 - x0 + 1, 1), line);
            painter.fillRect(QRect(x0, y0, 1, y1 - y0 + 1), line);
            painter.fillRect(QRect(x1, y0, 1, y1 - y0), line);
            painter.fillRect(QRect(x0, y1, x1 - x0, 1), line);
            // A field that draws with the movie's fonts covers the upper
            // left half of that corner pixel, as its glyphs are covered,
            // the samples on the diagonal included: 10 of 16 at high
            // quality. The triangle reaches a little past the diagonal to
            // take them.
            if (options.embedFonts) {
                constexpr double diagonal = 1 + 1.0 / 32;
                QPainterPath corner;
                corner.moveTo(x1, y1);
                corner.lineTo(x1 + diagonal, y1);
                corner.lineTo(x1, y1 + diagonal);
                corner.closeSubpath();
                fillCovered(painter, corner, line, quality);
            }
        }
    } else {
        // Turned or flipped, the box is an outline like a shape's, covered
        // as the quality covers fills, its border a one-pixel line.
        QPainterPath outline;
        outline.addRect(box);
        painter.setTransform(transform);
        if (options.background)
            fillCovered(painter, outline, colorOf(options.backgroundColor, color), quality);
        if (options.border) {
            painter.setTransform(QTransform());
            fillCovered(painter, strokeOutline(outline, transform, pen), colorOf(options.borderColor, color), quality);
        }
    }
    painter.restore();
}

// Device fonts are drawn by the system on the device's pixel grid, so Flash
// Player shows a field of them only upright: scaled, but neither turned,
// flipped nor sheared. A shear that moves no corner of the box by half a
// pixel counts as none and is dropped. Past that the field shows nothing,
// not its background or border either.
std::optional<QTransform> uprightForDeviceFonts(const QTransform& transform, const QRectF& box)
{
    if (!(transform.m11() > 0) || !(transform.m22() > 0))
        return std::nullopt;
    const double sideways = std::abs(transform.m21()) * box.height();
    const double upways = std::abs(transform.m12()) * box.width();
    if (!(sideways < 0.5) || !(upways < 0.5))
        return std::nullopt;
    return QTransform(transform.m11(), 0, 0, transform.m22(), transform.dx(), transform.dy());
}

// An input field with the focus and nothing selected shows its caret: a
// bar one pixel wide on the whole pixel the caret's position falls in, as
// tall as its line, in the colour of the text it follows. It does not
// blink, so that every frame of a movie shows the same.
void drawCaret(QPainter& painter, const core::EditTextObject& field, const QTransform& pixels,
                            const ColorMatrix& color)
{
    if (!field.focused() || !field.acceptsInput() || field.selectionBegin() != field.selectionEnd())
        return;
    const core::EditTextObject::CaretBar bar = field.caretBar();
    const std::size_t caret = field.caret();
    const core::TextFormat format =
        caret > 0 ? field.styledText().formatAt(caret - 1, field.newTextFormat()) : field.newTextFormat();
    painter.setTransform(pixels);
    painter.fillRect(QRectF(std::floor(bar.x), bar.top, 1, bar.height), colorOf(format.color.value_or(0), color));
}

} // namespace

const QPainterPath& TextDrawing::glyphPath(const swf::Font& font, std::size_t index)
{
    auto [found, made] = m_glyphs.try_emplace({&font, index});
    if (made)
        found->second = glyphOutline(font, index);
    return found->second;
}

void TextDrawing::drawStaticText(QPainter& painter, const core::StaticTextObject& object, const QTransform& transform,
                                 const ColorMatrix& color, Quality quality)
{
    const swf::Text& text = object.text();
    const swf::Matrix& m = text.matrix;
    const QTransform textTransform =
        QTransform(m.scaleX, m.rotateSkew0, m.rotateSkew1, m.scaleY, m.translateX.value, m.translateY.value) * transform;
    // A movie loaded into a clip numbers its fonts on its own.
    const swf::MovieDefinition& movie = object.parent() ? object.parent()->movie() : m_movie;
    const swf::Font* font = nullptr;
    swf::Rgba fill;
    double height = 0;
    double x = 0;
    double y = 0;
    painter.setPen(Qt::NoPen);
    for (const swf::TextRecord& record : text.records) {
        if (record.fontId) {
            const swf::Character* character = movie.character(*record.fontId);
            font = character ? std::get_if<swf::Font>(character) : nullptr;
        }
        if (record.color)
            fill = *record.color;
        if (record.height)
            height = record.height->value;
        if (record.xOffset)
            x = record.xOffset->value;
        if (record.yOffset)
            y = record.yOffset->value;
        const QColor shown = color.apply(fill);
        for (const swf::GlyphEntry& glyph : record.glyphs) {
            if (font && shown.alpha() > 0) {
                const QPainterPath& path = glyphPath(*font, glyph.index);
                if (!path.isEmpty()) {
                    const double scale = height / unitsPerEm(*font);
                    painter.setTransform(QTransform(scale, 0, 0, scale, x, y) * textTransform);
                    fillCovered(painter, path, shown, quality);
                }
            }
            x += glyph.advance.value;
        }
    }
}

void TextDrawing::drawEditText(QPainter& painter, const core::EditTextObject& field, const QTransform& shownBy,
                               const ColorMatrix& color, Quality quality)
{
    const swf::Rect& bounds = field.bounds();
    const core::EditTextObject::Options& options = field.options();
    const QRectF box(bounds.xMin.value, bounds.yMin.value, bounds.width().value, bounds.height().value);
    const std::optional<QTransform> upright =
        options.embedFonts ? shownBy : uprightForDeviceFonts(shownBy, box);
    if (!upright)
        return;
    const QTransform& transform = *upright;
    painter.save();
    drawFrame(painter, box, transform, options, color, quality);
    painter.setTransform(transform);
    // Text shows only between the gutters at its sides: what hscroll moves
    // past the left one is cut there, not at the box.
    const double gutter = core::TextGutter * swf::Twips::perPixel;
    const QRectF shownText = box.adjusted(gutter, 0, -gutter, 0);
    // Glyphs keep to that by themselves where it is the only clip and lies
    // on the device's axes, so that they compose exactly (fillCovered).
    std::optional<QRect> glyphCut;
    if (!painter.hasClipping() && transform.type() <= QTransform::TxScale) {
        const QRectF mapped = transform.mapRect(shownText).intersected(QRectF(-1e7, -1e7, 2e7, 2e7));
        glyphCut = QRect(QPoint(int(std::lround(mapped.left())), int(std::lround(mapped.top()))),
                         QPoint(int(std::lround(mapped.right())) - 1, int(std::lround(mapped.bottom())) - 1));
    }
    painter.setClipRect(shownText, Qt::IntersectClip);

    const core::TextLayout& layout = field.layout();
    if (layout.lines.empty()) {
        painter.restore();
        return;
    }
    const auto first = static_cast<std::size_t>(std::max(0, field.scroll() - 1));
    const double scrollY = first < layout.lines.size() ? layout.lines[first].top - core::TextGutter : 0;
    // From the field's pixels (after scrolling) to the device.
    const QTransform pixels = QTransform::fromTranslate(-field.hscroll(), -scrollY)
                              * QTransform::fromScale(swf::Twips::perPixel, swf::Twips::perPixel)
                              * QTransform::fromTranslate(bounds.xMin.value, bounds.yMin.value) * transform;
    const std::u16string& text = field.styledText().text();
    painter.setPen(Qt::NoPen);
    // A focused field shows its selection as white on black, the black
    // behind each selected character on whole device pixels, its sides
    // rounded to the nearest, as the player draws it at any quality.
    const std::size_t selectedFrom = field.focused() ? field.selectionBegin() : 0;
    const std::size_t selectedTo = field.focused() ? field.selectionEnd() : 0;
    const auto selected = [&](std::size_t index) { return index >= selectedFrom && index < selectedTo; };
    const bool onPixels = pixels.type() <= QTransform::TxScale;
    painter.setTransform(onPixels ? QTransform() : pixels);
    for (std::size_t i = selectedFrom; i < selectedTo && i < text.size(); ++i) {
        const core::TextLine& line = layout.lines[layout.characters[i].line];
        const QRectF behind(layout.characters[i].x, line.top, layout.characters[i].advance, line.ascent + line.descent);
        if (!onPixels) {
            painter.fillRect(behind, colorOf(0x000000, color));
            continue;
        }
        const QRectF device = pixels.mapRect(behind).intersected(QRectF(-1e7, -1e7, 2e7, 2e7));
        const auto pixel = [](double at) { return static_cast<int>(std::lround(at)); };
        painter.fillRect(QRect(QPoint(pixel(device.left()), pixel(device.top())),
                               QPoint(pixel(device.right()) - 1, pixel(device.bottom()) - 1)),
                         colorOf(0x000000, color));
    }
    const auto fill = [&](const QPainterPath& path, const QColor& shown) {
        if (glyphCut) {
            painter.setClipping(false);
            fillCovered(painter, path, shown, quality, *glyphCut);
            painter.setClipping(true);
        } else {
            fillCovered(painter, path, shown, quality);
        }
    };
    // A bullet takes the colour of its paragraph's first character.
    for (const core::TextLine& line : layout.lines) {
        if (!line.bulletFace)
            continue;
        const core::FontFace& face = layout.faces[*line.bulletFace];
        const QColor shown = colorOf(field.styledText().formatAt(line.begin, field.newTextFormat()).color.value_or(0), color);
        if (!face.isEmbedded()) {
            QPainterPath outline;
            outline.addText(QPointF(line.bulletX, line.baseline()), qtFont(face.device()), QString(QChar(core::BulletCharacter)));
            painter.setTransform(pixels);
            fill(outline, shown);
        } else if (const swf::Font* font = face.embedded()) {
            if (const auto glyph = face.glyphIndex(core::BulletCharacter)) {
                const double scale = face.unitsToPixels();
                painter.setTransform(QTransform(scale, 0, 0, scale, line.bulletX, line.baseline()) * pixels);
                fill(glyphPath(*font, *glyph), shown);
            }
        }
    }
    std::size_t runIndex = 0;
    std::size_t runEnd = field.styledText().runs().empty() ? 0 : field.styledText().runs()[0].length;
    for (std::size_t i = 0; i < text.size();) {
        while (i >= runEnd && runIndex + 1 < field.styledText().runs().size())
            runEnd += field.styledText().runs()[++runIndex].length;
        const core::TextFormat& format = field.styledText().runs()[runIndex].format;
        const core::LaidCharacter& laid = layout.characters[i];
        const core::TextLine& line = layout.lines[laid.line];
        const core::FontFace& face = layout.faces[laid.faceIndex];
        const QColor shown = colorOf(selected(i) ? 0xFFFFFF : format.color.value_or(0), color);
        // A stretch of one face on one line is drawn in one go.
        std::size_t end = i + 1;
        while (end < text.size() && end < runEnd && layout.characters[end].line == laid.line
               && layout.characters[end].faceIndex == laid.faceIndex && selected(end) == selected(i))
            ++end;
        if (face.isEmbedded()) {
            // A stretch's glyphs are covered as one shape, their union, so
            // that two meeting or overlapping on a fraction of a pixel leave
            // no seam between them. Glyph outlines fill even-odd: one that
            // overlaps the glyph before it is united with the rest rather
            // than added, which would cut the overlap out.
            if (const swf::Font* font = face.embedded()) {
                const double scale = face.unitsToPixels();
                painter.setTransform(pixels);
                QPainterPath outlines;
                QRectF previous;
                for (std::size_t k = i; k < end; ++k) {
                    const char16_t shownCharacter = options.password ? u'*' : text[k];
                    const auto glyph = face.glyphIndex(shownCharacter);
                    if (!glyph)
                        continue;
                    const QPainterPath placed = QTransform(scale, 0, 0, scale, layout.characters[k].x, line.baseline())
                                                    .map(glyphPath(*font, *glyph));
                    const QRectF box = placed.boundingRect();
                    const QRectF shared = box.intersected(previous);
                    if (shared.width() > 0 && shared.height() > 0) {
                        // Uniting costs with the outline's size: a long run
                        // of overlapping glyphs is covered in parts.
                        if (outlines.elementCount() > MaximumUnitedElements) {
                            fill(outlines, shown);
                            outlines = QPainterPath();
                        }
                        outlines = outlines.united(placed);
                    } else {
                        outlines.addPath(placed);
                    }
                    previous = box;
                }
                if (!outlines.isEmpty())
                    fill(outlines, shown);
            }
        } else {
            // Device text is drawn as the outlines of the system's face,
            // covered as the quality covers every fill: at low quality by
            // pixel centres, hard-edged like the movie's shapes, not by the
            // system's own smoothing. Each character stands where the
            // layout put it.
            const QFont deviceFont = qtFont(face.device());
            QPainterPath outlines;
            for (std::size_t k = i; k < end; ++k)
                if (text[k] != u'\r')
                    outlines.addText(QPointF(layout.characters[k].x, line.baseline()), deviceFont,
                                     QString(QChar(options.password ? u'*' : text[k])));
            if (!outlines.isEmpty()) {
                painter.setTransform(pixels);
                fill(outlines, shown);
            }
        }
        if (format.underline.value_or(false)) {
            painter.setTransform(pixels);
            const double right = layout.characters[end - 1].x + layout.characters[end - 1].advance;
            painter.fillRect(QRectF(laid.x, line.baseline() + 1, right - laid.x, 1), shown);
        }
        i = end;
    }
    drawCaret(painter, field, pixels, color);
    painter.restore();
}

} // namespace vdn::render
