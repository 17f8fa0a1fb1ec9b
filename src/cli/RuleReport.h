// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A refused rule, reported on standard error as its message box would show it.
#include <string>

#include "config/RuleResult.h"

namespace bs::cli {

class Session;

void ReportRule(Session& session, RuleResult result, const std::string& subject = {});

} // namespace bs::cli
