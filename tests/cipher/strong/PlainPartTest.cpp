// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sodium.h>

#include "cipher/strong/Bytes.h"
#include "cipher/strong/PlainPart.h"
#include "cipher/strong/StrongTestSupport.h"

namespace bs::strong {
namespace {

using test::MemorySource;

// Each key field holds its own byte value, so a field read into the wrong place fails the
// round-trip comparison.
PlainPart FilledPart() {
    PlainPart part = test::SamplePlainPart();
    part.kdf = CheapestKdfParameters();
    part.salt.fill(1);
    part.publicKey.fill(2);
    part.wrapNonce.fill(3);
    part.wrappedKey.fill(4);
    return part;
}

// Reads from memory and discards the raw plain bytes the reader also returns.
Status Read(const std::vector<std::uint8_t>& bytes, PlainPart& part) {
    MemorySource source(bytes);
    std::vector<std::uint8_t> raw;
    return ReadPlainPart(source, part, raw);
}

TEST(PlainPart, RoundTrips) {
    const PlainPart written = FilledPart();
    const auto bytes = SerialisePlainPart(written);
    PlainPart read;
    ASSERT_EQ(Read(bytes, read), Status::Ok);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.directories, written.directories);
    EXPECT_EQ(read.kdf.opsLimit, written.kdf.opsLimit);
    EXPECT_EQ(read.kdf.memLimit, written.kdf.memLimit);
    EXPECT_EQ(read.salt, written.salt);
    EXPECT_EQ(read.publicKey, written.publicKey);
    EXPECT_EQ(read.wrapNonce, written.wrapNonce);
    EXPECT_EQ(read.wrappedKey, written.wrappedKey);
    // SerialisePlainPart without a version argument writes the current one.
    EXPECT_EQ(read.version, kVersion);
    EXPECT_EQ(read.fileId, written.fileId);
    EXPECT_EQ(read.driveLetter, written.driveLetter);
    // The sample part has no recovery slot, and the reader must not report one.
    EXPECT_FALSE(read.hasRecovery);
}

TEST(PlainPart, TheBindingAndTheRecoverySlotRoundTrip) {
    PlainPart written = FilledPart();
    written.run.id.fill(5);
    written.run.time = 1'796'000'000;
    written.hasRecovery = true;
    written.recoveryNonce.fill(6);
    written.recoveryWrappedKey.fill(7);
    PlainPart read;
    ASSERT_EQ(Read(SerialisePlainPart(written), read), Status::Ok);
    EXPECT_EQ(read.run, written.run);
    EXPECT_TRUE(read.hasRecovery);
    EXPECT_EQ(read.recoveryNonce, written.recoveryNonce);
    EXPECT_EQ(read.recoveryWrappedKey, written.recoveryWrappedKey);
}

// A version-1 plain part: the same fixed part and texts, no binding block.
std::vector<std::uint8_t> VersionOneBytes(const PlainPart& part) {
    // Writes version 2, cuts off the hash and the whole binding block, sets the two-byte version
    // at offset 8 to 1, then hashes again. The binding is sized as a two-byte FileId length, the
    // FileId, one drive byte, the run id, an eight-byte run time and a one-byte recovery flag.
    // With a six-byte FileId that is 18 + kRunIdSize bytes. Cutting it whole works only because
    // this part has no recovery slot.
    auto bytes = SerialisePlainPart(part, 2);
    const std::size_t binding = 2 + part.fileId.size() + 1 + kRunIdSize + 8 + 1;
    bytes.resize(bytes.size() - kHashSize - binding);
    PutLE(bytes.data() + 8, 1, 2);
    const std::size_t hashed = bytes.size();
    bytes.resize(hashed + kHashSize);
    // An unkeyed generic hash over every byte before it, placed at the end of the part; without it
    // the cut bytes would read as Damaged.
    crypto_generichash(bytes.data() + hashed, kHashSize, bytes.data(), hashed, nullptr, 0);
    return bytes;
}

TEST(PlainPart, VersionOneIsStillReadWithoutBinding) {
    const PlainPart written = FilledPart();
    PlainPart read;
    ASSERT_EQ(Read(VersionOneBytes(written), read), Status::Ok);
    EXPECT_EQ(read.version, 1);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.directories, written.directories);
    EXPECT_TRUE(read.fileId.empty());
    EXPECT_EQ(read.driveLetter, 0);
    EXPECT_TRUE(read.run.Empty());
    // The wrapped key's associated data is the same in both versions, so an encryption may
    // rewrite a version-1 file as version 2 without the password.
    PlainPart asTwo = read;
    asTwo.fileId = written.fileId;
    asTwo.driveLetter = written.driveLetter;
    EXPECT_EQ(WrapAssociatedData(read), WrapAssociatedData(asTwo));
}

