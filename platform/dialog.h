#pragma once
// Message boxes of the dialog framework. A box is shown by whichever backend
// is installed: real windows (platform/qt), the console of the unattended mode,
// or a recording backend in tests. Code that shows boxes never names the
// toolkit; it calls ShowMessageBox with the Windows flag numbers below.
//
// The framework message box of the program (caption = the application name)
// is FrameworkMessageBox in app/framework_message_box.h.

#include <string>
#include <string_view>

// Flags and answers keep their Windows names and numbers, so that the page
// code reads the same on every platform. Where the system headers already
// define them (Windows), their definitions are used instead.
#if !defined(MB_OK)
// Buttons (low four bits).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
// Default button: the first, second, third or fourth of the buttons shown.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFBUTTON4 = 0x300;
inline constexpr unsigned MB_DEFMASK = 0xF00;
// Modality and placement.
inline constexpr unsigned MB_APPLMODAL = 0x0000;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;
inline constexpr unsigned MB_SETFOREGROUND = 0x10000;
inline constexpr unsigned MB_RTLREADING = 0x100000;
#endif

#if !defined(IDOK)
// The button the user pressed.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
#endif

namespace platform {

// The caption the system gives a box shown without one.
inline constexpr wchar_t DefaultMessageBoxCaption[] = L"Error";

// Shows one box and returns the id of the button that closed it (IDOK...).
// `caption` may be empty: the backend then shows DefaultMessageBoxCaption.
class MessageBoxBackend {
 public:
  virtual ~MessageBoxBackend() = default;
  virtual int Show(std::wstring_view text, std::wstring_view caption, unsigned flags) = 0;
};

// Installs `backend` (not owned) for every later box and returns the one it
// replaces; nullptr goes back to the default, the console backend.
MessageBoxBackend* SetMessageBoxBackend(MessageBoxBackend* backend);

// Installs a backend for the lifetime of the object, then puts back the former one.
class ScopedMessageBoxBackend {
 public:
  explicit ScopedMessageBoxBackend(MessageBoxBackend& backend)
      : previous_(SetMessageBoxBackend(&backend)) {}
  ~ScopedMessageBoxBackend() { SetMessageBoxBackend(previous_); }
  ScopedMessageBoxBackend(const ScopedMessageBoxBackend&) = delete;
  ScopedMessageBoxBackend& operator=(const ScopedMessageBoxBackend&) = delete;

 private:
  MessageBoxBackend* previous_;
};

// A box without owner window, shown by the installed backend.
int ShowMessageBox(std::wstring_view text, std::wstring_view caption, unsigned flags);

// The backend of the unattended mode. It writes "caption: text" (UTF-8, line
// breaks as "\n") to standard error and answers without waiting: IDOK for an
// OK box, otherwise the answer that declines and never one that repeats:
// IDCANCEL where Cancel is offered, IDNO for Yes/No, IDABORT for
// Abort/Retry/Ignore.
MessageBoxBackend& ConsoleMessageBoxBackend();

// The answer ConsoleMessageBoxBackend gives for `flags`.
int UnattendedAnswer(unsigned flags);

// The backend that shows real windows; it needs a GuiApplication
// (platform/gui_application.h). Provided by the window toolkit backend.
MessageBoxBackend& WindowMessageBoxBackend();

}  // namespace platform
