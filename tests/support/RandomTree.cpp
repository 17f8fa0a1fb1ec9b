// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RandomTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>
#include <set>

#include "support/MountsAndAcls.h"

namespace bs::test {

namespace {

// Characters of names: ASCII that a DOS name may hold, and code page 1252 letters of two bytes
// (é, Ä, ß, œ) and three bytes (€, ‰) in UTF-8.
const std::vector<std::string> kNameChars = [] {
    // Each entry is one whole character, so a draw adds one character of one, two or three bytes
    // and never a lone byte of a longer one.
    std::vector<std::string> chars;
    for (const char c : std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "0123456789 -_.,;'()[]{}!#$%&+=~@^"))
        chars.emplace_back(1, c);
    for (const char* c : {"é", "Ä", "ß", "œ", "€", "‰"})
        chars.emplace_back(c);
    return chars;
}();

// Every nonzero bound appears with its neighbours one below and one above, so a file can end just
// before, on or just after it; 0 and 1 cover the empty and one-byte files.
const std::size_t kSizes[] = {0, 1, 8191, 8192, 8193, 65535, 65536, 65537};
const int kDirectoryModes[] = {0700, 0755, 0750, 0711, 0775, 0770, 0777};
// None of these grants write to the group or to others; Finish takes them for 85% of the roots.
const int kRootDirectoryModes[] = {0700, 0755, 0750, 0711};
// Neither has the owner's write bit, so Finish uses them only when abilities_.readOnlyDirectories
// is set.
const int kReadOnlyDirectoryModes[] = {0555, 0500};
// Written as text into user.DOSATTRIB by Finish, only when the host has user.* attributes.
const char* const kFileDosAttrs[] = {"0x20", "0x22", "0x24", "0x26", "0x2", "0x0"};
const char* const kDirectoryDosAttrs[] = {"0x2", "0x4", "0x6"};

// Counts the bytes that do not start with the bits 10, which are the bytes that begin a UTF-8
// character: "aé€" is 1 + 2 + 3 = 6 bytes and 3 characters.
std::size_t Characters(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// Every choice comes from the single rng_, drawn in a fixed order, so the same seed, roots and
// fileId draw the same tree; dirs_, rootDirs_ and files_ record what has been made so that later
// steps can pick among it.
class Generator {
public:
    Generator(std::uint64_t seed, const std::string& fileId, const std::string& outsideDir,
              const TreeAbilities& abilities)
        : rng_(seed), fileId_(fileId), outside_(outsideDir), abilities_(abilities) {}

    // Each root is filled completely before the next one is registered; the extra features come
    // after all roots, so they can land in any of them.
    std::vector<std::string> Make(const std::vector<TreeRoot>& roots) {
        for (const TreeRoot& root : roots) {
            rootDirs_.push_back(dirs_.size());
            // A root starts at depth 0 with no names made in it yet.
            dirs_.push_back({root.hostPath, root.dosLength, 0, {}});
            Fill(dirs_.size() - 1);
        }
        AddCasePairs();
        AddProgramNames();
        AddLongestNames();
        AddHardLinks();
        AddSparseFile();
        Finish();
        return notes_;
    }

private:
    // names holds every name made in the directory, compared byte for byte, so "SUB" and "sub"
    // count as different names.
    struct Dir {
        std::string host;
        std::size_t dosLength;
        int depth;
        std::set<std::string> names;
    };

    // Gives a value from 0 to n - 1; n must not be zero, so AnyDir and the root picks need at
    // least one root.
    std::uint64_t Below(std::uint64_t n) { return rng_() % n; }
    bool Chance(int percent) { return Below(100) < static_cast<std::uint64_t>(percent); }
    // The array's length N comes from its type, so each table above can be passed as it is.
    template <typename T, std::size_t N> const T& Pick(const T (&items)[N]) {
        return items[Below(N)];
    }
    std::size_t AnyDir() { return Below(dirs_.size()); }

    // Draws 1 to 12 characters, which is at most 36 bytes, and draws again only for "." and "..".
    std::string RandomName() {
        for (;;) {
            std::string name;
            const std::uint64_t length = 1 + Below(12);
            for (std::uint64_t i = 0; i < length; ++i)
                name += kNameChars[Below(kNameChars.size())];
            if (name != "." && name != "..")
                return name;
        }
    }

    // Each draw of rng_ fills eight bytes, lowest byte first; for size 13 a second draw supplies
    // the last 5 bytes and the rest of it goes unused.
    std::string Bytes(std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; i += 8) {
            const std::uint64_t r = rng_();
            for (std::size_t k = 0; k < 8 && i + k < size; ++k)
                bytes[i + k] = static_cast<char>(r >> (8 * k));
        }
        return bytes;
    }

    // Whether name is new in the directory and its path fits the formats' limit.
    bool Fits(std::size_t dir, const std::string& name) {
        // The length check counts characters, not bytes, because the limit is on the DOS path.
        return !dirs_[dir].names.contains(name) &&
               Characters(name) <= LongestFileName(dirs_[dir].dosLength);
    }

    std::string HostPath(std::size_t dir, const std::string& name) {
        return dirs_[dir].host + "/" + name;
    }

    // Returns false without recording anything when the name is taken or too long, or when open
    // fails; O_EXCL makes an existing entry a failure.
    bool MakeFile(std::size_t dir, const std::string& name, std::size_t size) {
        if (!Fits(dir, name))
            return false;
        const std::string path = HostPath(dir, name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::string bytes = Bytes(size);
        // Only a complete write counts as success.
        const bool written =
            ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        // The name and path are recorded even after a short write, because the file exists and
        // Finish must still give it a mode and a time.
        dirs_[dir].names.insert(name);
        files_.push_back(path);
        return written;
    }

    // Returns SIZE_MAX when the name does not fit or mkdir fails; a new directory stays 0700 until
    // Finish so that entries can still be made in it.
    std::size_t MakeDir(std::size_t parent, const std::string& name) {
        if (!Fits(parent, name) || ::mkdir(HostPath(parent, name).c_str(), 0700) != 0)
            return SIZE_MAX;
        dirs_[parent].names.insert(name);
        // The child's DOS length is the parent's plus a backslash plus the name's characters: a
        // parent of 4 and the name "é" give 6.
        dirs_.push_back({HostPath(parent, name),
                         dirs_[parent].dosLength + 1 + Characters(name),
                         dirs_[parent].depth + 1,
                         {}});
        return dirs_.size() - 1;
    }

    std::size_t RandomSize() {
        // 40% of sizes are bound cases from kSizes; the rest are 0 to 2999 bytes.
        return Chance(40) ? Pick(kSizes) : static_cast<std::size_t>(Below(3000));
    }

    void Fill(std::size_t dir) {
        // Zero to five files, and a failed file still uses up its draws, so later choices do not
        // move.
        const std::uint64_t files = Below(6);
        for (std::uint64_t i = 0; i < files; ++i)
            MakeFile(dir, RandomName(), RandomSize());
        // Nothing deeper than depth 3 gets subdirectories; roots get up to three and deeper
        // directories up to two.
        if (dirs_[dir].depth >= 3)
            return;
        const std::uint64_t subdirs = Below(dirs_[dir].depth == 0 ? 4 : 3);
        for (std::uint64_t i = 0; i < subdirs; ++i) {
            const std::size_t sub = MakeDir(dir, RandomName());
            if (sub == SIZE_MAX)
                continue;
            // About one new directory in five is left empty and noted.
            if (Chance(20))
                notes_.push_back("empty directory " + dirs_[sub].host);
            else
                Fill(sub);
        }
    }

    // Names that differ only in case, of files and of directories that both hold files.
    void AddCasePairs() {
        // The "Case" prefix guarantees that the upper-cased copy differs, since it becomes "CASE";
        // the transform changes only ASCII a to z, so the other characters stay as they are.
        if (Chance(60)) {
            const std::size_t dir = AnyDir();
            const std::string name = "Case" + RandomName();
            std::string other = name;
            std::transform(other.begin(), other.end(), other.begin(),
                           [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
            if (MakeFile(dir, name, RandomSize()) && MakeFile(dir, other, RandomSize()))
                notes_.push_back("files differing in case: " + HostPath(dir, name) + ", " + other);
        }
        if (Chance(60)) {
            // Both names go into a root; when one of them cannot be made, the other is still used.
            const std::size_t dir = rootDirs_[Below(rootDirs_.size())];
            const std::size_t upper = MakeDir(dir, "SUB");
            const std::size_t lower = MakeDir(dir, "sub");
            for (const std::size_t sub : {upper, lower})
                if (sub != SIZE_MAX && Chance(80))
                    MakeFile(sub, RandomName(), RandomSize());
            notes_.push_back("directories differing in case: " + HostPath(dir, "SUB") + ", sub");
        }
    }

    // Names the program gives its own files, for this folder's FileId and for another one.
    void AddProgramNames() {
        // Picks an id that is never equal to fileId_, for names belonging to another folder.
        const std::string other = fileId_ == "100000" ? "100001" : "100000";
        const std::vector<std::string> shapes = {
            ".~bs" + fileId_ + "_0", ".~bs" + fileId_ + "_1",
            ".~bs" + fileId_ + "_2", ".~bs" + other + "_1",
            "." + fileId_ + ".0",    "." + fileId_ + ".1",
            fileId_ + ".RST",        fileId_ + ".RSN",
            fileId_ + ".WIP",        fileId_ + ".NEW",
            fileId_ + ".CMT",        fileId_ + ".LCK",
            fileId_ + ".FLD",        "Brackenshade ENCRYPTED.txt"};
        // Zero to three names; a shape drawn twice fails Fits the second time and is not noted.
        const std::uint64_t count = Below(4);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::string& name = shapes[Below(shapes.size())];
            // Markers lie in the folder's own directories.
            const std::size_t dir = name.find("ENCRYPTED") != std::string::npos && Chance(70)
                                        ? rootDirs_[Below(rootDirs_.size())]
                                        : AnyDir();
            if (MakeFile(dir, name, RandomSize()))
                notes_.push_back("program-shaped name " + HostPath(dir, name));
        }
        if (Chance(15)) {
            // A user directory holding a file named like the folder's own .FLD.
            const std::size_t sub = MakeDir(AnyDir(), "Brackenshade.DIR");
            if (sub != SIZE_MAX) {
                MakeFile(sub, fileId_ + ".FLD", RandomSize());
                notes_.push_back("a directory of the user's named " + dirs_[sub].host);
            }
        }
    }

    // As long as both the file system (255 bytes) and the formats' paths allow.
    void AddLongestNames() {
        // Runs on half of the seeds, in a single root.
        if (!Chance(50))
            return;
        const std::size_t dir = rootDirs_[Below(rootDirs_.size())];
        // With a root of DOS length 4 the room is 249, so the "L" name has 249 characters while
        // the "é" and "€" names keep 127 and 85 characters, which is 254 and 255 bytes.
        const std::size_t room = LongestFileName(dirs_[dir].dosLength);
        const std::string one = Repeat("L", std::min<std::size_t>(255, room));
        const std::string two = Repeat("é", std::min<std::size_t>(127, room));
        const std::string three = Repeat("€", std::min<std::size_t>(85, room));
        for (const std::string& name : {one, two, three}) {
            // The choice between directory and file is drawn before either is tried; an entry that
            // cannot be made is not noted.
            const bool asDirectory = Chance(25);
            const bool made =
                asDirectory ? MakeDir(dir, name) != SIZE_MAX : MakeFile(dir, name, RandomSize());
            if (made)
                notes_.push_back(std::string("longest name (") + std::to_string(name.size()) +
                                 " bytes, " + (asDirectory ? "directory" : "file") + ") in " +
                                 dirs_[dir].host);
        }
    }

    void AddHardLinks() {
        // Both kinds of link need a file made by MakeFile to point to.
        if (files_.empty())
            return;
        if (Chance(35)) {
            const std::string target = files_[Below(files_.size())];
            const std::size_t dir = AnyDir();
            const std::string name = "link " + RandomName();
            // The link's name is added to the directory's names but not to files_, because it
            // shares the target's data, mode and times.
            if (Fits(dir, name) && ::link(target.c_str(), HostPath(dir, name).c_str()) == 0) {
                dirs_[dir].names.insert(name);
                notes_.push_back("hard link " + HostPath(dir, name) + " = " + target);
            }
        }
        if (Chance(25)) {
            const std::string target = files_[Below(files_.size())];
            // The random number keeps the outside names apart; when the name already exists, link
            // fails and nothing is noted.
            const std::string outside = outside_ + "/outside " + std::to_string(Below(1000000));
            if (::link(target.c_str(), outside.c_str()) == 0)
                notes_.push_back("hard link outside the tree: " + outside + " = " + target);
        }
    }

    // MakeFile with size 0 registers the file in files_, so Finish still sets its mode and time.
    void AddSparseFile() {
        if (!Chance(30))
            return;
        const std::size_t dir = AnyDir();
        const std::string name = "sparse " + RandomName();
        if (!MakeFile(dir, name, 0))
            return;
        const std::string path = HostPath(dir, name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        // About 1 MiB plus up to 69999 bytes; ftruncate sets this length and leaves unwritten
        // ranges as holes where the file system supports them.
        const off_t size = 1048576 + static_cast<off_t>(Below(70000));
        // The head fills the first 4096 bytes and the middle piece of 1 to 9000 bytes goes near
        // offset 524288, leaving gaps on both sides of it.
        const std::string head = Bytes(4096), middle = Bytes(1 + Below(9000));
        const bool made = fd >= 0 && ::ftruncate(fd, size) == 0 &&
                          ::pwrite(fd, head.data(), head.size(), 0) == 4096 &&
                          ::pwrite(fd, middle.data(), middle.size(), 524288 + Below(1000)) ==
                              static_cast<ssize_t>(middle.size());
        if (fd >= 0)
            ::close(fd);
        struct stat st {};
        // Blocks of 512 bytes covering less than the length show that holes really exist; the note
        // is made in either case.
        const bool holes = made && ::stat(path.c_str(), &st) == 0 && st.st_blocks * 512 < size;
        notes_.push_back("sparse file " + path + (holes ? "" : " (no holes on this file system)"));
    }

    void SetAttr(const std::string& path, const std::string& name, const std::string& value) {
        ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0);
    }

    // An access ACL for an entry of the given mode: its owner and owning group as the mode has
    // them, read and write for the user nobody, a mask that lets that through.
    void SetAcl(const std::string& path, int mode) {
        // Mode 0640 gives owner 6, group 4 and other 0, and a mask of 4 | 6 = 6.
        const auto owner = static_cast<std::uint16_t>((mode >> 6) & 7);
        const auto group = static_cast<std::uint16_t>((mode >> 3) & 7);
        const auto other = static_cast<std::uint16_t>(mode & 7);
        if (SetAccessAcl(path, {{0x01, owner},
                                {0x02, 6, 65534},
                                {0x04, group},
                                {0x10, static_cast<std::uint16_t>(group | 6)},
                                {0x20, other}}))
            notes_.push_back("POSIX ACL on " + path);
    }

    // Draws one of five kinds of time with equal chance; nanoseconds stay within 0 to 999999999.
    struct timespec RandomTime() {
        switch (Below(5)) {
        case 0: // before 1970
            // From 1 to 2000000000 seconds before the epoch.
            return {static_cast<time_t>(-static_cast<std::int64_t>(1 + Below(2000000000))),
                    static_cast<long>(Below(1000000000))};
        case 1: // after 2038
            return {
                static_cast<time_t>(2147483648LL + static_cast<std::int64_t>(Below(4000000000))),
                static_cast<long>(Below(1000000000))};
        case 2: // whole seconds
            return {static_cast<time_t>(946684800 + Below(1000000000)), 0};
        case 3: // the nanoseconds' bounds
            return {static_cast<time_t>(946684800 + Below(1000000000)),
                    Chance(50) ? 999999999L : 1L};
        default:
            return {static_cast<time_t>(946684800 + Below(1000000000)),
                    static_cast<long>(Below(1000000000))};
        }
    }

    void SetTime(const std::string& path) {
        // The first entry leaves the access time as it is; only the modification time is set, and
        // a symlink itself is not followed.
        const struct timespec times[2] = {{0, UTIME_OMIT}, RandomTime()};
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    // Attributes, modes and times once every entry is made: a directory's time last of all,
    // and its mode after its entries (it may lose the owner's write bit).
    void Finish() {
        // Every draw is made whatever the host allows, so that a seed makes the same tree
        // everywhere; only what the host cannot do is left out.
        const bool attrs = abilities_.userAttrs;
        if (!attrs)
            notes_.push_back("no user.* attributes on this file system: no DOS attributes");
        // Each file's chances are drawn in the same order whatever the host supports.
        for (const std::string& file : files_) {
            if (Chance(25)) {
                const char* value = Pick(kFileDosAttrs);
                if (attrs)
                    SetAttr(file, "user.DOSATTRIB", value);
            }
            if (Chance(10)) {
                const std::string value = "note " + RandomName();
                if (attrs)
                    SetAttr(file, "user.comment", value);
            }
        }
        // Not the folder's own directories: a hidden one is not found (docs/format.md).
        for (const Dir& dir : dirs_) {
            // Roots are skipped without a draw.
            if (dir.depth == 0)
                continue;
            if (Chance(10)) {
                const char* value = Pick(kDirectoryDosAttrs);
                if (attrs)
                    SetAttr(dir.host, "user.DOSATTRIB", value);
            }
            if (Chance(5)) {
                const std::string value = "note " + RandomName();
                if (attrs)
                    SetAttr(dir.host, "user.comment", value);
            }
        }
        for (const std::string& file : files_) {
            // From 0400 to 0777: the owner can always read the file.
            const int mode = 0400 | static_cast<int>(Below(0400));
            ::chmod(file.c_str(), static_cast<mode_t>(mode));
            // Chance is drawn before the ability is checked, so hosts without ACLs use the same
            // draws.
            if (Chance(8) && abilities_.acls)
                SetAcl(file, mode);
        }
        // Reverse order of creation handles every subdirectory before the directory that holds it.
        for (auto dir = dirs_.rbegin(); dir != dirs_.rend(); ++dir) {
            // The read-only draw is made for every non-root directory, allowed or not; when it is
            // drawn but not allowed the directory takes an ordinary mode.
            const bool readOnlyDrawn = dir->depth > 0 && Chance(10);
            const bool readOnly = readOnlyDrawn && abilities_.readOnlyDirectories;
            // The folder's own directories are mostly private or open to read only.
            const bool root = dir->depth == 0 && Chance(85);
            const int mode = readOnly ? Pick(kReadOnlyDirectoryModes)
                             : root   ? Pick(kRootDirectoryModes)
                                      : Pick(kDirectoryModes);
            ::chmod(dir->host.c_str(), static_cast<mode_t>(mode));
            if (readOnly)
                notes_.push_back("read-only directory " + dir->host);
            // A directory drawn read-only skips the ACL draw whether or not the host allowed it,
            // so the sequence of draws still depends only on the seed.
            if (!readOnlyDrawn && Chance(5) && abilities_.acls)
                SetAcl(dir->host, mode);
        }
        // Times come after every mode and attribute change, directories last and in reverse order
        // of creation.
        for (const std::string& file : files_)
            SetTime(file);
        for (auto dir = dirs_.rbegin(); dir != dirs_.rend(); ++dir)
            SetTime(dir->host);
    }

    std::mt19937_64 rng_;
    std::string fileId_, outside_;
    TreeAbilities abilities_;
    std::vector<Dir> dirs_;
    std::vector<std::size_t> rootDirs_;
    std::vector<std::string> files_;
    std::vector<std::string> notes_;
};

} // namespace

// Creates a fresh probe file; if that fails, every ability stays false.
TreeAbilities ProbeAbilities(const std::string& hostDir) {
    TreeAbilities abilities;
    const std::string probe = hostDir + "/.probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0)
        return abilities;
    ::close(fd);
    abilities.userAttrs = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    abilities.acls = SetAccessAcl(probe, ReadWriteForNobody());
    ::unlink(probe.c_str());
    // Only an effective uid of 0 enables read-only directories.
    abilities.readOnlyDirectories = ::geteuid() == 0;
    return abilities;
}

std::vector<std::string> MakeRandomTree(std::uint64_t seed, const std::string& fileId,
                                        const std::vector<TreeRoot>& roots,
                                        const std::string& outsideDir,
                                        const TreeAbilities& abilities) {
    return Generator(seed, fileId, outsideDir, abilities).Make(roots);
}

// Without either variable the fixed seeds are used; with BS_ROUNDTRIP_SEED=40 and
// BS_ROUNDTRIP_COUNT=3 the seeds are 40, 41 and 42, and with only BS_ROUNDTRIP_COUNT=5 they are 1
// to 5.
std::vector<std::uint64_t> RoundTripSeeds(const std::vector<std::uint64_t>& fixed) {
    const char* seed = std::getenv("BS_ROUNDTRIP_SEED");
    const char* count = std::getenv("BS_ROUNDTRIP_COUNT");
    if (!seed && !count)
        return fixed;
    const std::uint64_t first = seed ? std::strtoull(seed, nullptr, 10) : 1;
    // A count that is 0 or has no digits parses as 0 and gives an empty list.
    const std::uint64_t n = count ? std::strtoull(count, nullptr, 10) : 1;
    std::vector<std::uint64_t> seeds;
    for (std::uint64_t i = 0; i < n; ++i)
        seeds.push_back(first + i);
    return seeds;
}

// A DOS length of 4 leaves 249, since 4 + 1 + 249 = 254; a length of 253 or more leaves 0.
std::size_t LongestFileName(std::size_t dosLength) {
    // dosLength + "\" + the name: at most 254 characters.
    return dosLength < 253 ? 253 - dosLength : 0;
}

} // namespace bs::test
