#pragma once
// The immediate-mode GUI. Components draw and ask for clicks inside their GUI pass through the
// static calls below; the engine opens one pass per input event of the frame and then one
// repaint pass. Input passes only decide interaction, the repaint pass only draws.
//
// Coordinates are those of the current matrix (the layout's virtual units) relative to the open
// groups; a group also clips what is drawn and what can be pressed. The colour multiplies
// everything drawn, its alpha included.
//
// A press goes to the topmost control under the pointer (the last one drawn), decided when its
// pass ends. A button reports a click in the pass of the release when the press began on it and
// the pointer is released over it. A slider follows the pointer from its press until the
// release; a press on the track away from the thumb moves the thumb there. Labels and boxes
// take no input: a press on a label drawn over a button goes to the button.
//
// Keyboard and gamepad: one button or slider holds the focus; once a key moves or presses, the
// skin's focus ring is drawn around it until the pointer is used again. The arrows (and the d-pad)
// move the focus to the nearest control that way, Tab and BackTab through the drawing order;
// Return, Space and the gamepad's A and Start press the focused button, or flip a focused slider
// between its ends, which Left and Right move it to. When the focused control is no longer drawn,
// the focus goes to the control its screen prefers, else to the first one. A press of the pointer
// on a control focuses it.
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/math.h"
#include "platform/core/systems.h"
#include "platform/gui/colour.h"
#include "platform/gui/draw_list.h"
#include "platform/gui/font_library.h"
#include "platform/gui/skin.h"
#include "platform/gui/text_layout.h"

namespace engine {

class Gui : public GuiSystem {
public:
    Gui();
    explicit Gui(const FontLibrary::Chain& fonts);
    ~Gui() override;
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // The GUI of this process: the last one constructed and still alive, or null.
    static Gui* current();

    // Each pass starts with the identity matrix, a white colour and no group; the skin stays.
    void beginPass(const InputEvent* event) override;
    // Each component starts with the identity matrix, a white colour and no open group.
    void beginComponent() override;
    void endPass() override;

    // What the last repaint pass drew.
    const DrawList& drawList() const { return drawList_; }
    // Off, the passes decide all they decide (clicks, focus, the screens' own state) and draw
    // nothing: for a session nobody sees, such as a replay checked on a server.
    void setDrawing(bool drawing) { drawing_ = drawing; }
    bool draws() const override { return drawing_; }
    // Where the control holding the focus was last drawn, in screen pixels.
    std::optional<Rect> focusedControl() const;
    FontLibrary& fonts() { return fonts_; }

    // The language of the texts drawn from now on ("ja"; "" none), which chooses the fonts that
    // stand in for characters the preferred face lacks. Kept for the process.
    static void setLanguage(std::string_view language);

    // --- The calls of a GUI pass. Outside a pass they draw nothing and report no input.
    // Whether the controls this component draws next can hold the focus (they can, at the start
    // of each component's pass).
    static void setFocusable(bool focusable);
    // The next control drawn takes the focus when no control drawn holds it.
    static void preferFocus();
    // What is drawn from here on in this pass covers what was drawn before: controls under it
    // lose the focus.
    static void modal();
    // The pass handles a key: what a control changes in it is final, not a drag under way.
    static bool handlingKey();

    // null: the built-in skin.
    static void setSkin(const Skin* skin);
    static const Skin& skin();
    static void setMatrix(const Matrix4& matrix);
    static const Matrix4& matrix();
    static Colour colour();
    static void setColour(Colour colour);

    static void beginGroup(Rect rect);
    static void endGroup();

    // Style "" is the skin's default label, box or button.
    static void label(Rect rect, std::string_view text, std::string_view style = "");
    // Whether the open pass draws: a component that only draws has nothing to do otherwise.
    static bool drawing();
    // In a pass that draws, lays the text out as label would there and draws nothing: a text
    // shown later (a number that grows) then finds its size fitted and its characters probed.
    static void prepareLabel(Rect rect, std::string_view text, std::string_view style = "");
    static void box(Rect rect, std::string_view text, std::string_view style = "");
    static bool button(Rect rect, std::string_view text, std::string_view style = "");
    // The skin's slider and thumb styles; the value stays within [min, max].
    static float horizontalSlider(Rect rect, float value, float min, float max);

private:
    enum class ControlKind { Button, Slider };
    // A control is known by what it is and where it sits on the screen; the occurrence tells
    // apart two equal controls in one pass.
    struct ControlKey {
        ControlKind kind = ControlKind::Button;
        Rect rect;
        int occurrence = 0;
        bool operator==(const ControlKey&) const = default;
    };
    struct Focusable {
        ControlKey key;
        Rect screen;
        Vector2 scale{1, 1};  // of the matrix it was drawn with
        float alpha = 1;
        bool preferred = false;
    };
    struct Group {
        Vector2 offset{0, 0};  // virtual units
        Rect clip;             // screen pixels
    };
    enum class ControlState { Normal, Hover, Active };

