#pragma once

#include "engine/avm1/Host.h"
#include "engine/avm1/HostServices.h"
#include "engine/avm1/ScriptLimits.h"
#include "engine/core/MovieContext.h"
#include "engine/render/Renderer.h"
#include "engine/swf/LegacyText.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vdn {
class MoviePlayer;
}

namespace vdn::audio {
class Mixer;
}

namespace vdn::avm1 {
class InputRouter;
class ScriptRunner;
}

namespace vdn::core {
class ResourceLoader;
}

namespace vdn::swf {
struct MovieDefinition;
}

namespace vdn::stage {

// Where a stage's sounds go: nowhere, the mixer moving on frame by frame
// (headless runs, whose results must repeat), or the system's audio device.
enum class SoundDevice { None, System };

// The buttons of the pointer. Only the primary one acts on buttons and
// clips; the others are seen only by Key.isDown and Key.isToggled.
enum class PointerButton { Primary, Secondary, Middle };

// What the host of a stage gives it.
struct StageSetup {
    // Where the movie came from, as its _url reads: its URL, or its
    // absolute local path, read as that file's file: URL.
    std::string movieUrl;
    // What the movie's scripts load; without one their loads never answer.
    core::ResourceLoader* loader = nullptr;
    avm1::PlayerServices services;
    core::TraceSink trace;
    std::function<void(std::string_view command, std::string_view arguments)> fsCommand;
    // getURL and the links of text fields, once the policy let them through.
    std::function<void(const avm1::UrlRequest& request)> urlRequest;
    // How long one script may run when the movie sets no ScriptLimits, and
    // the most the movie's ScriptLimits may ask for.
    std::chrono::milliseconds scriptTimeout = std::chrono::seconds(15);
    std::chrono::milliseconds longestScriptTimeout = avm1::LongestScriptTimeout;
    // How many clips may be on the stage at once.
    std::size_t maximumClips = core::defaultMaximumClips;
    SoundDevice sound = SoundDevice::None;
    // How the strings of SWF 5 and earlier scripts become UTF-8: the code
    // page the movie was read with; the system locale's when none is given.
    swf::LegacyTextDecoder legacyText;
    // The size of the window the movie shows in, in its pixels, which
    // Stage.width and height report in noScale mode; empty: the movie's.
    QSizeF viewSize;
    // One line for each problem of the stage's own (no audio device, ...).
    std::function<void(std::string_view message)> diagnostic;
    // Each beat moves the clocks (intervals, getTimer, sound) on by a frame
    // of the movie the stage opened with, whatever rate a movie loaded into
    // _level0 later brings, as the suite's harness steps its clock. Off, a
    // beat lasts a frame at the rate it played at, as real time does.
    bool openingClockStep = false;
};

// Reads a movie for a stage: SWF 5 text decoded by the system locale's code
// page, and the tags passed over told on standard error. Throws
// swf::FormatError when the file is not a movie.
[[nodiscard]] std::shared_ptr<const swf::MovieDefinition> readMovie(std::span<const std::uint8_t> bytes,
                                                                    std::string_view name);

// One running movie and everything it needs: the levels with their
// timelines, the scripts, sound, loads and drawing. Hosts (the control,
// swfrun, benchmarks, tests) give it beats, input and pictures to draw
// into; nothing else assembles a running movie.
//
// A frame of the stage, as Flash Player's: the timelines step (all but the
// first frame, which the stage opens on), the loads that are due answer
// (and those their answers ask for, ScriptRunner::deliverUntilSettled),
// then the sound and script clocks move on by one frame (intervals,
// sound events, text bindings, the collector). Input comes between frames.
// All the scripts of a frame, or of one input event, share one allowance of
// the movie's script time limit (avm1::Vm::setFrameOpen).
class Stage {
public:
    Stage(std::shared_ptr<const swf::MovieDefinition> movie, StageSetup setup);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // _level0's timeline, which the control's members act on.
    [[nodiscard]] MoviePlayer& timeline() { return *m_player; }
    [[nodiscard]] const MoviePlayer& timeline() const { return *m_player; }
    // The scripts of every level.
    [[nodiscard]] avm1::ScriptRunner& scripts() { return *m_scripts; }
    // What the sounds of every level are mixed in.
    [[nodiscard]] audio::Mixer& mixer();
    [[nodiscard]] const swf::MovieDefinition& movie() const { return *m_movie; }
    // Frames a second the stage beats at: _level0's movie's rate, kept
    // within what Flash Player would run. A movie loaded into _level0
    // brings its own rate, colour and size.
    [[nodiscard]] double frameRate() const;
    [[nodiscard]] QSizeF size() const;
    // _level0's movie's own colour, white when it sets none.
    [[nodiscard]] QColor backgroundColor() const;
    // Grows whenever something drawn changes; equal counts, equal pictures.
    [[nodiscard]] std::uint64_t revision() const;

    // The movie the stage opened with is still coming (a download), its
    // definition growing in place (swf::ArrivingMovie): getBytesLoaded
    // reads `bytesCome` until the whole has come (none), and the libraries
    // of the imports that came are asked for.
    void movieArriving(std::optional<std::size_t> bytesCome);

    // One frame after the first; see above.
    void beat();
    // Does what the control asks of _level0's timeline (a goto, play, a
    // step); the scripts a goto runs share a frame's time allowance.
    void controlTimeline(const std::function<void(MoviePlayer&)>& action);

    // Input, by Flash Player's key codes (the Windows virtual-key codes) and
    // in stage pixels from the picture's corner. Keys go to the focused object, the clips' key events,
    // the Key listeners, the buttons' key conditions and the focused text
    // field; the pointer to the buttons, the clips' mouse events and the
    // Mouse listeners.
    void keyDown(int keyCode, int ascii);
    void keyUp(int keyCode);
    void pointerMoved(QPointF stagePoint);
    void pointerButton(bool down, QPointF stagePoint, PointerButton button = PointerButton::Primary);
    // Typing and editing commands for the focused text field; see TextFields.
    void typeText(std::u16string_view text);
    // The system's input method composing text: see TextFields::compose.
    void composeText(std::u16string_view text, std::optional<std::pair<std::size_t, std::size_t>> cursor);
    void editCommand(std::string_view command);
    void setClipboard(std::u16string text);
    // The player's window lost the system's keyboard focus: the movie's
    // focus goes to nothing.
    void windowFocusLost();
    // How many of the window's pixels a pixel of the stage takes, where
    // the pointer is seen; 1 until the host says otherwise.
    void setViewScale(double windowPixelsPerStagePixel);
    // The window was resized (see StageSetup::viewSize).
    void setViewSize(QSizeF windowPixels);
    // Whether the pointer is over something that shows the hand.
    [[nodiscard]] bool showsHandCursor();

    // Fills `target` with `background` and draws the levels in order over it,
    // mapped by stageToImage (stage pixels to the image's).
    void render(QImage& target, const QTransform& stageToImage, QColor background, render::Quality quality);

private:
    [[nodiscard]] QPointF moviePoint(QPointF stagePoint) const;
    struct Parts;
    // The clocks' share of a frame.
    void frameElapsed();

    std::shared_ptr<const swf::MovieDefinition> m_movie;
    StageSetup m_setup;
    std::unique_ptr<Parts> m_parts;
    MoviePlayer* m_player = nullptr;         // in m_parts
    avm1::ScriptRunner* m_scripts = nullptr; // owned by m_player
    std::unique_ptr<avm1::InputRouter> m_input;
    double m_openingFrameMs = 0;
};

} // namespace vdn::stage
