// The plain reading of a text that the text model must agree with, straight
// from the bytes: where each line starts and ends, and how many UTF-16 units
// come before a position. Shared by the model's tests and its fuzzer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace textedit_reference {

struct PlainText {
    std::string_view s;

    // Where each line starts: 0, then after every LF, lone CR and CR LF.
    std::vector<std::uint64_t> starts() const {
        std::vector<std::uint64_t> v{0};
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) v.push_back(i + 1);
        return v;
    }
    // The line holding pos, given the line starts.
    static std::uint64_t lineOf(const std::vector<std::uint64_t>& starts, std::uint64_t pos) {
        return static_cast<std::uint64_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
    }
    // Where the break ending that line begins (the text's size on the last line).
    std::uint64_t lineEnd(const std::vector<std::uint64_t>& starts, std::uint64_t line) const {
        if (line + 1 >= starts.size()) return s.size();
        std::uint64_t end = starts[line + 1] - 1;
        if (s[end] == '\n' && end > 0 && s[end - 1] == '\r') --end;
        return end;
    }
    // Units before pos: a byte that is not a continuation byte counts one, a
    // four-byte lead one more.
    std::uint64_t units(std::size_t pos) const { return units(0, pos); }
    std::uint64_t units(std::size_t from, std::size_t to) const {
        std::uint64_t n = 0;
        for (std::size_t i = from; i < to; ++i) {
            const auto b = static_cast<std::uint8_t>(s[i]);
            n += ((b & 0xC0) != 0x80) + (b >= 0xF0);
        }
        return n;
    }
    // Characters: bytes that are not continuation bytes.
    std::uint64_t characters() const {
        std::uint64_t n = 0;
        for (char c : s) n += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
        return n;
    }
    bool startsCharacter(std::size_t pos) const { return pos < s.size() && (static_cast<std::uint8_t>(s[pos]) & 0xC0) != 0x80; }
};

} // namespace textedit_reference
