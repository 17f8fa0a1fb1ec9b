// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every engine object works with: the platform, the user interface and the settings file.
#include <string>

namespace bs {

class Platform;
class EngineUi;

struct EngineContext {
    Platform* platform = nullptr;
    EngineUi* ui = nullptr;
    std::string settingsFile; // full path of Brackenshade.INI
};

} // namespace bs