    static Gui* inPass();
    // Repairs groups a component left open (logged once).
    void closeOpenGroups();
    Rect toScreen(Rect local) const;
    Vector2 toLocal(Vector2 screen) const;
    ControlKey keyOf(ControlKind kind, Rect screen);
    // The pointer of this pass over a local rect, inside the open clip.
    bool pointerOver(Rect local) const;
    bool pressing() const;
    bool releasing() const;
    void offerPress(const ControlKey& key, float grab);
    ControlState stateOf(const ControlKey& key, bool over) const;
    void draw(const Style& style, Rect local, std::string_view text, ControlState state);
    void drawText(const Style& style, Rect screen, std::string_view text);
    // The block a text of this style is laid out in on the screen, and the width it must fit;
    // nothing where the text would not be drawn.
    struct TextPlace {
        TextBlock block;
        float room = 0;
    };
    std::optional<TextPlace> textPlace(const Style& style, Rect screen) const;
    // A text laid out at its block's size or smaller, fitted to room.
    struct LaidText {
        std::size_t key = 0;
        std::string text;
        TextBlock block;
        float room = 0;
        int fittedSize = 0;
        // The glyphs as drawn, in runs of one face each.
        struct FaceRun {
            FontFace face = 0;
            std::uint32_t count = 0;
        };
        std::vector<PlacedGlyph> glyphs;
        std::vector<FaceRun> runs;
        bool used = true;  // drawn since the hand last passed
    };
    // The layout of a text, kept from earlier passes while the same text is drawn in the same
    // place: a steady screen shapes nothing anew.
    const LaidText& laidOut(const TextBlock& block, float room, std::string_view text);
    static std::size_t keyOf(const TextBlock& block, float room, std::string_view text);
    // Lays the text out at the block's size or smaller in layout_; returns the size used.
    int layoutToFit(TextBlock block, float room, std::string_view text);
    bool buttonImpl(Rect rect, std::string_view text, std::string_view style);
    float sliderImpl(Rect rect, float value, float min, float max);
    // The control may take the focus; its ring goes around `around` (local units).
    void offerFocus(const ControlKey& key, Rect around);
    bool focusedKey(const ControlKey& key, std::initializer_list<Key> keys) const;
    void moveFocus(Key key);
    const Focusable* focusHolder() const;
    void keepFocusOnAControl();
    void drawFocusRing();

    FontLibrary fonts_;
    DrawList drawList_;
    TextLayout layout_;
    std::vector<LaidText> laidTexts_;
    std::string laidLanguage_;
    size_t laidHand_ = 0;                        // the next kept text looked at to make room
    size_t lastLaid_ = static_cast<size_t>(-1);  // the entry laid out last
    Gui* previous_ = nullptr;

    bool passOpen_ = false;
    bool repaint_ = false;
    bool drawing_ = true;
    std::optional<InputEvent> event_;
    std::vector<Group> groups_;
    std::vector<ControlKey> seen_;

    std::optional<Vector2> pointer_;  // screen pixels, last known
    std::optional<ControlKey> hot_;   // holds the press until the release
    float grab_ = 0;                  // where the slider thumb was taken, from its left edge
    std::optional<ControlKey> pressCandidate_;
    float candidateGrab_ = 0;
    bool reportedGroups_ = false;

    std::vector<Focusable> focusables_;  // of this pass, in drawing order
    std::optional<ControlKey> focused_;
    bool focusable_ = true;
    bool preferNext_ = false;
    bool keyTaken_ = false;  // a focused slider used this pass's arrow key
    bool ringShown_ = false;
};

}  // namespace engine
