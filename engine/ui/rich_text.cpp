/*
 * Turns marked-up text into styled runs in one pass from left to right. Ordinary characters gather
 * in a pending buffer, and a recognised tag first flushes that buffer in the style in force, then
 * changes the style for what follows. Colours and sizes are stacks and bold and italic are
 * counters, which is how nested tags return to the outer style. A tag that cannot be applied
 * leaves this state alone and its characters join the pending text.
 */
#include "engine/ui/rich_text.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "engine/core/charconv.h"

namespace peel {
namespace {

std::optional<Color> parseColor(std::string_view v) {
    // Quotes come off only as a matching pair; the length check keeps a single quote character
    // from counting as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        std::string_view hex = v.substr(1);
        // All digits are checked here because the lambdas below convert without checking.
        for (char c : hex)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        auto digit = [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
        };
        auto byteAt = [&](size_t i) { return float(digit(hex[i]) * 16 + digit(hex[i + 1])) / 255.0f; };
        // Multiplying by 17 repeats the digit, so 8 becomes 136, the same as 88 in the long form.
        auto nibble = [&](size_t i) { return float(digit(hex[i]) * 17) / 255.0f; };
        if (hex.size() == 3) return Color(nibble(0), nibble(1), nibble(2), 1);
        if (hex.size() == 4) return Color(nibble(0), nibble(1), nibble(2), nibble(3));
        if (hex.size() == 6) return Color(byteAt(0), byteAt(2), byteAt(4), 1);
        if (hex.size() == 8) return Color(byteAt(0), byteAt(2), byteAt(4), byteAt(6));
        return std::nullopt;
    }
    struct Named {
        const char* name;
        uint32_t rgb;
    };
    static const Named named[] = {
        {"black", 0x000000}, {"white", 0xffffff},    {"red", 0xff0000},       {"green", 0x008000},
        {"blue", 0x0000ff},  {"yellow", 0xffff00},   {"orange", 0xffa500},    {"purple", 0x800080},
        {"cyan", 0x00ffff},  {"aqua", 0x00ffff},     {"magenta", 0xff00ff},   {"fuchsia", 0xff00ff},
        {"grey", 0x808080},  {"gray", 0x808080},     {"lime", 0x00ff00},      {"brown", 0xa52a2a},
        {"navy", 0x000080},  {"maroon", 0x800000},   {"olive", 0x808000},     {"silver", 0xc0c0c0},
        {"teal", 0x008080},  {"darkblue", 0x0000a0}, {"lightblue", 0xadd8e6},
    };
    // Names must match in lower case, while hex digits are accepted in either case.
    for (auto& n : named)
        if (v == n.name)
            return Color(float((n.rgb >> 16) & 255) / 255.0f, float((n.rgb >> 8) & 255) / 255.0f,
                         float(n.rgb & 255) / 255.0f, 1);
    return std::nullopt;
}

// Reads an absolute, relative or percentage size. With a current size of 32, "20" gives 20, "+8"
// gives 40, "-40" stops at 0 and "50%" gives 16.
std::optional<float> parseSize(std::string_view v, float current) {
    if (v.empty()) return std::nullopt;
    bool percent = v.back() == '%';
    if (percent) v.remove_suffix(1);
    char sign = 0;
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
        sign = v[0];
        v.remove_prefix(1);
    }
    if (v.empty()) return std::nullopt;
    float n = 0;
    auto [end, ec] = fromChars(v.data(), v.data() + v.size(), n);
    // The whole value must be a number, so "12px" is refused. The check for negatives catches a
    // second sign, as in "+-5", since the first was already removed.
    if (ec != std::errc() || end != v.data() + v.size() || n < 0) return std::nullopt;
    // A sign and a percentage together, as in "+10%", are refused.
    if (percent) return sign ? std::nullopt : std::optional<float>(current * n / 100.0f);
    if (sign == '+') return current + n;
    if (sign == '-') return std::max(0.0f, current - n);
    return n;
}

struct Parser {
    TextStyle base;
    std::vector<TextRun> runs;
    std::vector<Color> colors;
    std::vector<float> sizes;
    // Counters, not flags: in "<b><b>x</b>y</b>" the y is still bold after the first closing tag.
    int bold = 0, italic = 0;
    std::string pending;

    TextStyle style() const {
        TextStyle s = base;
        if (!colors.empty()) s.color = colors.back();
        if (!sizes.empty()) s.size = sizes.back();
        // The base style is a floor: a closing tag cannot switch off bold that came from the base.
        s.bold = base.bold || bold > 0;
        s.italic = base.italic || italic > 0;
        return s;
    }
    void flush() {
        if (pending.empty()) return;
        TextStyle s = style();
        // Joining equal neighbours means a tag pair with nothing in it does not split the text:
        // "a<b></b>c" yields the single run "ac".
        if (!runs.empty() && runs.back().style == s)
            runs.back().text += pending;
        else
            runs.push_back({pending, s});
        pending.clear();
    }
    // True when `tag` (between < and >) is a tag we apply.
    bool apply(std::string_view tag) {
        // The flush must come before the counter changes, or the text already gathered would take
        // on the new style.
        if (tag == "b") return flush(), ++bold, true;
        if (tag == "/b") return flush(), bold = std::max(0, bold - 1), true;
        if (tag == "i") return flush(), ++italic, true;
        if (tag == "/i") return flush(), italic = std::max(0, italic - 1), true;
        if (tag == "/color") {
            flush();
            // With nothing open the stack stays empty, yet the tag still counts as applied, so the
            // caller drops it from the text.
            if (!colors.empty()) colors.pop_back();
            return true;
        }
        if (tag == "/size") {
            flush();
            if (!sizes.empty()) sizes.pop_back();
            return true;
        }
        if (tag.starts_with("color=")) {
            auto c = parseColor(tag.substr(6));
            // Refusing before the flush leaves the parser as it was, and the caller then keeps the
            // tag as text.
            if (!c) return false;
            flush();
            colors.push_back(*c);
            return true;
        }
        if (tag.starts_with("size=")) {
            // Relative sizes build on the size in force, not the base: two nested "+8" tags on 32
            // give 40, then 48.
            auto s = parseSize(tag.substr(5), style().size);
            if (!s) return false;
            flush();
            sizes.push_back(*s);
            return true;
        }
        return false;
    }
};

} // namespace

std::vector<TextRun> parseRichText(std::string_view text, const TextStyle& base) {
    Parser p;
    p.base = base;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            size_t nextOpen = text.find('<', i + 1);
            // A '<' counts as a tag start only if its '>' comes before the next '<'. In "1 < 2
            // <b>x</b>" the first '<' is therefore plain text and the bold tag still works.
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen) &&
                p.apply(text.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        // After a refused tag only the '<' is taken here; the scan goes on with the character
        // behind it.
        p.pending += text[i++];
    }
    p.flush();
    return p.runs;
}

std::vector<TextRun> plainText(std::string_view text, const TextStyle& base) {
    if (text.empty()) return {};
    return {TextRun{std::string(text), base}};
}

std::string stripRichText(std::string_view text) {
    std::string out;
    // The default style serves only as a starting point; which tags are accepted does not depend
    // on it.
    for (auto& run : parseRichText(text, TextStyle{}))
        out += run.text;
    return out;
}

} // namespace peel
