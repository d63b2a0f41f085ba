// The browser's own culture: numbers through Intl.NumberFormat, the language from
// navigator.languages. ICU with its data would be most of the bundle.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/services/culture_backend.h"
#include "platform/services/n1_layout.h"

namespace engine::culture_backend {

namespace {

// Every answer is a UTF-8 copy in the module's heap, freed by the caller.
// clang-format off
// The browser's languages, most wanted first, one tag a line; a chosen locale replaces them.
EM_JS(char*, js_languages, (), {
    var list = Module.zembraLocale ? [Module.zembraLocale]
             : (navigator.languages && navigator.languages.length) ? navigator.languages
             : [navigator.language || "en-US"];
    return allocateUTF8(list.join("\n"));
});

EM_JS(void, js_setLocale, (const char* id), {
    Module.zembraLocale = UTF8ToString(id);
});

// "n1": one decimal, half away from zero, grouped from the first thousand. A formatter takes
// far longer to make than to use, and a run's distance is written many times a second: the
// last one made is kept for its locale.
EM_JS(char*, js_formatN1, (double value, const char* locale), {
    var id = UTF8ToString(locale);
    var kept = Module.zembraN1;
    if (!kept || kept.id !== id) {
        var options = {minimumFractionDigits: 1, maximumFractionDigits: 1,
                       useGrouping: "always", roundingMode: "halfExpand"};
        var formatter;
        try {
            formatter = new Intl.NumberFormat(id, options);
        } catch (e) {
            formatter = new Intl.NumberFormat("en-US", options);
        }
        kept = Module.zembraN1 = {id: id, formatter: formatter};
    }
    return allocateUTF8(kept.formatter.format(value));
});

// The minus, group and decimal signs that formatter writes, one a line.
EM_JS(char*, js_n1Signs, (const char* locale), {
    var id = UTF8ToString(locale);
    var signs = {minusSign: "-", group: ",", decimal: "."};
    try {
        new Intl.NumberFormat(id, {useGrouping: "always"}).formatToParts(-1234.5).forEach(function(p) {
            if (p.type in signs) {
                signs[p.type] = p.value;
            }
        });
    } catch (e) {
    }
    return allocateUTF8([signs.minusSign, signs.group, signs.decimal].join("\n"));
});

EM_JS(char*, js_decimalSeparator, (const char* locale), {
    var parts = new Intl.NumberFormat(UTF8ToString(locale)).formatToParts(1.5);
    var decimal = parts.find(function(p) { return p.type === "decimal"; });
    return allocateUTF8(decimal ? decimal.value : ".");
});

EM_JS(char*, js_languageName, (const char* locale), {
    var language = UTF8ToString(locale).split("-")[0];
    var name = language;
    try {
        name = new Intl.DisplayNames(["en"], {type: "language"}).of(language) || language;
    } catch (e) {
    }
    return allocateUTF8(name);
});
// clang-format on

std::string taken(char* text) {
    const std::unique_ptr<char, decltype(&std::free)> owner(text, &std::free);
    return text ? std::string(text) : std::string();
}

// A BCP 47 tag ("pt-BR") as the locale id the game knows ("pt_BR"), and back.
std::string withSeparator(std::string id, char from, char to) {
    for (char& c : id) {
        if (c == from) {
            c = to;
        }
    }
    return id;
}

std::vector<std::string> readLanguageTags() {
    std::vector<std::string> tags;
    const std::string all = taken(js_languages());
    std::string_view rest = all;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        if (end != 0) {
            tags.emplace_back(rest.substr(0, end));
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return tags;
}

// Read once, and again when the game chooses a locale: a run's distance is written several
// times a second, and each reading is a trip through the page. A change in the browser's own
// settings is seen at the next load.
std::optional<std::vector<std::string>> s_languageTags;

const std::vector<std::string>& languageTags() {
    if (!s_languageTags) {
        s_languageTags = readLanguageTags();
    }
    return *s_languageTags;
}

// Numbers follow the first language, as the browser formats them for the page.
std::string userTag() {
    const std::vector<std::string>& tags = languageTags();
    return tags.empty() ? "en-US" : tags.front();
}

bool isInvariant(const std::string& tag) {
    return tag.empty() || tag == "C" || tag == "POSIX" || tag == "en-US-POSIX";
}

std::string cultureTag(bool invariant) {
    const std::string tag = userTag();
    return invariant || isInvariant(tag) ? "en-US" : tag;
}

std::string intlN1(float value, const std::string& tag) {
    return taken(js_formatN1(value, tag.c_str()));
}

// The layout Intl writes "n1" in for one culture, where it is the common one (see N1Layout).
struct N1Culture {
    std::string tag;
    std::optional<N1Layout> layout;

    explicit N1Culture(std::string cultureTag) : tag(std::move(cultureTag)) {
        const std::string signs = taken(js_n1Signs(tag.c_str()));
        const size_t first = signs.find('\n');
        const size_t second = signs.find('\n', first + 1);
        if (second == std::string::npos) {
            return;
        }
        N1Layout learnt{signs.substr(0, first), signs.substr(first + 1, second - first - 1),
                        signs.substr(second + 1)};
        if (learnt.writesAs([this](float sample) { return intlN1(sample, tag); })) {
            layout = std::move(learnt);
        }
    }
};

}  // namespace

void formatN1(float value, bool invariant, std::string& out) {
    static std::optional<N1Culture> s_culture;
    const std::string tag = cultureTag(invariant);
    if (!s_culture || s_culture->tag != tag) {
        s_culture.emplace(tag);
    }
    if (!s_culture->layout || !s_culture->layout->write(value, out)) {
        out = intlN1(value, tag);
    }
}

std::string decimalSeparator() {
    return taken(js_decimalSeparator(cultureTag(false).c_str()));
}

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> names;
    for (const std::string& tag : languageTags()) {
        names.push_back(isInvariant(tag) ? "English" : taken(js_languageName(tag.c_str())));
    }
    return names;
}

std::string numbersLocaleName() {
    const std::string tag = userTag();
    return isInvariant(tag) ? "en_US_POSIX" : withSeparator(tag, '-', '_');
}

void setLocale(const std::string& id) {
    // "pt_BR.UTF-8" and "C" as the desktop's locale ids; empty gives the browser's languages back.
    const std::string base = id.substr(0, id.find_first_of(".@"));
    js_setLocale(withSeparator(base, '_', '-').c_str());
    s_languageTags.reset();
}

}  // namespace engine::culture_backend
