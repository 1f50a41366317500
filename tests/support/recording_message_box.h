#pragma once
// A message-box backend for tests: records every box and answers from a
// script (IDOK when the script is used up). Install it with
// platform::ScopedMessageBoxBackend.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog.h"

namespace qvtest {

struct ShownBox {
  std::wstring text;
  std::wstring caption;
  unsigned flags = 0;
};

class RecordingMessageBoxBackend : public platform::MessageBoxBackend {
 public:
  int Show(std::wstring_view text, std::wstring_view caption, unsigned flags) override {
    shown.push_back({std::wstring(text), std::wstring(caption), flags});
    if (answers.empty()) return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::vector<ShownBox> shown;
  std::deque<int> answers;
};

}  // namespace qvtest
