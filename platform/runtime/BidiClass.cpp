/*
 * Tells whether a code point is strongly right-to-left by looking up its FriBidi type.
 */
#include "platform/runtime/BidiClass.h"

#include <fribidi.h>

namespace Engine {

bool BidiClass::IsRightToLeft(char32_t codePoint) {
    const FriBidiCharType type = fribidi_get_bidi_type(static_cast<FriBidiChar>(codePoint));
    return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL;
}

}  // namespace Engine
