// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TreeSnapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace bs::test {

namespace {

const char* const kDosAttrName = "user.DOSATTRIB";
const char* const kAclName = "system.posix_acl_access";
// These are the only DOS attribute bits compared. DosBits masks every other bit of the stored
// value away.
constexpr int kHidden = 2, kSystem = 4, kArchive = 32;

// O_NOFOLLOW makes a symlink fail to open, which yields no bytes. Reading stops at end of file or
// at the first error, and what was read so far is kept.
std::string ReadBytes(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

// The size is asked first, then the value is read into a buffer of that size. A missing or
// zero-length attribute gives an empty string. If the second read fails, for example because the
// value grew between the calls, the result is empty too.
std::string Attribute(const std::string& path, const std::string& name) {
    const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size <= 0)
        return {};
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return value;
}

// The ACL is read on its own; the listing only feeds the DOS attribute and the user.* map. Names
// outside user., the ACL included, are not stored from the listing.
void ReadAttributes(const std::string& path, NodeState& node) {
    node.acl = Attribute(path, kAclName);
    const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0)
        return;
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::llistxattr(path.c_str(), names.data(), names.size());
    names.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    // llistxattr returns names separated by NUL bytes. Each name is read up to its NUL, and the
    // cursor then skips past that NUL to the next name.
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        // The DOS attribute is stored as hexadecimal text. strtol with base 16 accepts a 0x prefix
        // and stops at the first non-hex character, so text it cannot parse gives 0.
        if (name == kDosAttrName)
            node.dosAttr =
                static_cast<int>(std::strtol(Attribute(path, name).c_str(), nullptr, 16));
        else if (name.rfind("user.", 0) == 0)
            node.userAttrs[name] = Attribute(path, name);
    }
}

void Walk(const std::string& host, const std::string& rel, TreeSnapshot& tree) {
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0)
        return;
    // The entry is made before the type is known, so links and special files are still recorded
    // with their stat fields. References into a std::map stay valid while children are inserted
    // later.
    NodeState& node = tree[rel];
    node.mode = static_cast<int>(st.st_mode & 07777);
    node.seconds = st.st_mtim.tv_sec;
    node.nanoseconds = st.st_mtim.tv_nsec;
    node.device = st.st_dev;
    node.inode = st.st_ino;
    node.links = st.st_nlink;
    // st_blocks counts 512-byte units on Linux, so this is the space actually allocated, which can
    // be less than the length for a sparse file.
    node.allocated = static_cast<std::int64_t>(st.st_blocks) * 512;
    if (S_ISLNK(st.st_mode)) {
        node.type = 'l';
        return;
    }
    ReadAttributes(host, node);
    if (S_ISREG(st.st_mode)) {
        node.type = 'f';
        node.bytes = ReadBytes(host);
        return;
    }
    // Anything that is neither link, file nor directory keeps type '?' but still has its
    // attributes read.
    if (!S_ISDIR(st.st_mode))
        return;
    node.type = 'd';
    // All names are collected and the stream closed before recursing, so only one directory stream
    // is open at a time.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(host.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    for (const std::string& name : names) {
        // Children of the root get no leading slash: rel "" and name "a" give "a", and then "a"
        // with "b" gives "a/b".
        const std::string childRel = rel.empty() ? name : rel + "/" + name;
        Walk(host + "/" + name, childRel, tree);
        // Any child that is not a directory marks the parent as holding a file, links and special
        // files included.
        if (tree[childRel].type != 'd')
            node.holdsFile = true;
    }
}

std::string Octal(int mode) {
    char text[16];
    std::snprintf(text, sizeof text, "0%o", mode);
    return text;
}

std::string Hex(int bits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", bits);
    return text;
}

std::string Time(std::int64_t seconds, long nanoseconds) {
    char text[48];
    // The nanoseconds are zero-padded to nine digits, so 5 s and 1200 ns print as 5.000001200.
    std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(seconds), nanoseconds);
    return text;
}

