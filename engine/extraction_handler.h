#pragma once
// The install worker's answers to the extraction: per payload entry it
// decides whether the file is written or kept, journals every change before
// it happens, writes the log lines and moves the progress bar. After every
// answer it lets the view drain its window messages.

#include <istream>
#include <string>
#include <vector>

#include "app/install_settings.h"
#include "engine/progress_view.h"
#include "payload/notification.h"

// Ends the log line of a step: "OK" or "Failed", then a line break.
void AppendStepOutcome(ProgressView& view, bool ok);

class ExtractionHandler {
 public:
  // `payload` is the stream being extracted (checked and rewound at begin);
  // the destinations of Temporary entries are appended to `temporaryFiles`.
  // All must outlive the extraction.
  ExtractionHandler(InstallSettings& settings, ProgressView& view, std::istream& payload,
                    std::vector<std::wstring>& temporaryFiles);
  ExtractionHandler(const ExtractionHandler&) = delete;
  ExtractionHandler& operator=(const ExtractionHandler&) = delete;

  // A handler for ExtractPayload that forwards to this object.
  notification_handler Handler();

  notification::result operator()(const notification& n);

 private:
  notification::result Answer(const notification& n);
  notification::result OnBegin();
  notification::result OnFileStarting(const PayloadEntry& entry);
  notification::result OnFileDone(const PayloadEntry& entry);
  notification::result OnFailure(const notification::failure& failure);

  InstallSettings& settings_;
  ProgressView& view_;
  std::istream& payload_;
  std::vector<std::wstring>& temporaryFiles_;
};
