#include "engine/DirectoryBlocks.h"

#include "common/ShortString.h"
#include "config/FolderRules.h"
#include "engine/Folders.h"

namespace bs {

bool IsValidDirectoryBlock(char letter, const std::string& dir) {
    if (dir.empty() || dir[0] != letter || !IsPlainFullDirectoryPath(dir))
        return false;
    const std::size_t end = dir.find('\\', 3);
    const std::string first = dir.substr(3, end == std::string::npos ? end : end - 3);
    return !EqualsIgnoringAsciiCase(first, kFolderDirName);
}

} // namespace bs
