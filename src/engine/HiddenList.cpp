// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/HiddenList.h"

#include <string>

#include "config/FolderRules.h"

namespace bs {

namespace {

// A .hidden file larger than this is not a list of names a user keeps; it is left alone.
constexpr std::int64_t kHiddenFileMax = 1 << 20;

bool NamesFolderDirectory(const std::string& text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == kFolderDirName)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

void ListInHiddenFile(Platform& platform, char letter) {
    const std::string path = std::string(1, letter) + ":\\.hidden";
    std::string text;
    if (platform.Exists(path)) {
        auto reader = platform.OpenRead(path);
        if (!reader)
            return;
        const std::int64_t size = reader->Size();
        if (size < 0 || size > kHiddenFileMax)
            return;
        text.resize(static_cast<std::size_t>(size));
        if (size > 0 && reader->Read(text.data(), text.size()) != size)
            return;
        reader->Close();
        if (NamesFolderDirectory(text))
            return;
    }
    auto file =
        text.empty() && !platform.Exists(path) ? platform.Create(path) : platform.OpenWrite(path);
    if (!file || !file->Seek(static_cast<std::int64_t>(text.size())))
        return;
    // The name goes on a line of its own after whatever the user wrote.
    std::string line = (text.empty() || text.back() == '\n') ? "" : "\n";
    line += kFolderDirName;
    line += '\n';
    if (file->Write(line.data(), line.size()) == static_cast<std::int64_t>(line.size()))
        file->Sync();
    file->Close();
}

} // namespace bs
