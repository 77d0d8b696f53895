#pragma once

#include "engine/avm1/ActionBlock.h"
#include "engine/avm1/Drag.h"
#include "engine/avm1/Host.h"
#include "engine/avm1/Loads.h"
#include "engine/avm1/ScriptObjects.h"
#include "engine/avm1/TextFields.h"
#include "engine/avm1/VideoScriptObject.h"
#include "engine/avm1/Vm.h"
#include "engine/core/ActionRunner.h"

#include <array>
#include <functional>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace vdn::core {
class MovieClip;
class MovieContext;
class ShapeHitTest;
class VideoDecoding;
}

namespace vdn::avm1 {

class ButtonDispatch;
class ClipObject;

// Runs a movie's actions in the VM: the core's timelines hand each DoAction
// here, and the player moves the script clock once per frame. It is the
// VM's host too: trace lines go to the movie's output, URL requests and
// fscommands to the handlers the player set.
class ScriptRunner : public core::ActionRunner, public ScriptObjects, private Host {
public:
    // playerVersion: the Flash Player version the movie sees (System,
    // $version, getVersion()). timeout: how long one script may run when the
    // movie sets no ScriptLimits; longestTimeout: the most a movie's
    // ScriptLimits may ask for.
    explicit ScriptRunner(int playerVersion = 32, std::chrono::milliseconds timeout = ScriptLimits().timeout,
                          std::chrono::milliseconds longestTimeout = LongestScriptTimeout);
    ~ScriptRunner() override;

    void runActions(core::MovieClip& clip, std::span<const std::uint8_t> actions, int swfVersion) override;
    // A placed clip's load event and its beat's enterFrame event join the
    // queue of the frame's actions: the onClipEvent handlers, then the
    // onLoad or onEnterFrame method.
    void clipPlaced(core::MovieClip& clip) override;
    void fieldPlaced(core::EditTextObject& field) override;
    void beatStarting(core::MovieClip& clip) override;
    // A clip its timeline placed is built (ClipConstruction.h).
    void constructClip(core::MovieClip& clip) override;
    // A leaving clip's unload event: its onClipEvent(unload) handlers, then
    // its onUnload method, for it and every clip inside it, parents first.
    bool clipUnloading(core::MovieClip& clip) override;
    void objectWithdrawn(const core::DisplayObject& object) override;
    // One frame of the movie's clock went by: intervals that are due run,
    // then unreachable script objects may be freed.
    void advanceClock(core::MovieClip& root, double milliseconds);

    // While one lives, the scripts that run share one allowance of the
    // movie's time limit, as one frame's do (Vm::setFrameOpen). Frames
    // opened inside one are part of it.
    class Frame {
    public:
        explicit Frame(ScriptRunner& runner);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

    private:
        ScriptRunner& m_runner;
    };

    // How shapes answer hit tests (the drawing side's); the movie gets it
    // before its first frame runs.
    void setShapeHitTest(core::ShapeHitTest* test) { m_shapeHitTest = test; }
    // How video is decoded, embedded and from NetStream; none shows nothing.
    void setVideoDecoding(core::VideoDecoding* decoding) { m_videoDecoding = decoding; }

    // The window's size in its pixels (see PlayerInput::viewWidth), before
    // the movie starts or as the window is resized.
    void setViewSize(double width, double height);

    // Where the movie's loads go; without one they never answer.
    void setResourceLoader(core::ResourceLoader* loader) { m_loads.setLoader(loader); }
    void setUrlHandler(std::function<void(const UrlRequest&)> handler) { m_urlHandler = std::move(handler); }
    // How the strings of SWF 5 and earlier scripts become UTF-8; the same
    // decoder the movie was read with.
    void setLegacyTextDecoder(swf::LegacyTextDecoder decoder) { m_legacyText = std::move(decoder); }
    // See Vm::setGuessedTextDecoder.
    void setGuessedTextDecoder(swf::LegacyTextDecoder decoder) { m_guessedText = std::move(decoder); }
    // BitmapData's drawing and filters go through the player's renderer.
    void setBitmapPainter(core::BitmapPainter* painter) { m_bitmapPainter = painter; }
    // Where shared objects are kept and how files are chosen; see HostServices.
    void setPlayerServices(PlayerServices services) { m_playerServices = std::move(services); }
    void setFsCommandHandler(std::function<void(std::string_view, std::string_view)> handler)
    {
        m_fsCommandHandler = std::move(handler);
    }

