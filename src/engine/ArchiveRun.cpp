// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ArchiveRun.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/EngineSupport.h"
#include "engine/FolderPins.h"
#include "engine/Folders.h"
#include "lang/GlobalTexts.h"

namespace bs {

namespace {

// Takes the system clock in whole seconds since the epoch. A clock at or before the epoch gives 1,
// so the result is never 0.
std::uint64_t UtcSecondsNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 1;
}

// A drive with no definition gives a default RunIdentity, so such drives all compare equal to one
// another and to a first-version file's empty run.
strong::RunIdentity RunOn(const FolderDiskState& disk, char letter) {
    const DriveDefinition* definition = disk.DefinitionOn(letter);
    return definition ? definition->strongKeys.run : strong::RunIdentity{};
}

// "C:, D: / E:": the archive drives, those of one run together, the oldest run first.
std::string DrivesByRun(const FolderDiskState& disk) {
    // One group per distinct run, in the order the drives first show it. For example, C and D of
    // run A and E of run B give {A,"CD"} and {B,"E"}.
    std::vector<std::pair<strong::RunIdentity, std::string>> groups;
    for (char letter : disk.archiveDrives) {
        const strong::RunIdentity run = RunOn(disk, letter);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == run; });
        if (group == groups.end())
            groups.push_back({run, std::string(1, letter)});
        else
            group->second.push_back(letter);
    }
    // The stable sort keeps runs with equal times in first-seen order. If run B is older, the text
    // becomes "E: / C:, D:".
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.first.time < b.first.time; });
    std::string text;
    for (const auto& group : groups)
        text += (text.empty() ? "" : " / ") + DriveList(group.second);
    return text;
}

} // namespace

// When joined but no drive holds an archive yet, a new run is made just as for a first encryption.
strong::RunIdentity RunForEncryption(const FolderDiskState& disk, bool joined) {
    if (joined && !disk.archiveDrives.empty())
        return RunOn(disk, disk.archiveDrives.front());
    return strong::NewRunIdentity(UtcSecondsNow());
}

bool AcceptArchiveRun(const EngineContext& context, const TFolder& folder,
                      const FolderDiskState& disk, strong::RunIdentity& run) {
    const GlobalTexts& texts = Texts();
    // The first archive drive's run is the reference that every other drive must match. With no
    // archive drives the loop does nothing and the run stays default.
    run = disk.archiveDrives.empty() ? strong::RunIdentity{} : RunOn(disk, disk.archiveDrives[0]);
    for (char letter : disk.archiveDrives) {
        if (!(RunOn(disk, letter) == run)) {
            ShowError(context,
                      WithSubject(texts.Msg_ArchivesOfDifferentRuns.Text(),
                                  folder.Name + ": " + DrivesByRun(disk)),
                      texts.Title_FolderChanged.Text());
            return false;
        }
    }
    // The archive counts as older in two cases: the remembered run for this FileId is newer, or
    // the oldest archive's format version is below the remembered one. The user is asked once for
    // either.
    const bool older =
        CompareWithRemembered(run, RememberedRun(context, folder.FileId)) == RunAge::Older ||
        IsDowngrade(OldestArchiveVersion(disk), RememberedRunVersion(context, folder.FileId));
    // If the user declines, the refusal is shown and nothing is read further. If the user accepts,
    // the unsigned check below still follows.
    if (older && !context.ui->Ask(Question::DecryptOlderArchive,
                                  WithSubject(texts.Msg_AskDecryptOlder.Text(), folder.Name),
                                  texts.Title_OlderArchive.Text())) {
        ShowError(context, WithSubject(texts.Msg_OlderArchiveRefused.Text(), folder.Name),
                  texts.Title_OlderArchive.Text());
        return false;
    }
    // An archive written without the writer key cannot be told from one someone else made from
    // the plain part alone: it is decrypted only when the user says so (asked before the
    // password is, so that nothing is read of it before).
    const bool unsignedArchive =
        std::any_of(disk.archiveDrives.begin(), disk.archiveDrives.end(), [&](char letter) {
            // Only definitions of kSignedVersion or later can be unsigned. Older formats and
            // drives without a definition are not asked about.
            const DriveDefinition* definition = disk.DefinitionOn(letter);
            return definition && definition->strongKeys.version >= strong::kSignedVersion &&
                   !definition->strongKeys.Signed();
        });
    if (unsignedArchive &&
        !context.ui->Ask(Question::DecryptUnsignedArchive,
                         WithSubject(texts.Msg_AskDecryptUnsigned.Text(), folder.Name),
                         texts.Title_UnsignedArchive.Text())) {
        ShowError(context, WithSubject(texts.Msg_UnsignedArchiveRefused.Text(), folder.Name),
                  texts.Title_UnsignedArchive.Text());
        return false;
    }
    return true;
}

// Starts at kVersion, so the result never exceeds it. Drives without a definition are skipped.
unsigned OldestArchiveVersion(const FolderDiskState& disk) {
    unsigned version = strong::kVersion;
    for (char letter : disk.archiveDrives)
        if (const DriveDefinition* definition = disk.DefinitionOn(letter))
            version = std::min<unsigned>(version, definition->strongKeys.version);
    return version;
}

bool BoundToRun(const strong::PlainPart& part, const std::string& fileId, char drive,
                const strong::RunIdentity& run) {
    if (!(part.run == run))
        return false;
    // Below version 2 the plain part carries only the run. From version 2 the file ID and drive
    // letter must match too, so an archive taken from another folder or drive is refused.
    return part.version < 2 || (part.fileId == fileId && part.driveLetter == drive);
}

} // namespace bs
