#pragma once
// The framework message box: a box without owner whose caption is the
// application name (app/application_name.h), with the flags and answers of
// platform/dialog.h.

#include <string_view>

#include "platform/dialog.h"

int FrameworkMessageBox(std::wstring_view text, unsigned flags);
