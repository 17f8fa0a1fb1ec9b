#include "platform/Listing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "common/DosDateTime.h"
#include "common/ShortString.h"
#include "platform/Attributes.h"
#include "platform/Wildcard.h"

namespace bs {
namespace {

constexpr int kFilteredBits = faHidden | faSysFile | faDirectory;

SearchRec MakeRecord(std::string name, std::string_view hostName, bool exact, const struct stat& st,
                     int attr) {
    SearchRec rec;
    rec.Name = std::move(name);
    rec.HostName = hostName;
    rec.NameExact = exact;
    rec.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
    rec.Time = UnixTimeToDos(st.st_mtime);
    rec.Attr = attr;
    rec.Mode = static_cast<int>(st.st_mode & 07777);
    return rec;
}

std::string Join(const std::string& dir, const char* name) {
    return (!dir.empty() && dir.back() == '/') ? dir + name : dir + "/" + name;
}

} // namespace

bool ListDirectory(const ResolvedPath& dir, std::string_view mask, int attr,
                   std::vector<SearchRec>& out) {
    out.clear();
    const int fd = ::open(dir.host.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | (dir.followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    DIR* stream = ::fdopendir(fd);
    if (stream == nullptr) {
        ::close(fd);
        return false;
    }

    // Entries are looked at through the open directory, never through its path again.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            complete = errno == 0;
            break;
        }
        const std::string_view raw = entry->d_name;
        if (raw == "." || raw == "..")
            continue;
        if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_REG && entry->d_type != DT_DIR)
            continue;
        bool exact = true;
        std::string name = ListingName(raw, &exact);
        if (!MatchesMask(mask, name))
            continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            continue;
        const int entryAttr = DosAttributes(Join(self, entry->d_name), st, false);
        if (entryAttr & ~attr & kFilteredBits)
            continue;
        out.push_back(MakeRecord(std::move(name), raw, exact, st, entryAttr));
    }

    if (complete && (attr & faDirectory)) {
        // The directory itself and its parent; they are listed whatever their attributes.
        for (const char* dots : {".", ".."}) {
            struct stat st {};
            if (!MatchesMask(mask, dots) || ::fstatat(fd, dots, &st, 0) != 0)
                continue;
            out.push_back(
                MakeRecord(dots, dots, true, st, DosAttributes(Join(self, dots), st, true)));
        }
    }
    ::closedir(stream);
    if (!complete) {
        out.clear();
        return false;
    }
    // By name ignoring ASCII case, then by bytes, so the order never depends on the disk.
    std::vector<std::pair<std::string, SearchRec>> keyed;
    keyed.reserve(out.size());
    for (auto& rec : out)
        keyed.emplace_back(AsciiLower(rec.Name), std::move(rec));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.Name < b.second.Name;
    });
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::move(keyed[i].second);
    return true;
}

} // namespace bs
