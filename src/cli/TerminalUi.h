// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's user interface on a terminal: messages on standard error as "Caption: text",
// a progress display redrawn in place, the replace prompt answered by policy or by asking.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/CliTexts.h"
#include "engine/EngineUi.h"

namespace bs::cli {

enum class ReplacePolicy { Ask, Yes, All, No, Cancel };

// On a terminal: one line redrawn in place with the operation, a bar for the whole run by bytes,
// bytes done and total, the rate, the time left and the current file; at the end a summary.
// Off a terminal (or with --quiet) it draws nothing.
class TerminalProgress : public ProgressDialog {
public:
    TerminalProgress(std::FILE* out, bool display) : out_(out), display_(display) {}
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    void SetFileName(const std::string& text) override { fileName_ = text; }
    void SetDirectory(const std::string& text) override;
    void SetGaugeMax(int maximum) override;
    void SetGaugePos(int position) override;
    int GaugePos() const override { return position_; }
    void SetCancelEnabled(bool enabled) override { cancelEnabled_ = enabled; }
    bool CancelEnabled() const { return cancelEnabled_; }
    void Show() override;
    void Close() override;
    bool IsShown() const override { return shown_; }
    bool WantsRunProgress() const override { return display_; }
    void SetRunProgress(std::int64_t done, std::int64_t total) override;
    void CountRestoredFile(std::int64_t size) override;
    // A file kept as it was on the disk: its archived copy is not restored.
    void CountKeptFile() { ++keptFiles_; }

    void ClearLine();
    // "Encrypted 53 files, 12.3 MiB in 0:02" for every run since the first Show; done names
    // what was done (SummaryEncrypted or SummaryDecrypted). A decryption counts the files it
    // wrote back and their bytes, and names the files it kept as they were.
    void PrintSummary(CliText done);

private:
    using Clock = std::chrono::steady_clock;
    void Redraw();
    std::string Line(std::size_t width) const;

    std::FILE* out_;
    bool display_;
    bool shown_ = false;
    bool cancelEnabled_ = true;
    std::string caption_, fileName_, directory_;
    int maximum_ = 100;
    int position_ = 0;
    std::int64_t done_ = 0, total_ = 0; // this run, by bytes
    Clock::time_point runStart_, lastDraw_;
    bool lineDrawn_ = false;
    // Every run so far, for the summary.
    bool anyRun_ = false;
    long files_ = 0;
    std::int64_t bytes_ = 0;
    long restoredFiles_ = 0, keptFiles_ = 0;
    std::int64_t restoredBytes_ = 0;
    Clock::duration elapsed_{};
};

class TerminalUi;

// Answers by policy, or asks on the terminal. Every cancellation says why on standard error.
class TerminalReplace : public ReplacePrompt {
public:
    // chosen: the policy was given with --replace (not the default for no terminal)
    TerminalReplace(ReplacePolicy policy, bool chosen, TerminalUi& ui)
        : policy_(policy), chosen_(chosen), ui_(ui) {}
    void SetFileName(const std::string& name) override { name_ = name; }
    void SetFiles(const ReplaceDetails& details) override { details_ = details; }
    int ShowModal() override;

private:
    int Ask();
    // No: says which version stays and which goes.
    int Keep();
    // The file's full path (UTF-8), or its name when the engine gave no details.
    std::string Subject() const;

    ReplacePolicy policy_;
    bool chosen_;
    TerminalUi& ui_;
    std::string name_;
    ReplaceDetails details_;
};

class TerminalUi : public EngineUi {
public:
    TerminalUi(ReplacePolicy policy, bool policyChosen, bool showProgress);
    ProgressDialog& Progress() override { return progress_; }
    TerminalProgress& TerminalDisplay() { return progress_; }
    ReplacePrompt& Replace() override { return replace_; }
    void Message(const std::string& text, const std::string& caption, MessageIcon icon,
                 MessageOwner owner) override;
    void ProcessMessages() override;
    // Answered by the options: an older archive is decrypted only with --accept-older.
    bool Ask(Question question, const std::string& text, const std::string& caption) override;
    void SetAcceptOlder(bool accept) { acceptOlder_ = accept; }
    bool DeclinedOlder() const { return declinedOlder_; } // refused for want of the option
    // An unsigned archive likewise only with --accept-unsigned.
    void SetAcceptUnsigned(bool accept) { acceptUnsigned_ = accept; }
    bool DeclinedUnsigned() const { return declinedUnsigned_; }

    // The tool's own line on standard error: "brackenshade-cli: " and the text (UTF-8).
    void Say(const std::string& text);

    bool Complained() const { return complained_; } // an error or warning was shown
    bool SaidSomething() const { return said_; }    // anything on standard error
    bool SignalCancelled() const { return signalCancelled_; }
    // Standard input ended before the replace prompt had its answer.
    bool InputEnded() const { return inputEnded_; }
    void SetInputEnded() { inputEnded_ = true; }

private:
    TerminalProgress progress_;
    TerminalReplace replace_;
    bool complained_ = false;
    bool said_ = false;
    bool signalCancelled_ = false;
    bool inputEnded_ = false;
    bool acceptOlder_ = false;
    bool declinedOlder_ = false;
    bool acceptUnsigned_ = false;
    bool declinedUnsigned_ = false;
};

// "Caption: text" on one line, in UTF-8: the line breaks of a box's text become separators and
// its subject (what follows the last "\r\r") follows in parentheses or after a colon.
std::string FormatMessage(const std::string& caption, const std::string& text);

} // namespace bs::cli
