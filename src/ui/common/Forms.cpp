// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/Forms.h"

namespace bs {

AppForms& Forms() {
    // Built on the first call; every caller then shares this one instance.
    static AppForms forms;
    return forms;
}

ApplicationInfo& Application() {
    static ApplicationInfo info;
    return info;
}

} // namespace bs
