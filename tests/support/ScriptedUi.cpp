// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedUi.h"

namespace bs {

// Each setter stores the value as the current dialog state and appends it to log, so tests can
// check both the final state and the order of calls.
void ScriptedProgress::SetCaption(const std::string& text) {
    caption = text;
    log.push_back({ProgressEvent::Caption, text});
}

void ScriptedProgress::SetFileName(const std::string& text) {
    fileName = text;
    log.push_back({ProgressEvent::FileName, text});
}

void ScriptedProgress::SetDirectory(const std::string& text) {
    directory = text;
    log.push_back({ProgressEvent::Directory, text});
}

void ScriptedProgress::SetGaugeMax(int maximum) {
    gaugeMax = maximum;
    log.push_back({ProgressEvent::GaugeMax, {}, maximum});
}

void ScriptedProgress::SetGaugePos(int position) {
    gaugePos = position;
    log.push_back({ProgressEvent::GaugePos, {}, position});
}

void ScriptedProgress::SetCancelEnabled(bool enabled) {
    cancelEnabled = enabled;
    log.push_back({ProgressEvent::CancelEnabled, {}, enabled ? 1 : 0});
}

// Clearing Cancelled lets a dialog shown again start without the Cancel of an earlier run.
void ScriptedProgress::Show() {
    shown = true;
    Cancelled = false;
    log.push_back({ProgressEvent::Show, {}, 0});
}

void ScriptedProgress::Close() {
    shown = false;
    log.push_back({ProgressEvent::Close, {}, 0});
}

// The name and details are recorded before answering, so every prompt is kept even after the queue
// runs out and defaultAnswer is returned.
int ScriptedReplace::ShowModal() {
    prompted.push_back(fileName);
    promptedDetails.push_back(details);
    if (answers.empty())
        return defaultAnswer;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedUi::Message(const std::string& text, const std::string& caption, MessageIcon icon,
                         MessageOwner owner) {
    messages.push_back({text, caption, icon, owner});
}

// The count goes up before the comparison, so cancelAt 1 acts on the first call; the exact match
// makes it happen only once, and the callback already sees Cancelled set.
void ScriptedUi::ProcessMessages() {
    ++processMessagesCalls;
    if (cancelAt > 0 && processMessagesCalls == cancelAt)
        progress.Cancelled = true;
    if (onProcessMessages)
        onProcessMessages(processMessagesCalls);
}

// The question is recorded even when the queue is empty and the answer is No.
bool ScriptedUi::Ask(Question question, const std::string& text, const std::string& caption) {
    questions.push_back({text, caption, MessageIcon::Question, MessageOwner::MainWindow});
    questionsAsked.push_back(question);
    if (questionAnswers.empty())
        return false;
    const bool yes = questionAnswers.front();
    questionAnswers.pop_front();
    return yes;
}

} // namespace bs
