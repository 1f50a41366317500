#pragma once
// The wizard as start-up runs it: the frame is made the main window (the one
// a language change rewrites), runs modally and is destroyed.

#include "engine/progress_view.h"

// Returns the frame's end code: IDOK after a successful installation, else
// IDCANCEL (start-up does not use it). Needs the GuiApplication.
int RunWizard(InstallWorker& worker);
