// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's user interface in the desktop program: the progress dialog and the replace
// prompt are the program's dialogs, messages are message boxes, and "process pending messages"
// runs the Qt event loop once over what is waiting.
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
};

BoxIcon ToBoxIcon(MessageIcon icon);

} // namespace bs
