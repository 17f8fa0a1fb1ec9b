// SPDX-License-Identifier: GPL-3.0-or-later
// No archive is restored that was not written with the folder's password or this computer's
// writer key. A forger who can write to the drive has the plain part of the definition file
// (the public key, the name, the directories, the binding) and the program's own writer, but
// not the writer key: whatever archive it makes is refused before any file takes its real
// name, or (unsigned, or of the earlier version) restored only when the user says so.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "cipher/strong/ArchiveRecords.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "engine/FolderPins.h"
#include "engine/StrongDefinition.h"
#include "engine/WriterKeys.h"
#include "lang/GlobalTexts.h"

namespace bs::test {
namespace {

const std::string kPassword = "the owner's strong password";

class MemorySink : public strong::ByteSink {
public:
    bool Write(const std::uint8_t* data, std::size_t count) override {
        bytes.append(reinterpret_cast<const char*>(data), count);
        return true;
    }
    std::string bytes;
};

// What the forger's plain part names as its writer key.
enum class Named { FoldersKey, StrangersKey, None };

struct Forgery {
    const char* name;
    Named named;
    bool signWithStrangersKey; // else no key is given to the writer
    std::uint16_t version;
    // What the decryption does: the question it asks first (answered No), else none, and the
    // message it ends with.
    std::optional<Question> question;
    const T255 GlobalTexts::*message;
};

class StrongSignature : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "the owner's file"));
        folder_ = std::make_unique<TFolder>(context, "Vault", "");
        folder_->IsEncrypted();
        folder_->Format = FolderFormat::Strong;
        folder_->StrongKdf = strong::CheapestKdfParameters();
        ASSERT_TRUE(folder_->SetStrongPassword(kPassword));
        folder_->SetDirectories({"C:\\docs"});
        ASSERT_TRUE(folder_->WriteDefinition()) << MessagesOf(ui);
        folder_->Encrypt();
        ASSERT_EQ(folder_->State, fsEncrypted) << MessagesOf(ui);
        ASSERT_TRUE(ui.messages.empty()) << MessagesOf(ui);
        ASSERT_TRUE(PlainPartOnC().Signed());
    }

    strong::PlainPart PlainPartOnC() {
        StrongDefinition definition;
        auto file = drives.Platform().OpenRead(folder_->DefinitionFile('C'));
        EXPECT_TRUE(file && ReadStrongDefinition(*file, definition) == strong::Status::Ok);
        return definition.part;
    }

    // The forger's archive in place of the owner's: a later run, any contents, written with
    // the program's own writer from the plain part it found on the drive.
    std::string Forge(const Forgery& f) {
        strong::PlainPart part = PlainPartOnC();
        const strong::WriterKey stranger = strong::WriterKey::FromSeed(strong::WriterSeed{});
        part.run = strong::NewRunIdentity(part.run.time + 3600);
        part.writerPublicKey = f.named == Named::FoldersKey     ? part.writerPublicKey
                               : f.named == Named::StrangersKey ? stranger.PublicKey()
                                                                : strong::WriterPublicKey{};
        MemorySink sink;
        const auto plain = strong::SerialisePlainPart(part, f.version);
        sink.Write(plain.data(), plain.size());
        strong::ArchiveWriter writer;
        EXPECT_EQ(
            writer.Begin(sink, part.publicKey, plain, f.signWithStrangersKey ? &stranger : nullptr),
            strong::Status::Ok);
        strong::EntryRecord record;
        record.path = "C:\\docs\\evil.txt";
        const std::string data = "not the owner's";
        record.size = data.size();
        record.mode = 0644;
        record.attributes = faArchive;
        EXPECT_EQ(writer.AddEntry(record), strong::Status::Ok);
        EXPECT_EQ(writer.AddData(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                  strong::Status::Ok);
        EXPECT_EQ(writer.Finish(), strong::Status::Ok);
        EXPECT_TRUE(drives.WriteFile(folder_->DefinitionFile('C'), sink.bytes));
        return sink.bytes;
    }

    // The files in C:\docs but the marker: nothing else may be there after a refusal.
    std::vector<std::string> FilesInDocs() {
        std::vector<SearchRec> entries;
        drives.Platform().FindFiles("C:\\docs\\*.*", faAnyFile & ~faVolumeId, entries);
        std::vector<std::string> names;
        for (const SearchRec& rec : entries)
            if (rec.Name != "." && rec.Name != ".." && rec.Name.rfind("Brackenshade ", 0) != 0)
                names.push_back(rec.Name);
        return names;
    }

    std::unique_ptr<TFolder> folder_;
};

TEST_F(StrongSignature, TheOwnersArchiveIsSignedAndDecryptsWithoutAQuestion) {
    auto set = LoadSet();
    ASSERT_TRUE(set->FindByFileId(folder_->FileId)->Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_TRUE(ui.questionsAsked.empty());
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "the owner's file");
}

