// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message after the settings file could not be written: "Unable to write to %s" with the
// file's path, in the program's error box.
#include <string>

class QWidget;

namespace bs {

// The text in the chosen language (English when no language was chosen), path in place of %s.
std::string UnableToWriteText(const std::string& hostPath);
void ReportUnableToWrite(QWidget* owner, const std::string& hostPath);

} // namespace bs
