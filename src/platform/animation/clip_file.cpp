/*
 * Turns the text of a clip into an AnimationClip, or into the first error found with its line
 * number. The parser walks the text line by line, cuts comments, splits the rest into words and
 * picks a handler by the first word: a setting, a joint or a key. Settings gather in fields and
 * keys go to the track of the latest joint, so the order of lines carries meaning. The first
 * failure ends the walk, and no clip is built. Loading from disk wraps this and turns an error
 * into a log line and a null pointer.
 */
#include "platform/animation/clip_file.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/numbers.h"

namespace engine {

namespace {

// The words are views into the line, so the text behind them must outlive their use. '\r' counts
// as a space because loadClip reads in binary mode, which can leave one at a line's end: "wrap
// loop\r" must still match 'loop'.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        // Trailing spaces leave nothing between start and i; without this test they would add an
        // empty word.
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

// Locale-independent, so a clip reads the same under every desktop language.
std::optional<float> number(std::string_view word) {
    return numbers::parseFloat(word);
}

// Good for one text: run() moves the tracks out and resets neither the line count nor the error.
class Parser {
public:
    explicit Parser(std::string name) : name_(std::move(name)) {}

    ClipParseResult run(std::string_view text) {
        size_t start = 0;
        // On the last line `end` is text.size(), so start becomes size + 1 and the loop ends.
        // "a\nb" has size 3: lines start at 0 and 2, then start is 4.
        while (start <= text.size() && !error_) {
            const size_t end = std::min(text.find('\n', start), text.size());
            ++line_;
            std::string_view content = text.substr(start, end - start);
            content = content.substr(0, content.find('#'));
            if (const auto w = words(content); !w.empty()) {
                parseLine(w);
            }
            start = end + 1;
        }
        if (!error_ && !length_) {
            fail(0, "missing 'length'");
        }
        // Checked after the last line because 'blend' may follow 'fullweight'. The error still
        // points at the line that set the weight, not at the end of the text.
        if (!error_ && fullWeightLine_ > 0 && blend_ != AnimationClip::Blend::Additive) {
            fail(fullWeightLine_, "'fullweight' applies to additive clips only");
        }
        if (error_) {
            return {std::nullopt, error_};
        }
        return {AnimationClip(name_, *length_, wrap_, blend_, fullWeight_, std::move(tracks_)),
                std::nullopt};
    }

private:
    std::string name_;
    int line_ = 0;
    std::optional<ClipParseError> error_;
    std::optional<float> length_;
    AnimationClip::Wrap wrap_ = AnimationClip::Wrap::Loop;
    AnimationClip::Blend blend_ = AnimationClip::Blend::Override;
    float fullWeight_ = 1;
    // 0 means no 'fullweight' was given; real lines count from 1.
    int fullWeightLine_ = 0;
    std::vector<JointTrack> tracks_;

    // Callers return right after failing and run() then stops, so the first error is the one
    // reported.
    void fail(int line, std::string message) { error_ = ClipParseError{line, std::move(message)}; }
    void fail(std::string message) { fail(line_, std::move(message)); }

    void parseLine(const std::vector<std::string_view>& w) {
        const std::string_view keyword = w[0];
        if (keyword == "joint") {
            parseJoint(w);
        } else if (keyword == "length" || keyword == "wrap" || keyword == "blend" ||
                   keyword == "fullweight") {
            // parseKey relies on this test: it dereferences the number of the same word without
            // checking again.
            parseSetting(w);
        } else if (number(keyword)) {
            parseKey(w);
        } else {
            fail("unknown keyword '" + std::string(keyword) + "'");
        }
    }

    void parseSetting(const std::vector<std::string_view>& w) {
        const std::string_view keyword = w[0];
        // Key times are checked against the length as they are read, so a length changed after a
        // joint could leave earlier keys outside the clip. Before that point a setting may be
        // repeated, and the last value counts.
        if (!tracks_.empty()) {
            fail("'" + std::string(keyword) + "' must come before the first joint");
            return;
        }
        if (w.size() != 2) {
            fail("'" + std::string(keyword) + "' takes one value");
            return;
        }
        const std::string_view value = w[1];
        if (keyword == "wrap") {
            if (value == "loop") {
                wrap_ = AnimationClip::Wrap::Loop;
            } else if (value == "once") {
                wrap_ = AnimationClip::Wrap::Once;
            } else {
                fail("wrap must be 'loop' or 'once', not '" + std::string(value) + "'");
            }
            return;
        }
        if (keyword == "blend") {
            if (value == "override") {
                blend_ = AnimationClip::Blend::Override;
            } else if (value == "additive") {
                blend_ = AnimationClip::Blend::Additive;
            } else {
                fail("blend must be 'override' or 'additive', not '" + std::string(value) + "'");
            }
            return;
        }
        const std::optional<float> n = number(value);
        if (!n || *n <= 0) {
            fail("'" + std::string(keyword) + "' must be a number above 0, not '" +
                 std::string(value) + "'");
            return;
        }
        if (keyword == "length") {
            length_ = *n;
            return;
        }
        fullWeight_ = *n;
        fullWeightLine_ = line_;
    }

