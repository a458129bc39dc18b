// The report of an unexpected fault: a fatal signal that nothing handles.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace console {

// Installs the handler of fatal signals; the record goes into this folder's
// RUNTIME/ERROR beside the last error's values.
void installFaultHandler(const std::optional<std::filesystem::path>& recordFolder);
void removeFaultHandler();
// What the handler needs to know, kept up to date by the runtime: the window
// title, the module name and the values of the last error record.
void setFaultCaption(const std::string& caption);
void setFaultModuleName(const std::string& name);
void setFaultRecordBase(const std::string& recordText);

}  // namespace console
