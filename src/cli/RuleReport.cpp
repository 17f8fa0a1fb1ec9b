// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RuleReport.h"

#include "cli/CliTexts.h"
#include "cli/Session.h"
#include "common/Cp1252.h"
#include "config/RuleTexts.h"

namespace bs::cli {

void ReportRule(Session& session, RuleResult result, const std::string& subject) {
    // The catalogue, in the session's language, supplies the texts; when DescribeRule finds one,
    // it is reported with the title and text a message box would show.
    const RuleCatalogue catalogue(session.language());
    if (auto message = DescribeRule(result, catalogue.Sources(), subject)) {
        session.Report(message->text, message->title);
        return;
    }
    // Results the catalogue has no text for: the tool words them itself.
    switch (result) {
    case RuleResult::NotFullPath:
        // The subject is code page 1252 and is converted, because the tool's own texts are UTF-8.
        session.Say(Tr(CliText::NotFullPath, {Cp1252ToUtf8(subject)}));
        break;
    case RuleResult::DirectoryMissing:
        session.Say(Tr(CliText::NoSuchDirectory, {Cp1252ToUtf8(subject)}));
        break;
    default:
        // Any other result the catalogue has no text for gets only a generic refusal.
        session.Say(Tr(CliText::Refused));
        break;
    }
}

} // namespace bs::cli
