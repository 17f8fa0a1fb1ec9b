// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures of the program's windows for the documentation (scripts/screenshot.sh): with
// BRACKENSHADE_SCREENSHOT_DIR set, the program saves the splash, the main window, both pages of
// the configuration dialog, the password prompt, the new-folder dialog, the progress dialog, the
// replace prompt and the About box there, in the user-interface language, and ends.
#include <QString>

namespace bs {

class TForm_Main;

void ArrangeScreenshots(TForm_Main* main, const QString& dir);

} // namespace bs
