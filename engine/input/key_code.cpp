/*
 * Translates between key codes and their names in both directions, and registers the same names
 * with the reflection system. A single table, built on first use and constant afterwards, serves
 * all three. Code to name goes through an array indexed by the code, name to code through a hash
 * map that also holds aliases. Text that matches no name gets a second chance as a decimal number,
 * so parsing can return codes the table has no name for.
 */
#include "engine/input/key_code.h"

#include <charconv>
#include <unordered_map>
#include <vector>

#include "engine/reflect/type_builder.h"

namespace peel {
namespace {

// Looked up by string_view without making a string (names are read every step).
struct NameHash {
    using is_transparent = void;
    // A stored std::string converts to string_view here, so key and lookup text hash alike. Lookup
    // without a temporary string also needs the map's transparent std::equal_to<>.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct KeyNames {
    std::vector<std::string> byCode;                                            // empty where no key
    std::unordered_map<std::string, KeyCode, NameHash, std::equal_to<>> byName; // includes aliases

    // The first name given to a code becomes the one reported back; later ones only parse.
    // "RightCommand" precedes "RightApple" in the list, so both parse to 309 but 309 prints as
    // "RightCommand". The code indexes the array unchecked and must lie in 0 to KeyCodeCount - 1.
    void add(std::string name, int code) {
        if (byCode[code].empty()) byCode[code] = name;
        byName.emplace(std::move(name), KeyCode(code));
    }

