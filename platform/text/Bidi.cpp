/*
 * Turns logical text into the order in which it is drawn from left to right, one line at a time.
 * Each line is decoded into code points with a single placeholder per tag, run through FriBidi's
 * level, joining, shaping and reordering steps, and encoded again with the tags put back. These
 * steps depend on each other's arrays, so their order matters.
 */
#include "platform/text/Bidi.h"

#include "platform/runtime/Utf8.h"

#include <fribidi.h>

#include <vector>

namespace Engine::Text {

namespace {

// Stands for a tag during reordering: a neutral that FriBidi places like an inline object.
constexpr char32_t kTagStandIn = 0xFFFC;

std::string VisualLine(std::string_view line, bool rightToLeftBase) {
    std::vector<FriBidiChar> logical;
    std::vector<std::string> tags;
    std::vector<int> tagOf;  // per logical character: index into tags, or -1
    for (std::size_t pos = 0; pos < line.size();) {
        if (line[pos] == '<') {
            const std::size_t close = line.find('>', pos);
            // A '<' with no later '>' and the empty pair "<>" are not tags and pass through as
            // ordinary characters.
            if (close != std::string_view::npos && close > pos + 1) {
                tags.emplace_back(line.substr(pos, close - pos + 1));
                // One placeholder keeps the tag in one piece: "a<b>c" becomes three characters
                // with tagOf {-1, 0, -1}.
                logical.push_back(kTagStandIn);
                tagOf.push_back(static_cast<int>(tags.size()) - 1);
                pos = close + 1;
                continue;
            }
        }
        // Next also moves pos past the character it decodes; the loop header does no stepping of
        // its own.
        logical.push_back(Utf8::Next(line, pos));
        tagOf.push_back(-1);
    }
    const auto length = static_cast<FriBidiStrIndex>(logical.size());
    if (length == 0) return {};
    std::vector<FriBidiCharType> types(logical.size());
    std::vector<FriBidiBracketType> brackets(logical.size());
    std::vector<FriBidiLevel> levels(logical.size());
    std::vector<FriBidiArabicProp> joining(logical.size());
    std::vector<FriBidiStrIndex> map(logical.size());
    // Starts as the identity and is permuted along with the text, so that afterwards map[i] is the
    // logical index of the character shown at position i. Two Hebrew letters end with {1, 0}.
    for (FriBidiStrIndex i = 0; i < length; ++i) map[i] = i;
    fribidi_get_bidi_types(logical.data(), length, types.data());
    fribidi_get_bracket_types(logical.data(), length, types.data(), brackets.data());
    // FRIBIDI_PAR_ON leaves the direction to the line's first strong letter.
    FriBidiParType direction = rightToLeftBase ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()))
        return std::string(line);
    fribidi_get_joining_types(logical.data(), length, joining.data());
    fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
    std::vector<FriBidiChar> shaped = logical;
    fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), length, joining.data(), shaped.data());
    if (!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, types.data(), length, 0, direction,
                              levels.data(), shaped.data(), map.data()))
        return std::string(line);
    std::string visual;
    for (FriBidiStrIndex i = 0; i < length; ++i) {
        // Tags are recognised by logical index, not by the placeholder character, so a U+FFFC in
        // the text itself is still written as a character.
        const int tag = tagOf[static_cast<std::size_t>(map[i])];
        if (tag >= 0)
            visual += tags[static_cast<std::size_t>(tag)];
        else
            Utf8::Append(visual, shaped[i]);
    }
    return visual;
}

}  // namespace

// Line breaks stay where they are and only the text between them is reordered; a trailing '\n' is
// kept and followed by an empty last line.
std::string Bidi::ToVisual(std::string_view text, bool rightToLeftBase) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        out += VisualLine(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start),
                          rightToLeftBase);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace Engine::Text