TEST(PlainPart, BindingFieldsOutOfRangeAreDamage) {
    struct Case {
        const char* what;
        std::string fileId;
        char drive;
    };
    // Each case breaks exactly one binding rule while the rest of the part stays valid.
    const Case cases[] = {{"empty FileId", "", 'C'},
                          {"FileId not digits", "12a456", 'C'},
                          {"FileId too long", std::string(kMaxFileIdSize + 1, '1'), 'C'},
                          {"no drive", "123456", 0},
                          {"lower-case drive", "123456", 'c'},
                          {"drive past Z", "123456", '['}};
    for (const Case& c : cases) {
        PlainPart part = FilledPart();
        part.fileId = c.fileId;
        part.driveLetter = c.drive;
        EXPECT_FALSE(SerialisablePlainPart(part)) << c.what;
        PlainPart read;
        // SerialisePlainPart still writes the bad values, so the reader meets them and must call
        // them Damaged.
        EXPECT_EQ(Read(SerialisePlainPart(part), read), Status::Damaged) << c.what;
    }
    // A recovery flag other than 0 or 1, in either version that has one (version 3 has the
    // writer's public key after it).
    for (std::uint16_t version : {std::uint16_t(2), kSignedVersion}) {
        auto bytes = SerialisePlainPart(FilledPart(), version);
        const std::size_t hashed = bytes.size() - kHashSize;
        // In version 2 the recovery flag is the last byte before the hash. Version 3 stores the
        // writer's public key after it, so there the flag sits kWriterKeySize bytes earlier.
        const std::size_t flag = hashed - 1 - (version >= kSignedVersion ? kWriterKeySize : 0);
        ASSERT_EQ(bytes[flag], kRecoveryAbsent);
        bytes[flag] = 2;
        // The hash is recomputed over the changed bytes, so the refusal must come from the flag
        // check, not from the hash.
        crypto_generichash(bytes.data() + hashed, kHashSize, bytes.data(), hashed, nullptr, 0);
        PlainPart read;
        EXPECT_EQ(Read(bytes, read), Status::Damaged) << version;
    }
}

TEST(PlainPart, AGivenFormatDefinitionFileIsNotStrong) {
    std::vector<std::uint8_t> given(276, 0);
    given[0] = 7;
    std::memcpy(given.data() + 1, "Letters", 7);
    PlainPart part;
    // Bytes laid out as a file of another format are NotStrong rather than Damaged, and
    // StartsAsStrong refuses them too.
    EXPECT_EQ(Read(given, part), Status::NotStrong);
    EXPECT_FALSE(StartsAsStrong(given.data(), given.size()));
}

TEST(PlainPart, EveryCutIsDamage) {
    const auto bytes = SerialisePlainPart(FilledPart());
    // Cuts start at the magic's full length, so each one still begins as a strong file and must be
    // Damaged, not NotStrong. The untruncated length is excluded.
    for (std::size_t length = kMagic.size(); length < bytes.size(); ++length) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + length);
        PlainPart part;
        EXPECT_EQ(Read(cut, part), Status::Damaged) << "cut at " << length;
    }
}

TEST(PlainPart, ALaterVersionIsNewerAndAnUnknownEarlierOneUnsupported) {
    auto bytes = SerialisePlainPart(FilledPart());
    // The version sits at offset 8 as two little-endian bytes. The hash is not recomputed after
    // these changes, so NewerVersion and Unsupported must be decided before the hash is checked.
    // 0xFFFF shows the version does not wrap, and 0 lies below every version read.
    PutLE(bytes.data() + 8, kVersion + 1, 2);
    PlainPart part;
    EXPECT_EQ(Read(bytes, part), Status::NewerVersion);
    PutLE(bytes.data() + 8, 0xFFFF, 2);
    EXPECT_EQ(Read(bytes, part), Status::NewerVersion);
    PutLE(bytes.data() + 8, 0, 2);
    EXPECT_EQ(Read(bytes, part), Status::Unsupported);
}

// Every version this program reads is laid out as it was written: a writer of an earlier
// release (version 1 or 2) and the present one (3, with the writer's public key).
TEST(PlainPart, EveryVersionReadsBackAsWritten) {
    PlainPart written = FilledPart();
    written.writerPublicKey.fill(0x5A);
    // Writes and reads back every version from kFirstVersion to kVersion. The writer key comes
    // back only from kSignedVersion on, and the FileId only from version 2.
    for (std::uint16_t version = kFirstVersion; version <= kVersion; ++version) {
        SCOPED_TRACE(version);
        PlainPart read;
        ASSERT_EQ(Read(SerialisePlainPart(written, version), read), Status::Ok);
        EXPECT_EQ(read.version, version);
        EXPECT_EQ(read.writerPublicKey == written.writerPublicKey, version >= kSignedVersion);
        EXPECT_EQ(read.Signed(), version >= kSignedVersion);
        EXPECT_EQ(read.fileId == written.fileId, version >= 2);
    }
}

TEST(PlainPart, ParametersBeyondTheLimitsAreRefusedBeforeAnyWork) {
    PlainPart greedy = FilledPart();
    // One byte over the memory cap: the writer's predicate refuses it, and the reader calls the
    // serialised part Damaged.
    greedy.kdf.memLimit = kMaxMemLimit + 1;
    EXPECT_FALSE(SerialisablePlainPart(greedy));
    const auto bytes = SerialisePlainPart(greedy); // as a hostile writer would
    PlainPart part;
    EXPECT_EQ(Read(bytes, part), Status::Damaged);
}

TEST(PlainPart, NamesAndPathsMustBeUtf8) {
    PlainPart part = FilledPart();
    // A lone 0xE9 byte opens a multi-byte UTF-8 sequence that never continues.
    part.directories.push_back("C:\\caf\xE9");
    EXPECT_FALSE(SerialisablePlainPart(part));
    PlainPart read;
    EXPECT_EQ(Read(SerialisePlainPart(part), read), Status::Damaged);
}

} // namespace
} // namespace bs::strong
