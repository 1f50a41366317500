// Text exchange with a length limit and the framework's refusal message.
#include "wizard/limited_text_exchange.h"

#include "app/framework_message_box.h"
#include "app/strings.h"
#include "platform/dialog_controls.h"

void ExchangeLimitedText(platform::DataExchange& dx, int id, std::wstring& value, int maxChars) {
  if (!dx.SaveAndValidate()) {
    platform::ExchangeText(dx, id, value);
    platform::EditControl(dx.Dialog(), id).SetLimitText(maxChars);
    return;
  }
  std::wstring text;
  platform::ExchangeText(dx, id, text);
  if (text.size() > static_cast<std::size_t>(maxChars)) {
    // The framework's own message: not part of the string table.
    FrameworkMessageBox(FormatInserts(L"Enter no more than %1 characters.", {std::to_wstring(maxChars)}),
                        MB_ICONEXCLAMATION | MB_OK);
    dx.Fail(id);
    return;
  }
  value = std::move(text);
}
