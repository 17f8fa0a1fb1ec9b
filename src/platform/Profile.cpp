// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Profile.h"

#include <cerrno>
#include <sys/stat.h>
#include <vector>

#include "common/ShortString.h"
#include "platform/HostIo.h"

namespace bs {
namespace {

// Offsets into the text, so one split serves both lookup and in-place editing of the original
// string.
struct Line {
    std::size_t begin = 0; // first byte
    std::size_t end = 0;   // end of the text, before "\r\n" or "\n"
    std::size_t next = 0;  // start of the following line
};

// Empty text yields no lines, and a last line without '\n' ends at the text's end. "a\r\nb" gives
// {0,1,3} and {3,4,4}.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        const auto nl = text.find('\n', pos);
        line.next = nl == std::string_view::npos ? text.size() : nl + 1;
        line.end = nl == std::string_view::npos ? text.size() : nl;
        if (line.end > line.begin && text[line.end - 1] == '\r')
            --line.end;
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string_view LineText(std::string_view text, const Line& line) {
    std::string_view s = text.substr(line.begin, line.end - line.begin);
    // The mark is skipped only at the very start of the text, so the first header or key still
    // matches.
    if (line.begin == 0 && s.substr(0, 3) == "\xEF\xBB\xBF")
        s.remove_prefix(3); // a byte-order mark written by an editor
    return s;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view lineText) {
    // A header missing its ']' takes the rest of the line as the name: "[ Main " gives "Main".
    const std::string_view t = Trim(lineText);
    if (t.empty() || t[0] != '[')
        return std::nullopt;
    const auto close = t.find(']');
    return Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

bool KeyMatches(std::string_view lineText, std::string_view key, std::string_view* value) {
    // Splits at the first '=', so a value may itself contain '='. The key side is compared trimmed
    // and ignoring ASCII case.
    const auto eq = lineText.find('=');
    if (eq == std::string_view::npos)
        return false;
    if (!EqualsIgnoringAsciiCase(Trim(lineText.substr(0, eq)), Trim(key)))
        return false;
    if (value)
        *value = Trim(lineText.substr(eq + 1));
    return true;
}

// Index of the first line after the header of section, or nullopt.
std::optional<std::size_t> FindSection(std::string_view text, const std::vector<Line>& lines,
                                       std::string_view section) {
    // The first header with a matching name wins. Later sections of the same name are never
    // searched or edited.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(LineText(text, lines[i]));
        if (name && EqualsIgnoringAsciiCase(*name, Trim(section)))
            return i + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
    const auto lines = SplitLines(text);
    const auto start = FindSection(text, lines, section);
    if (!start)
        return std::nullopt;
    // Only lines up to the next header are searched, and the first matching key wins.
    for (std::size_t i = *start; i < lines.size(); ++i) {
        const std::string_view lineText = LineText(text, lines[i]);
        if (SectionName(lineText))
            break;
        std::string_view value;
        if (KeyMatches(lineText, key, &value))
            return std::string(value);
    }
    return std::nullopt;
}

std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value) {
    const auto lines = SplitLines(text);
    // The line ending is taken from the first line. "k=v\r\n" has next 5 > end 3 + 1, so new lines
    // use "\r\n"; no line or a lone "\n" gives "\n".
    const std::string eol = (!lines.empty() && lines[0].next > lines[0].end + 1) ? "\r\n" : "\n";
    const std::string entry = std::string(key) + "=" + std::string(value);
    std::string out(text);

    // New lines go after `line`; a last line without a line feed gets one first (a carriage
    // return alone ends no line: the new one would join it).
    auto insertAfter = [&](const Line& line, const std::string& newLines) {
        // Looks at the byte before line.next, which is the last byte of that line including its
        // ending.
        if (text[line.next - 1] != '\n')
            out.insert(line.next, eol + newLines);
        else
            out.insert(line.next, newLines + eol);
    };

    const auto start = FindSection(text, lines, section);
    // A missing section is added after the last line. An empty text becomes just "[S]" eol "k=v"
    // eol.
    if (!start) {
        std::string block = "[";
        block.append(section).append("]").append(eol).append(entry);
        if (lines.empty())
            return block + eol;
        insertAfter(lines.back(), block);
        return out;
    }
    // A new key goes after the section's last non-blank line, so blank lines before the next
    // header stay below it. With "[S]", "a=1", "", "[T]", it lands after "a=1".
    std::size_t lastFilled = *start - 1; // the header line
    for (std::size_t i = *start; i < lines.size(); ++i) {
        const std::string_view lineText = LineText(text, lines[i]);
        if (SectionName(lineText))
            break;
        if (KeyMatches(lineText, key, nullptr)) {
            // Only the line's text is replaced, so its own line ending stays. The key is written
            // as the caller spells it.
            out.replace(lines[i].begin, lines[i].end - lines[i].begin, entry);
            return out;
        }
        if (!Trim(lineText).empty())
            lastFilled = i;
    }
    insertAfter(lines[lastFilled], entry);
    return out;
}

bool IsWritableProfileEntry(std::string_view section, std::string_view key,
                            std::string_view value) {
    auto hasBreak = [](std::string_view s) {
        return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    };
    // Rejects what would read back differently: a line break or NUL splits the line, ']' ends the
    // header early, '=' in the key moves the split, and a key starting with '[' reads as a header.
    return !Trim(section).empty() && !Trim(key).empty() && !hasBreak(section) && !hasBreak(key) &&
           !hasBreak(value) && section.find(']') == std::string_view::npos &&
           key.find('=') == std::string_view::npos && Trim(key)[0] != '[';
}

std::string ReadProfile(const std::string& hostPath, const std::string& section,
                        const std::string& key, const std::string& defaultValue) {
    std::string text;
    // A missing or unreadable file gives defaultValue, as does an absent section or key.
    if (!ReadWholeFile(hostPath, text))
        return defaultValue;
    return FindProfileValue(text, section, key).value_or(defaultValue);
}

bool WriteProfile(const std::string& hostPath, const std::string& section, const std::string& key,
                  const std::string& value) {
    if (!IsWritableProfileEntry(section, key, value))
        return false;
    std::string text;
    // A new file is created with mode 0600. An existing file keeps its own permission bits through
    // the replacement.
    int mode = 0600;
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) == 0) {
        // A read-only file stays as it is; never replace what could not be read.
        if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0 || !ReadWholeFile(hostPath, text))
            return false;
        mode = static_cast<int>(st.st_mode & 07777);
    } else if (errno != ENOENT) {
        return false;
    }
    return ReplaceFileAtomically(hostPath, SetProfileValue(text, section, key, value), mode);
}

} // namespace bs
