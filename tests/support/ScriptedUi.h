// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An EngineUi for tests: it records every message and every call to the progress dialog,
// answers the replace prompt from a queue and can press Cancel at a chosen moment.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/EngineUi.h"

namespace bs {

struct RecordedMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageOwner owner;
};

struct ProgressEvent {
    enum Kind { Caption, FileName, Directory, GaugeMax, GaugePos, CancelEnabled, Show, Close };
    Kind kind;
    std::string text; // Caption, FileName, Directory
    int value = 0;    // GaugeMax, GaugePos, CancelEnabled (0 or 1)
};

class ScriptedProgress : public ProgressDialog {
public:
    void SetCaption(const std::string& caption) override;
    void SetFileName(const std::string& text) override;
    void SetDirectory(const std::string& text) override;
    void SetGaugeMax(int maximum) override;
    void SetGaugePos(int position) override;
    int GaugePos() const override { return gaugePos; }
    void SetCancelEnabled(bool enabled) override;
    void Show() override; // clears Cancelled
    void Close() override;
    bool IsShown() const override { return shown; }
    bool WantsRunProgress() const override { return wantsRunProgress; }
    void SetRunFileTotal(std::int64_t files) override { fileTotal = files; }

    std::vector<ProgressEvent> log;
    bool wantsRunProgress = false; // as the desktop's dialog, when set
    std::int64_t fileTotal = -1;   // as the run last told it; -1: never
    // The dialog's state as the last calls left it.
    std::string caption, fileName, directory;
    int gaugeMax = 0;
    int gaugePos = 0;
    bool cancelEnabled = false;
    bool shown = false;
};

class ScriptedReplace : public ReplacePrompt {
public:
    void SetFileName(const std::string& name) override { fileName = name; }
    void SetFiles(const ReplaceDetails& shown) override { details = shown; }
    int ShowModal() override; // answers from the front of answers, else defaultAnswer

    std::string fileName;
    ReplaceDetails details;
    std::deque<int> answers;
    int defaultAnswer = rrYes;
    std::vector<std::string> prompted;           // the file name shown at each prompt
    std::vector<ReplaceDetails> promptedDetails; // and the details shown with it
};

class ScriptedUi : public EngineUi {
public:
    ScriptedUi() = default;
    ScriptedUi(const ScriptedUi&) = delete; // the shorthands below refer to its own members
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    ProgressDialog& Progress() override { return progress; }
    ReplacePrompt& Replace() override { return replace; }
    void Message(const std::string& text, const std::string& caption, MessageIcon icon,
                 MessageOwner owner) override;
    // Counts the call; the call whose number CancelAtPiece gave sets Cancelled; then runs
    // onProcessMessages when it is set.
    void ProcessMessages() override;

    // Cancelled is set during the n-th ProcessMessages call (1-based, counted since
    // construction); 0 = never.
    void CancelAtPiece(int n) { cancelAt = n; }

    // Answers from the front of questionAnswers, else No; records each question asked.
    bool Ask(Question question, const std::string& text, const std::string& caption) override;

    ScriptedProgress progress;
    ScriptedReplace replace;
    std::vector<RecordedMessage> messages;
    int processMessagesCalls = 0;
    int cancelAt = 0;
    std::function<void(int call)> onProcessMessages; // to change the world mid-run
    std::deque<bool> questionAnswers;
    std::vector<RecordedMessage> questions; // icon Question, owner MainWindow
    std::vector<Question> questionsAsked;

    // Shorthands for the replace prompt's queue.
    std::deque<int>& replaceAnswers = replace.answers;
    std::vector<std::string>& promptedFiles = replace.prompted;
};

} // namespace bs
