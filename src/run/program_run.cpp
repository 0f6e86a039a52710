#include "run/program_run.h"

#include <cstdint>
#include <new>
#include <optional>

#include "base/run_error.h"
#include "console/console.h"
#include "files/file_facility.h"
#include "host/terminal.h"
#include "run/board_check.h"
#include "run/command_line.h"
#include "run/configuration.h"
#include "run/error_report.h"
#include "run/run_settings.h"
#include "screen/display_screen.h"
#include "stats/age_buckets.h"
#include "stats/run_date.h"
#include "stats/user_file_scan.h"
#include "text/date_text.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::run {

namespace {

constexpr std::string_view kBanner = "Kestrelbundhaven v1.0                    08-20-93";
constexpr std::string_view kCredit = "Counts the users of a board in twelve age groups.";
static_assert(kBanner.size() == 49 && kCredit.size() == 49);
static_assert(stats::AgeBuckets::kCount == screen::kAgeGroupRows,
              "one row of the box per age group");

constexpr std::string_view kProgress = "Creating Display Screen: ";
constexpr std::string_view kKeyPrompt = "Hit any key to return to system";

constexpr int kBlack = 0;
constexpr int kLightGrey = 7;
constexpr int kLightGreen = 10;
constexpr int kYellow = 14;
constexpr int kBrightWhite = 15;

// The report's address: one segment for the run, one offset per step call
// that can fail. Fixed numbers, so a report reads the same on every run.
constexpr std::uint16_t kRunSegment = 0x1F3A;
enum class Site : std::uint16_t {
  ReadConfiguration = 0x0047,
  TakeRunDate = 0x0061,
  ScanUserFile = 0x0075,
  ProgressName = 0x00A3,
  WriteDisplayScreen = 0x00B8,
  CloseAll = 0x00C2,
};

// Keeps the terminal shielded from the interrupt keys for the run and puts
// it back on every way out: its modes always, its screen (colours, cursor)
// when the run could not finish its console.
class TerminalRunGuard {
 public:
  TerminalRunGuard(host::Terminal& terminal, bool dumbTerminal)
      : terminal_(terminal),
        restore_(terminal.stdoutIsTerminal() && !dumbTerminal ? console::TerminalPainter::kRestore
                                                              : "") {
    terminal_.beginRun(restore_);
  }
  ~TerminalRunGuard() {
    if (!consoleFinished_) terminal_.writeOut(restore_);
    terminal_.endRun();
  }
  TerminalRunGuard(const TerminalRunGuard&) = delete;
  TerminalRunGuard& operator=(const TerminalRunGuard&) = delete;

  void consoleFinished() { consoleFinished_ = true; }

 private:
  host::Terminal& terminal_;
  std::string_view restore_;
  bool consoleFinished_ = false;
};

class Run {
 public:
  Run(Host& host, const RunSettings& settings)
      : host_(host), settings_(settings), files_(host.fileSystem, settings.drives) {}

  int execute();

 private:
  int reportedRun();
  void steps();
  void report(ErrorNumber number);
  void waitForKey();
  void at(Site site) { site_ = site; }
  ErrorSite site() const { return {kRunSegment, static_cast<std::uint16_t>(site_)}; }

  Host& host_;
  const RunSettings& settings_;
  // The order of these three is load-bearing: members are destroyed in
  // reverse, so the file facility (whose blocks are charged to the pool, and
  // which gives their room back when it closes what is still open) goes
  // before the pool stops being the current one, and the pool outlives both.
  text::TextPool pool_;
  text::ScopedTextPool poolScope_{pool_};
  files::FileFacility files_;
  std::unique_ptr<console::Console> console_;
  Site site_ = Site::ReadConfiguration;
};

void Run::steps() {
  console_->clearScreen();
  console_->endLine();
  console_->setColours(kBrightWhite, kBlack);
  console_->printLine(kBanner);
  console_->printLine(kCredit);
  console_->endLine();

  at(Site::ReadConfiguration);
  const ConfigLines config = readConfiguration(files_);

  stats::AgeBuckets buckets;
  buckets.reset();
  at(Site::TakeRunDate);
  const stats::RunDate runDate = stats::runDateFrom(text::dateText(host_.clock));
  buckets.takeRunDate(runDate);

  at(Site::ScanUserFile);
  scanUserFile(files_, config.userDir, buckets);

  console_->setColours(kYellow, kBlack);
  console_->writeText(kProgress);
  console_->setColours(kLightGreen, kBlack);
  at(Site::ProgressName);
  console_->printLine(join(config.screenBase, ".BBS").bytes());

  at(Site::WriteDisplayScreen);
  screen::writeDisplayScreen(
      files_, {config.screenBase, config.heading, config.footer, config.title}, buckets.counters());

  at(Site::CloseAll);
  files_.closeAll();
}

int Run::execute() {
  TerminalRunGuard guard(host_.terminal, settings_.dumbTerminal);
  try {
    const int status = reportedRun();
    console_->finish();
    guard.consoleFinished();
    return status;
  } catch (const std::bad_alloc&) {
    // Memory ran out where even the report could not be made (the console
    // itself needs some): the report line alone, which needs none.
    const ReportLine line(ErrorNumber::OutOfMemory, site());
    host_.terminal.writeOut("\r\n");
    host_.terminal.writeOut(line.text());
    host_.terminal.writeOut("\r\n");
    return static_cast<int>(ErrorNumber::OutOfMemory);
  }
}

int Run::reportedRun() {
  console_ = console::makeConsole(host_.terminal, settings_.dumbTerminal);
  std::optional<ErrorNumber> failure;
  try {
    try {
      steps();
    } catch (const std::bad_alloc&) {
      throw RunError(ErrorNumber::OutOfMemory);
    }
  } catch (const RunError& error) {
    failure = error.number();
    report(error.number());
    try {
      at(Site::CloseAll);
      files_.closeAllAfterFailure();
    } catch (const RunError& closing) {
      report(closing.number());
    }
    if (host_.terminal.stdinIsTerminal() && host_.terminal.stdoutIsTerminal()) waitForKey();
  }
  return failure ? static_cast<int>(*failure) : 0;
}

void Run::report(ErrorNumber number) {
  console_->setColours(kLightGrey, kBlack);
  console_->endLine();
  console_->printLine(ReportLine(number, site()).text());
}

void Run::waitForKey() {
  console_->endLine();
  console_->writeText(kKeyPrompt);
  host_.terminal.waitForKey();
  console_->endLine();
}

}  // namespace

int runProgram(Host& host, std::span<const std::string_view> arguments) {
  const CommandLine line = readCommandLine(arguments);
  switch (line.command) {
    case Command::Help:
      host.terminal.writeOut(kUsage);
      return 0;
    case Command::Version:
      host.terminal.writeOut(kVersion);
      return 0;
    case Command::Mistake:
      host.terminal.writeError(line.mistake);
      return 2;
    case Command::Check:
      return checkBoard(host, readRunSettings(host.environment, host.fileSystem));
    case Command::Run:
      break;
  }
  const RunSettings settings = readRunSettings(host.environment, host.fileSystem);
  Run run(host, settings);
  return run.execute();
}

}  // namespace kestrl::run
