/*
 * Holds the fixed text of each run-time error number, in one table that both errorMessage and
 * RunError::what() read.
 */
#include "base/run_error.h"

#include <utility>

namespace kestrl {

namespace {

// The messages are string literals, so the views handed out stay valid for the whole run. A new
// ErrorNumber needs a row here to get its own words.
constexpr std::pair<ErrorNumber, std::string_view> kMessages[] = {
    {ErrorNumber::SyntaxError, "Syntax error"},
    {ErrorNumber::IllegalFunctionCall, "Illegal function call"},
    {ErrorNumber::Overflow, "Overflow"},
    {ErrorNumber::OutOfMemory, "Out of memory"},
    {ErrorNumber::TypeMismatch, "Type mismatch"},
    {ErrorNumber::OutOfStringSpace, "Out of string space"},
    {ErrorNumber::StringFormulaTooComplex, "String formula too complex"},
    {ErrorNumber::DeviceFault, "Device fault"},
    {ErrorNumber::FileNotFound, "File not found"},
    {ErrorNumber::BadFileMode, "Bad file mode"},
    {ErrorNumber::DeviceIoError, "Device I/O error"},
    {ErrorNumber::DiskFull, "Disk full"},
    {ErrorNumber::InputPastEndOfFile, "Input past end of file"},
    {ErrorNumber::BadRecordNumber, "Bad record number"},
    {ErrorNumber::BadFileName, "Bad file name"},
    {ErrorNumber::TooManyFiles, "Too many files"},
    {ErrorNumber::DeviceUnavailable, "Device unavailable"},
    {ErrorNumber::PermissionDenied, "Permission denied"},
    {ErrorNumber::DiskNotReady, "Disk not ready"},
    {ErrorNumber::DiskMediaError, "Disk-media error"},
    {ErrorNumber::PathFileAccessError, "Path/File access error"},
    {ErrorNumber::PathNotFound, "Path not found"},
};

}  // namespace

std::string_view errorMessage(ErrorNumber number) {
  for (const auto& [candidate, message] : kMessages) {
    if (candidate == number) return message;
  }
  // A number without a row in the table ends here.
  return "Unprintable error";
}

// data() is a proper C string only because each view spans a whole literal with its null behind
// it; a view of part of a string would run on.
const char* RunError::what() const noexcept { return errorMessage(number_).data(); }

}  // namespace kestrl
