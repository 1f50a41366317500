#pragma once
// The framework's application name: the caption of every framework message
// box. Until the program sets it, it is the program's file name without its
// extension; start-up and every language change replace it with the
// installer's title.

#include <string>

void SetApplicationName(std::wstring name);
const std::wstring& ApplicationName();
