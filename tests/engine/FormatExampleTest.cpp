// SPDX-License-Identifier: GPL-3.0-or-later
// The worked example of docs/format.md: the hexadecimal dump printed there is the committed
// definition file (tests/data/strong-example), and that file decrypts with the password and the
// keys the document gives. A change to the format, the writer or the document that leaves the
// three apart fails here, so a reader written from the document alone reads real files.
//
// There are two examples: one of the second version (tests/data/strong-example, written by an
// earlier release, which must go on decrypting) and one of the third (strong-example-v3), signed
// with the folder's writer key. To write the third anew (only when the format is meant to
// change):
//   BRACKENSHADE_WRITE_FIXTURES=1 ./engine_tests --gtest_filter='FormatExample.*'
// then paste the printed dump and keys into docs/format.md.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sodium.h>
#include <sstream>

#include "cipher/strong/KeySchedule.h"
#include "cipher/strong/RecoveryKey.h"
#include "cipher/strong/SecretStream.h"
#include "cipher/strong/StrongTestSupport.h"
#include "cipher/strong/WriterKey.h"
#include "common/DosDateTime.h"
#include "engine/CommittedFixture.h"
#include "engine/EngineFixture.h"
#include "engine/StrongDefinition.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

const char* const kExampleId = "123456";
const char* const kExampleFile = "C/123456.FLD";
const char* const kPassword = "example password";
const char* const kContent = "Hello, world!\n";

fs::path ExampleDir() {
    return fs::path(BRACKENSHADE_TEST_DATA_DIR) / "strong-example";
}

fs::path SignedExampleDir() {
    return fs::path(BRACKENSHADE_TEST_DATA_DIR) / "strong-example-v3";
}

fs::path FormatDocument() {
    return fs::path(BRACKENSHADE_TEST_DATA_DIR) / ".." / ".." / "docs" / "format.md";
}

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    char digits[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        out += digits;
    }
    return out;
}

// The dump as the document shows it: the offset, then 16 bytes in two groups of 8.
std::string Dump(const std::string& bytes) {
    std::ostringstream out;
    for (std::size_t line = 0; line < bytes.size(); line += 16) {
        char offset[24];
        std::snprintf(offset, sizeof offset, "%04zx ", line);
        out << offset;
        for (std::size_t i = line; i < std::min(bytes.size(), line + 16); ++i) {
            if (i == line + 8)
                out << ' ';
            out << ' ' << Hex(reinterpret_cast<const std::uint8_t*>(&bytes[i]), 1);
        }
        out << '\n';
    }
    return out.str();
}

// The text between the marker line and the end of the fenced block that follows it.
std::string DocumentBlock(const std::string& document, const std::string& marker) {
    const std::size_t at = document.find(marker);
    if (at == std::string::npos)
        return {};
    const std::size_t open = document.find("```", at);
    const std::size_t start = document.find('\n', open);
    const std::size_t close = document.find("```", start);
    if (open == std::string::npos || start == std::string::npos || close == std::string::npos)
        return {};
    return document.substr(start + 1, close - start - 1);
}

// The bytes of a dump: every two-digit token after each line's offset.
std::string Undump(const std::string& block) {
    std::string bytes;
    std::istringstream lines(block);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream tokens(line);
        std::string token;
        tokens >> token; // the offset
        while (tokens >> token)
            bytes += static_cast<char>(std::stoi(token, nullptr, 16));
    }
    return bytes;
}

// "name: value" lines of the block of key values that follows the dump.
std::string DocumentValue(const std::string& block, const std::string& name) {
    const std::regex line("(^|\n)" + name + ": *([^ \n]+)");
    std::smatch match;
    return std::regex_search(block, match, line) ? match[2].str() : std::string();
}

