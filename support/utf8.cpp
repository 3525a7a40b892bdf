/*
 * Checks that text is well-formed UTF-8, one encoded character at a time; the lead byte chooses
 * the number of continuation bytes and the allowed range of the second byte.
 */
#include "support/utf8.hpp"

namespace tarvenol {

bool is_valid_utf8(std::string_view text) {
    const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = byte + text.size();
    while (byte < end) {
        if (*byte < 0x80) {
            ++byte;
            continue;
        }
        int continuation = 0;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (*byte >= 0xC2 && *byte <= 0xDF) {
            continuation = 1;
        } else if (*byte >= 0xE0 && *byte <= 0xEF) {
            continuation = 2;
            // Narrowing the second byte rejects overlong forms after E0 and F0, surrogates after
            // ED, and values above U+10FFFF after F4.
            if (*byte == 0xE0) low = 0xA0;
            if (*byte == 0xED) high = 0x9F;
        } else if (*byte >= 0xF0 && *byte <= 0xF4) {
            continuation = 3;
            if (*byte == 0xF0) low = 0x90;
            if (*byte == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // A sequence needs continuation + 1 bytes: a lone E2 and one more byte at the end give end
        // - byte = 2, which fails.
        if (end - byte <= continuation) return false;
        if (byte[1] < low || byte[1] > high) return false;
        for (int i = 2; i <= continuation; ++i)
            if ((byte[i] & 0xC0) != 0x80) return false;
        byte += continuation + 1;
    }
    return true;
}

}  // namespace tarvenol
