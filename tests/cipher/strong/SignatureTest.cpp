// SPDX-License-Identifier: GPL-3.0-or-later
// Version 3 archives are signed with the folder's writer key, which only the secret key gives:
// an archive written from the plain part alone (the public key, a fresh run key, any
// contents) cannot carry a signature the reader accepts.
#include <gtest/gtest.h>

#include "cipher/strong/ArchiveRecords.h"
#include "cipher/strong/Bytes.h"
#include "cipher/strong/StrongTestSupport.h"
#include "cipher/strong/WriterKey.h"

namespace bs::strong {
namespace {

using test::DecryptFile;
using test::EncryptedFile;
using test::StoredEntry;

const std::string kPassword = "a sound password";

StoredEntry File(const std::string& path, const std::string& data) {
    StoredEntry entry;
    entry.record.kind = EntryRecord::Kind::File;
    entry.record.path = path;
    entry.record.size = data.size();
    entry.record.attributes = 0x20;
    entry.record.mode = 0644;
    entry.data = data;
    return entry;
}

struct SignedFolder {
    PlainPart part = test::SamplePlainPart();
    SecretKey secret;
    std::optional<WriterKey> writer;
    SignedFolder() {
        EXPECT_EQ(CreateFolderKeys(kPassword, CheapestKdfParameters(), part, secret), Status::Ok);
        writer = WriterKey::FromFolderSecret(secret);
        part.writerPublicKey = writer->PublicKey();
        part.run = NewRunIdentity(1800000000);
    }
};

TEST(WriterKey, IsDerivedFromTheSecretKeyAlone) {
    SignedFolder one;
    SignedFolder other;
    EXPECT_EQ(WriterKey::FromFolderSecret(one.secret).PublicKey(), one.writer->PublicKey());
    EXPECT_NE(one.writer->PublicKey(), other.writer->PublicKey());
    // The seed kept on a computer gives the same key pair back.
    EXPECT_EQ(WriterKey::FromSeed(one.writer->Seed()).PublicKey(), one.writer->PublicKey());
    EXPECT_FALSE(IsNoWriterKey(one.writer->PublicKey()));
}

TEST(SignedArchive, ASignedArchiveReadsBack) {
    SignedFolder folder;
    const auto file =
        EncryptedFile(folder.part, {File("C:\\docs\\a.txt", "alpha")}, &*folder.writer);
    std::vector<StoredEntry> read;
    ASSERT_EQ(DecryptFile(file, kPassword, read), Status::Ok);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].data, "alpha");
}

// The forger knows the plain part (it is in every definition file) and has the program's own
// writer, but not the writer key.
TEST(SignedArchive, AnArchiveWrittenWithoutTheWriterKeyIsRefused) {
    SignedFolder folder;
    const std::vector<StoredEntry> contents = {File("C:\\docs\\evil.txt", "not yours")};
    const WriterKey stranger = WriterKey::FromSeed(WriterSeed{});
    struct Case {
        const char* name;
        WriterPublicKey named; // in the forged plain part
        const WriterKey* signer;
        Status expected;
    };
    const Case cases[] = {
        // The folder's writer key named, signed with another key: the signature fails.
        {"the folder's key named, another key's signature", folder.writer->PublicKey(), &stranger,
         Status::Forged},
        // Its own writer key named and used: not the key the secret key derives.
        {"another writer key named and used", stranger.PublicKey(), &stranger, Status::Forged},
        // The folder's key named and no signature written at all.
        {"the folder's key named, no signature", folder.writer->PublicKey(), nullptr,
         Status::Forged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainPart forged = folder.part;
        forged.writerPublicKey = c.named;
        forged.run = NewRunIdentity(1900000000);
        // The program's writer signs with whatever key it is given; the forger's plain part
        // names the key it claims.
        test::MemorySink sink;
        const auto plain = SerialisePlainPart(forged);
        sink.Write(plain.data(), plain.size());
        ArchiveWriter writer;
        ASSERT_EQ(writer.Begin(sink, forged.publicKey, plain, c.signer), Status::Ok);
        for (const auto& entry : contents) {
            ASSERT_EQ(writer.AddEntry(entry.record), Status::Ok);
            ASSERT_EQ(writer.AddData(reinterpret_cast<const std::uint8_t*>(entry.data.data()),
                                     entry.data.size()),
                      Status::Ok);
        }
        ASSERT_EQ(writer.Finish(), Status::Ok);
        std::vector<StoredEntry> read;
        EXPECT_EQ(DecryptFile(sink.bytes, kPassword, read), c.expected);
    }
}

// An unsigned archive (no writer key named) reads: the caller asks the user before it restores.
TEST(SignedArchive, AnUnsignedArchiveReadsAndSaysItIsUnsigned) {
    SignedFolder folder;
    folder.part.writerPublicKey = {};
    EXPECT_FALSE(folder.part.Signed());
    const auto file = EncryptedFile(folder.part, {File("C:\\docs\\a.txt", "alpha")});
    std::vector<StoredEntry> read;
    ASSERT_EQ(DecryptFile(file, kPassword, read), Status::Ok);
    ASSERT_EQ(read.size(), 1u);
}

// Every byte of a signed archive counts: a flip anywhere is damage (the stream) or, in the
// plain part, damage before anything is read.
TEST(SignedArchive, EveryByteFlipOfASignedArchiveIsRefused) {
    SignedFolder folder;
    const auto file =
        EncryptedFile(folder.part, {File("C:\\docs\\a.txt", "alpha")}, &*folder.writer);
    for (std::size_t i = 0; i < file.size(); ++i) {
        auto flipped = file;
        flipped[i] ^= 0x01;
        std::vector<StoredEntry> read;
        const Status status = DecryptFile(flipped, kPassword, read);
        EXPECT_TRUE(status == Status::Damaged || status == Status::NotStrong ||
                    status == Status::Unsupported || status == Status::NewerVersion)
            << "byte " << i << " gave status " << static_cast<int>(status);
    }
}

} // namespace
} // namespace bs::strong
