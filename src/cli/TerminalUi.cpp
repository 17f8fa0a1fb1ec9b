// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalUi.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include <iostream>

#include "cli/CliTexts.h"
#include "cli/ProgressLine.h"
#include "cli/Signals.h"
#include "common/Cp1252.h"
#include "engine/ReplaceDetails.h"
#include "lang/GlobalTexts.h"

namespace bs::cli {

namespace {

bool IsBreak(char c) {
    return c == '\r' || c == '\n';
}

// The lines of a text, each run of line breaks one separator.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end =
            std::find_if(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), IsBreak) -
            text.begin();
        if (end > i)
            lines.push_back(text.substr(i, end - i));
        i = end;
        while (i < text.size() && IsBreak(text[i]))
            ++i;
    }
    return lines;
}

bool EndsSentence(const std::string& line) {
    return !line.empty() && std::string_view(".!?").find(line.back()) != std::string_view::npos;
}

} // namespace

std::string FormatMessage(const std::string& caption, const std::string& text) {
    // A box's text on one line: a message's subject (a folder name, paths, drive letters)
    // follows the text after "\r\r", its items after single breaks; sentences stay sentences.
    const std::size_t subjectAt = text.rfind("\r\r");
    std::string body = subjectAt == std::string::npos ? text : text.substr(0, subjectAt);
    std::vector<std::string> subject =
        subjectAt == std::string::npos ? std::vector<std::string>{} : Lines(text.substr(subjectAt));
    if (subject.size() == 1 && EndsSentence(subject.front())) { // a second sentence, not a subject
        body += " " + subject.front();
        subject.clear();
    }
    std::string line;
    for (const std::string& part : Lines(body)) {
        if (!line.empty())
            line += EndsSentence(line) || line.back() == ':' ? " " : ": ";
        line += part;
    }
    if (!subject.empty()) {
        std::string items;
        for (const std::string& item : subject)
            items += (items.empty() ? "" : "; ") + item;
        line += line.empty() ? items : line.back() == ':' ? " " + items : " (" + items + ")";
    }
    return Cp1252ToUtf8(caption) + ": " + Cp1252ToUtf8(line);
}

void TerminalProgress::SetDirectory(const std::string& text) {
    directory_ = text;
    if (!text.empty()) // every file the run works on gets its directory; the clean-up none
        ++files_;
}

void TerminalProgress::SetGaugeMax(int maximum) {
    maximum_ = maximum < 0 ? 0 : maximum;
    if (position_ > maximum_)
        position_ = maximum_;
}

void TerminalProgress::SetGaugePos(int position) {
    position_ = position < 0 ? 0 : (position > maximum_ ? maximum_ : position);
    Redraw();
}

void TerminalProgress::SetRunProgress(std::int64_t done, std::int64_t total) {
    done_ = done;
    total_ = total;
    Redraw();
}

void TerminalProgress::CountRestoredFile(std::int64_t size) {
    ++restoredFiles_;
    restoredBytes_ += size;
}

void TerminalProgress::Show() {
    if (!shown_)
        Cancelled = false;
    shown_ = true;
    anyRun_ = true;
    position_ = 0;
    maximum_ = 100;
    done_ = total_ = 0;
    fileName_.clear();
    directory_.clear();
    runStart_ = Clock::now();
}

void TerminalProgress::Close() {
    if (shown_) {
        elapsed_ += Clock::now() - runStart_;
        bytes_ += done_;
    }
    ClearLine();
    shown_ = false;
}

void TerminalProgress::ClearLine() {
    if (display_ && lineDrawn_) {
        std::fputs("\r\033[K", out_);
        std::fflush(out_);
        lineDrawn_ = false;
    }
}

