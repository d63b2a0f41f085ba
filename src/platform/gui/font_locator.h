#pragma once
// Where the font files are: fontconfig on the desktop; in the browser, the fonts shipped in the
// bundle's fonts folder, subset to the characters of the game's texts.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct FontFile {
    std::string path;
    int index = 0;          // the face within a collection
    bool embolden = false;  // bold was asked for and the face is lighter than that
};

class FontLocator {
public:
    FontLocator();
    ~FontLocator();
    FontLocator(const FontLocator&) = delete;
    FontLocator& operator=(const FontLocator&) = delete;

    // False (and a log line) when fonts cannot be looked up at all.
    bool ok() const;
    // The file of the pattern's own family ("DejaVu Sans:style=Bold"); nothing when it is not
    // installed (the caller tells that) or the pattern cannot be understood (told here).
    std::optional<FontFile> find(const std::string& pattern, bool bold);
    // The ranking of the sans-serif fonts for a weight follows the texts' language ("ja").
    void setLanguage(const std::string& language);
    // The best-ranked font of the weight, for a chain none of whose fonts is installed.
    std::optional<FontFile> best(bool bold);
    // The fonts of the weight that may have the character, best-ranked first.
    std::vector<FontFile> candidates(bool bold, char32_t codepoint);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