    // The array gets its full size first, because add() writes into it by index.
    KeyNames() : byCode(KeyCodeCount) {
        static const std::pair<const char*, KeyCode> fixed[] = {
            {"None", KeyCode::None},
            {"Backspace", KeyCode::Backspace},
            {"Tab", KeyCode::Tab},
            {"Clear", KeyCode::Clear},
            {"Return", KeyCode::Return},
            {"Pause", KeyCode::Pause},
            {"Escape", KeyCode::Escape},
            {"Space", KeyCode::Space},
            {"Exclaim", KeyCode::Exclaim},
            {"DoubleQuote", KeyCode::DoubleQuote},
            {"Hash", KeyCode::Hash},
            {"Dollar", KeyCode::Dollar},
            {"Percent", KeyCode::Percent},
            {"Ampersand", KeyCode::Ampersand},
            {"Quote", KeyCode::Quote},
            {"LeftParen", KeyCode::LeftParen},
            {"RightParen", KeyCode::RightParen},
            {"Asterisk", KeyCode::Asterisk},
            {"Plus", KeyCode::Plus},
            {"Comma", KeyCode::Comma},
            {"Minus", KeyCode::Minus},
            {"Period", KeyCode::Period},
            {"Slash", KeyCode::Slash},
            {"Colon", KeyCode::Colon},
            {"Semicolon", KeyCode::Semicolon},
            {"Less", KeyCode::Less},
            {"Equals", KeyCode::Equals},
            {"Greater", KeyCode::Greater},
            {"Question", KeyCode::Question},
            {"At", KeyCode::At},
            {"LeftBracket", KeyCode::LeftBracket},
            {"Backslash", KeyCode::Backslash},
            {"RightBracket", KeyCode::RightBracket},
            {"Caret", KeyCode::Caret},
            {"Underscore", KeyCode::Underscore},
            {"BackQuote", KeyCode::BackQuote},
            {"LeftCurlyBracket", KeyCode::LeftCurlyBracket},
            {"Pipe", KeyCode::Pipe},
            {"RightCurlyBracket", KeyCode::RightCurlyBracket},
            {"Tilde", KeyCode::Tilde},
            {"Delete", KeyCode::Delete},
            {"KeypadPeriod", KeyCode::KeypadPeriod},
            {"KeypadDivide", KeyCode::KeypadDivide},
            {"KeypadMultiply", KeyCode::KeypadMultiply},
            {"KeypadMinus", KeyCode::KeypadMinus},
            {"KeypadPlus", KeyCode::KeypadPlus},
            {"KeypadEnter", KeyCode::KeypadEnter},
            {"KeypadEquals", KeyCode::KeypadEquals},
            {"UpArrow", KeyCode::UpArrow},
            {"DownArrow", KeyCode::DownArrow},
            {"RightArrow", KeyCode::RightArrow},
            {"LeftArrow", KeyCode::LeftArrow},
            {"Insert", KeyCode::Insert},
            {"Home", KeyCode::Home},
            {"End", KeyCode::End},
            {"PageUp", KeyCode::PageUp},
            {"PageDown", KeyCode::PageDown},
            {"Numlock", KeyCode::Numlock},
            {"CapsLock", KeyCode::CapsLock},
            {"ScrollLock", KeyCode::ScrollLock},
            {"RightShift", KeyCode::RightShift},
            {"LeftShift", KeyCode::LeftShift},
            {"RightControl", KeyCode::RightControl},
            {"LeftControl", KeyCode::LeftControl},
            {"RightAlt", KeyCode::RightAlt},
            {"LeftAlt", KeyCode::LeftAlt},
            {"RightCommand", KeyCode::RightCommand},
            {"RightApple", KeyCode::RightCommand},
            {"LeftCommand", KeyCode::LeftCommand},
            {"LeftApple", KeyCode::LeftCommand},
            {"LeftWindows", KeyCode::LeftWindows},
            {"RightWindows", KeyCode::RightWindows},
            {"AltGr", KeyCode::AltGr},
            {"Help", KeyCode::Help},
            {"Print", KeyCode::Print},
            {"SysReq", KeyCode::SysReq},
            {"Break", KeyCode::Break},
            {"Menu", KeyCode::Menu},
        };
        for (auto& [name, code] : fixed)
            add(name, int(code));
        for (int i = 0; i < 10; ++i) {
            add("Alpha" + std::to_string(i), int(KeyCode::Alpha0) + i);
            add("Keypad" + std::to_string(i), int(KeyCode::Keypad0) + i);
        }
        // Names are upper case while codes are those of the lower-case characters: i = 2 gives "C"
        // with code 97 + 2 = 99.
        for (int i = 0; i < 26; ++i)
            add(std::string(1, char('A' + i)), int(KeyCode::A) + i);
        for (int i = 0; i < 15; ++i)
            add("F" + std::to_string(i + 1), int(KeyCode::F1) + i);
        for (int i = 0; i < MouseButtonCount; ++i)
            add("Mouse" + std::to_string(i), int(mouseKey(i)));
        // Pads count from 0 in code and from 1 in names: pad 1, button 5 is "Joystick2Button5",
        // 350 + 1 * 20 + 5 = 375. The highest, pad 7 button 19, is 509, the last slot of the
        // array.
        for (int b = 0; b < GamepadButtonCount; ++b) {
            add("JoystickButton" + std::to_string(b), int(joystickKey(b)));
            for (int pad = 0; pad < GamepadCount; ++pad)
                add("Joystick" + std::to_string(pad + 1) + "Button" + std::to_string(b),
                    int(joystickKey(pad, b)));
        }
    }
};

const KeyNames& names() {
    // Construction on first call lets code that runs during static initialization use the table
    // too.
    static const KeyNames table;
    return table;
}

} // namespace

std::string keyCodeName(KeyCode code) {
    int c = int(code);
    // Parsed numbers can be negative or too large, so the range is checked before indexing. A gap
    // inside the range, such as 314, yields its empty slot.
    if (c < 0 || c >= KeyCodeCount) return {};
    return names().byCode[c];
}

std::optional<KeyCode> parseKeyCode(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto& table = names().byName;
    // Names win over numbers. "None" is a successful result holding code 0, distinct from no
    // result.
    if (auto it = table.find(text); it != table.end()) return it->second;
    std::string_view digits = text;
    if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    // Checking the characters after one sign rejects "+-5", which would otherwise pass as -5 once
    // the plus is removed below.
    for (char ch : digits)
        if (ch < '0' || ch > '9') return std::nullopt;
    // std::from_chars accepts a leading minus but not a plus.
    if (text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for int ends here with no result.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // The number is the code itself, not a digit key: "7" gives code 7, while "55" gives Alpha7.
    return KeyCode(value);
}

PEEL_REFLECT(KeyCode, "KeyCode") {
    type.doc("Key codes with the numbering designers know: letters are their lower-case character codes, the "
             "top-row digits \"Alpha0\"..\"Alpha9\" are 48..57, the mouse buttons \"Mouse0\"..\"Mouse6\" are "
             "323..329, \"JoystickButton0\".. (any gamepad) start at 330 and \"Joystick<K>Button<N>\" "
             "(gamepad K, 1 to 8) is 350 + 20 * (K - 1) + N.");
    // Enumerators are added in ascending code order, one per named code, so aliases are not
    // registered. The c_str() pointers stay valid because the static table is never changed.
    const KeyNames& table = names();
    for (int c = 0; c < KeyCodeCount; ++c)
        if (!table.byCode[c].empty()) type.enumerator(table.byCode[c].c_str(), KeyCode(c));
}

} // namespace peel
