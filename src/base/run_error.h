#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

namespace kestrl {

// The numbered run-time errors; each ends the run with its report.
enum class ErrorNumber : std::uint8_t {
  SyntaxError = 2,  // the command line asks for what may not be done
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  TypeMismatch = 13,
  OutOfStringSpace = 14,
  StringFormulaTooComplex = 16,
  DeviceFault = 25,
  FileNotFound = 53,
  BadFileMode = 54,  // a user base that does not read as its kind
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEndOfFile = 62,
  BadRecordNumber = 63,  // a user base of more records than a board can number
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

// The fixed message of an error number, "File not found" for 53.
std::string_view errorMessage(ErrorNumber number);

// Where in the run the failing step was called: SSSS:OOOO in the report.
struct ErrorSite {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  bool operator==(const ErrorSite&) const = default;
};

// The failure that ends a run. It is thrown where the failure happens; the
// run's top level alone catches it and adds the site of the step it was in.
class RunError : public std::exception {
 public:
  // `hostText` is the host's own words for a failure of the host's that the
  // error stands for ("No such file or directory"), in static storage.
  explicit RunError(ErrorNumber number, std::string_view hostText = {})
      : number_(number), hostText_(hostText) {}

  ErrorNumber number() const { return number_; }
  std::string_view hostText() const { return hostText_; }
  const char* what() const noexcept override;

 private:
  ErrorNumber number_;
  std::string_view hostText_;
};

}  // namespace kestrl
