// SPDX-License-Identifier: GPL-3.0-or-later
// The platform calls and flushes of an encryption and a decryption of 1,000 small files in 10
// directories, counted rather than timed: a change that adds a call or a flush per file (or a
// flush per directory) fails here, whatever the speed of the machine running the suite.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/TwoDriveWorld.h"
#include "support/FaultyPlatform.h"

namespace bs::test {
namespace {

constexpr int kFiles = 1000;
constexpr int kDirectories = 10;
constexpr const char* kPassword = "counted1";

// What one run may make at most. Set from what the runs make today with some room (a tenth on
// the calls); a flush per file, or a second flush per directory, is beyond it.
struct Bounds {
    double callsPerFile;     // every platform call, lookups included
    double flushesPerFile;   // file and file-system flushes
    double directoryFlushes; // per directory of the tree
};

// Counts like FaultyPlatform, and can say that one directory of the tree (with everything below
// it) lies on a file system of its own, as a mount would; remembers which paths were given to
// the file-system flushes.
class MountingPlatform : public FaultyPlatform {
public:
    using FaultyPlatform::FaultyPlatform;

    bool FileSystemOf(const std::string& path, std::uint64_t& out) override {
        if (!FaultyPlatform::FileSystemOf(path, out))
            return false;
        if (!mounted.empty() && (path == mounted || path.rfind(mounted + "\\", 0) == 0))
            out = ~out; // another number than the drive's
        return true;
    }
    bool SyncFileSystem(const std::string& path) override {
        std::uint64_t id = 0;
        if (FileSystemOf(path, id))
            flushedFileSystems.push_back(id);
        return FaultyPlatform::SyncFileSystem(path);
    }

    std::string mounted;                           // empty: one file system
    std::vector<std::uint64_t> flushedFileSystems; // the numbers of those flushed
};

struct Counted {
    long calls = 0;
    FaultyPlatform::Flushes flushes;
};

class CallCount : public EngineTest, public ::testing::WithParamInterface<FolderFormat> {
protected:
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i)
            ASSERT_TRUE(drives.WriteFile("C:\\tree\\d" + std::to_string(i % kDirectories) + "\\s" +
                                             std::to_string(i) + ".txt",
                                         RandomBytes(1024, static_cast<unsigned>(i))));
        before_ = Snapshot({"C:\\tree"});
        TFolder folder(context, "Counted", "");
        folder.IsEncrypted();
        if (GetParam() == FolderFormat::Strong) {
            folder.Format = FolderFormat::Strong;
            folder.StrongKdf = strong::CheapestKdfParameters();
            ASSERT_TRUE(folder.SetStrongPassword(kPassword));
        } else {
            folder.SetPassword(kPassword);
        }
        folder.SetDirectories({"C:\\tree"});
        ASSERT_TRUE(folder.WriteDefinition()) << MessagesOf(ui);
        context.platform = &faulty_;
    }

    // Counts the calls of one run of the folder, loaded afresh (the loading not counted).
    Counted Count(const std::function<void(TFolder&)>& run) {
        auto set = LoadSet();
        EXPECT_EQ(set->Folders.size(), 1u);
        TFolder& folder = *set->Folders.front().Folder;
        folder.IsEncrypted();
        faulty_.Reset();
        run(folder);
        EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
        return {faulty_.TotalCalls() + faulty_.Lookups(), faulty_.FlushesMade()};
    }

    static void ExpectWithin(const char* run, const Counted& counted, const Bounds& bounds) {
        const double callsPerFile = double(counted.calls) / kFiles;
        const long fileFlushes = counted.flushes.files + counted.flushes.fileSystems;
        const double flushesPerFile = double(fileFlushes) / kFiles;
        const double directoryFlushes = double(counted.flushes.directories) / kDirectories;
        std::printf("%s of %d files in %d directories: %ld platform calls (%.2f per file), "
                    "%ld file flushes and %ld file-system flushes (%.3f per file), %ld directory "
                    "flushes (%.1f per directory)\n",
                    run, kFiles, kDirectories, counted.calls, callsPerFile, counted.flushes.files,
                    counted.flushes.fileSystems, flushesPerFile, counted.flushes.directories,
                    directoryFlushes);
        EXPECT_LE(callsPerFile, bounds.callsPerFile) << run;
        EXPECT_LE(flushesPerFile, bounds.flushesPerFile) << run;
        EXPECT_LE(directoryFlushes, bounds.directoryFlushes) << run;
    }

    MountingPlatform faulty_{drives.Platform()};
    Tree before_;
};

TEST_P(CallCount, EncryptionAndDecryptionOfManySmallFilesStayWithinTheirBounds) {
    const bool strong = GetParam() == FolderFormat::Strong;
    const Counted encryption = Count([](TFolder& folder) {
        folder.Encrypt();
        EXPECT_EQ(folder.State, fsEncrypted);
    });
    const Counted decryption = Count([](TFolder& folder) {
        EXPECT_TRUE(folder.Decrypt(kPassword));
        EXPECT_EQ(folder.State, fsDecrypted);
    });
    // Counted runs that did not do their work would prove nothing.
    context.platform = &drives.Platform();
    ASSERT_EQ(Snapshot({"C:\\tree"}), before_);

    // Measured: 14.2 calls per file for an encryption, 8.2 for a decryption (both formats);
    // 0.006 and 0.005 flushes per file; 0.4 and 0.5 directory flushes per directory.
    ExpectWithin(strong ? "strong encryption" : "encryption", encryption, {15.5, 0.01, 1.0});
    ExpectWithin(strong ? "strong decryption" : "decryption", decryption, {9.0, 0.01, 1.0});
}

// A directory of the folder on a file system of its own is flushed with its own file system:
// flushing the drive's would leave its files and names in the cache.
TEST_P(CallCount, EveryFileSystemHoldingTheFilesIsFlushed) {
    faulty_.mounted = "C:\\tree\\d5";
    std::uint64_t driveId = 0;
    ASSERT_TRUE(faulty_.FileSystemOf("C:\\", driveId));
    const auto flushedBoth = [&](const char* run) {
        bool mounted = false, drive = false;
        for (std::uint64_t id : faulty_.flushedFileSystems)
            (id == driveId ? drive : mounted) = true;
        EXPECT_TRUE(mounted) << run;
        EXPECT_TRUE(drive) << run;
        faulty_.flushedFileSystems.clear();
    };
    Count([](TFolder& folder) { folder.Encrypt(); });
    flushedBoth("encryption");
    Count([](TFolder& folder) { EXPECT_TRUE(folder.Decrypt(kPassword)); });
    flushedBoth("decryption");
    context.platform = &drives.Platform();
    EXPECT_EQ(Snapshot({"C:\\tree"}), before_);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, CallCount,
                         ::testing::Values(FolderFormat::Given, FolderFormat::Strong),
                         [](const auto& info) {
                             return info.param == FolderFormat::Strong ? std::string("Strong")
                                                                       : std::string("Given");
                         });

} // namespace
} // namespace bs::test
