#include "cli/Cli.h"

#include <optional>

#include "BuildConfig.h"
#include "cli/Command.h"
#include "cli/Parser.h"
#include "cli/Usage.h"
#include "common/Failure.h"
#include "locate/Sources.h"
#include "operations/Checks.h"
#include "operations/Journal.h"

namespace quillmarch {
namespace {

int Run(const cli::Command& command, const cli::Options& options, std::ostream& out,
        std::ostream& err, const Environment& environment) {
  // A change that was cut short is put back first; on stderr, so that what scripts read stays.
  for (const std::string& line : FinishInterruptedChanges(environment)) err << line << '\n';
  cli::Context context{out, err, environment};
  std::optional<StoreLocation> store;
  if (command.ReadsStore()) {
    store = options.source ? LocateStore(*options.source, environment)
                           : NamedStore(options.path, environment);
    // On stderr, so that what scripts read stays as it is.
    if (store->cloudNote) err << *store->cloudNote << '\n';
    // A change that could not be put back above leaves copies that may disagree: nothing
    // reads or changes the store until it is.
    CheckNoInterruptedChange(environment, *store);
    context.store = &*store;
  }
  return command.run(options, context);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const Environment& environment) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << cli::HelpText();
      return 0;
    }
    if (arg == "--version") {
      out << "quillmarch-cli " << build::kVersion << "\n";
      return 0;
    }
  }
  try {
    const auto [command, options] = cli::Parse(args);
    return Run(*command, options, out, err, environment);
  } catch (const cli::UsageError& usage) {
    err << "quillmarch-cli: " << usage.message << "\n\n" << cli::UsageText();
    return 2;
  } catch (const StoreNotFound& failure) {
    err << failure.With("Name the store file with --path.") << '\n';
    return 1;
  } catch (const std::exception& failure) {
    err << ShownText(failure) << '\n';
    return 1;
  }
}

}  // namespace quillmarch