    void parseJoint(const std::vector<std::string_view>& w) {
        // Makes a non-empty tracks_ imply a known length, which parseKey counts on when it
        // dereferences length_.
        if (!length_) {
            fail("'length' must come before the first joint");
            return;
        }
        if (w.size() != 2) {
            fail("'joint' takes one name");
            return;
        }
        for (const JointTrack& t : tracks_) {
            if (t.joint == w[1]) {
                fail("joint '" + std::string(w[1]) + "' already has its keys above");
                return;
            }
        }
        tracks_.emplace_back().joint = w[1];
    }

    void parseKey(const std::vector<std::string_view>& w) {
        if (tracks_.empty()) {
            fail("keyframe before the first 'joint'");
            return;
        }
        const float time = *number(w[0]);
        if (time < 0 || time > *length_) {
            fail("key time " + std::string(w[0]) + " is outside the clip's length");
            return;
        }
        if (w.size() < 2) {
            fail("key at " + std::string(w[0]) + " has no value");
            return;
        }
        const std::string_view kind = w[1];
        // An unknown kind also gets 3 here, but is rejected just below before the count is used.
        const size_t count = kind == "quat" ? 4 : 3;
        if (kind != "rot" && kind != "quat" && kind != "pos") {
            fail("unknown key kind '" + std::string(kind) + "' (rot, quat or pos)");
            return;
        }
        // Time and kind are the two extra words, so a 'quat' line has 4 + 2 = 6.
        if (w.size() != count + 2) {
            fail("'" + std::string(kind) + "' takes " + std::to_string(count) + " numbers");
            return;
        }
        float v[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < count; ++i) {
            const std::optional<float> n = number(w[i + 2]);
            if (!n) {
                fail("'" + std::string(w[i + 2]) + "' is not a number");
                return;
            }
            v[i] = *n;
        }
        JointTrack& track = tracks_.back();
        if (kind == "pos") {
            addKey(track.positions, time, Vector3(v[0], v[1], v[2]));
        } else if (kind == "rot") {
            addKey(track.rotations, time, quaternionFromEuler({v[0], v[1], v[2]}));
        } else {
            const Quaternion q(v[0], v[1], v[2], v[3]);
            // Too short to give a dependable direction. Other lengths are accepted and scaled to
            // 1, so "2 0 0 0" is stored as 1 0 0 0.
            if (glm::length(q) < 1e-6f) {
                fail("a zero quaternion is no rotation");
                return;
            }
            addKey(track.rotations, time, glm::normalize(q));
        }
    }

    template <class T>
    void addKey(std::vector<Keyframe<T>>& keys, float time, T value) {
        // Compares within one list, so 'rot' and 'pos' may both have a key at 0.5. 'rot' and
        // 'quat' share the rotation list, so a second one at 0.5 fails.
        if (!keys.empty() && time <= keys.back().time) {
            fail("key times of joint '" + tracks_.back().joint + "' must increase");
            return;
        }
        keys.push_back({time, value});
    }
};

}  // namespace

ClipParseResult parseClip(std::string_view text, std::string name) {
    return Parser(std::move(name)).run(text);
}

std::shared_ptr<const AnimationClip> loadClip(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    // An empty file passes: copying no characters marks `text` as failed, not `in`, and the parser
    // then reports the missing length.
    if (!in) {
        Log::error("animation clip " + file.string() + ": cannot be read; clip skipped");
        return nullptr;
    }
    ClipParseResult result = parseClip(text.str(), file.stem().string());
    if (result.error) {
        const std::string where = result.error->line > 0
                                      ? file.string() + ":" + std::to_string(result.error->line)
                                      : file.string();
        Log::error("animation clip " + where + ": " + result.error->message + "; clip skipped");
        return nullptr;
    }
    return std::make_shared<const AnimationClip>(std::move(*result.clip));
}

}  // namespace engine
