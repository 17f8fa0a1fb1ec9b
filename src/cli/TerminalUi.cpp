#include "cli/TerminalUi.h"

#include <unistd.h>

#include <iostream>

#include "cli/Signals.h"
#include "common/Cp1252.h"

namespace bs::cli {

std::string FormatMessage(const std::string& caption, const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            plain.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            plain.push_back(text[i]);
        }
    }
    return Cp1252ToUtf8(caption) + ": " + Cp1252ToUtf8(plain);
}

void TerminalProgress::SetCaption(const std::string& caption) {
    caption_ = caption;
}

void TerminalProgress::SetFileName(const std::string& text) {
    if (text != fileName_ && !text.empty())
        ++files_;
    fileName_ = text;
    Redraw(true);
}

void TerminalProgress::SetDirectory(const std::string& text) {
    directory_ = text;
}

void TerminalProgress::SetGaugeMax(int maximum) {
    maximum_ = maximum < 0 ? 0 : maximum;
    if (position_ > maximum_)
        position_ = maximum_;
}

void TerminalProgress::SetGaugePos(int position) {
    position_ = position < 0 ? 0 : (position > maximum_ ? maximum_ : position);
    Redraw(false);
}

void TerminalProgress::Show() {
    if (!shown_)
        Cancelled = false;
    shown_ = true;
    files_ = 0;
    position_ = 0;
    maximum_ = 100;
}

void TerminalProgress::Close() {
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

void TerminalProgress::Redraw(bool force) {
    if (!display_ || !shown_)
        return;
    const int percent = maximum_ > 0 ? position_ * 100 / maximum_ : 0;
    if (!force && percent == lastPercent_)
        return;
    lastPercent_ = percent;
    constexpr int kBar = 20;
    std::string bar(kBar, ' ');
    for (int i = 0; i < percent * kBar / 100; ++i)
        bar[i] = '#';
    std::string where = directory_.empty() ? fileName_ : directory_ + "\\" + fileName_;
    if (where.size() > 48)
        where = "..." + where.substr(where.size() - 45);
    std::fprintf(out_, "\r\033[K%s [%s] %3d%%  %ld  %s", Cp1252ToUtf8(caption_).c_str(),
                 bar.c_str(), percent, files_, Cp1252ToUtf8(where).c_str());
    std::fflush(out_);
    lineDrawn_ = true;
}

int TerminalReplace::ShowModal() {
    switch (policy_) {
    case ReplacePolicy::Yes:
        return rrYes;
    case ReplacePolicy::All:
        return rrYesToAll;
    case ReplacePolicy::No:
        return rrNo;
    case ReplacePolicy::Cancel:
        return rrCancel;
    case ReplacePolicy::Ask:
        break;
    }
    progress_.ClearLine();
    for (;;) {
        std::fprintf(stderr, "Replace %s? [y]es, yes to [a]ll, [n]o, [c]ancel: ",
                     Cp1252ToUtf8(name_).c_str());
        std::fflush(stderr);
        std::string answer;
        if (!std::getline(std::cin, answer))
            return rrCancel;
        if (answer == "y" || answer == "yes")
            return rrYes;
        if (answer == "a" || answer == "all")
            return rrYesToAll;
        if (answer == "n" || answer == "no")
            return rrNo;
        if (answer == "c" || answer == "cancel")
            return rrCancel;
    }
}

TerminalUi::TerminalUi(ReplacePolicy policy, bool showProgress)
    : progress_(stderr, showProgress), replace_(policy, progress_) {}

void TerminalUi::Message(const std::string& text, const std::string& caption, MessageIcon icon,
                         MessageOwner) {
    if (icon == MessageIcon::Error || icon == MessageIcon::Warning)
        complained_ = true;
    progress_.ClearLine();
    std::fprintf(stderr, "%s\n", FormatMessage(caption, text).c_str());
    std::fflush(stderr);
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
