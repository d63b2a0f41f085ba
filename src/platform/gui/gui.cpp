/*
 * Runs an immediate-mode GUI: controls are called anew in every pass, between beginPass and
 * endPass, and a pass either handles one input event or repaints. A control turns its rectangle
 * into a key, tests the pointer, and offers itself for a press and for focus; endPass settles
 * those offers once the pass's controls have spoken. The pressed control, the focus and the
 * pointer position live on between passes, which is how a press in one pass becomes a click or a
 * drag in a later one. Matrix, colour, skin and language are shared statics, read at the moment a
 * control is called. Repaint passes fill the draw list, with text going through a small store of
 * finished layouts.
 */
#include "platform/gui/gui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>

#include "platform/core/log.h"
#include "platform/core/statics.h"

namespace engine {

namespace {

Gui* s_current = nullptr;
const Skin* s_skin = nullptr;
Matrix4 s_matrix{1.0f};
Colour s_colour = kWhite;
std::string s_language;
const StaticReset s_reset([] {
    s_language.clear();
    s_skin = nullptr;
    s_matrix = Matrix4{1.0f};
    s_colour = kWhite;
});

// Spans -1e9 to 1e9 on both axes, so intersecting it with a group's rectangle leaves that
// rectangle as it is.
constexpr Rect kNoClip{-1e9f, -1e9f, 2e9f, 2e9f};

// Rectangles that do not meet give a size of zero, not a negative one: spans 0 to 10 and 20 to 30
// give left 20, right 10 and width 0.
Rect intersect(Rect a, Rect b) {
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

Vector2 transform(const Matrix4& m, Vector2 p) {
    const Vector4 r = m * Vector4(p.x, p.y, 0, 1);
    return {r.x, r.y};
}

// The lengths of the matrix's first two columns. A rotation leaves them unchanged and a mirrored
// axis still gives a positive scale.
Vector2 scaleOf(const Matrix4& m) {
    return {glm::length(Vector3(m[0])), glm::length(Vector3(m[1]))};
}

constexpr std::initializer_list<Key> kPressKeys{Key::Return, Key::Space, Key::GamepadA,
                                                Key::GamepadStart};

// Screen y grows downwards, so Up is negative. The zero vector means the key is no arrow, and
// callers test for it.
Vector2 directionOf(Key key) {
    switch (key) {
        case Key::Up:
            return {0, -1};
        case Key::Down:
            return {0, 1};
        case Key::Left:
            return {-1, 0};
        case Key::Right:
            return {1, 0};
        default:
            return {0, 0};
    }
}

}  // namespace

Gui::Gui() : Gui(FontLibrary::defaultChain()) {}

// previous_ takes the old current Gui before the body replaces it, so nested instances form a
// chain and the destructor can hand the place back.
Gui::Gui(const FontLibrary::Chain& fonts) : fonts_(fonts), previous_(s_current) {
    s_current = this;
}

Gui::~Gui() {
    if (s_current == this) {
        s_current = previous_;
    }
}

Gui* Gui::current() {
    return s_current;
}

// The static entry points go through here, so calling them outside a pass does nothing or returns
// a neutral value.
Gui* Gui::inPass() {
    return s_current && s_current->passOpen_ ? s_current : nullptr;
}

// A null event means a repaint. hot_, grab_, focused_ and ringShown_ are deliberately left alone,
// since they carry the interaction from pass to pass; pointer_ keeps its last position, so a
// repaint can still tell what is hovered.
void Gui::beginPass(const InputEvent* event) {
    fonts_.setLanguage(s_language);
    passOpen_ = true;
    repaint_ = event == nullptr;
    event_.reset();
    if (event) {
        event_ = *event;
        if (event->isPointer()) {
            pointer_ = event->position;
        }
    }
    s_matrix = Matrix4{1.0f};
    s_colour = kWhite;
    groups_.clear();
    // The root group has no offset and no clip. It stays for the whole pass, so groups_.back() is
    // valid in every control.
    groups_.push_back({{0, 0}, kNoClip});
    seen_.clear();
    pressCandidate_.reset();
    focusables_.clear();
    focusable_ = true;
    preferNext_ = false;
    keyTaken_ = false;
    // Event passes leave the draw list of the last repaint untouched.
    if (repaint_) {
        drawList_.clear();
    }
}

// Needs passOpen_ still set and this Gui current: endGroup works on inPass(), and the loop ends
// only because each call removes a group. The error is logged once per Gui, not once per pass.
void Gui::closeOpenGroups() {
    if (groups_.size() > 1) {
        if (!reportedGroups_) {
            reportedGroups_ = true;
            Log::error("gui: a group was begun and not ended in a GUI pass");
        }
        while (groups_.size() > 1) {
            endGroup();
        }
    }
}

// Resets what one component could leave behind for the next. Keys seen, press offers and focusable
// controls stay, because they are settled across the whole pass.
void Gui::beginComponent() {
    s_matrix = Matrix4{1.0f};
    s_colour = kWhite;
    closeOpenGroups();
    focusable_ = true;
    preferNext_ = false;
}

void Gui::endPass() {
    closeOpenGroups();
    // A press is decided only now, when the last offer is known. With no offer hot_ becomes empty,
    // so a press on bare background holds nothing.
    if (pressing()) {
        hot_ = pressCandidate_;
        grab_ = candidateGrab_;
        // A pressed control takes the focus only if it is on the list; one called while focusable_
        // was false leaves the focus where it was.
        const auto pressed = std::find_if(focusables_.begin(), focusables_.end(),
                                          [&](const Focusable& f) { return f.key == hot_; });
        if (pressed != focusables_.end()) {
            focused_ = pressed->key;
        }
    } else if (releasing()) {
        // Cleared after the controls have run, because a button recognises its click by comparing
        // hot_ with its own key during the release pass.
        hot_.reset();
    }
    // Must come before moveFocus, which starts from the focused control and does nothing without
    // one.
    keepFocusOnAControl();
    if (event_ && event_->type == InputEvent::Type::KeyDown) {
        // The ring shows from the first key that moves or presses, until the pointer is used.
        const bool navigation = directionOf(event_->key) != Vector2(0, 0) ||
                                event_->key == Key::Tab || event_->key == Key::BackTab;
        ringShown_ =
            ringShown_ || navigation ||
            std::find(kPressKeys.begin(), kPressKeys.end(), event_->key) != kPressKeys.end();
        // A slider that used an arrow for its value sets keyTaken_, so the same key does not also
        // move the focus away.
        if (!keyTaken_) {
            moveFocus(event_->key);
        }
    } else if (pressing()) {
        ringShown_ = false;
    }
    if (repaint_) {
        drawFocusRing();
    }
    passOpen_ = false;
}

std::optional<Rect> Gui::focusedControl() const {
    if (!focused_) {
        return std::nullopt;
    }
    return focused_->rect;
}

// Null when nothing is focused or the focused control did not offer itself in this pass. The
// pointer leads into focusables_ and lasts only until that list changes.
const Gui::Focusable* Gui::focusHolder() const {
    const auto held = std::find_if(focusables_.begin(), focusables_.end(),
                                   [&](const Focusable& f) { return f.key == focused_; });
    return held != focusables_.end() ? &*held : nullptr;
}

// Focus falls to the first preferred control, else the first one offered, when its holder is gone.
// With no focusable control at all it becomes empty.
void Gui::keepFocusOnAControl() {
    if (focusHolder()) {
        return;
    }
    focused_.reset();
    if (focusables_.empty()) {
        return;
    }
    const auto preferred = std::find_if(focusables_.begin(), focusables_.end(),
                                        [](const Focusable& f) { return f.preferred; });
    focused_ = (preferred != focusables_.end() ? *preferred : focusables_.front()).key;
}

// Tab walks the drawing order; an arrow goes to the nearest control whose centre lies that
// way, a control out of line counting twice its offset.
void Gui::moveFocus(Key key) {
    const Focusable* held = focusHolder();
    if (!held) {
        return;
    }
    const auto count = static_cast<std::ptrdiff_t>(focusables_.size());
    const std::ptrdiff_t at = held - focusables_.data();
    if (key == Key::Tab || key == Key::BackTab) {
        // Stepping back is written as count - 1 so the remainder never goes negative: with 5
        // controls, BackTab from 0 gives (0 + 4) % 5 = 4, the last one.
        const std::ptrdiff_t step = key == Key::Tab ? 1 : count - 1;
        focused_ = focusables_[static_cast<size_t>((at + step) % count)].key;
        return;
    }
    const Vector2 direction = directionOf(key);
    if (direction == Vector2(0, 0)) {
        return;
    }
    const Vector2 from = held->screen.center();
    const Focusable* best = nullptr;
    float bestScore = 0;
    for (const Focusable& f : focusables_) {
        const Vector2 offset = f.screen.center() - from;
        const float along = glm::dot(offset, direction);
        // Skips the holder itself, whose offset is zero, and whatever lies behind or level with
        // it.
        if (along < 1) {
            continue;
        }
        // The second term is the distance off the line, from a cross product. Going right, a
        // control at offset (100, 0) scores 100 and one at (40, 40) scores 40 + 2 * 40 = 120, so
        // the first wins. On a tie the one offered earlier stays.
        const float score = along + 2 * std::abs(offset.x * direction.y - offset.y * direction.x);
        if (!best || score < bestScore) {
            best = &f;
            bestScore = score;
        }
    }
    if (best) {
        focused_ = best->key;
    }
}

// Drawn over everything and unclipped: the ring lies outside its control, whose group clips.
void Gui::drawFocusRing() {
    const Focusable* held = focusHolder();
    if (!ringShown_ || !held) {
        return;
    }
    const Style& style = skin().focus();
    // The ring takes the alpha its control was drawn with, so it fades along with it.
    const Colour tint = style.normal * Colour(1, 1, 1, held->alpha);
    if (tint.a <= 0) {
        return;
    }
    const Vector2 grow = held->scale * style.outline;
    const Rect ring{held->screen.x - grow.x, held->screen.y - grow.y,
                    held->screen.width + 2 * grow.x, held->screen.height + 2 * grow.y};
    if (!style.picture.empty()) {
        const Border border{style.border.left * held->scale.x, style.border.top * held->scale.y,
                            style.border.right * held->scale.x,
                            style.border.bottom * held->scale.y};
        drawList_.addPicture(style.picture, ring, tint, style.border, border);
    } else if (style.fill.a > 0) {
        // Four bars as thick as the ring grows.
        const Colour colour = style.fill * tint;
        drawList_.addQuad({ring.x, ring.y, ring.width, grow.y}, colour);
        drawList_.addQuad({ring.x, ring.y + ring.height - grow.y, ring.width, grow.y}, colour);
        drawList_.addQuad({ring.x, ring.y, grow.x, ring.height}, colour);
        drawList_.addQuad({ring.x + ring.width - grow.x, ring.y, grow.x, ring.height}, colour);
    }
}

void Gui::setFocusable(bool focusable) {
    if (Gui* gui = inPass()) {
        gui->focusable_ = focusable;
    }
}

void Gui::preferFocus() {
    if (Gui* gui = inPass()) {
        gui->preferNext_ = true;
    }
}

// Drops the controls offered so far, so keyboard focus can rest only on those called afterwards in
// this pass.
void Gui::modal() {
    if (Gui* gui = inPass()) {
        gui->focusables_.clear();
    }
}

bool Gui::handlingKey() {
    const Gui* gui = inPass();
    return gui && gui->event_ && gui->event_->type == InputEvent::Type::KeyDown;
}

void Gui::offerFocus(const ControlKey& key, Rect around) {
    if (focusable_) {
        // Screen rectangle, scale and alpha are taken now, because the ring is drawn in endPass,
        // when matrix, colour and group may be others.
        focusables_.push_back({key, toScreen(around), scaleOf(s_matrix), s_colour.a, preferNext_});
    }
    // Cleared even when the control was not focusable, so the preference applies to the very next
    // control and no later one.
    preferNext_ = false;
}

// The focused control and one of these keys down in this pass.
bool Gui::focusedKey(const ControlKey& key, std::initializer_list<Key> keys) const {
    // focused_ does not change while controls run, so a key acts on the control that held the
    // focus when the pass began.
    return event_ && event_->type == InputEvent::Type::KeyDown && focused_ == key &&
           std::find(keys.begin(), keys.end(), event_->key) != keys.end();
}

// Only stored here; the fonts take it at the next beginPass, so the language stays the same
// throughout a pass.
void Gui::setLanguage(std::string_view language) {
    s_language = language;
}

// The pointer is kept, not the skin, so the skin must outlive its use. Null goes back to the
// built-in one.
void Gui::setSkin(const Skin* skin) {
    s_skin = skin;
}

const Skin& Gui::skin() {
    return s_skin ? *s_skin : Skin::builtIn();
}

void Gui::setMatrix(const Matrix4& matrix) {
    s_matrix = matrix;
}

const Matrix4& Gui::matrix() {
    return s_matrix;
}

Colour Gui::colour() {
    return s_colour;
}

void Gui::setColour(Colour colour) {
    s_colour = colour;
}

// Offsets add up in local units, while clips are kept in screen pixels and can only shrink: a
// group at (5, 5) inside one at (10, 10) has offset (15, 15). toScreen runs before the push, so
// rect is read relative to the parent.
void Gui::beginGroup(Rect rect) {
    Gui* gui = inPass();
    if (!gui) {
        return;
    }
    const Group& parent = gui->groups_.back();
    const Rect clip = intersect(parent.clip, gui->toScreen(rect));
    gui->groups_.push_back({parent.offset + Vector2(rect.x, rect.y), clip});
    if (gui->repaint_) {
        gui->drawList_.pushClip(clip);
    }
}

void Gui::endGroup() {
    Gui* gui = inPass();
    if (!gui) {
        return;
    }
    // The root group is never popped, since the controls that follow still need it.
    if (gui->groups_.size() <= 1) {
        if (!gui->reportedGroups_) {
            gui->reportedGroups_ = true;
            Log::error("gui: a group was ended that was never begun");
        }
        return;
    }
    gui->groups_.pop_back();
    if (gui->repaint_) {
        gui->drawList_.popClip();
    }
}

// Minimum and absolute value keep the size positive under a mirroring matrix: x 10, width 20 at
// scale -1 has corners at -10 and -30, giving x -30, width 20.
Rect Gui::toScreen(Rect local) const {
    const Vector2 offset = groups_.back().offset;
    const Vector2 a = transform(s_matrix, offset + Vector2(local.x, local.y));
    const Vector2 b =
        transform(s_matrix, offset + Vector2(local.x + local.width, local.y + local.height));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Undoes toScreen in reverse order, matrix first and group offset second; the matrix must be
// invertible.
Vector2 Gui::toLocal(Vector2 screen) const {
    return transform(glm::inverse(s_matrix), screen) - groups_.back().offset;
}

// A control has no name, so its kind, screen rectangle and count of earlier equals identify it:
// three buttons at one place get occurrences 0, 1 and 2. To be recognised in the next pass it must
// keep its place and its order among equals.
Gui::ControlKey Gui::keyOf(ControlKind kind, Rect screen) {
    ControlKey key{kind, screen, 0};
    for (const ControlKey& other : seen_) {
        if (other.kind == kind && other.rect == screen) {
            ++key.occurrence;
        }
    }
    seen_.push_back(key);
    return key;
}

// The clip is compared in screen pixels and the rectangle in local units. False until a first
// pointer event has set pointer_.
bool Gui::pointerOver(Rect local) const {
    return pointer_ && groups_.back().clip.contains(*pointer_) &&
           local.contains(toLocal(*pointer_));
}

bool Gui::pressing() const {
    return event_ && event_->type == InputEvent::Type::PointerDown;
}

bool Gui::releasing() const {
    return event_ && event_->type == InputEvent::Type::PointerUp;
}

void Gui::offerPress(const ControlKey& key, float grab) {
    // Later controls are drawn over earlier ones, so the last offer wins.
    pressCandidate_ = key;
    candidateGrab_ = grab;
}

bool Gui::drawing() {
    const Gui* gui = inPass();
    return gui && gui->repaint_ && gui->drawing_;
}

// Styles are found by name only for a pass that draws: an unseen GUI decides without them.
void Gui::label(Rect rect, std::string_view text, std::string_view style) {
    if (drawing()) {
        inPass()->draw(skin().style(style), rect, text, ControlState::Normal);
    }
}

void Gui::box(Rect rect, std::string_view text, std::string_view style) {
    if (drawing()) {
        inPass()->draw(style.empty() ? skin().box() : skin().style(style), rect, text,
                       ControlState::Normal);
    }
}

bool Gui::button(Rect rect, std::string_view text, std::string_view style) {
    Gui* gui = inPass();
    return gui && gui->buttonImpl(rect, text, style);
}

float Gui::horizontalSlider(Rect rect, float value, float min, float max) {
    Gui* gui = inPass();
    return gui ? gui->sliderImpl(rect, value, min, max) : value;
}

// While one control is held, no other shows hover, and the held one looks pressed only while the
// pointer is over it.
Gui::ControlState Gui::stateOf(const ControlKey& key, bool over) const {
    if (hot_) {
        return *hot_ == key && over ? ControlState::Active : ControlState::Normal;
    }
    return over ? ControlState::Hover : ControlState::Normal;
}

bool Gui::buttonImpl(Rect rect, std::string_view text, std::string_view style) {
    const ControlKey key = keyOf(ControlKind::Button, toScreen(rect));
    const bool over = pointerOver(rect);
    if (pressing() && over) {
        offerPress(key, 0);
    }
    offerFocus(key, rect);
    if (repaint_ && drawing_) {
        draw(style.empty() ? skin().button() : skin().style(style), rect, text, stateOf(key, over));
    }
    // A click needs press and release on the same button, so sliding off before letting go cancels
    // it. Keys act at once, on key down.
    return (releasing() && over && hot_ == key) || focusedKey(key, kPressKeys);
}

float Gui::sliderImpl(Rect rect, float value, float min, float max) {
    const Skin& current = skin();
    const Style& thumbStyle = current.sliderThumb();
    const float thumbWidth = thumbStyle.fixedWidth > 0 ? thumbStyle.fixedWidth : rect.height;
    const float thumbHeight = thumbStyle.fixedHeight > 0 ? thumbStyle.fixedHeight : rect.height;
    const float travel = std::max(0.0f, rect.width - thumbWidth);
    const float low = std::min(min, max);
    const float high = std::max(min, max);
    // Equal ends would divide by zero, so the thumb then rests at the left. A reversed range works
    // too: from min 10 to max 0, the value 7.5 gives t = 0.25.
    const auto thumbAt = [&](float v) {
        const float t = max != min ? std::clamp((v - min) / (max - min), 0.0f, 1.0f) : 0.0f;
        return Rect{rect.x + t * travel, rect.y + (rect.height - thumbHeight) * 0.5f, thumbWidth,
                    thumbHeight};
    };
    // NaN and infinities become the lower bound, so they reach neither the thumb's position nor
    // the returned value.
    value = std::isfinite(value) ? std::clamp(value, low, high) : low;
    Rect thumb = thumbAt(value);

    const ControlKey key = keyOf(ControlKind::Slider, toScreen(rect));
    const bool overThumb = pointerOver(thumb);
    const bool over = overThumb || pointerOver(rect);
    if (pressing() && over) {
        // Taken by the thumb it keeps its place under the pointer; a press on the track
        // centres the thumb on the pointer.
        offerPress(key, overThumb ? toLocal(*pointer_).x - thumb.x : thumbWidth * 0.5f);
    } else if (hot_ == key && pointer_ && travel > 0) {
        // hot_ is set by endPass, so dragging starts in the pass after the press and includes the
        // release. With the track at x 100, travel 200, grab 5 and the pointer at 155, t is (155 -
        // 5 - 100) / 200 = 0.25; a range of 0 to 100 gives 25.
        const float t = std::clamp((toLocal(*pointer_).x - grab_ - rect.x) / travel, 0.0f, 1.0f);
        value = std::clamp(min + t * (max - min), low, high);
        thumb = thumbAt(value);
    }
    // The ring goes around the track and the thumb, which may stand out of it.
    const float top = std::min(rect.y, rect.y + (rect.height - thumbHeight) * 0.5f);
    offerFocus(key, {rect.x, top, rect.width, std::max(rect.height, thumbHeight)});
    if (focusedKey(key, {Key::Left, Key::Right})) {
        // An arrow jumps straight to an end of the range, without steps between.
        value = event_->key == Key::Left ? min : max;
        keyTaken_ = true;
    } else if (focusedKey(key, kPressKeys)) {
        // Goes to the farther end: in 0 to 1, 0.3 becomes 1 and 0.8 becomes 0. The exact middle
        // goes to max.
        value = std::abs(value - min) > std::abs(value - max) ? min : max;
    }
    thumb = thumbAt(value);
    if (repaint_) {
        const ControlState state = stateOf(key, over);
        // Only the thumb shows hover; the track changes look just while held.
        draw(current.slider(), rect, {},
             state == ControlState::Active ? state : ControlState::Normal);
        draw(thumbStyle, thumb, {}, state);
    }
    return value;
}

void Gui::draw(const Style& style, Rect local, std::string_view text, ControlState state) {
    if (!drawing_) {
        return;
    }
    const Rect screen = toScreen(local);
    const Colour& base = state == ControlState::Active  ? style.active
                         : state == ControlState::Hover ? style.hover
                                                        : style.normal;
    const Colour tint = base * s_colour;
    if (style.fill.a > 0 && tint.a > 0) {
        drawList_.addQuad(screen, style.fill * tint);
    }
    if (!style.picture.empty() && tint.a > 0) {
        const Vector2 scale = scaleOf(s_matrix);
        const Border border{style.border.left * scale.x, style.border.top * scale.y,
                            style.border.right * scale.x, style.border.bottom * scale.y};
        drawList_.addPicture(style.picture, screen, tint, style.border, border, style.keepAspect);
    }
    if (!text.empty()) {
        drawText(style, screen, text);
    }
}

// Yields nothing when the text could not show: no size, full transparency, no font for the weight
// or a flattened matrix.
std::optional<Gui::TextPlace> Gui::textPlace(const Style& style, Rect screen) const {
    const Colour colour = style.text * s_colour;
    if (style.fontSize <= 0 || colour.a <= 0 || !fonts_.hasFaces(style.weight)) {
        return std::nullopt;
    }
    const Vector2 scale = scaleOf(s_matrix);
    if (scale.y <= 0) {
        return std::nullopt;
    }
    if (style.layer == GlyphStyle::Shadow) {
        screen.x += style.shadowOffset.x * scale.x;
        screen.y += style.shadowOffset.y * scale.y;
    }
    // Past a few thousand pixels a glyph outgrows any screen and FreeType's size limits.
    const int pixelSize =
        static_cast<int>(std::clamp(std::lround(style.fontSize * scale.y), 1L, 4096L));
    // With borders of 20 on both sides at scale 1, a picture 200 wide leaves 200 - 20 = 180 for
    // the text.
    const float room =
        style.picture.empty()
            ? screen.width
            : screen.width - (style.border.left + style.border.right) * 0.5f * scale.x;
    return TextPlace{
        {screen, style.alignment, style.wordWrap, style.weight, pixelSize, scale.x / scale.y},
        room};
}

// Measures and places as drawText would on a miss, but adds no draw command and no entry to
// laidTexts_.
void Gui::prepareLabel(Rect rect, std::string_view text, std::string_view style) {
    if (!drawing() || text.empty()) {
        return;
    }
    Gui* gui = inPass();
    if (const auto place = gui->textPlace(skin().style(style), gui->toScreen(rect))) {
        gui->layoutToFit(place->block, place->room, text);
    }
}

void Gui::drawText(const Style& style, Rect screen, std::string_view text) {
    const auto place = textPlace(style, screen);
    if (!place) {
        return;
    }
    const LaidText& laid = laidOut(place->block, place->room, text);
    std::span<const PlacedGlyph> rest(laid.glyphs);
    // One command per run of glyphs sharing a face. The run counts add up to the number of glyphs,
    // so rest ends empty.
    for (const LaidText::FaceRun& faceRun : laid.runs) {
        TextCommand run;
        run.face = faceRun.face;
        run.pixelSize = laid.fittedSize;
        run.scaleX = place->block.scaleX;
        run.style = style.layer;
        run.outline = style.outline * scaleOf(s_matrix).y;
        run.colour = style.text * s_colour;
        drawList_.beginText(run);
        drawList_.addGlyphs(rest.first(faceRun.count));
        rest = rest.subspan(faceRun.count);
    }
}

// Tells most kept layouts apart at one comparison.
std::size_t Gui::keyOf(const TextBlock& block, float room, std::string_view text) {
    std::size_t key = std::hash<std::string_view>{}(text);
    const auto mix = [&key](std::uint32_t bits) {
        key ^= bits + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2);
    };
    for (const float value :
         {block.area.x, block.area.y, block.area.width, block.area.height, block.scaleX, room}) {
        // Copied, not bit_cast: the browser build's libc++ has no std::bit_cast.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        mix(bits);
    }
    mix(static_cast<std::uint32_t>(block.pixelSize));
    // Alignment, weight and wrapping sit in separate bits. The key only filters: laidOut compares
    // the full values too, so equal keys cannot mix up two texts.
    mix(static_cast<std::uint32_t>(block.alignment) << 8 |
        static_cast<std::uint32_t>(block.weight) << 4 | static_cast<std::uint32_t>(block.wordWrap));
    return key;
}

const Gui::LaidText& Gui::laidOut(const TextBlock& block, float room, std::string_view text) {
    // Enough for every text of a screen and its layers; one not drawn lately goes.
    constexpr size_t kKept = 64;
    // Another language can change which font serves a character, so layouts made under the old one
    // are dropped.
    if (laidLanguage_ != fonts_.language()) {
        laidLanguage_ = fonts_.language();
        laidTexts_.clear();
        laidHand_ = 0;
    }
    const std::size_t key = keyOf(block, room, text);
    for (LaidText& laid : laidTexts_) {
        if (laid.key == key && laid.block == block && laid.room == room && laid.text == text) {
            laid.used = true;
            return laid;
        }
    }
    // Comes before a slot is chosen, because it reads the entry at lastLaid_, which filling the
    // slot could overwrite.
    const int fittedSize = layoutToFit(block, room, text);
    LaidText* slot = nullptr;
    if (laidTexts_.size() < kKept) {
        // Reserving the full number up front means that adding an entry never moves the others.
        laidTexts_.reserve(kKept);
        slot = &laidTexts_.emplace_back();
        slot->glyphs.reserve(64);
        slot->runs.reserve(4);
    } else {
        // The hand passes over the texts drawn since it last came by and takes the first that
        // was not: steady texts stay, the one of a changing number goes.
        while (laidTexts_[laidHand_].used) {
            laidTexts_[laidHand_].used = false;
            laidHand_ = (laidHand_ + 1) % kKept;
        }
        slot = &laidTexts_[laidHand_];
        laidHand_ = (laidHand_ + 1) % kKept;
    }
    slot->fittedSize = fittedSize;
    slot->key = key;
    slot->text.assign(text);
    // The block keeps the size asked for and fittedSize the one reached, so the next lookup with
    // the same request matches.
    slot->block = block;
    slot->room = room;
    slot->glyphs.clear();
    slot->runs.clear();
    for (const LaidGlyph& glyph : layout_.glyphs()) {
        // Only neighbours are joined, to keep the glyph order: faces A A B A become runs of 2, 1
        // and 1.
        if (slot->runs.empty() || slot->runs.back().face != glyph.glyph.face) {
            slot->runs.push_back({glyph.glyph.face, 0});
        }
        ++slot->runs.back().count;
        slot->glyphs.push_back({glyph.glyph.index, glyph.position});
    }
    slot->used = true;
    lastLaid_ = static_cast<size_t>(slot - laidTexts_.data());
    return *slot;
}

// One rule for every label, button and language: a text wider than its rectangle is drawn at
// the largest size at which its widest line fits, clear of half the rounded edges of the
// control's picture.
int Gui::layoutToFit(TextBlock block, float room, std::string_view text) {
    const int pixelSize = block.pixelSize;
    // The next layer of a text (its outline over its shadow) differs only in place, so it fits
    // at the size just found for the one before.
    if (lastLaid_ < laidTexts_.size()) {
        const LaidText& laid = laidTexts_[lastLaid_];
        if (laid.room == room && laid.block.pixelSize == pixelSize &&
            laid.block.area.width == block.area.width && laid.block.wordWrap == block.wordWrap &&
            laid.block.weight == block.weight && laid.block.scaleX == block.scaleX &&
            laid.text == text) {
            block.pixelSize = laid.fittedSize;
            layout_.layout(fonts_, text, block);
            return block.pixelSize;
        }
    }
    layout_.measure(fonts_, text, block);
    const float widest = layout_.widestLine();
    if (widest > room && room > 0) {
        // Advances grow almost in proportion to the size; hinting-free rounding may need a step
        // or two more.
        block.pixelSize = std::max(
            1, static_cast<int>(std::floor(static_cast<float>(pixelSize) * room / widest)));
        layout_.measure(fonts_, text, block);
        while (block.pixelSize > 1 && layout_.widestLine() > room) {
            --block.pixelSize;
            layout_.measure(fonts_, text, block);
        }
    }
    // Places what measure left in layout_, so the last measurement must have been made with this
    // same block.
    layout_.placeMeasured(fonts_, block);
    return block.pixelSize;
}

}  // namespace engine
