#include <gtest/gtest.h>

#include "cipher/strong/Bytes.h"
#include "cipher/strong/PlainPart.h"
#include "cipher/strong/StrongTestSupport.h"

namespace bs::strong {
namespace {

using test::MemorySource;

PlainPart FilledPart() {
    PlainPart part = test::SamplePlainPart();
    part.kdf = CheapestKdfParameters();
    part.salt.fill(1);
    part.publicKey.fill(2);
    part.wrapNonce.fill(3);
    part.wrappedKey.fill(4);
    return part;
}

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
}

TEST(PlainPart, AGivenFormatDefinitionFileIsNotStrong) {
    std::vector<std::uint8_t> given(276, 0);
    given[0] = 7;
    std::memcpy(given.data() + 1, "Letters", 7);
    PlainPart part;
    EXPECT_EQ(Read(given, part), Status::NotStrong);
    EXPECT_FALSE(StartsAsStrong(given.data(), given.size()));
}

TEST(PlainPart, EveryCutIsDamage) {
    const auto bytes = SerialisePlainPart(FilledPart());
    for (std::size_t length = kMagic.size(); length < bytes.size(); ++length) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + length);
        PlainPart part;
        EXPECT_EQ(Read(cut, part), Status::Damaged) << "cut at " << length;
    }
}

TEST(PlainPart, AnUnknownVersionIsUnsupported) {
    auto bytes = SerialisePlainPart(FilledPart());
    PutLE(bytes.data() + 8, kVersion + 1, 2);
    PlainPart part;
    EXPECT_EQ(Read(bytes, part), Status::Unsupported);
}

TEST(PlainPart, ParametersBeyondTheLimitsAreRefusedBeforeAnyWork) {
    PlainPart greedy = FilledPart();
    greedy.kdf.memLimit = kMaxMemLimit + 1;
    EXPECT_FALSE(SerialisablePlainPart(greedy));
    const auto bytes = SerialisePlainPart(greedy); // as a hostile writer would
    PlainPart part;
    EXPECT_EQ(Read(bytes, part), Status::Damaged);
}

TEST(PlainPart, NamesAndPathsMustBeUtf8) {
    PlainPart part = FilledPart();
    part.directories.push_back("C:\\caf\xE9");
    EXPECT_FALSE(SerialisablePlainPart(part));
    PlainPart read;
    EXPECT_EQ(Read(SerialisePlainPart(part), read), Status::Damaged);
}

} // namespace
} // namespace bs::strong