// The plain bytes of the file's secret stream: the archive's records.
std::string StreamBytes(const std::string& file, const strong::SecretKey& secret) {
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    MemorySource source(bytes); // reads from bytes, which must outlive it
    strong::PlainPart part;
    std::vector<std::uint8_t> plain;
    strong::SealedStreamReader reader;
    if (strong::ReadPlainPart(source, part, plain) != strong::Status::Ok ||
        reader.Begin(source, part, secret, plain) != strong::Status::Ok)
        return {};
    std::string out;
    std::uint8_t buffer[4096];
    for (;;) {
        std::size_t got = 0;
        if (reader.Read(buffer, sizeof buffer, got) != strong::Status::Ok)
            return {};
        if (got == 0)
            return reader.AtEnd() ? out : std::string();
        out.append(reinterpret_cast<const char*>(buffer), got);
    }
}

class FormatExample : public EngineTest {
protected:
    void WriteExample() {
        ASSERT_TRUE(drives.MakeDirectory("C:\\example"));
        ASSERT_TRUE(drives.WriteFile("C:\\example\\hello.txt", kContent));
        drives.Platform().SetMode("C:\\example\\hello.txt", 0644);
        ASSERT_TRUE(drives.Platform().SetMode("C:\\example", 0755));
        Touch("C:\\example\\hello.txt", faArchive, PackDosDateTime(2026, 1, 2, 3, 4, 6));
        TFolder folder(context, "Example", kExampleId);
        folder.State = fsDecrypted;
        folder.Format = FolderFormat::Strong;
        folder.StrongKdf = strong::CheapestKdfParameters();
        std::string recovery;
        ASSERT_TRUE(folder.SetStrongPassword(kPassword, &recovery));
        folder.SetDirectories({"C:\\example"});
        ASSERT_TRUE(folder.WriteDefinition()) << MessagesOf(ui);
        folder.Encrypt();
        ASSERT_EQ(folder.State, fsEncrypted) << MessagesOf(ui);
        const std::string bytes = drives.ReadFile(DefinitionPath(kExampleFile));
        fs::create_directories((SignedExampleDir() / kExampleFile).parent_path());
        std::ofstream(SignedExampleDir() / kExampleFile, std::ios::binary) << bytes;
        strong::SecretKey secret;
        ASSERT_EQ(strong::UnwrapSecretKey(folder.StrongKeys, kPassword, secret),
                  strong::Status::Ok);
        const auto key = strong::ParseRecoveryKey(recovery);
        ASSERT_TRUE(key);
        const strong::WriterKey writer = strong::WriterKey::FromFolderSecret(secret);
        std::printf("%s\nstream:\n%s\nsecret key: %s\nrecovery key: %s\nrecovery key text: "
                    "%s\nwriter seed: %s\nwriter public key: %s\n",
                    Dump(bytes).c_str(), Dump(StreamBytes(bytes, secret)).c_str(),
                    Hex(secret.data(), secret.size()).c_str(),
                    Hex(key->data(), key->size()).c_str(), recovery.c_str(),
                    Hex(writer.Seed().data(), writer.Seed().size()).c_str(),
                    Hex(writer.PublicKey().data(), writer.PublicKey().size()).c_str());
    }
};

