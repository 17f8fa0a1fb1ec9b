#pragma once
// The engine's user interface on a terminal: messages on standard error as "Caption: text",
// a progress display redrawn in place, the replace prompt answered by policy or by asking.
#include <cstdio>
#include <string>

#include "engine/EngineUi.h"

namespace bs::cli {

enum class ReplacePolicy { Ask, Yes, All, No, Cancel };

class TerminalProgress : public ProgressDialog {
public:
    TerminalProgress(std::FILE* out, bool display) : out_(out), display_(display) {}
    void SetCaption(const std::string& caption) override;
    void SetFileName(const std::string& text) override;
    void SetDirectory(const std::string& text) override;
    void SetGaugeMax(int maximum) override;
    void SetGaugePos(int position) override;
    int GaugePos() const override { return position_; }
    void SetCancelEnabled(bool enabled) override { cancelEnabled_ = enabled; }
    bool CancelEnabled() const { return cancelEnabled_; }
    void Show() override;
    void Close() override;
    bool IsShown() const override { return shown_; }

    void Redraw(bool force);
    void ClearLine();
    long FilesSeen() const { return files_; }

private:
    std::FILE* out_;
    bool display_;
    bool shown_ = false;
    bool cancelEnabled_ = true;
    std::string caption_, fileName_, directory_;
    int maximum_ = 100;
    int position_ = 0;
    long files_ = 0;
    int lastPercent_ = -1;
    std::string lastFile_;
    bool lineDrawn_ = false;
};

class TerminalReplace : public ReplacePrompt {
public:
    TerminalReplace(ReplacePolicy policy, TerminalProgress& progress)
        : policy_(policy), progress_(progress) {}
    void SetFileName(const std::string& name) override { name_ = name; }
    int ShowModal() override;

private:
    ReplacePolicy policy_;
    TerminalProgress& progress_;
    std::string name_;
};

class TerminalUi : public EngineUi {
public:
    TerminalUi(ReplacePolicy policy, bool showProgress);
    ProgressDialog& Progress() override { return progress_; }
    ReplacePrompt& Replace() override { return replace_; }
    void Message(const std::string& text, const std::string& caption, MessageIcon icon,
                 MessageOwner owner) override;
    void ProcessMessages() override;

    bool Complained() const { return complained_; } // an error or warning was shown
    bool SignalCancelled() const { return signalCancelled_; }

private:
    TerminalProgress progress_;
    TerminalReplace replace_;
    bool complained_ = false;
    bool signalCancelled_ = false;
};

// "Caption: text" with carriage returns as line breaks, in UTF-8.
std::string FormatMessage(const std::string& caption, const std::string& text);

} // namespace bs::cli