void TerminalProgress::PrintSummary(CliText done) {
    if (!display_ || !anyRun_)
        return;
    ClearLine();
    const double seconds = std::chrono::duration<double>(elapsed_).count();
    const auto count = [](long n) {
        return n == 1 ? Tr(CliText::OneFile) : Tr(CliText::ManyFiles, {std::to_string(n)});
    };
    // A decryption by what it wrote back: the archive's own bytes and the files kept as they
    // were are no part of it.
    const bool decrypted = done == CliText::SummaryDecrypted;
    std::string line =
        Tr(done, {count(decrypted ? restoredFiles_ : files_),
                  FormatBytes(decrypted ? restoredBytes_ : bytes_), FormatDuration(seconds)});
    if (decrypted && keptFiles_ > 0)
        line += "; " + Tr(CliText::SummaryKept, {count(keptFiles_)});
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

std::string TerminalProgress::Line(std::size_t width) const {
    const int percent =
        total_ > 0 ? static_cast<int>(std::min<std::int64_t>(done_, total_) * 100 / total_) : 0;
    const double seconds = std::chrono::duration<double>(Clock::now() - runStart_).count();
    std::string rate = "--/s", left = "--:--";
    if (seconds >= 0.5 && done_ > 0) {
        const double perSecond = done_ / seconds;
        rate = FormatBytes(static_cast<std::int64_t>(perSecond)) + "/s";
        left = FormatDuration(static_cast<double>(total_ - done_) / perSecond);
    }
    const std::string total = FormatBytes(total_);
    char figures[128];
    std::snprintf(figures, sizeof figures, " %3d%% %s/%s %s ", percent, FormatBytes(done_).c_str(),
                  total.c_str(), rate.c_str());
    // The tool's texts are UTF-8, the line is code page 1252 until it is printed.
    const std::string numbers = figures + Utf8ToCp1252(Tr(CliText::TimeLeft, {left}));
    // Code page 1252: one byte, one column. The last column stays free: writing there makes
    // some terminals wrap. The bar takes what is left once the file has a fair share.
    const std::size_t room = width > 1 ? width - 1 : 0;
    // The bar's width follows from the widest figures ("1023.9 MiB", "1023.9 MiB/s", "99:59"),
    // so that it stays put while they change.
    const std::size_t fixed = caption_.size() + std::strlen(" 100% /  ") + 10 + total.size() + 12 +
                              Utf8ToCp1252(Tr(CliText::TimeLeft, {"99:59"})).size();
    constexpr std::size_t kFileShare = 16, kBarMin = 5, kBarMax = 30;
    std::size_t bar = room > fixed + 3 + kFileShare ? room - fixed - 3 - kFileShare : 0;
    bar = bar < kBarMin ? 0 : std::min(bar, kBarMax);
    std::string line = caption_;
    if (bar > 0) {
        const std::size_t filled = bar * static_cast<std::size_t>(percent) / 100;
        line += " [" + std::string(filled, '#') + std::string(bar - filled, '-') + "]";
    }
    line += numbers;
    const std::string where = directory_.empty() ? fileName_ : directory_ + "\\" + fileName_;
    if (line.size() + 1 + 8 <= room) {
        // Appended in two steps: " " + a temporary makes GCC 12 at -O3 warn (-Wrestrict).
        const std::string shortened = ShortenMiddle(where, room - line.size() - 1);
        line += ' ';
        line += shortened;
    } else if (line.size() > room)
        line.resize(room);
    return line;
}

void TerminalProgress::Redraw() {
    if (!display_ || !shown_ || fileName_.empty())
        return;
    const Clock::time_point now = Clock::now();
    if (lineDrawn_ && now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    std::size_t width = 80;
    winsize size{};
    if (ioctl(fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        width = size.ws_col;
    std::fprintf(out_, "\r\033[K%s", Cp1252ToUtf8(Line(width)).c_str());
    std::fflush(out_);
    lineDrawn_ = true;
}

std::string TerminalReplace::Subject() const {
    return Cp1252ToUtf8(details_.path.empty() ? name_ : details_.path);
}

int TerminalReplace::ShowModal() {
    const std::string name = Subject();
    switch (policy_) {
    case ReplacePolicy::Yes:
        return rrYes;
    case ReplacePolicy::All:
        return rrYesToAll;
    case ReplacePolicy::No:
        return Keep();
    case ReplacePolicy::Cancel:
        ui_.Say(Tr(chosen_ ? CliText::ReplaceCancelChosen : CliText::ReplaceNoTerminal, {name}));
        return rrCancel;
    case ReplacePolicy::Ask:
        break;
    }
    return Ask();
}

int TerminalReplace::Ask() {
    ui_.TerminalDisplay().ClearLine();
    // Both versions, so that the user can tell which one is newer: No keeps the one on the disk.
    const GlobalTexts& texts = Texts();
    const std::string onDisk = texts.Text_ReplaceOnDisk.Text();
    const std::string archived = texts.Text_ReplaceArchived.Text();
    const std::size_t width = std::max(onDisk.size(), archived.size());
    std::fprintf(
        stderr, "%s\n  %s%s %s\n  %s%s %s\n", Subject().c_str(), Cp1252ToUtf8(onDisk).c_str(),
        std::string(width - onDisk.size(), ' ').c_str(),
        Cp1252ToUtf8(DescribeVersion(details_.existingSize, details_.existingTime)).c_str(),
        Cp1252ToUtf8(archived).c_str(), std::string(width - archived.size(), ' ').c_str(),
        Cp1252ToUtf8(DescribeVersion(details_.archivedSize, details_.archivedTime)).c_str());
    for (;;) {
        std::fputs(Tr(CliText::ReplacePrompt, {Subject()}).c_str(), stderr);
        std::fflush(stderr);
        std::string answer;
        if (!std::getline(std::cin, answer)) {
            ui_.Say(Tr(CliText::ReplaceInputEnded, {Subject()}));
            ui_.SetInputEnded();
            return rrCancel;
        }
        if (answer == "y" || answer == "yes")
            return rrYes;
        if (answer == "a" || answer == "all")
            return rrYesToAll;
        if (answer == "n" || answer == "no")
            return Keep();
        if (answer == "c" || answer == "cancel") {
            ui_.Say(Tr(CliText::ReplaceCancelled));
            return rrCancel;
        }
    }
}

int TerminalReplace::Keep() {
    ui_.Say(Tr(
        CliText::ReplaceKept,
        {Subject(), Cp1252ToUtf8(DescribeVersion(details_.archivedSize, details_.archivedTime))}));
    ui_.TerminalDisplay().CountKeptFile();
    return rrNo;
}

TerminalUi::TerminalUi(ReplacePolicy policy, bool policyChosen, bool showProgress)
    : progress_(stderr, showProgress), replace_(policy, policyChosen, *this) {}

void TerminalUi::Message(const std::string& text, const std::string& caption, MessageIcon icon,
                         MessageOwner) {
    if (icon == MessageIcon::Error || icon == MessageIcon::Warning)
        complained_ = true;
    said_ = true;
    progress_.ClearLine();
    std::fprintf(stderr, "%s\n", FormatMessage(caption, text).c_str());
    std::fflush(stderr);
}

void TerminalUi::Say(const std::string& text) {
    said_ = true;
    progress_.ClearLine();
    std::fprintf(stderr, "brackenshade-cli: %s\n", text.c_str());
    std::fflush(stderr);
}

bool TerminalUi::Ask(Question question, const std::string&, const std::string&) {
    switch (question) {
    case Question::DecryptOlderArchive:
        declinedOlder_ = !acceptOlder_;
        return acceptOlder_;
    case Question::DecryptUnsignedArchive:
        declinedUnsigned_ = !acceptUnsigned_;
        return acceptUnsigned_;
    }
    return false;
}

void TerminalUi::ProcessMessages() {
    // A signal presses Cancel, but only while Cancel can be pressed: the clean-up that
    // follows a cancellation, or the wiping after the commit, is never interrupted.
    if (CancelRequested() && progress_.CancelEnabled() && progress_.IsShown() &&
        !progress_.Cancelled) {
        progress_.Cancelled = true;
        signalCancelled_ = true;
    }
}

} // namespace bs::cli
