#pragma once
// The exchange of an edit box's text with a length limit, as the dialog
// framework does it for path fields: loading also limits typing to
// `maxChars`; saving a longer text (set by code, or pasted before the limit
// existed) is refused with the framework's message "Enter no more than %1
// characters." and the exchange fails, so that nothing is stored.

#include <string>

#include "platform/data_exchange.h"

// The limit of every path field: the length of a Windows path buffer.
inline constexpr int kMaxPathChars = 260;

void ExchangeLimitedText(platform::DataExchange& dx, int id, std::wstring& value, int maxChars);
