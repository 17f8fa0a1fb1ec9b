#include "cli/RuleReport.h"

#include "cli/Session.h"
#include "config/RuleTexts.h"

namespace bs::cli {

void ReportRule(Session& session, RuleResult result, const std::string& subject) {
    const RuleCatalogue catalogue(session.language());
    if (auto message = DescribeRule(result, catalogue.Sources(), subject)) {
        session.Report(message->text, message->title);
        return;
    }
    // Results the catalogue has no text for: the tool words them itself.
    switch (result) {
    case RuleResult::NotFullPath:
        session.Report("Not a full directory path (X:\\dir\\...): " + subject, "Brackenshade");
        break;
    case RuleResult::DirectoryMissing:
        session.Report("No such directory: " + subject, "Brackenshade");
        break;
    default:
        session.Report("Refused", "Brackenshade");
        break;
    }
}

} // namespace bs::cli
