// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notification area of a Linux desktop, as TTrayIcon's default backend.
#include <memory>

#include "desktop/TrayIcon.h"

namespace bs {

std::unique_ptr<TrayBackend> MakeDesktopTray();

} // namespace bs
