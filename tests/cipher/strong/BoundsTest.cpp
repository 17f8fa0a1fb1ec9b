// SPDX-License-Identifier: GPL-3.0-or-later
// Every bound a reader of the strong format applies before it uses a value: just inside is
// taken, just outside is refused.
#include <gtest/gtest.h>

#include <sodium.h>

#include "cipher/strong/Bytes.h"
#include "cipher/strong/KdfMemory.h"
#include "cipher/strong/KeySchedule.h"
#include "cipher/strong/StrongTestSupport.h"

namespace bs::strong {
namespace {

using test::MemorySink;
using test::MemorySource;

// Shared by every folder created and unwrapped below; its value plays no part in the bounds under
// test.
const std::string kPassword = "a sound password";
constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;
// This is libsodium's smallest Argon2id memory limit. The cases test it and the byte below it, so
// the reader's lower memory bound is the library's own.
constexpr std::uint64_t kMinMem = crypto_pwhash_argon2id_MEMLIMIT_MIN;

// Each key field gets its own byte value, so the part has complete, correctly sized content and
// only the cost parameters vary between cases. The material is not a real key pair. The first test
// never derives from it: refused costs stop before the memory check, and accepted ones stop at it.
PlainPart PartWith(const KdfParameters& kdf) {
    PlainPart part = test::SamplePlainPart();
    part.kdf = kdf;
    part.salt.fill(1);
    part.publicKey.fill(2);
    part.wrapNonce.fill(3);
    part.wrappedKey.fill(4);
    return part;
}

// Serialises without the writer's checks, hands the bytes to the reader and returns only its
// verdict; the parsed part and its raw bytes are discarded.
Status ReadBack(const PlainPart& written) {
    const auto bytes = SerialisePlainPart(written); // as any writer, hostile or not, would
    MemorySource source(bytes);
    PlainPart part;
    std::vector<std::uint8_t> raw;
    return ReadPlainPart(source, part, raw);
}

// A probe that says how often the derivation asked, and offers no memory at all: a test that
// got this far would derive nothing.
int g_asked = 0;
std::optional<std::uint64_t> g_offered;
// Counts every call and returns whatever ProbeScope last stored in g_offered. A test thus fixes
// the memory the derivation sees and learns whether it looked at all.
std::optional<std::uint64_t> CountingProbe() {
    ++g_asked;
    return g_offered;
}

// Installs CountingProbe for the object's lifetime and puts back the previous probe on
// destruction. Scopes must end in reverse order of creation. That is why the second test closes
// each scope in braces before opening the next; the last scope there lives to the end of the test.
class ProbeScope {
public:
    explicit ProbeScope(std::optional<std::uint64_t> offered) {
        // The count is cleared before the probe goes in, so g_asked counts only calls made under
        // this scope.
        g_asked = 0;
        g_offered = offered;
        // SetMemoryProbe hands back the probe it replaces; keeping it lets the destructor restore
        // it.
        previous_ = SetMemoryProbe(&CountingProbe);
    }
    ~ProbeScope() { SetMemoryProbe(previous_); }

private:
    MemoryProbe previous_;
};

// One table row: the trace name, the costs written into the part, and whether the predicate, the
// reader and the unwrap's cost check should all let them through.
struct KdfCase {
    const char* name;
    KdfParameters kdf;
    bool accepted;
};

// Each bound appears as an accepted value and its just-refused neighbour. Memory is capped at 1
// GiB and passes at kMaxOpsLimit. Passes times memory is capped as well: 1 GiB x 2 and 256 MiB x 8
// both come to exactly 2 GiB and pass, while 1 GiB x 3 (3 GiB) and 256 MiB x 9 (2.25 GiB) are
// refused. 2^62 passes times kMinMem exceeds 2^64, so the product check must not wrap into a small
// value.
const KdfCase kKdfCases[] = {
    {"cheapest", {1, kMinMem}, true},
    {"no pass", {0, kMinMem}, false},
    {"memory below Argon2id's least", {1, kMinMem - 1}, false},
    {"1 GiB, 1 pass", {1, kGiB}, true},
    {"a byte over 1 GiB", {1, kGiB + 1}, false},
    {"1 GiB, 2 passes", {2, kGiB}, true},
    {"1 GiB, 3 passes", {3, kGiB}, false},
    {"256 MiB, 8 passes", {8, 256 * kMiB}, true},
    {"256 MiB, 9 passes", {9, 256 * kMiB}, false},
    {"32 MiB, 64 passes", {kMaxOpsLimit, 32 * kMiB}, true},
    {"a byte over 32 MiB, 64 passes", {kMaxOpsLimit, 32 * kMiB + 1}, false},
    {"65 passes over the least memory", {kMaxOpsLimit + 1, kMinMem}, false},
    {"passes whose product overflows", {std::uint64_t(1) << 62, kMinMem}, false},
    {"the old upper bound", {64, 4 * kGiB}, false},
    {"what the program writes", DefaultKdfParameters(), true},
};

TEST(StrongBounds, KeyDerivationCostsAreBoundedBeforeAnyWork) {
    for (const KdfCase& c : kKdfCases) {
        SCOPED_TRACE(c.name);
        // One table drives three checks that must agree: the predicate, the reader of a serialised
        // part, and the cost check at the start of an unwrap.
        EXPECT_EQ(KdfParametersAcceptable(c.kdf), c.accepted);
        EXPECT_EQ(ReadBack(PartWith(c.kdf)), c.accepted ? Status::Ok : Status::Damaged);
        // A part whose costs are out of bounds is refused before memory is even asked for.
        const ProbeScope probe(0);
        SecretKey secret;
        const Status unwrapped = UnwrapSecretKey(PartWith(c.kdf), kPassword, secret);
        // The probe offers zero bytes, which no accepted cost can fit. An accepted part asks once
        // and stops with OutOfMemory; a refused one is called Damaged without asking. No Argon2id
        // run happens in this loop, even for the 1 GiB cases.
        EXPECT_EQ(unwrapped, c.accepted ? Status::OutOfMemory : Status::Damaged);
        EXPECT_EQ(g_asked, c.accepted ? 1 : 0);
    }
}

TEST(StrongBounds, TheDerivationNeedsItsMemoryAvailable) {
    // Equal is enough: 256 MiB needed with 256 MiB available fits, and one byte less does not.
    EXPECT_TRUE(KdfFitsMemory({1, 256 * kMiB}, 256 * kMiB));
    EXPECT_FALSE(KdfFitsMemory({1, 256 * kMiB}, 256 * kMiB - 1));
    EXPECT_TRUE(KdfFitsMemory({1, kGiB}, std::nullopt)); // unknown: tried
    // The real platform query must give a positive figure; the probes below stand in its place for
    // the derivations.
    const auto available = AvailableMemory();
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 0u);

