#include "run/program_run.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

#include "base/run_error.h"
#include "check/board_check.h"
#include "console/console.h"
#include "files/host_errors.h"
#include "host/identity.h"
#include "host/terminal.h"
#include "names/path_rules.h"
#include "run/error_report.h"
#include "run/run_log.h"
#include "settings/command_line.h"
#include "settings/run_settings.h"
#include "steps/form_paths.h"
#include "text/shown_text.h"
#include "text/text.h"
#include "text/text_pool.h"

namespace kestrl::run {

namespace {

constexpr std::string_view kBanner = "Kestrelbundhaven v1.0                    08-20-93";
constexpr std::string_view kCredit = "Counts the users of a board in twelve age groups.";
static_assert(kBanner.size() == 49 && kCredit.size() == 49);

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
  ReadDesign = 0x0053,
  TakeRunDate = 0x0061,
  ScanUserFile = 0x0075,
  ProgressName = 0x00A3,
  WriteDisplayScreen = 0x00B8,
  WriteAnsi = 0x00BA,
  WriteAscii = 0x00BC,
  WriteHtml = 0x00BE,
  WriteJson = 0x00C0,
  CloseAll = 0x00C2,
};

Site siteOf(settings::FormKind kind) {
  switch (kind) {
    case settings::FormKind::Ansi:
      return Site::WriteAnsi;
    case settings::FormKind::Ascii:
      return Site::WriteAscii;
    case settings::FormKind::Html:
      return Site::WriteHtml;
    case settings::FormKind::Json:
      return Site::WriteJson;
  }
  return Site::WriteJson;
}

// Keeps the terminal shielded from the interrupt keys for the run and puts
// it back on every way out: its modes always, its screen (colours, cursor)
// when the run could not finish its console.
class TerminalRunGuard {
 public:
  TerminalRunGuard(host::Terminal& terminal, bool plainConsole)
      : terminal_(terminal),
        restore_(terminal.stdoutIsTerminal() && !plainConsole ? console::TerminalPainter::kRestore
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

// The line on the standard error after a failed run, for whoever runs the
// board unattended (cron mails it, the journal keeps it at warning
// priority): "kestrl: <path>: <words> (error N)", or "kestrl: <words>
// (error N)" without a path; the words are the host's, else the error's
// message. Written in pieces, so that it needs no memory; the path and the
// words as visible() shows them: always one line, with nothing in it that a
// terminal takes for a control.
template <typename Put>
void errorLinePieces(std::string_view path, const RunError& error, Put put) {
  const std::string_view words =
      error.hostText().empty() ? errorMessage(error.number()) : error.hostText();
  std::array<char, 16> number{};
  const auto written =
      std::to_chars(number.data(), number.data() + number.size(), static_cast<int>(error.number()));
  if (!path.empty()) {
    text::visiblePieces(path, put);
    put(": ");
  }
  // The host's words may name a directory.
  text::visiblePieces(words, put);
  put(" (error ");
  put(std::string_view(number.data(), written.ptr));
  put(")");
}

void writeErrorLine(host::Terminal& terminal, std::string_view path, const RunError& error) {
  terminal.writeError("kestrl: ");
  errorLinePieces(path, error, [&terminal](std::string_view piece) { terminal.writeError(piece); });
  terminal.writeError("\n");
}

// The same line as a text, without "kestrl: " and the line end.
std::string errorLineText(std::string_view path, const RunError& error) {
  std::string line;
  errorLinePieces(path, error, [&line](std::string_view piece) { line += piece; });
  return line;
}

// Whether a failure is one of the file the step last opened or tried: not
// in a step that opens none, and not one of the program's own limits (a
// text too long, memory), which may come before the step's file is named.
bool inFile(Site site, ErrorNumber number) {
  if (site == Site::TakeRunDate || site == Site::ProgressName) return false;
  return number != ErrorNumber::IllegalFunctionCall && number != ErrorNumber::OutOfMemory &&
         number != ErrorNumber::OutOfStringSpace;
}

class Run : private steps::StepHooks, private stats::BetweenRecords {
 public:
  Run(steps::Host& host, const settings::RunSettings& settings, const settings::CommandLine& line)
      : host_(host), settings_(settings), line_(line), files_(host.fileSystem, settings.drives) {}

  int execute();

 private:
  int consoleRun();
  int reportedRun();
  void beginStep(steps::Step step) override;
  void ownerTakenOn(const host::RunsAs& /*runsAs*/) override { ownerTaken_ = true; }
  // A console that follows resizes is drawn anew during the scan too.
  stats::BetweenRecords* betweenRecords() override {
    return console_->followsResizes() ? this : nullptr;
  }
  void afterRecord() override { console_->keepUp(); }
  void progressName(const text::Text& name) override;
  void atForm(std::optional<settings::FormKind> form) override;
  void failed(steps::Step step, const RunError& error) override;
  void report(ErrorNumber number);
  // Adds the run's line to the log, once the run has ended with `status`.
  void writeLog(int status);
  std::string logWhat(int status) const;
  void waitForKey();
  // The directory where KESTRL.CFG was not found, and what to do.
  void tellWhereConfigurationWasSought();
  void at(Site site) { site_ = site; }
  ErrorSite site() const { return {kRunSegment, static_cast<std::uint16_t>(site_)}; }

  steps::Host& host_;
  const settings::RunSettings& settings_;
  const settings::CommandLine& line_;
  // The order of these three is load-bearing: members are destroyed in
  // reverse, so the file facility (whose blocks are charged to the pool, and
  // which gives their room back when it closes what is still open) goes
  // before the pool stops being the current one, and the pool outlives both.
  text::TextPool pool_;
  text::ScopedTextPool poolScope_{pool_};
  files::FileFacility files_;
  std::unique_ptr<console::Console> console_;
  Site site_ = Site::ReadConfiguration;
  // The failure that ended the run, and whether it was in a step that
  // opens a file (the file facility's last name is then that file).
  std::optional<RunError> failure_;
  bool failureInFile_ = false;
  // The line that refused a form's path, when one was refused.
  std::string refusal_;
  // What the steps came to, once they ended.
  std::optional<steps::StepResults> results_;
  // The board's owner was taken on (or there was none to take on): from
  // then on, a file the run writes is written as that user.
  bool ownerTaken_ = false;
};

Site siteOf(steps::Step step) {
  switch (step) {
    case steps::Step::ReadConfiguration:
      return Site::ReadConfiguration;
    case steps::Step::ReadDesign:
      return Site::ReadDesign;
    case steps::Step::TakeRunDate:
      return Site::TakeRunDate;
    case steps::Step::ScanUserFile:
      return Site::ScanUserFile;
    case steps::Step::ProgressName:
      return Site::ProgressName;
    case steps::Step::WriteDisplayScreen:
    case steps::Step::WriteFurtherForms:  // each form has a site of its own (atForm)
      return Site::WriteDisplayScreen;
    case steps::Step::CloseAll:
      return Site::CloseAll;
  }
  return Site::CloseAll;
}

// The console's lines come before the steps they go with: the banner before
// the first, the progress line's start before its name is joined.
void Run::beginStep(steps::Step step) {
  if (step == steps::Step::ReadConfiguration) {
    console_->clearScreen();
    console_->endLine();
    console_->setColours(kBrightWhite, kBlack);
    console_->printLine(kBanner);
    console_->printLine(kCredit);
    console_->endLine();
  } else if (step == steps::Step::ProgressName) {
    console_->setColours(kYellow, kBlack);
    console_->writeText(kProgress);
    console_->setColours(kLightGreen, kBlack);
  }
  at(siteOf(step));
}

void Run::progressName(const text::Text& name) { console_->printLine(name.bytes()); }

// A further form's failure is at the site of that form, while it is placed
// or written.
void Run::atForm(std::optional<settings::FormKind> form) {
  at(form ? siteOf(*form) : Site::WriteDisplayScreen);
}

// The report gives the site that the step took once its console lines were
// out (so a failure while writing them is the step's before); closing the
// files after a failure has a site of its own.
void Run::failed(steps::Step step, const RunError& error) {
  if (!failure_) {
    failure_ = error;
    failureInFile_ = inFile(site_, error.number());
  }
  if (step == steps::Step::CloseAll) at(Site::CloseAll);
  report(error.number());
}

// The run, then, once the terminal is put back, the line on the standard
// error after a failure: below the report and the key wait on a terminal.
int Run::execute() {
  const int status = consoleRun();
  if (!refusal_.empty()) {
    host_.terminal.writeError("kestrl: " + text::visible(refusal_) + " (error 2)\n");
  } else if (failure_) {
    writeErrorLine(host_.terminal, failureInFile_ ? files_.lastName().hostPath : std::string_view(),
                   *failure_);
  }
  if (!line_.log.empty()) writeLog(status);
  return status;
}

std::string Run::logWhat(int status) const {
  if (!refusal_.empty()) return text::visible(refusal_) + " (error 2)";
  if (failure_) {
    return errorLineText(failureInFile_ ? files_.lastName().hostPath : std::string_view(),
                         *failure_);
  }
  if (status != 0 || !results_ || !results_->scan) {
    return errorLineText({}, RunError(static_cast<ErrorNumber>(status)));
  }
  const stats::AgeBuckets& buckets = results_->buckets;
  return countsForLog(results_->scan->records, results_->scan->leftOut,
                      buckets.unreadableBirthDates(),
                      std::span<const float>(buckets.counters().data(),
                                             static_cast<std::size_t>(buckets.groups().count())),
                      line_.hideBelow);
}

// The log's place was looked at with the forms', before anything was
// written; a run that ended before that looks at it now, with the board's
// files it came to and KESTRL.CFG in the working directory (where it may
// not have found one). A log refused (with status 2, or now) gets no line.
// What keeps the line out of the log is said on the standard error; the
// run's status stands.
void Run::writeLog(int status) {
  constexpr std::string_view kNotWritten = "kestrl: the log was not written: ";
  if (results_ && results_->logPath && !results_->formRefusal.empty()) return;
  if (!ownerTaken_) {
    host_.terminal.writeError(kNotWritten);
    host_.terminal.writeError("the run ended before it took on the board's owner\n");
    return;
  }
  std::string path;
  try {
    const std::string line =
        logLine(host_.clock.now(), status, logWhat(status)) +
        (host_.fileSystem.pathStyle() == host::PathStyle::Windows ? "\r\n" : "\n");
    if (results_ && results_->logPath) {
      path = *results_->logPath;
    } else {
      path = steps::logPath(line_.log, host_.fileSystem);
      steps::BoardFiles board = results_ ? results_->boardFiles : steps::BoardFiles{};
      if (board.configuration.empty()) {
        const auto working = host_.fileSystem.workingDirectory();
        if (working.ok()) {
          board.configuration =
              names::childPath(working.value, "KESTRL.CFG", host_.fileSystem.pathStyle());
        }
      }
      const std::vector<std::optional<std::string>> noForms;
      if (const auto clash =
              steps::logClash(line_.log, path, board, line_.forms,
                              results_ ? results_->formPaths : noForms, host_.fileSystem)) {
        host_.terminal.writeError(std::string(kNotWritten) + text::visible(*clash) + "\n");
        return;
      }
    }
    files_.closeAllAfterFailure();
    files_.appendToHostFile(path, line);
  } catch (const RunError& error) {
    host_.terminal.writeError(kNotWritten);
    errorLinePieces(path, error,
                    [this](std::string_view piece) { host_.terminal.writeError(piece); });
    host_.terminal.writeError("\n");
  } catch (const std::bad_alloc&) {
    host_.terminal.writeError(kNotWritten);
    host_.terminal.writeError(errorMessage(ErrorNumber::OutOfMemory));
    host_.terminal.writeError("\n");
  }
}

int Run::consoleRun() {
  TerminalRunGuard guard(host_.terminal, settings_.plainConsole);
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
    failure_.emplace(ErrorNumber::OutOfMemory);
    failureInFile_ = false;
    return static_cast<int>(ErrorNumber::OutOfMemory);
  }
}

int Run::reportedRun() {
  console_ = console::makeConsole(host_.terminal, settings_.plainConsole);
  const steps::StepResults& results = results_.emplace(
      steps::runSteps(files_, host_, *this, steps::stepOptionsOf(line_, settings_)));
  refusal_ = results.formRefusal.empty() ? results.designRefusal : results.formRefusal;
  // A console of its own closes with the run: what it says stays until a key.
  const bool ownConsole = host_.terminal.consoleOfItsOwn();
  if (!results.failure && !ownConsole) return 0;
  if (ownConsole && results.failure && results.failure->step == steps::Step::ReadConfiguration &&
      results.failure->number == ErrorNumber::FileNotFound) {
    tellWhereConfigurationWasSought();
  }
  if (ownConsole || (host_.terminal.stdinIsTerminal() && host_.terminal.stdoutIsTerminal())) {
    waitForKey();
  }
  return results.failure ? static_cast<int>(results.failure->number) : 0;
}

void Run::report(ErrorNumber number) {
  console_->setColours(kLightGrey, kBlack);
  console_->endLine();
  console_->printLine(ReportLine(number, site()).text());
}

void Run::tellWhereConfigurationWasSought() {
  const auto working = host_.fileSystem.workingDirectory();
  console_->printLine(
      "No KESTRL.CFG in " +
      (working.ok() ? text::visible(working.value) : std::string("this directory")) + ".");
  console_->printLine("Start kestrl in the board's directory: see README.txt.");
}

void Run::waitForKey() {
  console_->endLine();
  console_->writeText(kKeyPrompt);
  host_.terminal.waitForKey([this] { console_->keepUp(); });
  console_->endLine();
}

// Why the user base chosen cannot be read as asked: a database on a host
// without the library, names or levels to leave out where the kind keeps
// none. Empty when it can.
std::string userBaseRefusal(const steps::Host& host, const settings::RunSettings& settings,
                            const settings::CommandLine& line) {
  const user_bases::Kind kind = settings.users.kind;
  if (user_bases::readsDatabase(kind) && host.database == nullptr) {
    return std::string(user_bases::kNoDatabase);
  }
  const std::string reads = kind == user_bases::Kind::Default
                                ? std::string("the default layout")
                                : "--users=" + std::string(user_bases::kindWord(kind));
  if (!line.leaveOutNames.empty() && !user_bases::hasNames(kind)) {
    return "--leave-out=name: needs a user base that keeps names; " + reads + " keeps none";
  }
  if (line.leaveOutLevel && !user_bases::hasLevels(kind)) {
    return "--leave-out=level: needs a user base whose security levels kestrl reads "
           "(remoteaccess); " + reads + " has none";
  }
  return {};
}

constexpr int kOutputLost = 3;

// What only prints (--help, --version, --check) ends with status 3 and a
// line on the standard error when its output could not be written: a
// script would otherwise take a lost answer for a good one.
int printed(host::Terminal& terminal, int status) {
  const host::HostError lost = terminal.outputFailure();
  if (!lost.failed()) return status;
  std::string line = "kestrl: the output could not be written";
  if (!lost.text.empty()) line.append(": ").append(text::visible(lost.text));
  line += '\n';
  terminal.writeError(line);
  return kOutputLost;
}

// A text of lines, each ended as the host's texts are: CR LF where paths
// have drive letters (as Notepad and a redirected "> HELP.TXT" want them),
// else LF as written.
void printLines(host::Terminal& terminal, host::PathStyle style, std::string_view text) {
  if (style != host::PathStyle::Windows) {
    terminal.writeOut(text);
    return;
  }
  std::string lines;
  lines.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  terminal.writeOut(lines);
}

}  // namespace

int runProgram(steps::Host& host, std::span<const std::string_view> arguments) {
  const settings::CommandLine line = settings::readCommandLine(arguments);
  const host::PathStyle style = host.fileSystem.pathStyle();
  switch (line.command) {
    case settings::Command::Help:
      printLines(host.terminal, style,
                 style == host::PathStyle::Windows ? settings::kWindowsUsage : settings::kUsage);
      return printed(host.terminal, 0);
    case settings::Command::Version:
      printLines(host.terminal, style, settings::kVersion);
      return printed(host.terminal, 0);
    case settings::Command::Mistake:
      host.terminal.writeError(line.mistake);
      return 2;
    case settings::Command::Check:
    case settings::Command::Run:
      break;
  }
  // Settings that cannot be read end it before it begins, with the line on
  // the standard error that a failed run gives.
  std::optional<settings::RunSettings> settings;
  try {
    settings = settings::readRunSettings(host.environment, host.fileSystem, host.terminal,
                                         line.dosboxConfs, line.users);
  } catch (const RunError& error) {
    writeErrorLine(host.terminal, {}, error);
    return static_cast<int>(error.number());
  }
  // What the user base chosen cannot give ends it before it begins too.
  if (const std::string refused = userBaseRefusal(host, *settings, line); !refused.empty()) {
    host.terminal.writeError("kestrl: " + refused + " (error 2)\n");
    return static_cast<int>(ErrorNumber::SyntaxError);
  }
  if (line.command == settings::Command::Check) {
    return printed(host.terminal, check::checkBoard(host, *settings, line));
  }
  Run run(host, *settings, line);
  return run.execute();
}

}  // namespace kestrl::run
