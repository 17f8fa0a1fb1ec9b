// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's user interface in the desktop program: the progress dialog and the replace
// prompt are the program's dialogs, messages are message boxes, and "process pending messages"
// runs the Qt event loop once over what is waiting.
#include <string>

#include "engine/EngineUi.h"
#include "ui/common/MessageBox.h"

namespace bs {

class QtEngineUi : public EngineUi {
public:
    ProgressDialog& Progress() override;
    ReplacePrompt& Replace() override;
    void Message(const std::string& text, const std::string& caption, MessageIcon icon,
                 MessageOwner owner) override;
    void ProcessMessages() override;
    bool Ask(Question question, const std::string& text, const std::string& caption) override;

private:
    // The title of the question the user has just answered No. The engine then says under the
    // same title that it stopped; here that was the user's own choice, no error to be told of.
    std::string declinedCaption_;
};

BoxIcon ToBoxIcon(MessageIcon icon);

} // namespace bs
