#pragma once
// What the end of the session could not do, told where somebody may still read it: every
// collected message and every folder left unencrypted on standard error (the session's log,
// the journal), and the folders in a desktop notification when a notification service answers.
#include <string>
#include <vector>

#include "ui/common/MessageBox.h"

namespace bs {

// Nothing is reported when both lists are empty. Texts are code page 1252.
void ReportSessionEnd(const std::vector<RecordedBox>& messages,
                      const std::vector<std::string>& notEncrypted);

} // namespace bs