TEST_F(FormatExample, TheDocumentsDumpIsTheCommittedFileAndItDecrypts) {
    const std::string bytes = ReadHostFile(ExampleDir() / kExampleFile);
    ASSERT_FALSE(bytes.empty());
    const std::string document = ReadHostFile(FormatDocument());
    ASSERT_FALSE(document.empty()) << FormatDocument();
    const std::string dump = DocumentBlock(document, "<!-- worked example: file -->");
    EXPECT_BYTES_EQ(Undump(dump), bytes);
    const std::string values = DocumentBlock(document, "<!-- worked example: keys -->");

    // The keys the document gives: the password opens the secret key it shows.
    const std::vector<std::uint8_t> fileBytes(bytes.begin(), bytes.end());
    MemorySource source(fileBytes);
    strong::PlainPart part;
    std::vector<std::uint8_t> plain;
    ASSERT_EQ(strong::ReadPlainPart(source, part, plain), strong::Status::Ok);
    strong::SecretKey secret;
    ASSERT_EQ(strong::UnwrapSecretKey(part, kPassword, secret), strong::Status::Ok);
    EXPECT_EQ(DocumentValue(values, "secret key"), Hex(secret.data(), secret.size()));
    // The stream's plain bytes as the document shows them.
    const std::string stream = StreamBytes(bytes, secret);
    ASSERT_FALSE(stream.empty());
    EXPECT_BYTES_EQ(Undump(DocumentBlock(document, "<!-- worked example: stream -->")), stream);
    // The recovery key the document gives opens the same secret key from the recovery slot.
    const std::string recoveryHex = DocumentValue(values, "recovery key");
    ASSERT_EQ(recoveryHex.size(), 2 * strong::kKeySize);
    strong::RecoveryKey recovery;
    for (std::size_t i = 0; i < recovery.size(); ++i)
        recovery.data()[i] =
            static_cast<std::uint8_t>(std::stoi(recoveryHex.substr(2 * i, 2), nullptr, 16));
    EXPECT_EQ(strong::RecoveryKeyText(recovery), DocumentValue(values, "recovery key text"));
    strong::SecretKey fromRecovery;
    ASSERT_EQ(strong::UnwrapWithRecoveryKey(part, recovery, fromRecovery), strong::Status::Ok);
    EXPECT_EQ(Hex(fromRecovery.data(), fromRecovery.size()), Hex(secret.data(), secret.size()));

    // And the file decrypts in the program to what the document says it holds.
    ASSERT_TRUE(drives.MakeDirectory("C:\\example"));
    ASSERT_TRUE(drives.WriteFile(DefinitionPath(kExampleFile), bytes));
    auto set = LoadSet();
    TFolder* folder = set->FindByFileId(kExampleId);
    ASSERT_NE(folder, nullptr) << MessagesOf(ui);
    ASSERT_TRUE(folder->IsEncrypted());
    ASSERT_TRUE(folder->Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("C:\\example\\hello.txt"), kContent);
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The third version's example, signed: besides what the second's shows, the document gives the
// writer key and the signature's input byte for byte, and a reader that follows it verifies
// the signature without the program's reader.
TEST_F(FormatExample, TheSignedExampleIsTheCommittedFileAndItsSignatureChecks) {
    if (std::getenv("BRACKENSHADE_WRITE_FIXTURES")) {
        WriteExample();
        GTEST_SKIP() << "example written to " << SignedExampleDir();
    }
    const std::string bytes = ReadHostFile(SignedExampleDir() / kExampleFile);
    ASSERT_FALSE(bytes.empty());
    const std::string document = ReadHostFile(FormatDocument());
    ASSERT_FALSE(document.empty()) << FormatDocument();
    EXPECT_BYTES_EQ(Undump(DocumentBlock(document, "<!-- worked example 3: file -->")), bytes);
    const std::string values = DocumentBlock(document, "<!-- worked example 3: keys -->");

    const std::vector<std::uint8_t> fileBytes(bytes.begin(), bytes.end());
    MemorySource source(fileBytes);
    strong::PlainPart part;
    std::vector<std::uint8_t> plain;
    ASSERT_EQ(strong::ReadPlainPart(source, part, plain), strong::Status::Ok);
    EXPECT_EQ(part.version, 3);
    strong::SecretKey secret;
    ASSERT_EQ(strong::UnwrapSecretKey(part, kPassword, secret), strong::Status::Ok);
    EXPECT_EQ(DocumentValue(values, "secret key"), Hex(secret.data(), secret.size()));
    const auto recovery = FromHex(DocumentValue(values, "recovery key"));
    ASSERT_EQ(recovery.size(), strong::kKeySize);
    strong::RecoveryKey recoveryKey;
    std::copy(recovery.begin(), recovery.end(), recoveryKey.data());
    EXPECT_EQ(strong::RecoveryKeyText(recoveryKey), DocumentValue(values, "recovery key text"));
    strong::SecretKey fromRecovery;
    ASSERT_EQ(strong::UnwrapWithRecoveryKey(part, recoveryKey, fromRecovery), strong::Status::Ok);
    EXPECT_EQ(Hex(fromRecovery.data(), fromRecovery.size()), Hex(secret.data(), secret.size()));

    // The writer key as the document derives it: BLAKE2b-256 keyed with the secret key over
    // the domain text, then Ed25519 from that seed; its public half is the plain part's.
    const std::string domain = "Brackenshade writer key";
    std::uint8_t seed[32];
    crypto_generichash(seed, sizeof seed, reinterpret_cast<const std::uint8_t*>(domain.data()),
                       domain.size(), secret.data(), secret.size());
    EXPECT_EQ(DocumentValue(values, "writer seed"), Hex(seed, sizeof seed));
    std::uint8_t writerPublic[crypto_sign_PUBLICKEYBYTES];
    std::uint8_t writerSecret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(writerPublic, writerSecret, seed);
    EXPECT_EQ(DocumentValue(values, "writer public key"), Hex(writerPublic, sizeof writerPublic));
    EXPECT_EQ(Hex(part.writerPublicKey.data(), part.writerPublicKey.size()),
              Hex(writerPublic, sizeof writerPublic));

    // The stream's plain bytes: the records, the end record and the signature.
    const std::string stream = StreamBytes(bytes, secret);
    ASSERT_GT(stream.size(), std::size_t(64 + 9));
    EXPECT_BYTES_EQ(Undump(DocumentBlock(document, "<!-- worked example 3: stream -->")), stream);
    // The signature's input as the document gives it: BLAKE2b-512 of every byte before the
    // first chunk (plain part, sealed run key, stream header) and the stream's plain bytes up to
    // the end record's count; the message signed is the domain text and that hash.
    const std::size_t head = plain.size() + strong::kSealedKeySize + strong::kStreamHeaderSize;
    const std::string records = stream.substr(0, stream.size() - 64);
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 64);
    crypto_generichash_update(&state, fileBytes.data(), head);
    crypto_generichash_update(&state, reinterpret_cast<const std::uint8_t*>(records.data()),
                              records.size());
    std::uint8_t hash[64];
    crypto_generichash_final(&state, hash, sizeof hash);
    EXPECT_EQ(DocumentValue(values, "signed hash"), Hex(hash, sizeof hash));
    std::string message = "Brackenshade archive signature";
    message.append(reinterpret_cast<const char*>(hash), sizeof hash);
    const std::string signature = stream.substr(stream.size() - 64);
    EXPECT_EQ(crypto_sign_verify_detached(reinterpret_cast<const std::uint8_t*>(signature.data()),
                                          reinterpret_cast<const std::uint8_t*>(message.data()),
                                          message.size(), writerPublic),
              0);
    // A writer given the writer key signs the same bytes the same way (Ed25519 is
    // deterministic).
    std::uint8_t again[crypto_sign_BYTES];
    crypto_sign_detached(again, nullptr, reinterpret_cast<const std::uint8_t*>(message.data()),
                         message.size(), writerSecret);
    EXPECT_EQ(Hex(again, sizeof again),
              Hex(reinterpret_cast<const std::uint8_t*>(signature.data()), signature.size()));

    // And the program restores the file from it without a question.
    ASSERT_TRUE(drives.MakeDirectory("C:\\example"));
    ASSERT_TRUE(drives.WriteFile(DefinitionPath(kExampleFile), bytes));
    auto set = LoadSet();
    TFolder* folder = set->FindByFileId(kExampleId);
    ASSERT_NE(folder, nullptr) << MessagesOf(ui);
    ASSERT_TRUE(folder->Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_TRUE(ui.questionsAsked.empty());
    EXPECT_EQ(drives.ReadFile("C:\\example\\hello.txt"), kContent);
}

} // namespace
} // namespace bs::test
