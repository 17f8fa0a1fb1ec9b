// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli/Commands.h"
#include "cli/Session.h"
#include "common/Cp1252.h"
#include "lang/Catalogue.h"

namespace bs::cli {

// Prints every catalogue slot of the session's language with its text, tab-separated, one entry to
// a line, and always reports success.
int TextsCommand::Run(Session& session) {
    for (const auto& [slot, text] : CatalogueListing(session.language())) {
        std::string shown;
        for (char c : text) {
            // A carriage return is written as the two characters backslash and r, so an entry's
            // text never breaks its line.
            if (c == '\r')
                shown += "\\r";
            else
                shown.push_back(c);
        }
        std::printf("%s\t%s\n", slot.c_str(), Cp1252ToUtf8(shown).c_str());
    }
    return kExitDone;
}

} // namespace bs::cli