    // Real (small) derivations: just enough memory works, a byte less is refused, for a new
    // key pair as for opening one.
    PlainPart part;
    SecretKey secret;
    {
        // The cheapest parameters need exactly kMinMem bytes. An offer one byte short must
        // therefore stop key creation before it derives anything.
        const ProbeScope probe(kMinMem - 1);
        EXPECT_EQ(CreateFolderKeys(kPassword, CheapestKdfParameters(), part, secret),
                  Status::OutOfMemory);
    }
    {
        const ProbeScope probe(kMinMem);
        // ASSERT here because the unwraps below open the part this call fills.
        ASSERT_EQ(CreateFolderKeys(kPassword, CheapestKdfParameters(), part, secret), Status::Ok);
    }
    SecretKey unwrapped;
    {
        // Opening a folder is held to the same memory check as creating one.
        const ProbeScope probe(kMinMem - 1);
        EXPECT_EQ(UnwrapSecretKey(part, kPassword, unwrapped), Status::OutOfMemory);
    }
    // This last scope is not braced; it restores the previous probe when the test ends.
    const ProbeScope probe(kMinMem);
    EXPECT_EQ(UnwrapSecretKey(part, kPassword, unwrapped), Status::Ok);
}

TEST(StrongBounds, AnUnwrappedKeyThatIsNotThePublicKeysIsDamage) {
    PlainPart part;
    SecretKey secret;
    ASSERT_EQ(CreateFolderKeys(kPassword, CheapestKdfParameters(), part, secret), Status::Ok);
    // Another secret key wrapped properly under the same password and public key: the wrap
    // opens, but archives sealed to the public key would never open with it.
    SecretKey other;
    // A fresh random key, not the secret half of the part's key pair.
    randombytes_buf(other.data(), other.size());
    // Rewrapping replaces the wrap fields but keeps the part's public key, so the wrap now holds a
    // key that does not match it.
    ASSERT_EQ(WrapSecretKey(other, kPassword, CheapestKdfParameters(), part), Status::Ok);
    SecretKey unwrapped;
    // Damaged, not WrongPassword: the password opens the wrap, and what is refused is the mismatch
    // with the public key.
    EXPECT_EQ(UnwrapSecretKey(part, kPassword, unwrapped), Status::Damaged);
    // Wrapping the true secret into the same part makes the same call succeed. This shows the
    // refusal above came from the key, not from rewrapping.
    ASSERT_EQ(WrapSecretKey(secret, kPassword, CheapestKdfParameters(), part), Status::Ok);
    EXPECT_EQ(UnwrapSecretKey(part, kPassword, unwrapped), Status::Ok);
}

TEST(StrongBounds, TextsAndTheDirectoryCountOfThePlainPart) {
    // A three-byte drive prefix plus kMaxTextSize - 3 letters makes longest exactly kMaxTextSize
    // bytes; appending one character puts it one over.
    const std::string longest = "C:\\" + std::string(kMaxTextSize - 3, 'd');
    struct Case {
        const char* name;
        // A plain function pointer: the lambdas below capture nothing, so they convert to it.
        void (*change)(PlainPart&, const std::string& longest);
        bool accepted;
    };
    const Case cases[] = {
        {"a name of 4096 bytes", [](PlainPart& p, const std::string& l) { p.name = l; }, true},
        {"a name of 4097 bytes", [](PlainPart& p, const std::string& l) { p.name = l + "x"; },
         false},
        {"an empty name", [](PlainPart& p, const std::string&) { p.name.clear(); }, false},
        {"a directory of 4096 bytes",
         [](PlainPart& p, const std::string& l) { p.directories = {l}; }, true},
        {"a directory of 4097 bytes",
         [](PlainPart& p, const std::string& l) { p.directories = {l + "x"}; }, false},
        {"an empty directory", [](PlainPart& p, const std::string&) { p.directories = {""}; },
         false},
        {"no directory", [](PlainPart& p, const std::string&) { p.directories.clear(); }, true},
        {"4096 directories",
         [](PlainPart& p, const std::string&) { p.directories.assign(kMaxDirectories, "C:\\d"); },
         true},
        {"4097 directories",
         [](PlainPart& p, const std::string&) {
             // All entries are the same string. Since the 4096-entry case is accepted, repeated
             // directories are not refused, and only the count decides.
             p.directories.assign(kMaxDirectories + 1, "C:\\d");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh part per case, so one case's change never carries into the next.
        PlainPart part = PartWith(CheapestKdfParameters());
        c.change(part, longest);
        // The writer's predicate and the reader must agree on every case; ReadBack serialises even
        // what the predicate refuses.
        EXPECT_EQ(SerialisablePlainPart(part), c.accepted);
        EXPECT_EQ(ReadBack(part), c.accepted ? Status::Ok : Status::Damaged);
    }
}

// A record's bytes as any writer of the format would lay them out, checked or not.
struct RawRecord {
    // The defaults make an ordinary file record that both writer and reader accept; each case
    // overrides only the fields it tests.
    std::uint8_t kind = kRecordFile;
    std::string path = "C:\\docs\\a.txt";
    std::uint64_t size = 0;
    std::uint32_t time = 0x5A8C6B21;
    std::uint32_t attributes = 0x20;
    std::uint32_t mode = 0644;
    bool exact = true; // version 2: the exact UTC time follows
    std::int64_t seconds = 1700000000;
    std::uint32_t nanoseconds = 0;
};

// Lays out the kind byte, a two-byte little-endian path length and the path bytes. An eight-byte
// size follows unless the record is a directory, then time, attributes and mode at four bytes
// each. With exact set, eight-byte seconds and four-byte nanoseconds end the record. The default
// record comes to 1 + 2 + 13 + 8 + 12 + 12 = 48 bytes. A 4097-byte path still fits the 16-bit
// length, so only the reader's bound refuses it.
std::vector<std::uint8_t> RecordBytes(const RawRecord& r) {
    std::vector<std::uint8_t> bytes{r.kind};
    AppendLE(bytes, r.path.size(), 2);
    for (const char ch : r.path)
        bytes.push_back(static_cast<std::uint8_t>(ch));
    // Directory records carry no size field, so the reader must not expect one for them.
    if (r.kind != kRecordDirectory)
        AppendLE(bytes, r.size, 8);
    AppendLE(bytes, r.time, 4);
    AppendLE(bytes, r.attributes, 4);
    AppendLE(bytes, r.mode, 4);
    if (r.exact) {
        // The cast keeps the two's-complement bits, so INT64_MIN and INT64_MAX are written as
        // their exact eight bytes.
        AppendLE(bytes, static_cast<std::uint64_t>(r.seconds), 8);
        AppendLE(bytes, r.nanoseconds, 4);
    }
    return bytes;
}

// A folder with real keys, made once per test. Its records pass through the actual sealed stream,
// so the reader's checks run on decrypted bytes.
struct SealedFolder {
    PlainPart part = test::SamplePlainPart();
    SecretKey secret;
    SealedFolder() {
        EXPECT_EQ(CreateFolderKeys(kPassword, CheapestKdfParameters(), part, secret), Status::Ok);
    }
    // The plain part, then the stream holding exactly these bytes.
    std::vector<std::uint8_t> File(const std::vector<std::uint8_t>& stream) const {
        // Builds a whole file: the serialised plain part, then the sealed stream of exactly the
        // given bytes. The writer is given the same plain bytes the file starts with. The sink
        // holds a complete file only after Finish.
        MemorySink sink;
        const auto plain = SerialisePlainPart(part);
        sink.Write(plain.data(), plain.size());
        SealedStreamWriter writer;
        EXPECT_EQ(writer.Begin(sink, part.publicKey, plain), Status::Ok);
        EXPECT_EQ(writer.Write(stream.data(), stream.size()), Status::Ok);
        EXPECT_EQ(writer.Finish(), Status::Ok);
        return sink.bytes;
    }
    // What the reader says of the first record.
    // version stands for the file's: the records are read as that version lays them out.
    Status FirstRecord(const std::vector<std::uint8_t>& stream, EntryRecord& record,
                       std::uint16_t version = kVersion) const {
        // The plain part is always written at the current version. Overriding read.version
        // afterwards makes the reader parse records in the given version's layout. Only the first
        // record is read, and whether the stream has ended is ignored.
        const auto file = File(stream);
        MemorySource source(file);
        PlainPart read;
        std::vector<std::uint8_t> plain;
        EXPECT_EQ(ReadPlainPart(source, read, plain), Status::Ok);
        read.version = version;
        ArchiveReader reader;
        // Begin takes the plain bytes that ReadPlainPart returned along with the part.
        EXPECT_EQ(reader.Begin(source, read, secret, plain), Status::Ok);
        bool atEnd = false;
        return reader.Next(record, atEnd);
    }
};

TEST(StrongBounds, RecordFieldsAtTheirBounds) {
    const std::string longest = "C:\\" + std::string(kMaxTextSize - 3, 'p');
    struct Case {
        const char* name;
        RawRecord record;
        bool accepted;
    };
    // Designated initialisers change only the fields named and keep the ordinary defaults for the
    // rest. Together the cases mark the reader's bounds: a path of 1 to kMaxTextSize bytes of
    // whole UTF-8, mode below 010000, attributes below 0x10000, size up to kMaxEntrySize, only
    // known kinds, nanoseconds below one second, and any seconds value.
    const Case cases[] = {
        {"an ordinary file", {}, true},
        {"an empty path", {.path = ""}, false},
        {"a path of 4096 bytes", {.path = longest}, true},
        {"a path of 4097 bytes", {.path = longest + "p"}, false},
        {"a path that is not UTF-8", {.path = "C:\\docs\\caf\xE9"}, false},
        {"a path cut inside a character", {.path = "C:\\docs\\caf\xC3"}, false},
        {"a directory with an empty path", {.kind = kRecordDirectory, .path = ""}, false},
        {"mode 07777", {.mode = 07777}, true},
        {"mode 010000", {.mode = 010000}, false},
        {"attributes 0xFFFF", {.attributes = 0xFFFF}, true},
        {"attributes 0x10000", {.attributes = 0x10000}, false},
        {"size 2^63 - 1", {.size = kMaxEntrySize}, true},
        {"size 2^63", {.size = kMaxEntrySize + 1}, false},
        {"an unknown kind of record", {.kind = 3}, false},
        {"999999999 nanoseconds", {.nanoseconds = 999999999}, true},
        {"a second of nanoseconds", {.nanoseconds = 1000000000}, false},
        {"a directory with a second of nanoseconds",
         {.kind = kRecordDirectory, .nanoseconds = 1000000000},
         false},
        {"the earliest second", {.seconds = INT64_MIN}, true},
        {"the latest second", {.seconds = INT64_MAX}, true},
    };
    // One folder serves every case: creating its keys runs a derivation, and no case changes it.
    const SealedFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRecord record;
        EXPECT_EQ(folder.FirstRecord(RecordBytes(c.record), record),
                  c.accepted ? Status::Ok : Status::Damaged);
        // Every case keeps exact set, so accepted records must come back with their path and exact
        // time unchanged.
        if (c.accepted) {
            EXPECT_EQ(record.path, c.record.path);
            EXPECT_TRUE(record.exactTime);
            EXPECT_EQ(record.time.seconds, c.record.seconds);
            EXPECT_EQ(record.time.nanoseconds, c.record.nanoseconds);
        }
    }
}

// A version-1 record ends with its mode and has only its DOS time; read as version 2 it would
// swallow the next record.
TEST(StrongBounds, AVersionOneRecordHasNoExactTime) {
    const SealedFolder folder;
    // Version-1 layout: no exact-time fields after the mode.
    const RawRecord v1{.exact = false};
    auto stream = RecordBytes(v1);
    // An end record stating one record follows, so the stream is whole when read as version 1.
    stream.push_back(kRecordEnd);
    AppendLE(stream, 1, 8);
    EntryRecord record;
    // Read as version 1, the record parses, and its DOS time and mode come from the bytes after
    // the path.
    ASSERT_EQ(folder.FirstRecord(stream, record, 1), Status::Ok);
    EXPECT_FALSE(record.exactTime);
    EXPECT_EQ(record.dosTime, static_cast<std::int32_t>(v1.time));
    EXPECT_EQ(record.mode, v1.mode);
    std::vector<test::StoredEntry> entries;
    // The file's plain part states the current version. In that layout the record expects 12 bytes
    // of exact time after the mode, but only the 9-byte end record remains.
    EXPECT_EQ(test::DecryptFile(folder.File(stream), kPassword, entries), Status::Damaged);
}

TEST(StrongBounds, TheEndRecordCountsEveryRecord) {
    const SealedFolder folder;
    // One file record precedes the end record, so only a stated count of 1 matches; 0 and 2 are
    // Damaged.
    for (const std::uint64_t stated : {0u, 1u, 2u}) {
        SCOPED_TRACE(stated);
        auto stream = RecordBytes({});
        stream.push_back(kRecordEnd);
        AppendLE(stream, stated, 8);
        std::vector<test::StoredEntry> entries;
        EXPECT_EQ(test::DecryptFile(folder.File(stream), kPassword, entries),
                  stated == 1 ? Status::Ok : Status::Damaged);
    }
}

} // namespace
} // namespace bs::strong