    // The script objects of display objects; see ScriptObjects.
    [[nodiscard]] Vm* vm() override { return m_vm.get(); }
    [[nodiscard]] ClipObject* objectFor(core::MovieClip& clip) override;
    [[nodiscard]] StageObject* scriptObject(core::DisplayObject& object) override;
    [[nodiscard]] core::MovieClip* root() const override;
    [[nodiscard]] StageObject* rootObject(core::MovieClip* clip) override;
    [[nodiscard]] StageObject* levelObject(int level) override;
    void checkClips() override;
    void checkButtons() override;
    [[nodiscard]] std::string dropTarget(const core::MovieClip& dragged) override;
    void startDrag(const core::MovieClip& clip, bool lockCenter,
                   std::optional<std::array<double, 4>> bounds) override;
    void stopDrag() override { m_drag.stop(); }
    [[nodiscard]] TextFields& textFields() override { return m_textFields; }
    void runClipActions(core::MovieClip& clip, const std::vector<std::uint8_t>& actions) override;
    void runFrameActions(core::MovieClip& clip, std::int32_t frame) override;
    // Buttons and the pointer's state machine; null before the first frame.
    [[nodiscard]] ButtonDispatch* buttons() { return m_buttons.get(); }
    [[nodiscard]] Drag& drag() { return m_drag; }
    // The running movie; null before the first frame.
    [[nodiscard]] core::MovieContext* context() const { return m_context; }

private:
    void trace(std::string_view line) override;
    void diagnostic(std::string_view message) override;
    double elapsedMilliseconds() override { return m_clockMs; }
    void requestUrl(const UrlRequest& request) override;
    void fscommand(std::string_view command, std::string_view arguments) override;
    void markRoots(Tracer& tracer) override;
    Loads* loads() override { return &m_loads; }
    core::MovieContext* stage() override { return m_context; }
    core::BitmapPainter* bitmapPainter() override { return m_bitmapPainter; }
    core::VideoDecoding* videoDecoding() override { return m_videoDecoding; }

    void start(core::MovieClip& clip);
    // The frame's answers and the events queued for script objects, until
    // none waits; see the definition.
    void deliverUntilSettled();
    void queueClipEvent(core::MovieClip& clip, std::uint32_t event, const std::vector<std::uint8_t>& method);
    // Whether the clip's object (or its prototypes) holds the method; no
    // getter runs, as the display list may be in the middle of a change.
    [[nodiscard]] bool clipHasMethod(const core::MovieClip& clip, std::string_view name) const;
    // The actions of a movie of this SWF version, decoded once.
    ActionBlockPtr blockFor(std::span<const std::uint8_t> actions, int swfVersion);
    int m_playerVersion;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_longestTimeout;
    std::unique_ptr<Vm> m_vm;
    std::unique_ptr<ButtonDispatch> m_buttons;
    core::ShapeHitTest* m_shapeHitTest = nullptr;
    core::VideoDecoding* m_videoDecoding = nullptr;
    TextFields m_textFields{*this};
    VideoScriptObjects m_videos{*this};
    core::MovieContext* m_context = nullptr;
    core::BitmapPainter* m_bitmapPainter = nullptr;
    double m_clockMs = 0;
    int m_openFrames = 0;
    std::uint64_t m_checkedRemovals = 0;
    std::unordered_map<const core::MovieClip*, ClipObject*> m_objects;
    std::unordered_map<const std::uint8_t*, ActionBlockPtr> m_blocks;
    // Actions that call this.onLoad() and this.onEnterFrame(), queued like
    // a clip's own so the methods run in the frame's order.
    std::vector<std::uint8_t> m_callOnLoad;
    std::vector<std::uint8_t> m_callOnEnterFrame;
    std::vector<std::uint8_t> m_callOnUnload;
    Drag m_drag{*this};
    double m_viewWidth = 0;
    double m_viewHeight = 0;
    std::function<void(const UrlRequest&)> m_urlHandler;
    Loads m_loads;
    swf::LegacyTextDecoder m_legacyText;
    swf::LegacyTextDecoder m_guessedText;
    std::function<void(std::string_view, std::string_view)> m_fsCommandHandler;
    PlayerServices m_playerServices;
};

} // namespace vdn::avm1