// For example, label C:\data with rel a/b shows as C:\data\a\b, and the root shows as the label
// alone.
std::string Shown(const std::string& label, const std::string& rel) {
    std::string path = label;
    if (!rel.empty())
        path += "\\" + rel;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string ParentOf(const std::string& rel) {
    const std::size_t slash = rel.rfind('/');
    // Children of the root get parent "", which is the root's own key.
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

// What kind of program name a left-over entry has, for the line that reports it.
std::string KindOfName(const std::string& rel) {
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole rel is the name.
    const std::string name = rel.substr(rel.rfind('/') + 1);
    if (name.rfind(".~bs", 0) == 0)
        return " (a restoring name)";
    // A wipe remnant is a dot followed only by dots and digits, with at least one more dot:
    // ".12.3" matches but ".123" does not.
    if (!name.empty() && name[0] == '.' && name.find('.', 1) != std::string::npos &&
        std::all_of(name.begin() + 1, name.end(),
                    [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
        return " (a wipe remnant name)";
    if (name.find("ENCRYPTED") != std::string::npos)
        return " (a marker name)";
    return "";
}

std::string FirstDifference(const std::string& was, const std::string& now) {
    // A size difference is reported first. For equal sizes the offset of the first differing byte
    // is given, so "abc" and "abd" give offset 2.
    if (was.size() != now.size())
        return "size " + std::to_string(now.size()) + ", was " + std::to_string(was.size());
    const auto at = std::mismatch(was.begin(), was.end(), now.begin()).first - was.begin();
    return "bytes differ from offset " + std::to_string(at);
}

// Hidden, system and archive as the program reads them: a file without the attribute counts
// as archive, a directory as neither.
int DosBits(const NodeState& node) {
    // A negative value means the attribute was absent.
    if (node.dosAttr < 0)
        return node.type == 'f' ? kArchive : 0;
    return node.dosAttr & (kHidden | kSystem | kArchive);
}

} // namespace

TreeSnapshot TakeSnapshot(const std::string& hostRoot) {
    TreeSnapshot tree;
    Walk(hostRoot, "", tree);
    return tree;
}

// The loop skips the 4-byte version, walks whole 8-byte entries and ignores a trailing partial
// one. The first entry with the matching tag wins, and only its low three permission bits are
// returned; an empty or short value gives -1.
int AclOwningGroup(const std::string& acl) {
    // Version (4 bytes), then entries of tag (2), permission (2) and id (4), little-endian.
    for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(acl[at + i]); };
        if ((byte(0) | byte(1) << 8) == 0x04)
            return (byte(2) | byte(3) << 8) & 7;
    }
    return -1;
}

void CompareRoundTrip(const TreeSnapshot& before, const TreeSnapshot& after,
                      const FormatKeeps& keeps, const std::string& label, RoundTripReport& report) {
    // A directory counts as a parent when some entry's ParentOf names it. The root's key "" is in
    // the set whenever the root has children.
    std::set<std::string> parents; // directories with anything in them before
    for (const auto& [rel, node] : before)
        if (!rel.empty())
            parents.insert(ParentOf(rel));
    // Each entry from before is checked on its own. A missing or retyped entry gives a single
    // fault, and its other checks are skipped.
    for (const auto& [rel, was] : before) {
        const std::string shown = Shown(label, rel);
        const auto found = after.find(rel);
        if (found == after.end()) {
            report.faults.push_back(shown + ": missing");
            continue;
        }
        const NodeState& now = found->second;
        auto fault = [&](const std::string& what) { report.faults.push_back(shown + ": " + what); };
        if (now.type != was.type) {
            fault(std::string("type '") + now.type + "', was '" + was.type + "'");
            continue;
        }
        if (was.type == 'f' && now.bytes != was.bytes)
            fault(FirstDifference(was.bytes, now.bytes));

        // Permission bits. An ACL is not kept: the group bits come from the owning group's
        // entry, never from the mask the mode shows.
        int expected = was.mode;
        if (!was.acl.empty() && now.acl.empty()) {
            const int group = AclOwningGroup(was.acl);
            // The expected mode changes only when the ACL was lost. With owning-group permission 5
            // and mode 0770, expected becomes 0750.
            if (group >= 0)
                expected = (was.mode & ~070) | (group << 3);
            ++report.notKept["POSIX ACLs (the group bits become the owning group's)"];
        }
        // Read-only is the owner's write bit clear: such a file comes back without any write
        // bit (docs/format.md).
        if (was.type == 'f' && !(was.mode & 0200) && (expected & 0022)) {
            expected &= ~0222;
            ++report.notKept["group and others' write bits of a read-only file"];
        }
        if (!now.acl.empty() && now.acl != was.acl)
            fault("an ACL it did not have");
        // This compares with the original mode, not with expected, so gaining any permission bit
        // is a fault whatever else the format drops.
        if ((now.mode & 0777) & ~(was.mode & 0777))
            fault("more open than before: " + Octal(now.mode) + ", was " + Octal(was.mode));
        // The folder's own directories, empty ones and hidden or system ones stay in place.
        const bool leftInPlace =
            rel.empty() || !parents.contains(rel) || (DosBits(was) & (kHidden | kSystem));
        // Only a directory that holds only directories, when the format does not keep every
        // directory mode, may end with a different mode. That difference is counted rather than
        // reported.
        if (was.type != 'd' || keeps.everyDirectoryMode || was.holdsFile || leftInPlace) {
            if (now.mode != expected)
                fault("mode " + Octal(now.mode) + ", expected " + Octal(expected));
        } else if (now.mode != expected) {
            ++report.notKept["the mode of a directory that holds only directories"];
            const auto parent = after.find(ParentOf(rel));
            // The parent's mode is read from after. For example, a child at 0755 under a parent at
            // 0700 is a fault for its 055 bits.
            if (!rel.empty() && parent != after.end() && (now.mode & 0777 & ~parent->second.mode))
                fault("mode " + Octal(now.mode) + " more open than its parent's " +
                      Octal(parent->second.mode));
        }

        // Last-write time.
        if (was.type == 'f' || keeps.directoryTimes) {
            // Under the weaker format a file's expected nanoseconds are zero, so a time of 10.5 s
            // expects 10.000000000. Directories reach this branch only when their times are kept,
            // and then the full value is expected.
            const long ns = was.type == 'f' && !keeps.fileNanoseconds ? 0 : was.nanoseconds;
            if (was.type == 'f' && !keeps.fileNanoseconds && was.nanoseconds != 0)
                ++report.notKept["the nanoseconds of file times"];
            if (now.seconds != was.seconds || now.nanoseconds != ns)
                fault("time " + Time(now.seconds, now.nanoseconds) + ", expected " +
                      Time(was.seconds, ns));
        } else if (now.seconds != was.seconds || now.nanoseconds != was.nanoseconds) {
            ++report.notKept["directory times"];
        }

        // Attributes.
        if (DosBits(now) != DosBits(was))
            fault("DOS attributes " + Hex(DosBits(now)) + ", was " + Hex(DosBits(was)));
        // A lost user attribute is a documented loss, but a changed one is a fault. user.DOSATTRIB
        // never appears here, because ReadAttributes keeps it apart.
        for (const auto& [name, value] : was.userAttrs) {
            const auto kept = now.userAttrs.find(name);
            if (kept == now.userAttrs.end())
                ++report.notKept["user.* attributes other than user.DOSATTRIB"];
            else if (kept->second != value)
                fault(name + " changed");
        }
        for (const auto& [name, value] : now.userAttrs)
            if (!was.userAttrs.contains(name))
                fault(name + " that it did not have");

        // Hard links and holes.
        if (was.type == 'f' && was.links > 1 && now.links < was.links)
            ++report.notKept["hard links (each name comes back as a file of its own)"];
        // A file was sparse when fewer bytes were allocated than its length. More allocation
        // afterwards means its holes were filled.
        if (was.type == 'f' && was.allocated < static_cast<std::int64_t>(was.bytes.size()) &&
            now.allocated > was.allocated)
            ++report.notKept["the holes of sparse files"];
    }
    // Every entry found after but not before is a fault. KindOfName tells which sort of program
    // name it looks like.
    for (const auto& [rel, node] : after)
        if (!before.contains(rel))
            report.faults.push_back(Shown(label, rel) + ": left behind" + KindOfName(rel));
}

} // namespace bs::test
