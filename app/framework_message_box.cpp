/*
 * Shows text in a platform message box captioned with ApplicationName().
 */
#include "app/framework_message_box.h"

#include "app/application_name.h"

int FrameworkMessageBox(std::wstring_view text, unsigned flags) {
  return platform::ShowMessageBox(text, ApplicationName(), flags);
}