TEST_F(StrongSignature, AnArchiveWrittenWithoutTheWriterKeyRestoresNothing) {
    const Forgery forgeries[] = {
        {"the folder's writer key named, no signature", Named::FoldersKey, false, 3, std::nullopt,
         &GlobalTexts::Msg_ArchiveForged},
        {"the folder's writer key named, signed with another", Named::FoldersKey, true, 3,
         std::nullopt, &GlobalTexts::Msg_ArchiveForged},
        {"another writer key named and used", Named::StrangersKey, true, 3, std::nullopt,
         &GlobalTexts::Msg_ArchiveForged},
        {"unsigned", Named::None, false, 3, Question::DecryptUnsignedArchive,
         &GlobalTexts::Msg_UnsignedArchiveRefused},
        // The earlier version has no signature: after a version-3 run it is a downgrade.
        {"of the second version", Named::None, false, 2, Question::DecryptOlderArchive,
         &GlobalTexts::Msg_OlderArchiveRefused},
    };
    const std::string remembered = RunValue(RememberedRun(context, folder_->FileId));
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.name);
        const std::string forged = Forge(f);
        ui.messages.clear();
        ui.questionsAsked.clear();
        auto set = LoadSet();
        TFolder* loaded = set->FindByFileId(folder_->FileId);
        ASSERT_NE(loaded, nullptr) << MessagesOf(ui);
        EXPECT_TRUE(loaded->Decrypt(kPassword)); // never taken for a wrong password
        EXPECT_EQ(loaded->State, fsEncrypted);
        EXPECT_EQ(ui.questionsAsked,
                  f.question ? std::vector<Question>{*f.question} : std::vector<Question>{});
        ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
        EXPECT_EQ(ui.messages[0].text, WithSubject((Texts().*f.message).Text(), "Vault"));
        EXPECT_TRUE(FilesInDocs().empty()) << FilesInDocs().front();
        EXPECT_BYTES_EQ(drives.ReadFile(folder_->DefinitionFile('C')), forged);
        EXPECT_EQ(RunValue(RememberedRun(context, folder_->FileId)), remembered);
    }
}

// An unsigned archive (or one of the earlier version) is the user's to accept: with consent it
// is restored, and only then.
TEST_F(StrongSignature, AnUnsignedArchiveIsRestoredWithTheUsersConsent) {
    for (const std::uint16_t version : {std::uint16_t(3), std::uint16_t(2)}) {
        SCOPED_TRACE(version);
        Forge({"unsigned", Named::None, false, version, std::nullopt, nullptr});
        ui.messages.clear();
        ui.questionsAsked.clear();
        ui.questionAnswers = {true};
        auto set = LoadSet();
        TFolder* loaded = set->FindByFileId(folder_->FileId);
        ASSERT_TRUE(loaded->Decrypt(kPassword)) << MessagesOf(ui);
        EXPECT_EQ(loaded->State, fsDecrypted) << MessagesOf(ui);
        EXPECT_EQ(ui.questionsAsked.size(), 1u);
        EXPECT_EQ(drives.ReadFile("C:\\docs\\evil.txt"), "not the owner's");
        // Back to an encrypted folder of the owner's, signed, for the next round.
        ASSERT_TRUE(drives.Platform().DeleteFile("C:\\docs\\evil.txt"));
        loaded->Encrypt();
        ASSERT_EQ(loaded->State, fsEncrypted) << MessagesOf(ui);
        folder_->StrongKeys = loaded->StrongKeys;
    }
}

// The writer key is kept in the configuration directory (private) from the moment the
// password makes or opens the folder's keys, replaced with them, and forgotten with the folder.
TEST_F(StrongSignature, TheWriterKeyIsKeptReplacedAndForgotten) {
    const std::string file = drives.ConfigDir() + "/WriterKeys.INI";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto kept = KeptWriterKey(context, *folder_);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->PublicKey(), folder_->StrongKeys.writerPublicKey);

    // A computer without it (the file gone): the archive is written unsigned and the run says
    // so; the decryption asks, and once the password has opened the key it is kept again.
    auto set = LoadSet();
    TFolder* folder = set->FindByFileId(folder_->FileId);
    ASSERT_TRUE(folder->Decrypt(kPassword)) << MessagesOf(ui);
    ASSERT_EQ(::unlink(file.c_str()), 0);
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, WithSubject(Texts().Msg_WrittenUnsigned.Text(), "Vault"));
    ui.questionAnswers = {true};
    ASSERT_TRUE(folder->Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_EQ(ui.questionsAsked, std::vector<Question>{Question::DecryptUnsignedArchive});
    kept = KeptWriterKey(context, *folder);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->PublicKey(), folder->StrongKeys.writerPublicKey);

    // A new password: a new key pair and with it a new writer key, kept in place of the old.
    const strong::WriterPublicKey before = kept->PublicKey();
    ASSERT_TRUE(folder->SetStrongPassword("a new strong password"));
    EXPECT_TRUE(KeptWriterKey(context, *folder) == std::nullopt); // not before it is written
    ASSERT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
    kept = KeptWriterKey(context, *folder);
    ASSERT_TRUE(kept);
    EXPECT_NE(kept->PublicKey(), before);
    EXPECT_EQ(kept->PublicKey(), folder->StrongKeys.writerPublicKey);

    // Deleted: forgotten.
    folder->DeleteDefinitionFiles();
    EXPECT_TRUE(drives.Platform()
                    .ReadProfileString(WriterKeysFile(context), "WriterKeys", folder->FileId, "")
                    .empty());
    EXPECT_TRUE(KeptWriterKey(context, *folder) == std::nullopt);
}

} // namespace
} // namespace bs::test
